#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QTemporaryDir;

// Whole files for fixtures and checks.
namespace TestFiles {

// The file's bytes, or "<missing>" when it cannot be read, so that a missing
// file never passes for an empty one.
QByteArray readFile(const QString &path);
// Writes bytes over path; a failure fails the test.
void writeFile(const QString &path, const QByteArray &bytes);
// A little-endian number of size bytes as the extended attribute name of
// path (Windows' data as ntfs-3g shows it: "system.ntfs_crtime", 8 bytes,
// "system.ntfs_attrib", 4), set and read without the code under test; a
// failure to set fails the test.
void setNumberAttribute(const QString &path, const char *name, quint64 value, int size);
std::optional<quint64> numberAttribute(const QString &path, const char *name);
// The names of path's extended attributes that a listing shows.
QStringList attributeNames(const QString &path);
// What a save killed in the middle of writing typing over the paper at path
// (in place) leaves beside it: the typing, the paper's text before (was,
// else the text it holds now), its name, the sizes, its device and inode,
// the mark. Anyone who can read the paper can make one.
QByteArray redoRecordFor(const QString &path, const QByteArray &typing,
                         const std::optional<QByteArray> &was = std::nullopt);
// What the symbolic link at path holds, as written; empty for no link.
QByteArray linkText(const QString &path);
// A shell script at path that its owner may run ("#!/bin/sh" and body);
// the path.
QString writeScript(const QString &path, const QByteArray &body);
// The text of a PDF file as pdftotext reads it, its pages in layout and
// separated by form feeds; "<no text>" when it cannot be read.
QString pdfText(const QString &pdf);
// The document's title in a PDF file as pdfinfo reads it; "<no title>"
// when it cannot be read.
QString pdfTitle(const QString &pdf);
// A page of a PDF file as pdftotext -bbox-layout reads it: its size and its
// words with their boxes, in points from the page's top left corner.
struct PdfWord
{
    QString text;
    QRectF box;
};
struct PdfPage
{
    QSizeF size;
    QList<PdfWord> words;
};
// The pages; none when the file cannot be read.
QList<PdfPage> pdfPages(const QString &pdf);
// A font of a PDF file as pdffonts lists it.
struct PdfFont
{
    QString name;
    bool embedded = false;
};
// The fonts; none when the file cannot be read or holds no text.
QList<PdfFont> pdfFonts(const QString &pdf);
// A paper's text of count lines "000行目 草彅 日本語の本文が続きます。",
// "001行目 ...", CR LF between them: 彅 is one of the characters Shift_JIS
// writes in its extension rows (FA 67, or ED 4B in the NEC row).
QString japaneseLines(int count);
// Whether a library whose path holds name is mapped into this process.
bool isMapped(const QByteArray &name);
// Stand-ins for a module's file (fileName) that must not load as the
// module, made in dir: a missing file, a file that is no library, and a
// plugin of Qt's own.
QStringList brokenModules(const QTemporaryDir &dir, const QString &fileName);

} // namespace TestFiles
