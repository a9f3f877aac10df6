#include "platform/AtomicFile.h"

#include "common/FileTime.h"
#include "platform/DescriptorWrite.h"
#include "platform/FileAccess.h"
#include "platform/FileAttributes.h"
#include "platform/FileHoles.h"
#include "platform/FileStamp.h"
#include "platform/EncodedPath.h"
#include "platform/NoReplaceRename.h"
#include "platform/RedoRecord.h"
#include "platform/TempFile.h"
#include "platform/TempJournal.h"
#include "platform/WholeFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

using EncodedPath::folderOf;
using EncodedPath::nameOf;

// As many links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

void setError(QString *error, const QString &path, int err)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
    errno = err;
}

// The devices whose file system refused a shared extent: they are not
// asked again, for asking costs a call per copy.
std::vector<dev_t> &cloneRefused()
{
    thread_local std::vector<dev_t> devices;
    return devices;
}

// The bytes of source from at to end into the same place of target:
// copied in the kernel where it can, else through a buffer; progress
// asked after each piece.
bool copyRun(int source, int target, off_t at, off_t end, off_t size, const AtomicFile::Progress &progress)
{
    static constexpr off_t kKernelPiece = 8 << 20;
    static constexpr off_t kBufferPiece = 1 << 20;
    bool inKernel = true;
    QByteArray buffer;
    while (at < end) {
        ssize_t n = -1;
        if (inKernel) {
            loff_t in = at, out = at;
            n = ::copy_file_range(source, &in, target, &out, size_t(std::min(kKernelPiece, end - at)), 0);
            if (n < 0 && errno == EINTR)
                continue;
            // Not here (another file system), or the source got shorter:
            // the buffer takes the rest, and meets the system's error.
            inKernel = n > 0;
        }
        if (!inKernel) {
            if (buffer.isEmpty())
                buffer.resize(qsizetype(std::min(kBufferPiece, end - at)));
            n = ::pread(source, buffer.data(), size_t(std::min<off_t>(buffer.size(), end - at)), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || (n > 0 && !WriteAll(target, buffer.constData(), n, at)))
                return false;
            if (n == 0)
                return true; // the source got shorter: the comparison after tells
        }
        at += n;
        if (progress && !progress(at, size)) {
            errno = ECANCELED;
            return false;
        }
    }
    return true;
}

// The bytes of source into the empty target: a shared extent where the
// file system has them (Btrfs, XFS), so nothing is written twice, else
// each run of bytes copied in its place and the holes between them kept
// (a sparse file of a terabyte takes no room and no time), up to the end
// of source.
bool copyBytes(int source, int target, const struct stat &st, const AtomicFile::Progress &progress)
{
    std::vector<dev_t> &refused = cloneRefused();
    if (std::find(refused.begin(), refused.end(), st.st_dev) == refused.end()) {
        if (::ioctl(target, FICLONE, source) == 0)
            return true;
        if (errno == EOPNOTSUPP || errno == ENOTTY)
            refused.push_back(st.st_dev);
    }
    const off_t size = st.st_size;
    for (off_t at = 0; at < size;) {
        const off_t data = FileHoles::nextData(source, at, size);
        if (data < 0)
            return false;
        if (data >= size)
            break;
        const off_t end = std::max(FileHoles::nextHole(source, data, size), data + 1);
        if (!copyRun(source, target, data, end, size, progress))
            return false;
        at = end;
    }
    // The holes up to the end, then what the source gained meanwhile (all
    // of a source that tells no size, as a pipe).
    if (::ftruncate(target, size) != 0 || (::lseek(source, size, SEEK_SET) < 0 && errno != ESPIPE))
        return false;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (off_t at = size;;) {
        const ssize_t n = ::read(source, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || !WriteAll(target, buffer.constData(), n, at))
            return false;
        at += n;
    }
}

// One step through the symbolic link at path: path then names where its
// text leads. False where the link cannot be read.
bool stepThroughLink(QByteArray &path)
{
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), text.data(), size_t(text.size()));
    if (n <= 0)
        return false;
    text.truncate(n);
    path = text.startsWith('/') ? text : folderOf(path) + '/' + text;
    return true;
}

