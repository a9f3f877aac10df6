/*
 * Converts between plain text and one-line escaped text. encode writes a backslash form for each
 * backslash, quote, line break, tab and other control character, and decode reverses it. Escapes
 * that decode does not recognize stay as written, so decode(encode(s)) returns s.
 */
#include "common/Escapes.h"

namespace Escapes {

QString encode(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            // Other controls and DEL become two lower-case hex digits, for example 0x1b becomes
            // \x1b.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString decode(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash that is the last character is kept as a plain character.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar e = text[++i];
        switch (e.unicode()) {
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case '\\': out += u'\\'; break;
        case '"': out += u'"'; break;
        case 'x': {
            bool ok = false;
            // i is at the "x", so both hex digits exist only when i + 2 is inside the text; decode
            // accepts any two hex digits, not only those of control characters.
            const ushort code = i + 2 < text.size() ? text.sliced(i + 1, 2).toUShort(&ok, 16) : 0;
            if (ok) {
                out += QChar(code);
                i += 2;
                break;
            }
            // A short or non-hex \x sequence is written back unchanged.
            out += c;
            out += e;
            break;
        }
        default:
            out += c;
            out += e;
            break;
        }
    }
    return out;
}

} // namespace Escapes
