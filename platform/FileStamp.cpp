/*
 * Builds FileStamp values from the results of stat, lstat, fstat or statx, and compares two of
 * them field by field with both times matched to the nanosecond. of follows a link to its file and
 * ofEntry stamps the link itself. fresh opens and closes the file once, then hands over to asked,
 * which calls statx with AT_STATX_FORCE_SYNC. An empty path, or a call that fails, gives no stamp.
 */
#include "platform/FileStamp.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

std::optional<FileStamp> stampOf(const struct stat &st)
{
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

std::optional<FileStamp> FileStamp::ofEntry(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

std::optional<FileStamp> FileStamp::of(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

std::optional<FileStamp> FileStamp::fresh(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (path.isEmpty())
        return std::nullopt;
    // O_NONBLOCK and O_NOCTTY keep the open from waiting on a pipe or taking a terminal. Only
    // ENOENT ends the call here; a file that exists but cannot be opened (no rights) is still
    // stamped through asked.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0)
        ::close(fd);
    else if (errno == ENOENT)
        return std::nullopt;
    return asked(path);
}

std::optional<FileStamp> FileStamp::asked(const QString &path)
{
    struct statx st;
    if (path.isEmpty()
        || ::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &st) != 0)
        return std::nullopt;
    const auto time = [](const struct statx_timestamp &at) { return timespec{at.tv_sec, long(at.tv_nsec)}; };
    // statx gives the device as major and minor numbers, and makedev joins them. A stamp from
    // asked therefore compares equal to one from stat for the same unchanged file.
    return FileStamp{makedev(st.stx_dev_major, st.stx_dev_minor), ino_t(st.stx_ino), off_t(st.stx_size),
                     time(st.stx_mtime), time(st.stx_ctime)};
}

bool FileStamp::operator==(const FileStamp &other) const
{
    // The change time moves on every change, so a write that put the last-write time back still
    // makes the two stamps differ.
    return device == other.device && inode == other.inode && size == other.size && sameTime(written, other.written)
        && sameTime(changed, other.changed);
}
