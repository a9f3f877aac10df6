/*
 * Searches one paper for a pattern, by its text or by its name. SearchPaper skips never-text
 * kinds, reads bytes with ReadBytes and decodes them in Decode. It then puts a title line above
 * the text unless the text already starts with it, and collects one paper row followed by a hit
 * row per match. When the text yields no row, a match on the title alone gives the paper row.
 * FileContains tries the file name first, then the whole text, and stops at the first hit.
 */
#include "store/PaperSearch.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/WholeFile.h"
#include "store/CFileSet.h"
#include "store/PaperText.h"
#include "store/codec/PaperCharset.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Excerpts of hit rows: at most this many characters, to the line's end.
constexpr qsizetype kExcerptLength = 100;
// The first read of a paper; most papers are smaller.
constexpr qsizetype kFirstRead = 64 * 1024;

// Kinds that are never text, compared as the folder scan records them.
const QStringList kUnreadExts = {
    QStringLiteral(".tif"),  QStringLiteral(".psd"), QStringLiteral(".ai"),   QStringLiteral(".obj"),
    QStringLiteral(".dll"),  QStringLiteral(".mp3"), QStringLiteral(".lzh"),  QStringLiteral(".zip"),
    QStringLiteral(".bmp"),  QStringLiteral(".avi"), QStringLiteral(".fwa"),  QStringLiteral(".site"),
    QStringLiteral(".ra"),   QStringLiteral(".p65"), QStringLiteral(".pch"),  QStringLiteral(".sbr"),
    QStringLiteral(".mpg"),  QStringLiteral(".ttf"), QStringLiteral(".fwb"),  QStringLiteral(".exe"),
    QStringLiteral(".vix"),  QStringLiteral(".wav"), QStringLiteral(".$td"),  QStringLiteral(".ani"),
    QStringLiteral(".jmg"),  QStringLiteral(".lnk"), QStringLiteral(".swd"),  QStringLiteral(".ico"),
    QStringLiteral(".cur"),  QStringLiteral(".md2"), QStringLiteral(".cab"),
};

// Takes at most kExcerptLength characters from pos, cut at the first CR or LF: at "abc\r\ndef" it
// gives "abc". pos must lie within the text.
QString excerptAt(const QString &text, qsizetype pos)
{
    QStringView rest = QStringView(text).sliced(pos).first(std::min(kExcerptLength, text.size() - pos));
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'\r' || rest[i] == u'\n')
            return rest.first(i).toString();
    }
    return rest.toString();
}