// Where a replacing write of path lands: a symbolic link (a link to a link
// too) is followed to its final target, which takes the new bytes while the
// link stays a link. A path that names nothing yet is a new file; a chain
// of links that ends at nothing (ENOENT) or never ends (ELOOP) is refused,
// so no file is made in a place the user never chose. path takes each step:
// it names the file reached, or the missing one.
bool followLinks(QByteArray &path)
{
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            return hops == 0;
        if (!S_ISLNK(st.st_mode))
            return true;
        if (!stepThroughLink(path))
            return false;
    }
    errno = ELOOP;
    return false;
}

// Whether the way from path to the file its links lead to goes through a
// symbolic link another user made (one in a folder shared with
// colleagues), at any step.
bool othersLinkOnTheWay(QByteArray path)
{
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return false;
        if (st.st_uid != ::geteuid())
            return true;
        if (!stepThroughLink(path))
            return false;
    }
    return false;
}

// Whether a write of path, whose links lead to followed, would follow a
// link put in the paper's place since it was read where landing was: one
// that leads elsewhere by way of another user's link (a colleague's link in
// its place, or on the way of the user's own). Such a link is replaced,
// and what it points to stays.
bool ledAwayByOthers(const QByteArray &path, const QByteArray &followed, const QString &landing)
{
    return followed != QFile::encodeName(landing) && othersLinkOnTheWay(path);
}

// A file without write permission, or one Windows marks read-only, is
// never replaced (Windows refused to open it for writing; a rename here
// would not ask), not even by root. A file of the program's own (boxsOwn)
// that another member of a shared box wrote last is the box's, not that
// member's: only the mark refuses it, and the folder decides.
bool refusedReplacing(const QString &path, const QByteArray &target, QString *error, bool boxsOwn = false)
{
    struct stat st;
    if (::stat(target.constData(), &st) != 0)
        return false;
    int why = FileAttributes::isMarkedReadOnly(target, st) ? EACCES : 0;
    const bool othersOwn = boxsOwn && st.st_uid != ::geteuid();
    if (why == 0 && !othersOwn && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        why = errno;
    if (why == 0)
        return false;
    setError(error, path, why);
    return true;
}

qint64 secondsSince(const struct timespec &t)
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) - qint64(t.tv_sec);
}

// A folder opened once: the names of a write are taken in it, whatever
// happens to the path that led there meanwhile.
class Folder
{
public:
    explicit Folder(const QByteArray &path)
        : m_path(path)
        , m_fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QByteArray &path() const { return m_path; }
    QByteArray pathOf(const QByteArray &name) const { return m_path + '/' + name; }

private:
    QByteArray m_path;
    int m_fd;
};

