#include "dadided/HtmlText.h"

#include <QHash>

namespace HtmlText {

namespace {

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

const QHash<QString, char32_t> &namedReferences()
{
    static const QHash<QString, char32_t> names = {
        {QStringLiteral("amp"), U'&'},     {QStringLiteral("lt"), U'<'},      {QStringLiteral("gt"), U'>'},
        {QStringLiteral("quot"), U'"'},    {QStringLiteral("apos"), U'\''},   {QStringLiteral("nbsp"), U' '},
        {QStringLiteral("colon"), U':'},   {QStringLiteral("Tab"), U'\t'},    {QStringLiteral("NewLine"), U'\n'},
        {QStringLiteral("period"), U'.'},  {QStringLiteral("copy"), 0xa9},    {QStringLiteral("reg"), 0xae},
        {QStringLiteral("hellip"), 0x2026}, {QStringLiteral("mdash"), 0x2014}, {QStringLiteral("ndash"), 0x2013},
    };
    return names;
}

void appendCode(QString &out, char32_t code)
{
    const bool valid = code != 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
    out += QStringView(QChar::fromUcs4(valid ? code : char32_t(QChar::ReplacementCharacter)));
}

// The reference at text[i] ("&...;"): its length and code, 0 when it is
// none.
qsizetype readReference(QStringView text, qsizetype i, char32_t &code)
{
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i + 1);
    if (semicolon < 0 || semicolon - i > 12)
        return 0;
    const QStringView body = text.sliced(i + 1, semicolon - i - 1);
    if (body.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X'));
        const uint value = hex ? body.sliced(2).toUInt(&ok, 16) : body.sliced(1).toUInt(&ok, 10);
        if (!ok)
            return 0;
        code = value;
        return semicolon - i + 1;
    }
    const auto found = namedReferences().constFind(body.toString());
    if (found == namedReferences().cend())
        return 0;
    code = *found;
    return semicolon - i + 1;
}

} // namespace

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
        while (i <= last) {
            const qsizetype at = FindChar(text, sign, i + anchor);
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

QString AsciiUpper(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *p = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *p++ = QChar(u >= 'a' && u <= 'z' ? char16_t(u - 32) : u);
    }
    return out;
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
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        char32_t code = 0;
        const qsizetype length = text[i] == QLatin1Char('&') ? readReference(text, i, code) : 0;
        if (length == 0) {
            out += text[i++];
            continue;
        }
        appendCode(out, code == 0xa0 ? U' ' : code);
        i += length;
    }
    return out;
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

bool IsScriptAddress(QStringView value)
{
    // Read as a browser reads it: references decoded, blanks and control
    // characters passed over, up to the length of the longest scheme.
    char16_t plain[12];
    qsizetype length = 0;
    for (qsizetype i = 0; i < value.size() && length < 12;) {
        char32_t code = value[i].unicode();
        const qsizetype reference = value[i] == QLatin1Char('&') ? readReference(value, i, code) : 0;
        i += reference > 0 ? reference : 1;
        if (code <= 0x20 || code == 0x7f)
            continue;
        const char16_t lower = code < 0x80 ? LowerAscii(char16_t(code)) : 0;
        // Most values are no script: the first letter tells.
        if (length == 0 && lower != u'j' && lower != u'v' && lower != u'l')
            return false;
        plain[length++] = lower;
    }
    const QStringView seen(plain, length);
    return seen.startsWith(QLatin1String("javascript:")) || seen.startsWith(QLatin1String("vbscript:"))
        || seen.startsWith(QLatin1String("livescript:"));
}

} // namespace HtmlText
