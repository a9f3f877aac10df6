#include "platform/AtomicFile.h"

#include "common/FileTime.h"
#include "platform/FileAttributes.h"
#include "platform/EncodedPath.h"
#include "platform/NoReplaceRename.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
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

// Our temporary files are named ".<target name>.vopatmp-XXXXXX", so that a
// sweep can tell them from anything else in a folder.
constexpr char kTempMark[] = ".vopatmp-";
constexpr qsizetype kTempRandom = 6;
constexpr qsizetype kTempNameBytes = 200;
// As many links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

void setError(QString *error, const QString &path, int err)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
    errno = err;
}

bool writeAll(int fd, const char *p, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The devices whose file system refused a shared extent: they are not
// asked again, for asking costs a call per copy.
std::vector<dev_t> &cloneRefused()
{
    thread_local std::vector<dev_t> devices;
    return devices;
}

// The bytes of source into the empty target: a shared extent where the
// file system has them (Btrfs, XFS), so nothing is written twice, else
// copied in the kernel, else through a buffer; up to the end of source.
bool copyBytes(int source, int target, const struct stat &st)
{
    std::vector<dev_t> &refused = cloneRefused();
    if (std::find(refused.begin(), refused.end(), st.st_dev) == refused.end()) {
        if (::ioctl(target, FICLONE, source) == 0)
            return true;
        if (errno == EOPNOTSUPP || errno == ENOTTY)
            refused.push_back(st.st_dev);
    }
    for (off_t left = st.st_size; left > 0;) {
        const ssize_t n = ::copy_file_range(source, nullptr, target, nullptr, size_t(left), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // not here (or the source got shorter): the buffer takes the rest
        left -= n;
    }
    static constexpr off_t kChunk = 1 << 20;
    QByteArray buffer(qsizetype(std::clamp<off_t>(st.st_size + 1, 1, kChunk)), Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(source, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || !writeAll(target, buffer.constData(), n))
            return false;
    }
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The first bytes of a UTF-8 name, never cutting a character in two.
QByteArray nameStart(const QByteArray &name, qsizetype maxBytes)
{
    if (name.size() <= maxBytes)
        return name;
    qsizetype end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(name.at(end)) & 0xC0) == 0x80)
        --end;
    return name.left(end);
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
        QByteArray text(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), text.data(), size_t(text.size()));
        if (n <= 0)
            return false;
        text.truncate(n);
        path = text.startsWith('/') ? text : folderOf(path) + '/' + text;
    }
    errno = ELOOP;
    return false;
}

