#include "linkconv/PageLibrary.h"

#include "linkconv/ImageLinkScanner.h"
#include "platform/AtomicFile.h"
#include "platform/KeyedLabel.h"
#include "platform/VopaSet.h"
#include "store/codec/CTextCodeConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PageLibrary {

namespace {

struct Replacement
{
    qsizetype start;
    qsizetype end;
    QByteArray bytes;
};

QString withoutEntities(QString value)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x[0-9a-fA-F]+|[0-9]+);"));
    QRegularExpressionMatch m;
    qsizetype from = 0;
    while ((m = numeric.match(value, from)).hasMatch()) {
        const QString digits = m.captured(1);
        bool ok = false;
        const char32_t code = digits.startsWith(QLatin1Char('x')) ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok);
        const QString character = ok && code > 0 && code <= 0x10ffff ? QString::fromUcs4(&code, 1) : QString();
        value.replace(m.capturedStart(), m.capturedLength(), character);
        from = m.capturedStart() + character.size();
    }
    value.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return value;
}

bool isDrivePath(QStringView path)
{
    return path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 0x80 && path[1] == u':' && path[2] == u'/';
}

// The part of a link below the central folder; empty for a link elsewhere.
// A Windows path is taken below the last folder of the central folder's
// name.
QString belowCentral(const QString &link, const QString &central)
{
    QString path = withoutEntities(link.trimmed());
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        path = QUrl::fromPercentEncoding(path.mid(5).toUtf8());
        while (path.startsWith(QLatin1String("//")))
            path.remove(0, 1);
        if (path.size() >= 3 && path[0] == u'/' && isDrivePath(QStringView(path).mid(1)))
            path.remove(0, 1);
    }
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString below;
    if (path.startsWith(QLatin1Char('/'))) {
        const QString clean = QDir::cleanPath(path);
        if (!clean.startsWith(central + QLatin1Char('/')))
            return {};
        below = clean.mid(central.size() + 1);
    } else if (isDrivePath(path)) {
        const QStringList parts = path.mid(3).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString name = QFileInfo(central).fileName();
        for (qsizetype i = parts.size() - 2; i >= 0; --i) {
            if (parts[i].compare(name, Qt::CaseInsensitive) == 0) {
                below = parts.mid(i + 1).join(QLatin1Char('/'));
                break;
            }
        }
    }
    const QStringList steps = below.split(QLatin1Char('/'));
    if (below.isEmpty() || steps.contains(QStringLiteral("..")) || steps.contains(QStringLiteral(".")))
        return {};
    return below;
}

bool isRelativeLink(const QString &link)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QString value = link.trimmed();
    return !value.isEmpty() && !value.startsWith(QLatin1Char('/')) && !value.startsWith(QLatin1Char('\\'))
        && !value.startsWith(QLatin1Char('#')) && !scheme.match(value).hasMatch();
}

// The relative link to an image in the page's folder of files, as a URL
// path: percent-encoded, so it is ASCII in every code.
QByteArray relativeLink(const QString &filesFolder, const QString &below)
{
    QByteArray link = QUrl::toPercentEncoding(filesFolder);
    for (const QString &step : below.split(QLatin1Char('/')))
        link += '/' + QUrl::toPercentEncoding(step);
    return link;
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    // A piece at a time: a picture may be larger than any paper.
    constexpr qint64 kPiece = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray piece = fa.read(kPiece);
        if (piece.isEmpty() || piece != fb.read(kPiece))
            return false;
    }
    return fb.atEnd();
}

// Puts the images of one page into the page's folder of files, each a copy
// of its own (sharing its bytes with the central image where the file
// system can): editing the image beside the page never changes the central
// one, nor another page's.
class ImagePlacer
{
public:
    enum class Placed { Failed, Missing, Done };

    ImagePlacer(const QString &central, const QString &files) : m_central(central), m_files(files) {}