// What lies at a name of a folder before a replacing write.
struct Old
{
    int fd = -1; // the plain file there, open for reading; -1 where there is none
    struct stat st {};
    ~Old()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool AtomicFile::isWriteProtected(const QString &path)
{
    return refusedReplacing(path, QFile::encodeName(path), nullptr);
}

QString AtomicFile::landingPath(const QString &path)
{
    QByteArray target = QFile::encodeName(path);
    followLinks(target);
    return QFile::decodeName(target);
}

bool AtomicFile::target(const QString &path, bool replace, Links links, QByteArray &target, QString *error,
                        const QString *landing)
{
    target = QFile::encodeName(path);
    if (!replace || links == Links::Replace)
        return true;
    QByteArray followed = target;
    const bool reached = followLinks(followed);
    if (landing && ledAwayByOthers(target, followed, *landing))
        return true;
    if (!reached) {
        setError(error, path, errno);
        return false;
    }
    target = followed;
    return true;
}

namespace {

// What lies at name in folder before a replacing write of path: a plain
// file is opened for what the new one keeps of it, once it is known it may
// be replaced. Anything else (a link in the place of a file of ours, where
// the link is not followed) is replaced by the rename, or refused by it.
// boxsOwn: the file is one of the program's own (see refusedReplacing).
// False, with errno and error set, where the write is refused.
bool openOld(int folderFd, const QByteArray &folderPath, const QByteArray &name, const QString &path, bool boxsOwn,
             Old &old, QString *error)
{
    if (::fstatat(folderFd, name.constData(), &old.st, AT_SYMLINK_NOFOLLOW) != 0) {
        old.st = {};
        if (errno == ENOENT)
            return true;
        setError(error, path, errno);
        return false;
    }
    if (!S_ISREG(old.st.st_mode))
        return true;
    if (refusedReplacing(path, folderPath + '/' + name, error, boxsOwn))
        return false;
    old.fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (old.fd >= 0)
        ::fstat(old.fd, &old.st);
    return true;
}

// Whether name in folder is still the file seen: the same file (not
// another renamed over its name), size and times.
bool stillAsSeen(const Folder &folder, const QByteArray &name, const FileStamp &seen)
{
    struct stat st;
    if (::fstatat(folder.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim} == seen;
}

bool isFile(const Old &old)
{
    return S_ISREG(old.st.st_mode);
}

// Gives the new file what the old one had: who may read and write it (its
// owner and group where this process can give them), its label, creation
// time and the marks Windows set on it.
void keepWhatTheOldHad(const Old &old, int fd)
{
    FileAccess::carry(old.fd, old.st, fd);
    if (old.fd >= 0)
        FileAttributes::carry(old.fd, fd);
}

// Readies the new file fd to take the place of old: what the old file had,
// or, for a new file, newMode less the umask; never more permissions than
// modeLimit; Windows' windowsMarks where the file system keeps them.
void takeTheTargetsPlace(const Old &old, int fd, quint32 windowsMarks, mode_t newMode, mode_t modeLimit)
{
    if (isFile(old)) {
        keepWhatTheOldHad(old, fd);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, newMode & ~mask);
    }
    struct stat made;
    if (::fstat(fd, &made) == 0 && (made.st_mode & ~modeLimit & 07777))
        ::fchmod(fd, made.st_mode & modeLimit);
    if (windowsMarks)
        FileAttributes::changeWindowsAttributes(fd, windowsMarks, 0);
}

} // namespace

bool AtomicFile::write(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, Links::Follow, error);
}

bool AtomicFile::writeOverSeen(const QString &path, const QByteArray &data, const FileStamp &seen, bool *changed,
                               QString *error, const QString &landing)
{
    *changed = false;
    return put(path, data, true, Links::Follow, error, 0, 0666, 07777, &seen, changed,
               landing.isEmpty() ? nullptr : &landing);
}

bool AtomicFile::followsAsRead(const QString &path, const QString &landing)
{
    if (landing.isEmpty())
        return true;
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray followed = encoded;
    followLinks(followed);
    return !ledAwayByOthers(encoded, followed, landing);
}

bool AtomicFile::writeAsRead(const QString &path, const QByteArray &data, const QString &landing, QString *error)
{
    return put(path, data, true, Links::Follow, error, 0, 0666, 07777, nullptr, nullptr,
               landing.isEmpty() ? nullptr : &landing);
}

bool AtomicFile::writeHidden(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, Links::Follow, error, FileAttributes::kHidden);
}

bool AtomicFile::writeOwn(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, Links::Replace, error);
}

bool AtomicFile::writeOwnHidden(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, Links::Replace, error, FileAttributes::kHidden);
}

QByteArray AtomicFile::readOwn(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    QFile file;
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!plain) {
        ::close(fd);
        return {};
    }
    return WholeFile::read(file).bytes;
}

AtomicFile::Held AtomicFile::readToRewrite(const QString &path, AtLink atLink)
{
    Held held;
    held.path = path;
    held.file = QFile::encodeName(path);
    errno = 0;
    if (atLink == AtLink::Follow && !followLinks(held.file)) {
        held.error = errno ? errno : ENOENT;
        return held;
    }
    // A paper that is a pipe is read as it comes, as every reader of a
    // paper reads it; a file the program put there itself is a plain file,
    // and a pipe in its place never holds the reader.
    const bool plainOnly = atLink == AtLink::Refuse;
    const int fd = ::open(held.file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (plainOnly ? O_NONBLOCK : 0));
    if (fd < 0) {
        held.error = errno;
        return held;
    }
    struct stat st {};
    QFile file;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (plainOnly && !S_ISREG(st.st_mode))
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        held.error = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? EIO : EINVAL;
        ::close(fd);
        return held;
    }
    WholeFile::Bytes read = WholeFile::read(file);
    if (!read.read()) {
        held.error = read.tooLarge() ? EFBIG : EIO;
        return held;
    }
    held.bytes = std::move(read.bytes);
    held.device = st.st_dev;
    held.inode = st.st_ino;
    return held;
}

