#include "dadided/ActiveContent.h"

#include "dadided/HtmlText.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNameChar(char16_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u':' || c == u'_';
}

bool is(QStringView name, QLatin1String word)
{
    return name.size() == word.size() && HtmlText::MatchAt(name, 0, word);
}

} // namespace

void ActiveContent::Strip(QString &html)
{
    ActiveContent(html).Run();
}

ActiveContent::ActiveContent(QString &html) : m_html(html), m_p(html.data()), m_n(html.size()) {}

QStringView ActiveContent::View() const
{
    return QStringView(m_p, m_n);
}

void ActiveContent::Run()
{
    while (m_read < m_n)
        Step();
    Flush();
    m_html.truncate(m_written);
}

// One construct: text up to a "<", a comment, a declaration or a tag.
void ActiveContent::Step()
{
    if (!m_rawName.isEmpty()) {
        StepRawText();
        return;
    }
    const char16_t *p = reinterpret_cast<const char16_t *>(m_p);
    const qsizetype lt = HtmlText::FindChar(View(), u'<', m_read);
    if (lt < 0 || lt + 1 >= m_n) {
        Keep(m_read, m_n);
        m_read = m_n;
        return;
    }
    Keep(m_read, lt);
    const char16_t next = p[lt + 1];
    qsizetype end = lt + 1;
    if (next == u'!' && HtmlText::MatchAt(View(), lt, QLatin1String("<!--"))) {
        const qsizetype close = HtmlText::Find(View(), QLatin1String("-->"), lt + 4);
        end = close < 0 ? m_n : close + 3;
    } else if (next == u'!' || next == u'?') {
        const qsizetype close = HtmlText::FindChar(View(), u'>', lt);
        end = close < 0 ? m_n : close + 1;
    } else if (isNameStart(next) || (next == u'/' && lt + 2 < m_n && isNameStart(p[lt + 2]))) {
        // Most tags hold nothing that could run: one quick pass finds their
        // end, and only the others are read whole.
        bool suspect = false;
        end = QuickTagEnd(lt, suspect);
        if (suspect) {
            ReadTag(lt);
            m_read = m_tag.end;
            // Taken before the tag is kept: keeping moves text over it.
            if (IsRawText())
                m_rawName = m_tag.name.toString();
            if (!IsPlugin() && !IsRefresh())
                KeepTag(lt);
            return;
        }
    }
    Keep(lt, end);
    m_read = end;
}

// The content of a raw-text element, up to its end tag.
void ActiveContent::StepRawText()
{
    const qsizetype end = RawTextEnd(m_read);
    Keep(m_read, end);
    m_read = end;
    m_rawName.clear();
}

// Moves [from, to) to the written end. Pieces that follow each other are
// moved together once the next one does not: most of a page is kept, and
// one move per gap costs less than one per piece.
void ActiveContent::Keep(qsizetype from, qsizetype to)
{
    if (to <= from)
        return;
    if (from == m_keepEnd) {
        m_keepEnd = to;
        return;
    }
    Flush();
    m_keepStart = from;
    m_keepEnd = to;
}

// The kept pieces not moved yet go to the written end.
void ActiveContent::Flush()
{
    const qsizetype length = m_keepEnd - m_keepStart;
    if (length <= 0)
        return;
    if (m_keepStart != m_written)
        std::memmove(m_p + m_written, m_p + m_keepStart, size_t(length) * sizeof(QChar));
    m_written += length;
    m_keepStart = m_keepEnd;
}

// Whether a value starting at i might be an address that runs script: it
// starts with j, v or l (javascript:, vbscript:, livescript:), a reference
// or a control character.
bool ActiveContent::SuspectValue(qsizetype i) const
{
    while (i < m_n && (m_p[i] == QLatin1Char(' ') || m_p[i] == QLatin1Char('\t')))
        ++i;
    if (i >= m_n)
        return false;
    const char16_t c = HtmlText::LowerAscii(m_p[i].unicode());
    return c == u'j' || c == u'v' || c == u'l' || c == u'&' || c < 0x20;
}

// The end of the tag at lt (behind its ">", or the end of the text);
// suspect when it has a name that asks for more than copying (script,
// plugins, meta, raw text), an attribute whose name begins with "on", or a
// value that might run.
qsizetype ActiveContent::QuickTagEnd(qsizetype lt, bool &suspect) const
{
    const char16_t *p = reinterpret_cast<const char16_t *>(m_p);
    qsizetype i = lt + 1;
    if (p[i] == u'/')
        ++i;
    const qsizetype nameStart = i;
    while (i < m_n && isNameChar(p[i]))
        ++i;
    suspect = IsSpecialName(View().sliced(nameStart, i - nameStart));
    // Only these can end the tag or make it suspect.
    static constexpr HtmlText::CharSet stops(">\"'/= \t\n\r\f");
    while (!suspect && (i = stops.Next(p, i, m_n)) < m_n) {
        const char16_t c = p[i];
        if (c == u'>')
            return i + 1;
        if (c == u'"' || c == u'\'') {
            suspect = SuspectValue(i + 1);
            const qsizetype close = HtmlText::FindChar(View(), c, i + 1);
            i = close < 0 ? m_n : close + 1;
            continue;
        }
        if (isBlank(c) || c == u'/') {
            suspect = i + 2 < m_n && HtmlText::LowerAscii(p[i + 1]) == u'o' && HtmlText::LowerAscii(p[i + 2]) == u'n';
        } else if (c == u'=') {
            qsizetype v = i + 1;
            while (v < m_n && isBlank(p[v]))
                ++v;
            suspect = v < m_n && p[v] != u'"' && p[v] != u'\'' && SuspectValue(v);
        }
        ++i;
    }
    return m_n;
}

