#include "store/FindPattern.h"

#include "store/AtlRegex.h"

#include <array>
#include <memory>
#include <optional>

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

} // namespace

// One prepared text searched hit after hit. A regular expression's text is
// checked once for the walk (CompiledRegex::Subject), and a line pattern
// matched a line at a time keeps the line it is in, so that no match looks
// back or on over the whole text to find its line.
class FindPattern::Walk
{
public:
    // The rules of breaks see text; the engine sees its first matchEnd
    // characters.
    Walk(const FindPattern &pattern, QStringView text, qsizetype matchEnd)
        : m_pattern(pattern)
        , m_text(text)
        , m_match(text.first(matchEnd))
    {
        if (pattern.m_regex)
            m_subject.emplace(pattern.m_re, m_match);
    }
    Walk(const FindPattern &pattern, QStringView text)
        : Walk(pattern, text, text.size())
    {
    }

    // As FindPattern::Find.
    FindHit Find(qsizetype from, bool lineRules);
    // The hit after last, as replace all walks them: on from last's end,
    // where an empty hit does not count (last ended there), and after an
    // empty hit from the next place, past a whole line break.
    FindHit After(const FindHit &last);
    // The first match at or after at; a line pattern's within its line.
    FindHit FirstMatch(qsizetype at);

private:
    FindHit WholeTextMatch(qsizetype at);
    // Each line alone, as the text the pattern sees.
    FindHit LineMatch(qsizetype at);
    void MoveToLine(qsizetype at);

    const FindPattern &m_pattern;
    QStringView m_text;
    QStringView m_match;
    std::optional<CompiledRegex::Subject> m_subject;
    qsizetype m_lineStart = -1;
    qsizetype m_lineEnd = -1;
    bool m_linesOnly = false; // the whole text ran past the match limit once
};

FindHit FindPattern::Walk::Find(qsizetype from, bool lineRules)
{
    if (m_pattern.m_text.isEmpty() || from < 0 || from > m_text.size())
        return {};
    if (!m_pattern.m_regex) {
        const qsizetype at = m_text.indexOf(m_pattern.m_folded, from);
        return at < 0 ? FindHit() : FindHit{at, m_pattern.m_folded.size()};
    }
    if (!m_pattern.m_re.IsValid())
        return {};
    for (qsizetype at = from; at <= m_text.size();) {
        const FindHit m = FirstMatch(at);
        if (!m)
            return {};
        if (!startsInsideLineBreak(m_text, m.pos) && (lineRules || m.length > 0 || m.pos != from))
            return WholeBreak(m_text, m.pos, m.end());
        at = StepPast(m_text, m.pos);
    }
    return {};
}

FindHit FindPattern::Walk::After(const FindHit &last)
{
    if (last.length > 0)
        return Find(last.end(), false);
    return Find(StepPast(m_text, last.pos), true);
}

FindHit FindPattern::Walk::FirstMatch(qsizetype at)
{
    if (!m_pattern.m_inLine) {
        const CompiledRegex::Match m = m_subject->First(0, m_match.size(), at);
        return m.pos < 0 ? FindHit() : FindHit{m.pos, m.length};
    }
    if (startsInsideLineBreak(m_match, at))
        ++at;
    // A start inside a surrogate pair finds nothing in its line, as the
    // engine's check of the start says; the next line is searched.
    if (at < m_match.size() && CompiledRegex::IsPairAt(m_match, at - 1)) {
        MoveToLine(at);
        at = m_lineEnd + 2;
    }
    if (at > m_match.size())
        return {};
    return m_pattern.m_wholeText && !m_linesOnly ? WholeTextMatch(at) : LineMatch(at);
}

FindHit FindPattern::Walk::WholeTextMatch(qsizetype at)
{
    // Nothing of the pattern can take a CR before its LF, so a match over
    // the whole text is the match of its line; but the engine's ^ never
    // stands at the text's end after a break, so the empty line after a
    // final CR LF is searched alone.
    const qsizetype size = m_match.size();
    const CompiledRegex::Match m = m_subject->First(0, size, at);
    if (m.failed) {
        // The engine's limit counts otherwise over the whole text: each
        // line alone, as the limit is meant.
        m_linesOnly = true;
        return LineMatch(at);
    }
    if ((m.pos < 0 || m.pos == size) && isCrLfAt(m_match, size - 2))
        return LineMatch(size);
    return m.pos < 0 ? FindHit() : FindHit{m.pos, m.length};
}