namespace {

// Gives fd the last-write time (and the access time, which exfat-fuse
// wants given too) that st tells.
void keepTimes(int fd, const struct stat &st)
{
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(fd, times);
}

} // namespace

bool AtomicFile::rewrite(const Held &held, const QByteArray &data, bool keepLastWrite, QString *error)
{
    if (!held.isRead()) {
        setError(error, held.path, held.error);
        return false;
    }
    const Folder folder(folderOf(held.file));
    const QByteArray name = nameOf(held.file);
    Old old;
    if (!folder.isOpen()) {
        setError(error, held.path, errno);
        return false;
    }
    if (!openOld(folder.fd(), folder.path(), name, held.path, false, old, error))
        return false;
    // Another file, or a link, in its place: nothing of it is the file read.
    if (old.st.st_dev != held.device || old.st.st_ino != held.inode) {
        setError(error, held.path, ESTALE);
        return false;
    }
    TempFile temp(folder.fd(), folder.path(), name);
    if (!temp.isOpen() || !WriteAll(temp.fd(), data.constData(), data.size())) {
        setError(error, held.path, errno);
        return false;
    }
    // As write: a file whose owner and group the new one cannot have is
    // written in place, into that same file (the redo record names it by
    // its device and inode). A pipe that was read is replaced by the file.
    bool written;
    if (isFile(old) && !FileAccess::giveOwner(old.st, temp.fd())) {
        written = RedoRecord::writeInPlace(temp, folder.fd(), name, old.fd, old.st, data, 0);
        if (written && keepLastWrite)
            keepTimes(old.fd, old.st);
    } else {
        takeTheTargetsPlace(old, temp.fd(), 0, 0666, 07777);
        if (keepLastWrite && isFile(old))
            keepTimes(temp.fd(), old.st);
        written = temp.commitOver(old.st.st_dev, old.st.st_ino);
    }
    if (!written) {
        setError(error, held.path, errno);
        return false;
    }
    sweepBesideLinkTarget(held.path, held.file);
    return true;
}

bool AtomicFile::create(const QString &path, const QByteArray &data, QString *error, mode_t mode)
{
    return put(path, data, false, Links::Follow, error, 0, mode);
}

bool AtomicFile::writeOwnPrivate(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, Links::Replace, error, 0, 0600, 0700);
}

bool AtomicFile::put(const QString &path, const QByteArray &data, bool replace, Links links, QString *error,
                     quint32 windowsMarks, mode_t newMode, mode_t modeLimit, const FileStamp *seen, bool *changed,
                     const QString *landing)
{
    QByteArray target;
    if (!AtomicFile::target(path, replace, links, target, error, landing))
        return false;
    const Folder folder(folderOf(target));
    const QByteArray name = nameOf(target);
    Old old;
    if (!folder.isOpen()) {
        setError(error, path, errno);
        return false;
    }
    if (replace && !openOld(folder.fd(), folder.path(), name, path, links == Links::Replace, old, error))
        return false;
    TempFile temp(folder.fd(), folder.path(), name);
    if (!temp.isOpen() || !WriteAll(temp.fd(), data.constData(), data.size())) {
        setError(error, path, errno);
        return false;
    }
    // A paper whose owner and group the new file cannot have (a
    // colleague's) is written in place; until then the file stays this
    // user's alone, for it becomes the write's record. The program's own
    // files are the box's, not a colleague's paper: the user's copy takes
    // the name of the last member's, as the folder allows.
    const bool inPlace = isFile(old) && links == Links::Follow && !FileAccess::giveOwner(old.st, temp.fd());
    if (!inPlace)
        takeTheTargetsPlace(old, temp.fd(), windowsMarks, newMode, modeLimit);
    // The last look before the file is replaced: another program's change
    // since the caller saw it (while the bytes were made and written out
    // beside it) is never written over.
    if (seen && !stillAsSeen(folder, name, *seen)) {
        *changed = true;
        setError(error, path, ESTALE);
        return false;
    }
    if (!(inPlace ? RedoRecord::writeInPlace(temp, folder.fd(), name, old.fd, old.st, data, windowsMarks)
                  : temp.commit(replace))) {
        setError(error, path, errno);
        return false;
    }
    sweepBesideLinkTarget(path, target);
    return true;
}

