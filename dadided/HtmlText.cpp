#include "dadided/HtmlText.h"

#include "dadided/NamedReferences.h"

#include <QRegularExpression>


namespace HtmlText {

namespace {

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiAlphanumeric(char16_t c)
{
    return isAsciiLetter(c) || isAsciiDigit(c);
}

int hexValue(char16_t c)
{
    if (isAsciiDigit(c))
        return c - u'0';
    const char16_t lower = LowerAscii(c);
    return lower >= u'a' && lower <= u'f' ? lower - u'a' + 10 : -1;
}

// What a browser makes of the number of a numeric reference: the
// replacement character for nothing, a surrogate or beyond Unicode, and
// the Windows-1252 characters for the C1 controls.
char32_t numericCode(char32_t code)
{
    static constexpr char16_t kWindows1252[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return QChar::ReplacementCharacter;
    if (code >= 0x80 && code <= 0x9F)
        return kWindows1252[code - 0x80];
    return code;
}

// A numeric reference from text[i] ("&#"): its length, 0 for none.
qsizetype readNumeric(QStringView text, qsizetype i, char32_t &code)
{
    qsizetype at = i + 2;
    const bool hex = at < text.size() && (text[at] == QLatin1Char('x') || text[at] == QLatin1Char('X'));
    if (hex)
        ++at;
    const qsizetype digits = at;
    char32_t value = 0;
    for (; at < text.size(); ++at) {
        const int digit = hex ? hexValue(text[at].unicode()) : isAsciiDigit(text[at].unicode()) ? text[at].unicode() - u'0' : -1;
        if (digit < 0)
            break;
        value = qMin<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), 0x110000);
    }
    if (at == digits)
        return 0;
    if (at < text.size() && text[at] == QLatin1Char(';'))
        ++at;
    code = numericCode(value);
    return at - i;
}

void appendCode(QString &out, char32_t code)
{
    out += QStringView(QChar::fromUcs4(code));
}

} // namespace

qsizetype ReadReference(QStringView text, qsizetype i, bool inAttribute, char32_t &first, char32_t &second)
{
    second = 0;
    if (i + 1 >= text.size())
        return 0;
    if (text[i + 1] == QLatin1Char('#'))
        return readNumeric(text, i, first);
    if (!isAsciiAlphanumeric(text[i + 1].unicode()))
        return 0;
    const qsizetype length = NamedReferences::Match(text.sliced(i + 1), first, second);
    if (length == 0)
        return 0;
    // An old name without its ";" in a value, followed by "=" or a letter
    // or digit, stays as it is written (an address's "&copy=1").
    const qsizetype after = i + 1 + length;
    if (inAttribute && text[after - 1] != QLatin1Char(';') && after < text.size()
        && (text[after] == QLatin1Char('=') || isAsciiAlphanumeric(text[after].unicode())))
        return 0;
    return length + 1;
}

QString Decode(QStringView text, bool inAttribute)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype amp = FindChar(text, u'&', i);
        const qsizetype plain = amp < 0 ? text.size() : amp;
        out += text.sliced(i, plain - i);
        if (amp < 0)
            break;
        char32_t first = 0;
        char32_t second = 0;
        const qsizetype length = ReadReference(text, amp, inAttribute, first, second);
        if (length == 0) {
            out += QLatin1Char('&');
            i = amp + 1;
            continue;
        }
        appendCode(out, first);
        if (second)
            appendCode(out, second);
        i = amp + length;
    }
    return out;
}

QString AsciiLower(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *p = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *p++ = QChar(u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u);
    }
    return out;
}

