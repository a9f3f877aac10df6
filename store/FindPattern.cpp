#include "store/FindPattern.h"

#include "store/AtlRegex.h"

#include <array>
#include <memory>

namespace {

// PCRE2 gives up a match attempt after this many steps from one starting
// point: enough for any sensible pattern on a paper, and a runaway one ends
// within milliseconds.
constexpr int kMatchLimit = 1000000;

enum Fold { kFoldCase = 1, kFoldWidth = 2 };

char16_t foldWidth(char16_t c)
{
    const auto tag = QChar::decompositionTag(c);
    if (tag != QChar::Wide && tag != QChar::Narrow)
        return c;
    const QString d = QChar::decomposition(c);
    return d.size() == 1 ? d[0].unicode() : c;
}

// One table per kind of folding (1 case, 2 width, 3 both), built once.
const char16_t *foldTable(int kind)
{
    using Table = std::array<char16_t, 0x10000>;
    static const std::array<std::unique_ptr<Table>, 4> tables = [] {
        std::array<std::unique_ptr<Table>, 4> t;
        for (int k = 1; k < 4; ++k) {
            t[size_t(k)] = std::make_unique<Table>();
            for (int c = 0; c < 0x10000; ++c) {
                char16_t f = char16_t(c);
                if (k & kFoldWidth)
                    f = foldWidth(f);
                if ((k & kFoldCase) && !QChar::isSurrogate(f))
                    f = QChar::toUpper(f);
                (*t[size_t(k)])[size_t(c)] = f;
            }
        }
        return t;
    }();
    return kind ? tables[size_t(kind)]->data() : nullptr;
}

QString applyFold(QStringView text, const char16_t *table)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (const QChar c : text)
        *o++ = table[c.unicode()];
    return out;
}

bool isCrLfAt(QStringView text, qsizetype i)
{
    return i >= 0 && i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n';
}

// A match that starts between a CR and its LF, empty or not: a line break
// is one place, so it is no hit (it would replace half the break).
bool startsInsideLineBreak(QStringView text, qsizetype start)
{
    return isCrLfAt(text, start - 1);
}

// Where the line that holds pos starts: after the CR LF before it.
qsizetype lineStartAt(QStringView text, qsizetype pos)
{
    if (pos < 2)
        return 0;
    const qsizetype crlf = text.lastIndexOf(QLatin1String("\r\n"), pos - 2);
    return crlf < 0 ? 0 : crlf + 2;
}

// Where the line that holds pos ends: at its CR LF, or the text's end.
qsizetype lineEndAt(QStringView text, qsizetype pos)
{
    const qsizetype crlf = text.indexOf(QLatin1String("\r\n"), pos);
    return crlf < 0 ? text.size() : crlf;
}

// CR LF pairs whose CR lies in [from, to).
int countLineBreaks(QStringView text, qsizetype from, qsizetype to)
{
    int n = 0;
    for (qsizetype i = text.indexOf(u'\r', from); i >= 0 && i < to; i = text.indexOf(u'\r', i + 1)) {
        if (isCrLfAt(text, i))
            ++n;
    }
    return n;
}

} // namespace

FindPattern::FindPattern(const QString &text, FindOptions options)
    : m_text(text)
    , m_options(options)
    , m_regex(options.regex && IsRegexPattern(text))
{
    if (!m_regex) {
        const int kind = (options.matchCase ? 0 : kFoldCase) | (options.matchWidth ? 0 : kFoldWidth);
        m_fold = foldTable(kind);
        m_folded = m_fold ? applyFold(text, m_fold) : text;
        return;
    }
    const AtlRegex::Translation t = AtlRegex::Translate(text);
    if (!t.ok) {
        m_re = QRegularExpression(QStringLiteral("("));
        return;
    }
    m_lineEnd = t.lineEnd;
    m_inLine = (m_text.startsWith(u'^') || m_lineEnd) && !t.newline;
    QRegularExpression::PatternOptions o = QRegularExpression::MultilineOption;
    if (!options.matchCase)
        o |= QRegularExpression::CaseInsensitiveOption;
    // Outside the line patterns a dot takes line breaks too, as the whole
    // rest of the text is searched there.
    if (!IsCaretPattern() && !m_lineEnd)
        o |= QRegularExpression::DotMatchesEverythingOption;
    m_re = QRegularExpression(QStringLiteral("(*CRLF)(*LIMIT_MATCH=%1)").arg(kMatchLimit) + t.pcre, o);
    m_re.optimize();
}