void AtomicFile::sweepBesideLinkTarget(const QString &path, const QByteArray &target)
{
    // The temporary of a write through a link lies beside the link's
    // target, often outside every box, where no scan of a box finds it: a
    // write through the link takes the stale ones of that target.
    if (target == QFile::encodeName(path))
        return;
    sweep(folderOf(target), TempFile::nameStart(nameOf(target)), kStaleSeconds);
}

bool AtomicFile::copy(const QString &from, const QString &to, bool replace, QString *error)
{
    return copyFile(from, to, replace, Copy::Same, Flush::Now, error);
}

bool AtomicFile::copyWithoutLinks(const QString &from, const QString &to, bool replace, QString *error)
{
    return copyFile(from, to, replace, Copy::Same, Flush::Now, error, Links::Replace);
}

bool AtomicFile::copyUnflushed(const QString &from, const QString &to, QString *error)
{
    return copyFile(from, to, false, Copy::Own, Flush::ByCaller, error);
}

bool AtomicFile::copyAsNew(const QString &from, const QString &to, bool replace, QString *error)
{
    return copyFile(from, to, replace, Copy::AsNew, Flush::Now, error);
}

bool AtomicFile::copyOwn(const QString &from, const QString &to, bool replace, QString *error)
{
    return copyFile(from, to, replace, Copy::Own, Flush::Now, error);
}

bool AtomicFile::copyFile(const QString &from, const QString &to, bool replace, Copy kind, Flush flush,
                          QString *error, Links links)
{
    QByteArray target;
    if (!AtomicFile::target(to, replace, kind == Copy::Own ? Links::Replace : links, target, error))
        return false;
    const Folder folder(folderOf(target));
    if (!folder.isOpen()) {
        setError(error, to, errno);
        return false;
    }
    const int source = ::open(QFile::encodeName(from).constData(),
                              O_RDONLY | O_CLOEXEC | (links == Links::Replace ? O_NOFOLLOW : 0));
    struct stat st;
    if (source < 0 || ::fstat(source, &st) != 0) {
        setError(error, from, errno);
        if (source >= 0)
            ::close(source);
        return false;
    }
    const bool ok = copyOpen(source, st, folder.fd(), folder.path(), nameOf(target), to, replace, kind, flush, {}, error);
    const int err = errno;
    ::close(source);
    if (ok)
        sweepBesideLinkTarget(to, target);
    errno = err;
    return ok;
}

bool AtomicFile::copyAt(int source, const struct stat &st, int folderFd, const QByteArray &folderPath,
                        const QByteArray &name, bool replace, bool asNew, const Progress &progress, QString *error)
{
    return copyOpen(source, st, folderFd, folderPath, name, QFile::decodeName(folderPath + '/' + name), replace,
                    asNew ? Copy::AsNew : Copy::Same, Flush::Now, progress, error);
}

bool AtomicFile::copyOpen(int source, const struct stat &st, int folderFd, const QByteArray &folderPath,
                          const QByteArray &name, const QString &to, bool replace, Copy kind, Flush flush,
                          const Progress &progress, QString *error)
{
    Old old;
    if (replace && !openOld(folderFd, folderPath, name, to, kind == Copy::Own, old, error))
        return false;
    TempFile temp(folderFd, folderPath, name);
    bool ok = temp.isOpen() && copyBytes(source, temp.fd(), st, progress);
    if (ok) {
        // The same file in another place keeps who may read and write it
        // (its owner and group where this process can give them); the
        // user's copy and the program's are their own, with the source's
        // permissions. All keep the last-write time, label and Windows'
        // marks; the creation time is the source's, or now for a new file.
        if (kind == Copy::Same)
            FileAccess::carry(source, st, temp.fd());
        else
            ::fchmod(temp.fd(), st.st_mode & 07777);
        FileAttributes::carry(source, temp.fd());
        if (kind == Copy::AsNew)
            FileAttributes::setCreationTime(temp.fd(), FileTime::now());
        keepTimes(temp.fd(), st);
        ok = temp.commit(replace, flush == Flush::Now);
    }
    if (!ok)
        setError(error, to, errno);
    return ok;
}

bool AtomicFile::renameNoReplace(const QString &from, const QString &to, QString *error)
{
    if (NoReplaceRename::rename(QFile::encodeName(from), QFile::encodeName(to)))
        return true;
    setError(error, from, errno);
    return false;
}

