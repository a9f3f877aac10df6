/*
 * Picks UTF-8 or CP932 for the whole text in a single try.
 */
#include "panes/OutsideText.h"

#include "store/codec/Cp932.h"

#include <QStringDecoder>

QString DecodeOutsideText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // A single invalid sequence anywhere makes the whole text CP932; plain ASCII is valid UTF-8
    // and stays on the first path.
    return utf8.hasError() ? Cp932::decode(bytes) : text;
}
