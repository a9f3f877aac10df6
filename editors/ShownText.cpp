#include "editors/ShownText.h"

#include "store/codec/StrayBytes.h"

namespace ShownText {

QChar At(QStringView text, qsizetype i)
{
    // A stray byte's mark is a lone surrogate, which no font draws: the
    // document shows U+FFFD there, and the byte is painted over it.
    if (StrayBytes::IsMarkAt(text, i))
        return QChar(QChar::ReplacementCharacter);
    switch (const QChar c = text[i]; c.unicode()) {
    case u'\r': return QChar(u'\u240D');
    case u'\n': return QChar(u'\u240A');
    case QChar::ParagraphSeparator:
    case 0xFDD0:
    case 0xFDD1: return QChar(QChar::ReplacementCharacter);
    default: return c;
    }
}

} // namespace ShownText
