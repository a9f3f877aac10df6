#include "dadided/HtmlTokenizer.h"

#include "dadided/HtmlText.h"

namespace {

bool isLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Whether the name stands at pos in any ASCII case, followed by a blank, "/"
// or ">" (what ends a tag's name); an end tag "</name..." is appropriate
// then.
bool nameEndsAt(QStringView text, qsizetype pos, QStringView name)
{
    const qsizetype after = pos + name.size();
    if (after >= text.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (HtmlText::LowerAscii(text[pos + i].unicode()) != HtmlText::LowerAscii(name[i].unicode()))
            return false;
    }
    const char16_t c = text[after].unicode();
    return HtmlTokenizer::IsBlank(c) || c == u'/' || c == u'>';
}

// The characters that end a name, as bits by their codes (all below 64):
// a blank, "/" or ">", and "=" for an attribute's.
constexpr quint64 bitsOf(std::string_view members)
{
    quint64 bits = 0;
    for (char c : members)
        bits |= quint64(1) << c;
    return bits;
}
constexpr quint64 kNameEnds = bitsOf(" \t\n\r\f/>");
constexpr quint64 kAttributeNameEnds = bitsOf(" \t\n\r\f/>=");
constexpr quint64 kUnquotedValueEnds = bitsOf(" \t\n\r\f>");

// The first place from i whose character is one of the bits, n for none:
// letters, the most of a name, are passed with one comparison.
qsizetype nextOf(quint64 bits, const char16_t *p, qsizetype i, qsizetype n)
{
    while (i < n && (p[i] >= 64 || !((bits >> p[i]) & 1)))
        ++i;
    return i;
}

bool isScriptWordAt(QStringView text, qsizetype pos)
{
    return nameEndsAt(text, pos, u"script");
}

} // namespace

HtmlTokenizer::HtmlTokenizer(QStringView text)
    : m_text(text)
    , m_p(reinterpret_cast<const char16_t *>(text.utf16()))
    , m_n(text.size())
{
}

void HtmlTokenizer::StartContent(Content content, QStringView endName)
{
    m_inContent = true;
    m_content = content;
    m_endName = endName;
}

void HtmlTokenizer::Seek(qsizetype pos)
{
    m_pos = pos;
    m_inContent = false;
}

// Behind the first c from from (extra characters behind it), or the end.
qsizetype HtmlTokenizer::UpTo(char16_t c, qsizetype from, qsizetype extra) const
{
    const qsizetype at = HtmlText::FindAny(m_p, from, m_n, c);
    return at < m_n ? at + 1 + extra : m_n;
}

bool HtmlTokenizer::Next(Token &token)
{
    if (m_pos >= m_n)
        return false;
    token.selfClosing = false;
    token.complete = true;
    token.rawText = m_inContent;
    if (m_inContent) {
        m_inContent = false;
        token.kind = Kind::Text;
        token.start = m_pos;
        switch (m_content) {
        case Content::PlainText:
            token.end = m_n;
            break;
        default:
            token.end = RawTextEnd(m_text, m_pos, m_endName);
            break;
        }
        m_pos = token.end;
        if (token.end > token.start)
            return true;
        return Next(token);
    }
    // The data state: only a "<" that opens something is no text.
    const qsizetype lt = m_pos;
    if (m_p[lt] != u'<' || lt + 1 >= m_n) {
        ReadText(token, lt);
        return true;
    }
    const char16_t c = m_p[lt + 1];
    if (isLetter(c)) {
        ReadTag(token, lt, false);
    } else if (c == u'/') {
        if (lt + 2 >= m_n) {
            ReadText(token, lt); // "</" at the end is text
        } else if (isLetter(m_p[lt + 2])) {
            ReadTag(token, lt, true);
        } else if (m_p[lt + 2] == u'>') {
            token.kind = Kind::Nothing; // "</>" is dropped
            token.start = lt;
            token.end = lt + 3;
        } else {
            token.kind = Kind::BogusComment;
            token.start = lt;
            token.end = UpTo(u'>', lt + 2, 0);
        }
    } else if (c == u'!') {
        ReadMarkupDeclaration(token, lt);
    } else if (c == u'?') {
        token.kind = Kind::BogusComment;
        token.start = lt;
        token.end = UpTo(u'>', lt + 2, 0);
    } else {
        ReadText(token, lt);
        return true;
    }
    m_pos = token.end;
    return true;
}