bool ActiveContent::IsSpecialName(QStringView name)
{
    if (name.size() < 3 || name.size() > 8)
        return false;
    static constexpr std::array<QLatin1String, 10> special = {
        QLatin1String("object"), QLatin1String("embed"), QLatin1String("applet"), QLatin1String("param"),
        QLatin1String("script"), QLatin1String("meta"),  QLatin1String("style"),  QLatin1String("textarea"),
        QLatin1String("title"),  QLatin1String("xmp")};
    for (const QLatin1String &word : special) {
        if (is(name, word))
            return true;
    }
    return false;
}

qsizetype ActiveContent::SkipBlanks(qsizetype i) const
{
    while (i < m_n && isBlank(m_p[i].unicode()))
        ++i;
    return i;
}

// The attribute's value from i (behind "=" and its blanks); i moves behind it.
QStringView ActiveContent::ReadValue(qsizetype &i) const
{
    if (i >= m_n)
        return {};
    const QChar quote = m_p[i];
    if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
        const qsizetype close = HtmlText::FindChar(View(), quote.unicode(), i + 1);
        const qsizetype end = close < 0 ? m_n : close;
        const QStringView value = View().sliced(i + 1, end - i - 1);
        i = close < 0 ? m_n : close + 1;
        return value;
    }
    const qsizetype start = i;
    while (i < m_n && !isBlank(m_p[i].unicode()) && m_p[i] != QLatin1Char('>'))
        ++i;
    return View().sliced(start, i - start);
}

// The tag at lt, with its attributes and their spans.
void ActiveContent::ReadTag(qsizetype lt)
{
    m_tag.attributes.clear();
    qsizetype i = lt + 1;
    m_tag.closing = m_p[i] == QLatin1Char('/');
    if (m_tag.closing)
        ++i;
    const qsizetype nameStart = i;
    while (i < m_n && isNameChar(m_p[i].unicode()))
        ++i;
    m_tag.name = View().sliced(nameStart, i - nameStart);
    while (i < m_n) {
        const qsizetype spanStart = i;
        i = SkipBlanks(i);
        if (i < m_n && m_p[i] == QLatin1Char('/')) {
            ++i;
            continue;
        }
        if (i >= m_n || m_p[i] == QLatin1Char('>'))
            break;
        const qsizetype attrName = i;
        while (i < m_n && !isBlank(m_p[i].unicode()) && m_p[i] != QLatin1Char('=') && m_p[i] != QLatin1Char('>')
               && m_p[i] != QLatin1Char('/'))
            ++i;
        Attribute attribute;
        attribute.spanStart = spanStart;
        attribute.name = View().sliced(attrName, i - attrName);
        const qsizetype afterName = SkipBlanks(i);
        if (afterName < m_n && m_p[afterName] == QLatin1Char('=')) {
            i = SkipBlanks(afterName + 1);
            attribute.value = ReadValue(i);
        }
        attribute.spanEnd = i;
        m_tag.attributes.push_back(attribute);
    }
    m_tag.end = i < m_n ? i + 1 : m_n;
}

bool ActiveContent::IsPlugin() const
{
    const QStringView name = m_tag.name;
    return is(name, QLatin1String("object")) || is(name, QLatin1String("embed")) || is(name, QLatin1String("applet"))
        || is(name, QLatin1String("param")) || is(name, QLatin1String("script"));
}

bool ActiveContent::IsRefresh() const
{
    if (!is(m_tag.name, QLatin1String("meta")))
        return false;
    for (const Attribute &attribute : m_tag.attributes) {
        if (is(attribute.name, QLatin1String("http-equiv"))
            && HtmlText::DecodeReferences(attribute.value).trimmed().compare(QLatin1String("refresh"),
                                                                             Qt::CaseInsensitive)
                   == 0)
            return true;
    }
    return false;
}

bool ActiveContent::IsActive(const Attribute &attribute)
{
    const QStringView name = attribute.name;
    if (name.size() > 2 && HtmlText::LowerAscii(name[0].unicode()) == u'o'
        && HtmlText::LowerAscii(name[1].unicode()) == u'n')
        return true;
    return HtmlText::IsScriptAddress(attribute.value);
}

// Elements whose content is text, never tags.
bool ActiveContent::IsRawText() const
{
    const QStringView name = m_tag.name;
    return !m_tag.closing
        && (is(name, QLatin1String("style")) || is(name, QLatin1String("textarea")) || is(name, QLatin1String("title"))
            || is(name, QLatin1String("xmp")));
}

// The tag without its active attributes.
void ActiveContent::KeepTag(qsizetype lt)
{
    qsizetype from = lt;
    for (const Attribute &attribute : m_tag.attributes) {
        if (!IsActive(attribute))
            continue;
        Keep(from, attribute.spanStart);
        from = attribute.spanEnd;
    }
    Keep(from, m_tag.end);
}

// The start of the first "</name" of the raw-text element from from, or
// the end of the text.
qsizetype ActiveContent::RawTextEnd(qsizetype from) const
{
    while (true) {
        const qsizetype at = HtmlText::Find(View(), QLatin1String("</"), from);
        if (at < 0)
            return m_n;
        const QStringView rest = View().sliced(at + 2);
        if (rest.size() < m_rawName.size())
            return m_n;
        if (rest.first(m_rawName.size()).compare(m_rawName, Qt::CaseInsensitive) == 0)
            return at;
        from = at + 2;
    }
}