    // A missing central image keeps its link; an image already beside the
    // page that is the same is taken as placed.
    Placed Place(const QString &below)
    {
        const QString from = m_central + QLatin1Char('/') + below;
        const QString to = m_files + QLatin1Char('/') + below;
        struct stat st {};
        if (::stat(QFile::encodeName(from).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return Placed::Missing;
        if (!MakeFolderFor(below))
            return Placed::Failed;
        if (AtomicFile::copyUnflushed(from, to))
            return Placed::Done;
        return errno == EEXIST && sameBytes(from, to) ? Placed::Done : Placed::Failed;
    }

    // The folders the images went into (the folder of files first): what
    // must last before the page that names them is replaced.
    QStringList Folders() const
    {
        if (m_folders.isEmpty())
            return {};
        QStringList folders{m_files};
        for (const QString &folder : m_folders) {
            if (folder != m_files)
                folders.append(folder);
        }
        return folders;
    }

private:
    bool MakeFolderFor(const QString &below)
    {
        const qsizetype slash = below.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash < 0 ? m_files : m_files + QLatin1Char('/') + below.left(slash);
        if (m_folders.contains(folder))
            return true;
        if (!QDir().mkpath(folder))
            return false;
        m_folders.insert(folder);
        return true;
    }

    const QString m_central;
    const QString m_files;
    QSet<QString> m_folders; // the folder of files and those made below it
};

QByteArray splice(const QByteArray &page, const std::vector<Replacement> &replacements)
{
    QByteArray out;
    out.reserve(page.size() + 64 * qsizetype(replacements.size()));
    qsizetype at = 0;
    for (const Replacement &r : replacements) {
        out.append(page.constData() + at, r.start - at);
        out += r.bytes;
        at = r.end;
    }
    out.append(page.constData() + at, page.size() - at);
    return out;
}

} // namespace

bool IsWriteProtected(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    return ::stat(native.constData(), &st) != 0 || (st.st_mode & 0222) == 0 || ::access(native.constData(), W_OK) != 0;
}

QString CentralImageFolder()
{
    QString folder;
    __GetProfileString(QStringLiteral("Option"), QStringLiteral("HIFDir"), folder);
    if (!folder.isEmpty())
        return QDir::cleanPath(folder);
    QString root;
    __GetProfileString(QStringLiteral("Option"), QStringLiteral("NewTray"), root);
    if (root.isEmpty()) {
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty())
            documents = QDir::homePath();
        root = documents + QStringLiteral("/Vopa Data");
    }
    return QDir::cleanPath(root + QStringLiteral("/HtmlImage"));
}

QString FilesFolder(const QString &page)
{
    const QFileInfo info(page);
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".files"));
}

PlacedPage PlaceImages(const QString &path, const QByteArray &page, const QString &charset, const QString &centralFolder)
{
    const std::optional<ImageLinkScanner> scanner = ImageLinkScanner::ForCharset(charset);
    if (!scanner)
        return {kFailed};
    const ImageLinkScanner::Result scan = scanner->Scan(page);
    if (!scan.htmlTag)
        return {kNotHtml};

    CTextCodeConverter converter(CodecOptions::linkConverter());
    const QString central = QDir::cleanPath(centralFolder);
    struct Candidate
    {
        ImageLinkScanner::Link link;
        QString below;
    };
    std::vector<Candidate> candidates;
    bool relative = false;
    for (const ImageLinkScanner::Link &link : scan.links) {
        QString value;
        converter.ConvertToUnicode(charset, page.mid(link.start, link.end - link.start), value);
        QString below = belowCentral(value, central);
        if (!below.isEmpty())
            candidates.push_back({link, std::move(below)});
        else
            relative = relative || isRelativeLink(value);
    }
    if (candidates.empty())
        return {relative ? kAlreadyConverted : kNoImages};
    if (!QFileInfo(central).isDir())
        return {kNoImageFolder};

    const QString filesFolder = FilesFolder(path);
    const QString filesName = QFileInfo(filesFolder).fileName();
    // The atomic writer would replace even a write-protected page.
    if (IsWriteProtected(path))
        return {kFailed};
    std::vector<Replacement> replacements;
    ImagePlacer placer(central, filesFolder);
    for (const Candidate &c : candidates) {
        const ImagePlacer::Placed placed = placer.Place(c.below);
        if (placed == ImagePlacer::Placed::Failed)
            return {kFailed};
        if (placed == ImagePlacer::Placed::Done)
            replacements.push_back({c.link.start, c.link.end, scan.Encode(relativeLink(filesName, c.below))});
    }
    if (replacements.empty())
        return {kNoImages};
    return {kConverted, splice(page, replacements), placer.Folders()};
}

void MakeLasting(const QStringList &folders)
{
    // One flush per file system writes every image placed there; the
    // folders' names are flushed after it.
    std::vector<dev_t> flushed;
    for (const QString &folder : folders) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && std::find(flushed.begin(), flushed.end(), st.st_dev) == flushed.end()) {
            ::syncfs(fd);
            flushed.push_back(st.st_dev);
        }
        ::fsync(fd);
        ::close(fd);
    }
}

namespace {

// Writes the placed page into the file read, once its images last.
int writePlaced(const PlacedPage &placed, const AtomicFile::Held &page)
{
    if (!page.isRead())
        return kFailed;
    MakeLasting(placed.folders);
    return KeyedLabel::RewritePaper(page, placed.bytes) ? kConverted : kFailed;
}

} // namespace

int MoveAbsImgToRlt(const QString &path, const QByteArray &page, const QString &charset, const QString &centralFolder)
{
    const PlacedPage placed = PlaceImages(path, page, charset, centralFolder);
    if (placed.result != kConverted)
        return placed.result;
    AtomicFile::Held read = AtomicFile::readToRewrite(path);
    if (read.isRead() && read.bytes != page)
        read.error = ESTALE;
    return writePlaced(placed, read);
}

int MoveAbsImgToRlt(const AtomicFile::Held &page, const QString &charset, const QString &centralFolder)
{
    if (!page.isRead())
        return kFailed;
    const PlacedPage placed = PlaceImages(page.path, page.bytes, charset, centralFolder);
    return placed.result != kConverted ? placed.result : writePlaced(placed, page);
}

} // namespace PageLibrary