// Text from from up to the next "<" that opens a tag, a comment or the like.
void HtmlTokenizer::ReadText(Token &token, qsizetype from)
{
    token.kind = Kind::Text;
    token.start = from;
    qsizetype at = from + 1;
    while ((at = HtmlText::FindAny(m_p, at, m_n, u'<')) < m_n) {
        if (at + 1 < m_n) {
            const char16_t c = m_p[at + 1];
            if (isLetter(c) || c == u'!' || c == u'?' || (c == u'/' && at + 2 < m_n))
                break;
        }
        ++at;
    }
    token.end = at;
    m_pos = at;
}

// "<!": a comment, a DOCTYPE, a CDATA section (foreign content only) or a
// bogus comment up to the next ">".
void HtmlTokenizer::ReadMarkupDeclaration(Token &token, qsizetype lt)
{
    token.start = lt;
    if (lt + 3 < m_n && m_p[lt + 2] == u'-' && m_p[lt + 3] == u'-') {
        token.kind = Kind::Comment;
        token.end = CommentEnd(m_text, lt);
        return;
    }
    if (HtmlText::MatchAt(m_text, lt + 2, QLatin1String("doctype"))) {
        token.kind = Kind::Doctype;
        token.end = UpTo(u'>', lt + 9, 0);
        return;
    }
    if (m_cdata && m_text.sliced(lt + 2).startsWith(u"[CDATA[")) {
        token.kind = Kind::CData;
        const qsizetype close = m_text.indexOf(u"]]>", lt + 9);
        token.end = close < 0 ? m_n : close + 3;
        return;
    }
    token.kind = Kind::BogusComment;
    token.end = UpTo(u'>', lt + 2, 0);
}

qsizetype HtmlTokenizer::CommentEnd(QStringView text, qsizetype start)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = start + 4;
    // "<!-->" and "<!--->" end where they begin.
    if (i < n && p[i] == u'>')
        return i + 1;
    if (i + 1 < n && p[i] == u'-' && p[i + 1] == u'>')
        return i + 2;
    while ((i = HtmlText::FindAny(p, i, n, u'-')) < n) {
        if (i + 1 >= n)
            return n;
        if (p[i + 1] != u'-') {
            ++i;
            continue;
        }
        // "--", any more "-", then ">" or "!>" ends it.
        qsizetype k = i + 2;
        while (k < n && p[k] == u'-')
            ++k;
        if (k >= n)
            return n;
        if (p[k] == u'>')
            return k + 1;
        if (p[k] == u'!' && k + 1 < n && p[k + 1] == u'>')
            return k + 2;
        i = p[k] == u'!' ? k + 1 : k;
    }
    return n;
}

qsizetype HtmlTokenizer::RawTextEnd(QStringView text, qsizetype from, QStringView name)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype at = from; (at = HtmlText::FindAny(p, at, n, u'<')) < n; ++at) {
        if (at + 1 < n && p[at + 1] == u'/' && nameEndsAt(text, at + 2, name))
            return at;
    }
    return n;
}

