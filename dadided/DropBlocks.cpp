/*
 * Encodes and decodes the drop blocks as little-endian UTF-16 and writes them through NamedBlock
 * under the names from VopaNames. File blocks are length-prefixed per path, while text blocks end
 * at a zero unit.
 */
#include "dadided/DropBlocks.h"

#include "common/Names.h"
#include "platform/ipc/NamedBlock.h"

#include <QtEndian>

namespace DropBlocks {

namespace {

// Every little-endian UTF-16 unit of a block, zeros included.
QString unitsOf(const QByteArray &block)
{
    // An odd last byte is ignored.
    QString text(block.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(block.constData() + 2 * i));
    return text;
}

} // namespace

QByteArray EncodeFiles(const QStringList &paths)
{
    QByteArray block;
    for (const QString &path : paths) {
        char count[4];
        // The count is in UTF-16 units, not bytes: "ab" stores 2 and is followed by 4 bytes of
        // text.
        qToLittleEndian<quint32>(quint32(path.size()), count);
        block.append(count, 4);
        block += EncodeUtf16(path);
    }
    return block;
}

QStringList DecodeFiles(const QByteArray &block)
{
    QStringList paths;
    qsizetype at = 0;
    while (at + 4 <= block.size()) {
        const quint32 units = qFromLittleEndian<quint32>(block.constData() + at);
        at += 4;
        // A zero count, or one larger than the units left, stops the scan and keeps the paths
        // decoded so far. Example: a count of 3 with 4 bytes left (2 units) stops.
        if (units == 0 || qsizetype(units) > (block.size() - at) / 2)
            break;
        paths.append(DecodeUtf16(block.mid(at, qsizetype(units) * 2)));
        at += qsizetype(units) * 2;
    }
    return paths;
}

QByteArray EncodeUtf16(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

QString DecodeUtf16(const QByteArray &block)
{
    const QString text = unitsOf(block);
    // indexOf gives -1 when there is no zero, and left(-1) returns the whole string.
    return text.left(text.indexOf(QChar(0))); // all of it without a zero
}

QString DecodeText(const QByteArray &block)
{
    const QString text = unitsOf(block);
    // Cutting at the last zero drops the terminator but keeps any NUL inside the text.
    return text.left(text.lastIndexOf(QChar(0)));
}

bool WriteFiles(const QStringList &paths)
{
    return NamedBlock::write(VopaNames::kDropDataFile, EncodeFiles(paths));
}

bool WriteText(const QString &text, const QString &sourceUrl, const QByteArray &htmlFormat)
{
    // Writing nothing counts as success.
    bool written = true;
    // A source URL selects the UTF-16 form. Without one, non-empty text goes as UTF-8, and empty
    // text writes no text block.
    if (!sourceUrl.isEmpty())
        written = NamedBlock::write(VopaNames::kUnicodeDropDataText,
                                    EncodeUtf16(text + QStringLiteral("\r\nSourceURL:") + sourceUrl + QChar(0)));
    else if (!text.isEmpty())
        written = NamedBlock::write(VopaNames::kDropDataText, text.toUtf8());
    if (!htmlFormat.isEmpty())
        written = NamedBlock::write(VopaNames::kDropDataHtml, htmlFormat) && written;
    return written;
}

} // namespace DropBlocks
