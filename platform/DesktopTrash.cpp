#include "platform/DesktopTrash.h"

#include "platform/AtomicFile.h"
#include "platform/DescriptorWrite.h"
#include "platform/EncodedPath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kInfoSuffix[] = ".trashinfo";
// The longest name in the trash whose note still fits the system's limit.
constexpr qsizetype kLongestName = NAME_MAX - qsizetype(sizeof kInfoSuffix - 1);
// A longer run after the last dot is no extension to keep.
constexpr qsizetype kLongestExtension = 32;
// Numbers tried for a name before the trash counts as full.
constexpr int kNumbers = 1000;

// A folder's descriptor, closed when it goes.
class Folder
{
public:
    Folder() = default;
    explicit Folder(int fd) : m_fd(fd) {}
    Folder(Folder &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Folder &operator=(Folder &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// A trash: its folder, and its "files" and "info" open.
struct Trash
{
    QByteArray path;
    Folder files;
    Folder info;
};

// A sub-folder of at, made (0700) where it is missing, opened without
// following a link; with ownOnly it must be this user's.
Folder subFolder(int at, const char *name, bool ownOnly)
{
    if (::mkdirat(at, name, 0700) != 0 && errno != EEXIST)
        return Folder();
    Folder folder(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        return folder;
    struct stat st;
    if (::fstat(folder.fd(), &st) != 0)
        return Folder();
    if (ownOnly && st.st_uid != ::getuid()) {
        errno = EPERM;
        return Folder();
    }
    return folder;
}

// The trash whose folder is open as root: its "files" and "info".
std::optional<Trash> openTrash(const QByteArray &path, Folder root)
{
    if (!root.valid())
        return std::nullopt;
    Trash trash{path, subFolder(root.fd(), "files", true), Folder()};
    if (!trash.files.valid())
        return std::nullopt;
    trash.info = subFolder(root.fd(), "info", true);
    if (!trash.info.valid())
        return std::nullopt;
    return trash;
}

std::optional<Trash> openHomeTrash()
{
    const QByteArray path = QFile::encodeName(DesktopTrash::homeTrash());
    // The home's trash is the user's own, wherever a link of theirs puts it.
    QDir().mkpath(QFile::decodeName(EncodedPath::folderOf(path)));
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    return openTrash(path, Folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

QByteArray uidName() { return QByteArray::number(::getuid()); }

// "$top/.Trash/<uid>" where "$top/.Trash" is a real folder with the sticky
// bit, which the administrator made for every user.
// (base: the top's path without its last slash, empty for the root.)
std::optional<Trash> sharedTopTrash(const QByteArray &base, const Folder &topFolder)
{
    Folder shared(::openat(topFolder.fd(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!shared.valid() || ::fstat(shared.fd(), &st) != 0 || !(st.st_mode & S_ISVTX))
        return std::nullopt;
    const QByteArray uid = uidName();
    return openTrash(base + "/.Trash/" + uid, subFolder(shared.fd(), uid.constData(), true));
}

std::optional<Trash> topTrash(const QByteArray &top)
{
    const Folder topFolder(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder.valid())
        return std::nullopt;
    const QByteArray base = top == "/" ? QByteArray() : top;
    if (std::optional<Trash> shared = sharedTopTrash(base, topFolder))
        return shared;
    const QByteArray own = ".Trash-" + uidName();
    return openTrash(base + '/' + own, subFolder(topFolder.fd(), own.constData(), true));
}

std::optional<dev_t> deviceOf(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    return st.st_dev;
}

// The device the home's trash is or will be made on: that of its nearest
// folder there is.
std::optional<dev_t> homeTrashDevice()
{
    QByteArray path = QFile::encodeName(DesktopTrash::homeTrash());
    for (;;) {
        if (const std::optional<dev_t> device = deviceOf(path))
            return device;
        if (errno != ENOENT || path == "/" || path == ".")
            return std::nullopt;
        path = EncodedPath::folderOf(path);
    }
}

// The top of the file system that holds folder (an absolute path without
// links): the last folder above it on the same device.
QByteArray topOf(const QByteArray &folder, dev_t device)
{
    QByteArray top = folder;
    while (top != "/") {
        const QByteArray above = EncodedPath::folderOf(top);
        if (deviceOf(above) != device)
            break;
        top = above;
    }
    return top;
}

QByteArray noteText(const QByteArray &originalPath)
{
    return "[Trash Info]\nPath=" + originalPath.toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + '\n';
}

enum class Claim { Made, Taken, Failed };

// The note for name, made exclusively.
Claim writeNote(const Trash &trash, const QByteArray &name, const QByteArray &text)
{
    const QByteArray note = name + kInfoSuffix;
    const int fd = ::openat(trash.info.fd(), note.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600);
    if (fd < 0)
        return errno == EEXIST ? Claim::Taken : Claim::Failed;
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (written)
        return Claim::Made;
    ::unlinkat(trash.info.fd(), note.constData(), 0);
    errno = err;
    return Claim::Failed;
}

// The entry into the trash's "files" under name, never over an entry there.
// Only this user writes into that folder, and its note claimed the name: a
// file system without a no-replace rename is asked first.
Claim moveIn(const QByteArray &entry, const Trash &trash, const QByteArray &name)
{
    if (::renameat2(AT_FDCWD, entry.constData(), trash.files.fd(), name.constData(), RENAME_NOREPLACE) == 0)
        return Claim::Made;
    if (errno == EEXIST)
        return Claim::Taken;
    if (errno != EINVAL && errno != ENOSYS)
        return Claim::Failed;
    struct stat st;
    if (::fstatat(trash.files.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return Claim::Taken;
    if (errno != ENOENT)
        return Claim::Failed;
    return ::renameat(AT_FDCWD, entry.constData(), trash.files.fd(), name.constData()) == 0 ? Claim::Made
                                                                                            : Claim::Failed;
}

// A refusal with its reason; a step that failed without one counts as an
// error of the disk.
DesktopTrash::Outcome failed(int err) { return {false, QString(), err ? err : EIO}; }

} // namespace

QString DesktopTrash::homeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

QByteArray DesktopTrash::trashName(const QByteArray &name, int number, bool isFolder)
{
    const qsizetype dot = isFolder ? -1 : name.lastIndexOf('.');
    const bool hasExtension = dot > 0 && name.size() - dot <= kLongestExtension;
    const QByteArray extension = hasExtension ? name.mid(dot) : QByteArray();
    QByteArray stem = hasExtension ? name.left(dot) : name;
    const QByteArray numbered = number > 1 ? " (" + QByteArray::number(number) + ')' : QByteArray();
    const qsizetype room = kLongestName - numbered.size() - extension.size();
    if (stem.size() > room) {
        // Cut before a character, never inside one (UTF-8).
        qsizetype cut = room;
        for (int back = 0; back < 3 && cut > 0 && (uchar(stem[cut]) & 0xC0) == 0x80; ++back)
            --cut;
        stem.truncate(cut);
    }
    return stem + numbered + extension;
}

DesktopTrash::Outcome DesktopTrash::put(const QString &pathIn)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(pathIn).absoluteFilePath()));
    struct stat entry;
    if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &entry) != 0)
        return failed(errno);
    // The folder without links: the note's path and the top of its file
    // system are where the entry really is.
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    if (folder.isEmpty())
        return failed(ENOENT);
    const QByteArray folderPath = QFile::encodeName(folder);
    const QByteArray name = QFile::encodeName(info.fileName());
    const QByteArray original = (folderPath == "/" ? QByteArray() : folderPath) + '/' + name;
    const std::optional<dev_t> device = deviceOf(folderPath);
    if (!device)
        return failed(errno);

    std::optional<Trash> trash;
    QByteArray noted = original;
    if (homeTrashDevice() == device) {
        trash = openHomeTrash();
    } else {
        // Another file system's trash notes the path from its top, so the
        // entry goes back wherever the stick is mounted next.
        const QByteArray top = topOf(folderPath, *device);
        trash = topTrash(top);
        noted = top == "/" ? original.mid(1) : original.mid(top.size() + 1);
    }
    if (!trash)
        return failed(errno);

    const bool isFolder = S_ISDIR(entry.st_mode);
    const QByteArray text = noteText(noted);
    for (int number = 1; number <= kNumbers; ++number) {
        const QByteArray trashed = trashName(name, number, isFolder);
        const Claim note = writeNote(*trash, trashed, text);
        if (note == Claim::Failed)
            return failed(errno);
        if (note == Claim::Taken)
            continue;
        const Claim moved = moveIn(original, *trash, trashed);
        if (moved == Claim::Made)
            return {true, QFile::decodeName(trash->path + "/files/" + trashed), 0};
        const int err = errno;
        ::unlinkat(trash->info.fd(), (trashed + kInfoSuffix).constData(), 0);
        if (moved == Claim::Failed)
            return failed(err);
    }
    return failed(EEXIST);
}

bool DesktopTrash::takeBack(const QString &trashed, const QString &original)
{
    if (!AtomicFile::renameNoReplace(trashed, original))
        return false;
    // The note lies in "info" beside "files", named after the entry.
    const QFileInfo entry(trashed);
    QFile::remove(QFileInfo(entry.path()).path() + QStringLiteral("/info/") + entry.fileName()
                  + QLatin1String(kInfoSuffix));
    return true;
}