FindHit FindPattern::Walk::LineMatch(qsizetype at)
{
    while (at <= m_match.size()) {
        MoveToLine(at);
        const CompiledRegex::Match m = m_subject->First(m_lineStart, m_lineEnd, at);
        if (m.pos >= 0)
            return {m.pos, m.length};
        at = m_lineEnd + 2;
    }
    return {};
}

void FindPattern::Walk::MoveToLine(qsizetype at)
{
    if (m_lineStart < 0 || at < m_lineStart) {
        m_lineStart = lineStartAt(m_match, at);
        m_lineEnd = lineEndAt(m_match, m_lineStart);
    }
    while (at > m_lineEnd) {
        m_lineStart = m_lineEnd + 2;
        m_lineEnd = lineEndAt(m_match, m_lineStart);
    }
}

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
    if (!t.ok)
        return;
    m_lineEnd = t.lineEnd;
    m_inLine = (m_text.startsWith(u'^') || m_lineEnd) && !t.newline;
    m_wholeText = m_inLine && !t.mayTakeBreak;
    int o = 0;
    if (!options.matchCase)
        o |= CompiledRegex::Caseless;
    // Outside the line patterns a dot takes line breaks too, as the whole
    // rest of the text is searched there.
    if (!IsCaretPattern() && !m_lineEnd)
        o |= CompiledRegex::DotAll;
    m_re = CompiledRegex(QStringLiteral("(*CRLF)(*LIMIT_MATCH=%1)").arg(kMatchLimit) + t.pcre, o);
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
    return Walk(*this, prepared).Find(from, lineRules);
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
    if (!m_re.IsValid())
        return {};
    // A $ would end a line where the searched text is cut: a line that runs
    // on past end takes no part.
    if (m_lineEnd && end < prepared.size() && !isCrLfAt(prepared, end)) {
        const qsizetype lineStart = prepared.first(end).lastIndexOf(QLatin1String("\r\n"));
        end = lineStart < 0 ? 0 : lineStart + 2;
    }
    Walk walk(*this, prepared, end);
    FindHit last;
    for (qsizetype at = 0; at <= end;) {
        const FindHit m = walk.FirstMatch(at);
        if (!m)
            break;
        if (startsInsideLineBreak(prepared, m.pos)) {
            at = m.pos + 1;
            continue;
        }
        if (m.length > 0 || m.pos < end)
            last = WholeBreak(prepared, m.pos, m.end());
        at = m.length > 0 ? m.end() : StepPast(prepared, m.pos);
    }
    return last;
}

qsizetype FindPattern::StepPast(QStringView text, qsizetype pos)
{
    return isCrLfAt(text, pos) || CompiledRegex::IsPairAt(text, pos) ? pos + 2 : pos + 1;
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

    // Lines are counted as the scan moves on too: each CR once, found a
    // line at a time.
    int line = 0;
    qsizetype nextCr = text.indexOf(u'\r');
    const auto lineAt = [&](qsizetype pos) {
        for (; nextCr >= 0 && nextCr < pos; nextCr = text.indexOf(u'\r', nextCr + 1)) {
            if (isCrLfAt(text, nextCr))
                ++line;
        }
        return line;
    };

    Walk walk(*this, prepared);
    for (qsizetype at = 0; at < prepared.size();) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        const FindHit hit = walk.Find(at, true);
        if (!hit)
            return;
        if (htmlTextMode && insideMarkup(hit.pos)) {
            at = StepPast(prepared, hit.pos);
            continue;
        }
        if (!visit(hit, lineAt(hit.pos)))
            return;
        if (IsCaretPattern() || IsDollarPattern())
            at = std::max(NextLineStart(text, hit), hit.pos + 1);
        else
            at = hit.length > 0 ? hit.end() : StepPast(prepared, hit.pos);
    }
}

QString FindPattern::Replacement(const QString &replacement, QStringView hitText) const
{
    QString out;
    AppendReplacement(out, replacement, hitText);
    return out;
}

void FindPattern::AppendReplacement(QString &out, const QString &replacement, QStringView hitText) const
{
    if (!m_regex) {
        out += replacement;
        return;
    }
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
}

FindPattern::Replaced FindPattern::ReplaceAll(QStringView text, QStringView prepared,
                                              const QString &replacement) const
{
    Replaced done;
    done.text.reserve(text.size());
    Walk walk(*this, prepared);
    for (FindHit hit = walk.Find(0, true); hit; hit = walk.After(hit)) {
        if (!done.count)
            done.start = done.end = hit.pos;
        done.text += text.sliced(done.end, hit.pos - done.end);
        AppendReplacement(done.text, replacement, text.sliced(hit.pos, hit.length));
        done.end = hit.end();
        ++done.count;
    }
    return done;
}