bool FindPattern::IsRegexPattern(QStringView text)
{
    static const QString special = QStringLiteral(".[]^-?+*(){}\\$|!");
    for (const QChar c : text) {
        if (special.contains(c))
            return true;
    }
    return false;
}

QString FindPattern::Prepare(const QString &text) const
{
    return m_fold ? applyFold(text, m_fold) : text;
}

FindHit FindPattern::WholeBreak(QStringView text, qsizetype start, qsizetype end)
{
    if (isCrLfAt(text, end - 1))
        ++end;
    return {start, end - start};
}

FindHit FindPattern::Find(QStringView prepared, qsizetype from, bool lineRules) const
{
    if (m_text.isEmpty() || from < 0 || from > prepared.size())
        return {};
    if (m_regex)
        return RegexFind(prepared, from, lineRules);
    const qsizetype at = prepared.indexOf(m_folded, from);
    return at < 0 ? FindHit() : FindHit{at, m_folded.size()};
}

FindHit FindPattern::FirstMatch(QStringView text, qsizetype at) const
{
    if (!m_inLine) {
        const QRegularExpressionMatch m = m_re.match(text, at);
        return m.hasMatch() ? FindHit{m.capturedStart(), m.capturedLength()} : FindHit();
    }
    // Each line alone, as the text the pattern sees, so that no hit of a
    // line pattern runs on into the next line (a class such as [^,] takes
    // CR and LF too) and an empty line has its ^ and $.
    if (startsInsideLineBreak(text, at))
        ++at;
    for (qsizetype lineStart = lineStartAt(text, at); at <= text.size(); at = lineStart) {
        const qsizetype lineEnd = lineEndAt(text, at);
        const QRegularExpressionMatch m = m_re.match(text.sliced(lineStart, lineEnd - lineStart), at - lineStart);
        if (m.hasMatch())
            return {lineStart + m.capturedStart(), m.capturedLength()};
        lineStart = lineEnd + 2;
    }
    return {};
}

FindHit FindPattern::RegexFind(QStringView prepared, qsizetype from, bool lineRules) const
{
    if (!m_re.isValid())
        return {};
    for (qsizetype at = from; at <= prepared.size(); ++at) {
        const FindHit m = FirstMatch(prepared, at);
        if (!m)
            return {};
        at = m.pos;
        if (startsInsideLineBreak(prepared, m.pos))
            continue;
        if (lineRules || m.length > 0 || m.pos != from)
            return WholeBreak(prepared, m.pos, m.end());
    }
    return {};
}

FindHit FindPattern::FindLast(QStringView prepared, qsizetype end) const
{
    if (m_text.isEmpty() || end <= 0)
        return {};
    end = std::min(end, prepared.size());
    if (m_regex)
        return RegexFindLast(prepared, end);
    // The last start that leaves the whole text before end, given as the
    // search's start: with none given, Qt 6.4 reads a one-character needle
    // from one past the view, where the hit at end itself may stand.
    const qsizetype lastStart = end - m_folded.size();
    const qsizetype at = lastStart < 0 ? -1 : prepared.lastIndexOf(m_folded, lastStart);
    return at < 0 ? FindHit() : FindHit{at, m_folded.size()};
}