QString fileNameOf(const QString &path)
{
    // With no '/', lastIndexOf gives -1 and the whole path is returned.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

PaperSearch::PaperSearch(const QString &pattern, FindOptions options, const QString &defaultCharset)
    : m_pattern(pattern, options)
    , m_titlePattern(pattern, {options.matchCase, options.matchWidth, false})
    , m_strDefaultCharset(defaultCharset)
{
    // An empty default code falls back to the converter's default.
    if (m_strDefaultCharset.isEmpty())
        m_converter.GetDefaultCharset(m_strDefaultCharset);
}

void PaperSearch::RememberCharset(const QString &path, const QString &charset)
{
    m_strRememberedPath = path;
    m_strRememberedCharset = charset;
}

bool PaperSearch::IsUnreadExt(const QString &ext)
{
    // The comparison is exact, so ext must be spelled as the folder scan records it.
    return CFileSet::IsViewerExt(ext) || kUnreadExts.contains(ext);
}

std::optional<QByteArray> PaperSearch::ReadBytes(const QString &path, qsizetype maxBytes)
{
    // Plain reads: a batch search opens thousands of papers.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    qsizetype size = 0;
    bool failed = false;
    while (size < maxBytes) {
        // The buffer starts at kFirstRead and doubles as it fills (64 KiB, 128 KiB, 256 KiB...),
        // never past maxBytes. A larger file yields only its first maxBytes bytes.
        bytes.resize(std::min(maxBytes, std::max<qsizetype>(size * 2, kFirstRead)));
        const ssize_t n = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        // An interrupted read is retried without moving size.
        if (n < 0 && errno == EINTR)
            continue;
        failed = n < 0;
        // n == 0 is the end of the file.
        if (n <= 0)
            break;
        size += n;
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    // The buffer is cut back to the bytes actually read.
    bytes.truncate(size);
    return bytes;
}

std::optional<QString> PaperSearch::Decode(const QByteArray &bytes, const QString &charset, const QString &path)
{
    QString chosen = charset;
    // A given code wins, then the code remembered for exactly this path, then the text code for a
    // ".txt" path in any case.
    if (chosen.isEmpty() && path == m_strRememberedPath)
        chosen = m_strRememberedCharset;
    else if (chosen.isEmpty() && path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        chosen = m_strTextCharset;
    std::optional<PaperCharset::Reading> reading = PaperCharset::Read(m_converter, path, bytes, m_strDefaultCharset, chosen);
    // Data gives nullopt, so SearchPaper falls back to the title alone.
    if (!reading)
        return std::nullopt;
    return std::move(reading->text);
}

QString PaperSearch::TitleLine(const QString &name, const QString &text)
{
    // An empty name or one of the "(untitled_" form gets no title line.
    if (name.isEmpty() || name.startsWith(QStringLiteral("(") + LoadString(IDS_UNTITLED) + QLatin1Char('_')))
        return {};
    qsizetype end = -1;
    for (qsizetype i = 0; i < text.size() && end < 0; ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            end = i;
    }
    // A text with no line break compares as empty, so the name is put above it.
    const QStringView first = end < 0 ? QStringView() : QStringView(text).first(end);
    if (first.compare(name, Qt::CaseInsensitive) == 0)
        return {};
    return name + QLatin1String("\r\n");
}

QList<FINDDATA> PaperSearch::SearchPaper(const FILEDATA &entry, const QString &subBox, bool sourceMode, int &hits,
                                         const std::atomic<bool> *stop)
{
    // hits counts hit rows, or is 1 for a title-only match.
    hits = 0;
    QList<FINDDATA> rows;
    if (!IsUnreadExt(entry.ext)) {
        const std::optional<QByteArray> bytes = ReadBytes(entry.path);
        if (std::optional<QString> read = bytes ? Decode(*bytes, QString(), entry.path) : std::nullopt) {
            const bool txt = entry.ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0;
            const QString name = PaperText::TitleFromFileName(txt ? entry.title : fileNameOf(entry.path));
            QString text = std::move(*read);
            text.prepend(TitleLine(name, text));
            const bool htmlText = CFileSet::IsHtmlExt(entry.ext, TRUE) && !sourceMode;
            m_pattern.ForEachHit(
                text, m_pattern.Prepare(text), htmlText,
                [&](const FindHit &hit, int line) {
                    // The paper row goes in once, before the first hit row; hit rows are numbered
                    // from 1 with their line.
                    if (rows.isEmpty())
                        rows.append({FINDDATA::PaperRow, subBox, entry.path, 0, 0});
                    ++hits;
                    rows.append({FINDDATA::HitRow, QString(), excerptAt(text, hit.pos), hits, line});
                    // Returning true asks for further hits; stop is handed on to end the scan
                    // early.
                    return true;
                },
                stop);
        }
    }
    // This runs only when the text gave no row: an unread kind, a failed read, data or no hit. It
    // matches entry.title, not the file name.
    if (rows.isEmpty() && m_titlePattern.Find(m_titlePattern.Prepare(entry.title), 0, true)) {
        rows.append({FINDDATA::PaperRow, subBox, entry.path, 0, 0});
        hits = 1;
    }
    return rows;
}

bool PaperSearch::FileContains(const QString &path, bool htmlMode, const QString &charset)
{
    const QString name = fileNameOf(path);
    // A match on the name skips reading the file.
    if (m_pattern.Find(m_pattern.Prepare(name), 0, true))
        return true;
    // A paper too large to open is found by its name alone.
    const WholeFile::Bytes bytes = WholeFile::read(path);
    if (!bytes.read())
        return false;
    const std::optional<QString> read = Decode(bytes.bytes, charset, path);
    if (!read)
        return false;
    const QString &text = *read;
    bool found = false;
    m_pattern.ForEachHit(text, m_pattern.Prepare(text), htmlMode, [&](const FindHit &, int) {
        found = true;
        // Returning false stops the scan at the first hit.
        return false;
    });
    return found;
}