qsizetype HtmlTokenizer::ScriptDataEnd(QStringView text, qsizetype from)
{
    enum State { Data, Escaped, EscapedDash, EscapedDashDash, Double, DoubleDash, DoubleDashDash };
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    State state = Data;
    qsizetype i = from;
    while (i < n) {
        if (state == Data) {
            i = HtmlText::FindAny(p, i, n, u'<');
            if (i >= n)
                break;
            if (i + 1 < n && p[i + 1] == u'/' && isScriptWordAt(text, i + 2))
                return i;
            if (i + 3 < n && p[i + 1] == u'!' && p[i + 2] == u'-' && p[i + 3] == u'-') {
                state = EscapedDashDash;
                i += 4;
                continue;
            }
            ++i;
            continue;
        }
        const bool inDouble = state >= Double;
        if (state == Escaped || state == Double) {
            i = HtmlText::FindAny(p, i, n, u'-', u'<');
            if (i >= n)
                break;
        }
        const char16_t c = p[i];
        if (c == u'-') {
            state = state == Escaped ? EscapedDash
                : state == Double    ? DoubleDash
                : inDouble           ? DoubleDashDash
                                     : EscapedDashDash;
            ++i;
            continue;
        }
        if (c == u'>' && (state == EscapedDashDash || state == DoubleDashDash)) {
            state = Data;
            ++i;
            continue;
        }
        if (c != u'<') {
            state = inDouble ? Double : Escaped;
            ++i;
            continue;
        }
        // "<" in the escaped states.
        if (!inDouble) {
            if (i + 1 < n && p[i + 1] == u'/' && isScriptWordAt(text, i + 2))
                return i;
            state = Escaped;
            if (i + 1 < n && isScriptWordAt(text, i + 1)) {
                state = Double;
                i += 8; // "<script" and the character that ends the name
                continue;
            }
            ++i;
            continue;
        }
        state = Double;
        if (i + 1 < n && p[i + 1] == u'/' && isScriptWordAt(text, i + 2)) {
            state = Escaped;
            i += 9; // "</script" and the character that ends the name
            continue;
        }
        ++i;
    }
    return n;
}

// A tag from lt ("<" and a letter, or "</" and a letter): its name, its
// attributes as the attribute states read them, and its end.
void HtmlTokenizer::ReadTag(Token &token, qsizetype lt, bool end)
{
    const char16_t *p = m_p;
    const qsizetype n = m_n;
    token.kind = end ? Kind::EndTag : Kind::StartTag;
    token.start = lt;
    token.attributes.clear();
    qsizetype i = lt + (end ? 2 : 1);
    token.nameStart = i;
    i = nextOf(kNameEnds, p, i, n);
    token.nameEnd = i;
    const auto cutOff = [&] {
        token.complete = false;
        token.end = n;
    };
    while (true) {
        // Before an attribute's name.
        while (i < n && IsBlank(p[i]))
            ++i;
        if (i >= n)
            return cutOff();
        if (p[i] == u'>') {
            token.end = i + 1;
            return;
        }
        if (p[i] == u'/') {
            ++i;
            if (i >= n)
                return cutOff();
            if (p[i] == u'>') {
                token.selfClosing = true;
                token.end = i + 1;
                return;
            }
            continue;
        }
        // The name: its first character may be "=".
        Attribute attribute;
        attribute.nameStart = i++;
        i = nextOf(kAttributeNameEnds, p, i, n);
        attribute.nameEnd = attribute.end = i;
        qsizetype next = i;
        while (next < n && IsBlank(p[next]))
            ++next;
        if (next >= n || p[next] != u'=') {
            token.attributes.push_back(attribute);
            i = next;
            continue;
        }
        // The value: quoted, missing (">") or unquoted.
        qsizetype v = next + 1;
        while (v < n && IsBlank(p[v]))
            ++v;
        if (v >= n)
            return cutOff();
        attribute.hasValue = true;
        const char16_t quote = p[v];
        if (quote == u'"' || quote == u'\'') {
            const qsizetype close = HtmlText::FindAny(p, v + 1, n, quote);
            if (close >= n)
                return cutOff();
            attribute.valueStart = v + 1;
            attribute.valueEnd = close;
            attribute.end = i = close + 1;
        } else if (quote == u'>') {
            attribute.valueStart = attribute.valueEnd = attribute.end = v;
            token.attributes.push_back(attribute);
            token.end = v + 1;
            return;
        } else {
            attribute.valueStart = v;
            i = nextOf(kUnquotedValueEnds, p, v, n);
            if (i >= n)
                return cutOff();
            attribute.valueEnd = attribute.end = i;
        }
        token.attributes.push_back(attribute);
    }
}
