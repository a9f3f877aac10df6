/*
 * Helpers for fixtures and checks that work on files directly through Qt and POSIX rather than
 * through the code under test: whole-file reads and writes, extended attributes, symbolic links,
 * scripts, and the record a save interrupted mid-write leaves beside a file. PDF results are read
 * by running pdftotext, pdfinfo and pdffonts and parsing their standard output. When a tool fails,
 * or takes longer than 30 seconds, the helper returns a placeholder string or an empty list. Write
 * failures fail the current test through gtest assertions instead.
 */
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace TestFiles {

// The result is typing, then the old text, then the file name, then a 36-byte little-endian
// trailer. The trailer holds the name size (4 bytes), the old text size (8), st_dev (8), st_ino
// (8) and the 8-byte mark. For "a.txt" with 10 old bytes, it starts 05 00 00 00 0A 00 00 00 00 00
// 00 00.
QByteArray redoRecordFor(const QString &path, const QByteArray &typing, const std::optional<QByteArray> &was)
{
    // value_or's argument is evaluated first, so the file is read even when was is given; an
    // unreadable file contributes "<missing>".
    const QByteArray before = was.value_or(readFile(path));
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    // If stat fails, st stays zeroed and the device and inode are written as 0.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    QByteArray trailer(36, '\0');
    qToLittleEndian<quint32>(quint32(name.size()), trailer.data());
    qToLittleEndian<quint64>(quint64(before.size()), trailer.data() + 4);
    qToLittleEndian<quint64>(quint64(st.st_dev), trailer.data() + 12);
    qToLittleEndian<quint64>(quint64(st.st_ino), trailer.data() + 20);
    std::memcpy(trailer.data() + 28, "VOPAREDO", 8);
    return typing + before + name + trailer;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void setNumberAttribute(const QString &path, const char *name, quint64 value, int size)
{
    unsigned char bytes[8];
    // Little-endian puts the low bytes first, so size takes the low-order bytes: 0x20 with size 4
    // is stored as 20 00 00 00.
    qToLittleEndian<quint64>(value, bytes);
    ASSERT_EQ(::setxattr(QFile::encodeName(path).constData(), name, bytes, size_t(size), 0), 0)
        << name << " of " << qPrintable(path);
}

std::optional<quint64> numberAttribute(const QString &path, const char *name)
{
    // Zeroed first, so an attribute shorter than 8 bytes reads back with its high bytes 0. A
    // longer one makes getxattr fail and gives nullopt.
    unsigned char bytes[8] = {};
    if (::getxattr(QFile::encodeName(path).constData(), name, bytes, sizeof bytes) < 0)
        return std::nullopt;
    return qFromLittleEndian<quint64>(bytes);
}

QStringList attributeNames(const QString &path)
{
    char names[4096];
    // listxattr returns null-separated names; a failure (n < 0) or no attributes leaves the list
    // empty.
    const ssize_t n = ::listxattr(QFile::encodeName(path).constData(), names, sizeof names);
    QStringList out;
    for (ssize_t at = 0; at < n; at += ssize_t(std::strlen(names + at)) + 1)
        out << QString::fromLatin1(names + at);
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray linkText(const QString &path)
{
    QByteArray text(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text.data(), size_t(text.size()));
    // readlink writes no terminating null, so the text is cut to the returned length; on failure
    // it is empty.
    text.truncate(n < 0 ? 0 : n);
    return text;
}

QString writeScript(const QString &path, const QByteArray &body)
{
    writeFile(path, "#!/bin/sh\n" + body);
    // Adds owner execute to the permissions the file already has.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

QString pdfText(const QString &pdf)
{
    QProcess tool;
    // "-" sends the text to standard output.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return QStringLiteral("<no text>");
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QString pdfTitle(const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdfinfo"), {pdf});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return QStringLiteral("<no title>");
    // The title is what follows "Title:" on its line, with the spaces trimmed.
    static const QString mark = QStringLiteral("Title:");
    for (const QString &line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(mark))
            return line.mid(mark.size()).trimmed();
    }
    return QStringLiteral("<no title>");
}

QList<PdfFont> pdfFonts(const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdffonts"), {pdf});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    // A heading, a line of dashes that gives the columns, a font a line.
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return {};
    // Each column starts where a dash follows a space in the dash line: "---- ---" gives starts
    // {0, 5}.
    QList<qsizetype> starts{0};
    for (qsizetype i = 1; i < lines[1].size(); ++i) {
        if (lines[1][i] == u'-' && lines[1][i - 1] == u' ')
            starts.append(i);
    }
    const auto column = [&starts](const QString &line, int n) {
        // The last column runs to the end of its line.
        const qsizetype end = n + 1 < starts.size() ? starts[n + 1] : line.size();
        return line.mid(starts.value(n), end - starts.value(n)).trimmed();
    };
    QList<PdfFont> fonts;
    // Column 0 is the name and column 3 is read as the embedded flag, so a listing with fewer than
    // four columns yields no fonts.
    for (qsizetype i = 2; i < lines.size() && starts.size() > 3; ++i)
        fonts.append({column(lines[i], 0), column(lines[i], 3) == u"yes"});
    return fonts;
}

QString japaneseLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("%1行目 草彅 日本語の本文が続きます。").arg(i, 3, 10, QLatin1Char('0')));
    return lines.join(QStringLiteral("\r\n"));
}

QList<PdfPage> pdfPages(const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    QList<PdfPage> pages;
    QXmlStreamReader xml(tool.readAllStandardOutput());
    // A missing attribute converts to 0.
    const auto number = [&xml](const char *name) { return xml.attributes().value(QLatin1String(name)).toDouble(); };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            pages.append({QSizeF(number("width"), number("height")), {}});
        } else if (xml.name() == u"word" && !pages.isEmpty()) {
            const QRectF box(QPointF(number("xMin"), number("yMin")), QPointF(number("xMax"), number("yMax")));
            // readElementText leaves the reader on the word's end element.
            pages.last().words.append({xml.readElementText(), box});
        }
    }
    return pages;
}

bool isMapped(const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // A plain substring match against every mapped path.
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

QStringList brokenModules(const QTemporaryDir &dir, const QString &fileName)
{
    const QString notALibrary = dir.filePath(fileName);
    writeFile(notALibrary, "not a library");
    // A path in a folder that does not exist, the junk file, and Qt's own GIF image plugin.
    return {dir.filePath(QStringLiteral("none/") + fileName), notALibrary,
            QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqgif.so")};
}

} // namespace TestFiles