namespace {

// The first place from i before end where a stands with b after it (b at
// end at the most), -1 for none: eight places at a time.
qsizetype findPair(const char16_t *p, qsizetype i, qsizetype end, char16_t a, char16_t b)
{
#ifdef __SSE2__
    for (; i + 8 <= end; i += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
        const __m128i hits = _mm_and_si128(_mm_cmpeq_epi16(here, _mm_set1_epi16(short(a))),
                                           _mm_cmpeq_epi16(next, _mm_set1_epi16(short(b))));
        if (const int mask = _mm_movemask_epi8(hits))
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    for (; i < end; ++i) {
        if (p[i] == a && p[i + 1] == b)
            return i;
    }
    return -1;
}

} // namespace

qsizetype Find(QStringView text, QLatin1String word, qsizetype from)
{
    if (word.isEmpty())
        return -1;
    // A sign of the word is searched for fast (one character, no case);
    // a word of letters alone is compared where its first letter stands.
    qsizetype anchor = 0;
    while (anchor < word.size() && isAsciiLetter(word[anchor].unicode()))
        ++anchor;
    const qsizetype last = text.size() - word.size();
    qsizetype i = qMax<qsizetype>(from, 0);
    if (anchor < word.size()) {
        const char16_t sign = char16_t(word[anchor].unicode());
        // A sign with another after it ("</", "--") is searched for as a
        // pair: most of a page's "<" are passed then.
        const bool pair = anchor + 1 < word.size() && !isAsciiLetter(word[anchor + 1].unicode());
        const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
        while (i <= last) {
            const qsizetype at = pair ? findPair(p, i + anchor, text.size() - 1, sign, char16_t(word[anchor + 1].unicode()))
                                      : FindChar(text, sign, i + anchor);
            if (at < 0 || at - anchor > last)
                return -1;
            if (MatchAt(text, at - anchor, word))
                return at - anchor;
            i = at - anchor + 1;
        }
        return -1;
    }
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t first = char16_t(word[0].unicode());
    for (; i <= last; ++i) {
        if (LowerAscii(p[i]) == first && MatchAt(text, i, word))
            return i;
    }
    return -1;
}

bool Contains(QStringView text, QLatin1String word)
{
    for (qsizetype i = 0; i + word.size() <= text.size(); ++i) {
        if (MatchAt(text, i, word))
            return true;
    }
    return false;
}

qsizetype FindLast(QStringView text, QLatin1String word)
{
    if (word.isEmpty())
        return -1;
    const char16_t first = char16_t(word[0].unicode());
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = text.size() - word.size(); i >= 0; --i) {
        if (LowerAscii(p[i]) == first && MatchAt(text, i, word))
            return i;
    }
    return -1;
}

QString Escape(QStringView text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString DecodeReferences(QStringView text)
{
    QString decoded = Decode(text, false);
    decoded.replace(QChar(0xa0), QLatin1Char(' '));
    return decoded;
}

QString MarkAddress(QStringView address)
{
    QString out;
    out.reserve(address.size());
    for (QChar c : address) {
        if (c == QLatin1Char('<'))
            out += QLatin1String("%3C");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("%3E");
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            out += c;
    }
    return out;
}

namespace {

// The start of an address as a browser reads it: references decoded, no
// blank or control character (the browser drops those in front and tabs
// and line breaks anywhere; dropping all of them never lets one through),
// ASCII lower case, up to length characters.
QString addressStart(QStringView value, qsizetype length)
{
    QString seen;
    // Whole: a reference may run long ("&#x0000000006A;").
    const QString decoded = Decode(value, true);
    for (QChar c : decoded) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            continue;
        seen += QChar(LowerAscii(c.unicode()));
        if (seen.size() == length)
            break;
    }
    return seen;
}

// The first character of a value that is no blank or control character,
// in ASCII lower case; 0 for none.
char16_t firstVisible(QStringView value)
{
    for (QChar c : value) {
        if (c.unicode() > 0x20 && c.unicode() != 0x7f)
            return LowerAscii(c.unicode());
    }
    return 0;
}

} // namespace

bool IsScriptAddress(QStringView value)
{
    // Most values are no script: a plain first character tells.
    const char16_t c = firstVisible(value);
    if (c != u'j' && c != u'v' && c != u'l' && c != u'&')
        return false;
    const QString seen = addressStart(value, 11);
    return seen.startsWith(QLatin1String("javascript:")) || seen.startsWith(QLatin1String("vbscript:"))
        || seen.startsWith(QLatin1String("livescript:"));
}

bool IsScriptableData(QStringView value)
{
    const char16_t c = firstVisible(value);
    if (c != u'd' && c != u'&')
        return false;
    if (!addressStart(value, 5).startsWith(QLatin1String("data:")))
        return false;
    // The media type, up to its parameters and the data's ",": a page, or
    // XML (SVG and XHTML among them), can hold script. Tabs and line breaks
    // go from anywhere in an address; a type with a blank in it is none.
    QString decoded = Decode(value, true);
    decoded.remove(QRegularExpression(QStringLiteral("[\\t\\n\\r]")));
    const qsizetype colon = decoded.indexOf(QLatin1Char(':'));
    qsizetype end = decoded.indexOf(QLatin1Char(','), colon);
    if (end < 0)
        end = decoded.size();
    const QString type = decoded.mid(colon + 1, end - colon - 1).section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return type.contains(QLatin1String("html")) || type.contains(QLatin1String("xml"))
        || type.contains(QLatin1String("xsl"));
}

} // namespace HtmlText