// A file without write permission, or one Windows marks read-only, is
// never replaced (Windows refused to open it for writing; a rename here
// would not ask), not even by root.
bool refusedReplacing(const QString &path, const QByteArray &target, QString *error)
{
    struct stat st;
    if (::stat(target.constData(), &st) != 0)
        return false;
    int why = FileAttributes::isMarkedReadOnly(target, st) ? EACCES : 0;
    if (why == 0 && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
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

// A hidden temporary file beside its target. It takes the target's name in
// one rename when it is committed, and is removed when it is not. While it
// lives its writer holds it locked, which tells a sweep it is not stale.
// Makes a temporary of ours beside target (an encoded path) and holds it
// locked: the open file, or -1 with errno set. path takes its name.
int openTemporary(const QByteArray &target, QByteArray &path)
{
    path = folderOf(target) + "/." + nameStart(nameOf(target), kTempNameBytes) + kTempMark
        + QByteArray(kTempRandom, 'X');
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0)
        ::flock(fd, LOCK_EX);
    return fd;
}

class TempFile
{
public:
    // target: the encoded path the file is to have, links followed.
    explicit TempFile(const QByteArray &target)
        : m_target(target)
        , m_folder(folderOf(target))
        , m_fd(openTemporary(target, m_temp))
    {
    }
    ~TempFile()
    {
        if (m_fd < 0)
            return;
        const int err = errno;
        ::close(m_fd);
        // Its stick went away under it: the next settle there removes it.
        if (::unlink(m_temp.constData()) != 0 && errno != ENOENT)
            NoReplaceRename::leftBehind(m_temp);
        errno = err;
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QByteArray &target() const { return m_target; }

    // Flushes the file (unless the caller will) and gives it the target's
    // name; without replace an existing target stays and errno says EEXIST.
    bool commit(bool replace, bool flush = true)
    {
        if (flush && ::fsync(m_fd) != 0)
            return false;
        if (!(replace ? ::rename(m_temp.constData(), m_target.constData()) == 0
                      : NoReplaceRename::rename(m_temp, m_target)))
            return false;
        ::close(m_fd);
        m_fd = -1;
        if (flush)
            syncFolder(m_folder);
        return true;
    }

private:
    QByteArray m_target;
    QByteArray m_folder;
    QByteArray m_temp;
    int m_fd;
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

bool AtomicFile::target(const QString &path, bool replace, QByteArray &target, QString *error)
{
    target = QFile::encodeName(path);
    if (!replace)
        return true;
    if (!followLinks(target)) {
        setError(error, path, errno);
        return false;
    }
    return !refusedReplacing(path, target, error);
}

bool AtomicFile::write(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, error);
}

bool AtomicFile::writeHidden(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, error, FileAttributes::kHidden);
}

bool AtomicFile::create(const QString &path, const QByteArray &data, QString *error, mode_t mode)
{
    return put(path, data, false, error, 0, mode);
}

bool AtomicFile::put(const QString &path, const QByteArray &data, bool replace, QString *error, quint32 windowsMarks,
                     mode_t newMode)
{
    QByteArray target;
    if (!AtomicFile::target(path, replace, target, error))
        return false;
    TempFile temp(target);
    if (!temp.isOpen() || !writeAll(temp.fd(), data.constData(), data.size())) {
        setError(error, path, errno);
        return false;
    }
    // Keep what the old file had: its permissions, its label, its creation
    // time and the marks Windows set on it.
    struct stat old;
    const bool existed = ::stat(temp.target().constData(), &old) == 0;
    if (existed && replace) {
        ::fchmod(temp.fd(), old.st_mode & 07777);
        const int oldFd = ::open(temp.target().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (oldFd >= 0) {
            FileAttributes::carry(oldFd, temp.fd());
            ::close(oldFd);
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(temp.fd(), newMode & ~mask);
    }
    if (windowsMarks)
        FileAttributes::changeWindowsAttributes(temp.fd(), windowsMarks, 0);
    if (!temp.commit(replace)) {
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
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    sweep(folderOf(target), '.' + nameStart(name, kTempNameBytes) + kTempMark, kStaleSeconds);
}

bool AtomicFile::copy(const QString &from, const QString &to, bool replace, QString *error)
{
    return copyFile(from, to, replace, false, Flush::Now, error);
}

bool AtomicFile::copyUnflushed(const QString &from, const QString &to, QString *error)
{
    return copyFile(from, to, false, false, Flush::ByCaller, error);
}

bool AtomicFile::copyAsNew(const QString &from, const QString &to, bool replace, QString *error)
{
    return copyFile(from, to, replace, true, Flush::Now, error);
}

bool AtomicFile::copyFile(const QString &from, const QString &to, bool replace, bool asNew, Flush flush,
                          QString *error)
{
    QByteArray target;
    if (!AtomicFile::target(to, replace, target, error))
        return false;
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        setError(error, from, errno);
        return false;
    }
    struct stat st;
    TempFile temp(target);
    bool ok = ::fstat(source, &st) == 0 && temp.isOpen() && copyBytes(source, temp.fd(), st);
    if (ok) {
        // Same permissions, last-write time, label and Windows' marks; the
        // creation time is the source's, or now for a new file.
        ::fchmod(temp.fd(), st.st_mode & 07777);
        FileAttributes::carry(source, temp.fd());
        if (asNew)
            FileAttributes::setCreationTime(temp.fd(), FileTime::now());
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(temp.fd(), times);
        ok = temp.commit(replace, flush == Flush::Now);
    }
    const int err = errno;
    ::close(source);
    if (!ok)
        setError(error, to, err);
    else
        sweepBesideLinkTarget(to, target);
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
    const qsizetype markAt = name.size() - kTempRandom - qsizetype(sizeof kTempMark - 1);
    if (!name.startsWith('.') || markAt < 1 || !QByteArrayView(name).sliced(markAt).startsWith(kTempMark))
        return false;
    for (const char c : QByteArrayView(name).last(kTempRandom)) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

bool AtomicFile::removeStaleTemporary(int folderFd, const QByteArray &name, qint64 minAgeSeconds)
{
    if (!isTemporaryName(name))
        return false;
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only a plain file of ours that no writer holds, and still under that name.
    struct stat st, now;
    const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && secondsSince(st.st_mtim) >= minAgeSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::fstatat(folderFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev
        && now.st_ino == st.st_ino;
    const bool removed = stale && ::unlinkat(folderFd, name.constData(), 0) == 0;
    ::close(fd);
    return removed;
}

int AtomicFile::removeStaleTemporaries(const QString &folder, qint64 minAgeSeconds)
{
    return sweep(QFile::encodeName(folder), ".", minAgeSeconds);
}

int AtomicFile::sweep(const QByteArray &folder, const QByteArray &prefix, qint64 minAgeSeconds)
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
        if (name.startsWith(prefix) && isTemporaryName(name))
            names.append(name);
    }
    for (const QByteArray &name : std::as_const(names))
        removed += removeStaleTemporary(::dirfd(dir), name, minAgeSeconds) ? 1 : 0;
    ::closedir(dir);
    return removed;
}