bool AtomicFile::isTemporaryName(const QByteArray &name)
{
    return TempFile::hasMark(name, TempFile::kMark) || RedoRecord::isRecordName(name);
}

bool AtomicFile::removeStaleTemporary(int folderFd, const QByteArray &name, qint64 minAgeSeconds)
{
    if (RedoRecord::isRecordName(name)) // whatever its age: no writer holds it
        return RedoRecord::settle(folderFd, name) == RedoRecord::Outcome::Finished;
    if (!TempFile::hasMark(name, TempFile::kMark))
        return false;
    return removeLeftTemporary(folderFd, name, minAgeSeconds, nullptr);
}

namespace {

// How long a sweep that knows the writer gone waits for another sweep
// that has the same temporary in hand.
constexpr int kOtherSweepMs = 2000;

// Whether this sweep holds the temporary open as fd. A living writer holds
// its journal's entry as long as its temporary, so where the journal shows
// the writer gone, whoever holds the temporary is another sweep (the
// folder's reading beside the start's), for a moment: that one finds the
// entry taken and lets go, and this one waits for it rather than leaving
// the temporary with no entry left to tell its writer is dead.
bool lockedForSweep(int fd, bool writerGone)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (!writerGone || errno != EWOULDBLOCK)
        return false;
    for (QDeadlineTimer deadline(kOtherSweepMs); !deadline.hasExpired();) {
        ::usleep(5000);
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
    }
    return false;
}

} // namespace

bool AtomicFile::removeLeftTemporary(int folderFd, const QByteArray &name, qint64 minAgeSeconds,
                                     const struct stat *writerGone)
{
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only a plain file of ours with no other name, that no writer holds,
    // and still under that name. It is dead where the journal shows its
    // writer gone; else (a writer on another machine of a share, whose
    // lock does not reach here; a journal the machine's stop lost) only
    // once it has not been written for a while.
    struct stat st, now;
    bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1
        && (!writerGone || (writerGone->st_dev == st.st_dev && writerGone->st_ino == st.st_ino))
        && lockedForSweep(fd, writerGone != nullptr);
    std::optional<TempJournal::Left> left;
    if (stale && !writerGone)
        left.emplace(name.right(TempFile::kLetters), st);
    stale = stale && (writerGone || left->found() || secondsSince(st.st_mtim) >= minAgeSeconds)
        && ::fstatat(folderFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev
        && now.st_ino == st.st_ino;
    const bool removed = stale && ::unlinkat(folderFd, name.constData(), 0) == 0;
    if (removed && left)
        left->forget();
    ::close(fd);
    return removed;
}

int AtomicFile::removeTemporariesOfGoneWriters()
{
    return TempJournal::settle([](int folderFd, const QByteArray &name, dev_t device, ino_t inode) {
        struct stat named {};
        named.st_dev = device;
        named.st_ino = inode;
        return TempFile::hasMark(name, TempFile::kMark) && removeLeftTemporary(folderFd, name, 0, &named);
    });
}

int AtomicFile::removeStaleTemporaries(const QString &folder, qint64 minAgeSeconds)
{
    return sweep(QFile::encodeName(folder), {}, minAgeSeconds);
}

int AtomicFile::sweep(const QByteArray &folder, const QByteArray &stem, qint64 minAgeSeconds)
{
    // The claims of killed writers first: a claim's source may be one of
    // the temporaries that go below.
    int removed = NoReplaceRename::settleClaims(folder);
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return removed;
    // The names first: the folder is not changed while it is read.
    QList<QByteArray> names;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const bool namedForStem = stem.isEmpty() || TempFile::isNamedFor(name, stem, TempFile::kMark)
            || TempFile::isNamedFor(name, stem, RedoRecord::kMark);
        if (isTemporaryName(name) && namedForStem)
            names.append(name);
    }
    for (const QByteArray &name : std::as_const(names))
        removed += removeStaleTemporary(::dirfd(dir), name, minAgeSeconds) ? 1 : 0;
    ::closedir(dir);
    return removed;
}

void AtomicFile::watchInPlaceWrites(void (*pieceWritten)())
{
    RedoRecord::watchPieces(pieceWritten);
}
