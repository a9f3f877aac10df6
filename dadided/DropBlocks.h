#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The blocks a drop hands to the station: written by the drop window and
// the list menu before they post WM_VOPA_DROPDATA, read (and removed) by the
// station.
//
// "VOPA_DROPDATA_FILE": for each file a 32-bit little-endian count of UTF-16
// units and then its path in UTF-16 (little-endian), so that any path, one
// with ";" included, comes through whole and the end is known.
// "VOPA_DROPDATA_TEXT": the dropped text in UTF-8 (every character kept).
// "VOPA_UNICODE_DROPDATA_TEXT": UTF-16 text, CR LF, "SourceURL:" and the
// page's address, and a zero unit that ends it (a NUL before it is the
// text's own: an X11 program's text may hold one).
// "VOPA_DROPDATA_HTML": "HTML Format" as the clipboard carries it.
namespace DropBlocks {

QByteArray EncodeFiles(const QStringList &paths);
// The paths of a file block; a block cut short gives the whole entries.
QStringList DecodeFiles(const QByteArray &block);

QByteArray EncodeUtf16(const QString &text);
// UTF-16 up to its first zero unit.
QString DecodeUtf16(const QByteArray &block);
// The text of the UTF-16 text block: up to its last zero unit.
QString DecodeText(const QByteArray &block);

// Writes the blocks of one drop; false when one could not be written.
bool WriteFiles(const QStringList &paths);
bool WriteText(const QString &text, const QString &sourceUrl, const QByteArray &htmlFormat);

} // namespace DropBlocks