FindHit FindPattern::RegexFindLast(QStringView prepared, qsizetype end) const
{
    if (!m_re.isValid())
        return {};
    // A $ would end a line where the searched text is cut: a line that runs
    // on past end takes no part.
    if (m_lineEnd && end < prepared.size() && !isCrLfAt(prepared, end)) {
        const qsizetype lineStart = prepared.first(end).lastIndexOf(QLatin1String("\r\n"));
        end = lineStart < 0 ? 0 : lineStart + 2;
    }
    const QStringView searched = prepared.first(end);
    FindHit last;
    for (qsizetype at = 0; at <= searched.size();) {
        const FindHit m = FirstMatch(searched, at);
        if (!m)
            break;
        if (startsInsideLineBreak(prepared, m.pos)) {
            at = m.pos + 1;
            continue;
        }
        if (m.length > 0 || m.pos < searched.size())
            last = WholeBreak(prepared, m.pos, m.end());
        at = m.length > 0 ? m.end() : StepPast(prepared, m.pos);
    }
    return last;
}

qsizetype FindPattern::StepPast(QStringView text, qsizetype pos)
{
    return isCrLfAt(text, pos) ? pos + 2 : pos + 1;
}

FindHit FindPattern::FindAfter(QStringView prepared, const FindHit &last) const
{
    if (last.length > 0)
        return Find(prepared, last.end(), false);
    return Find(prepared, StepPast(prepared, last.pos), true);
}

qsizetype FindPattern::NextLineStart(QStringView text, const FindHit &hit)
{
    const qsizetype lastChar = hit.length > 0 ? hit.end() - 1 : hit.pos;
    if (lastChar > 0 && isCrLfAt(text, lastChar - 1))
        return lastChar + 1;
    const qsizetype crlf = text.indexOf(QLatin1String("\r\n"), lastChar);
    return crlf < 0 ? text.size() : crlf + 2;
}

qsizetype FindPattern::HeadEnd(QStringView text)
{
    const qsizetype at = text.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
    return at < 0 ? -1 : at + 7;
}

bool FindPattern::IsInsideTag(QStringView text, qsizetype pos)
{
    if (pos < HeadEnd(text))
        return true;
    const qsizetype open = text.first(std::min(pos + 1, text.size())).lastIndexOf(u'<');
    const qsizetype close = text.first(pos).lastIndexOf(u'>');
    return open > close;
}

void FindPattern::ForEachHit(const QString &text, const QString &prepared, bool htmlTextMode,
                             const std::function<bool(const FindHit &, int)> &visit,
                             const std::atomic<bool> *stop) const
{
    const qsizetype headEnd = htmlTextMode ? HeadEnd(text) : -1;
    // Markup is followed as the scan moves on (hits come in text order):
    // the last "<" at or before the hit and the last ">" before it.
    qsizetype openSeen = 0, closeSeen = 0, lastOpen = -1, lastClose = -1;
    const auto insideMarkup = [&](qsizetype pos) {
        for (; openSeen <= pos && openSeen < text.size(); ++openSeen) {
            if (text[openSeen] == u'<')
                lastOpen = openSeen;
        }
        for (; closeSeen < pos; ++closeSeen) {
            if (text[closeSeen] == u'>')
                lastClose = closeSeen;
        }
        return pos < headEnd || lastOpen > lastClose;
    };

    int line = 0;
    qsizetype counted = 0;
    for (qsizetype at = 0; at < prepared.size();) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        const FindHit hit = Find(prepared, at, true);
        if (!hit)
            return;
        if (htmlTextMode && insideMarkup(hit.pos)) {
            at = hit.pos + 1;
            continue;
        }
        line += countLineBreaks(text, counted, hit.pos);
        counted = hit.pos;
        if (!visit(hit, line))
            return;
        if (IsCaretPattern() || IsDollarPattern())
            at = std::max(NextLineStart(text, hit), hit.pos + 1);
        else
            at = hit.length > 0 ? hit.end() : StepPast(prepared, hit.pos);
    }
}

QString FindPattern::Replacement(const QString &replacement, QStringView hitText) const
{
    if (!m_regex)
        return replacement;
    QString out;
    out.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c != u'\\' || i + 1 >= replacement.size()) {
            out += c;
            continue;
        }
        switch (replacement[i + 1].unicode()) {
        case '\\': out += u'\\'; break;
        case 'n': out += QLatin1String("\r\n"); break;
        case 't': out += u'\t'; break;
        case '0': out += hitText; break;
        default: out += c; continue;
        }
        ++i;
    }
    return out;
}
