#include "platform/FileAttributes.h"

#include "common/FileTime.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

std::optional<QByteArray> readFd(int fd, const char *name)
{
    char buffer[256];
    const ssize_t n = fgetxattr(fd, name, buffer, sizeof buffer);
    if (n >= 0)
        return QByteArray(buffer, n);
    if (errno != ERANGE)
        return std::nullopt;
    const ssize_t size = fgetxattr(fd, name, nullptr, 0);
    if (size < 0)
        return std::nullopt;
    QByteArray value(size, '\0');
    const ssize_t got = fgetxattr(fd, name, value.data(), value.size());
    if (got < 0)
        return std::nullopt;
    value.truncate(got);
    return value;
}

QByteArray fileTimeBytes(FILETIME ft)
{
    QByteArray bytes(8, '\0');
    const std::uint64_t v = ft.value();
    for (int i = 0; i < 8; ++i)
        bytes[i] = char((v >> (8 * i)) & 0xff);
    return bytes;
}

std::optional<FILETIME> fileTimeFromBytes(const QByteArray &bytes)
{
    if (bytes.size() != 8)
        return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes[i]);
    return FILETIME::fromValue(v);
}

// Birth time when the file system keeps one, else the last-write time.
FILETIME statCreationTime(int dirfd, const char *path, int flags)
{
    struct statx sx;
    if (statx(dirfd, path, flags, STATX_BTIME | STATX_MTIME, &sx) != 0)
        return {};
    return FileTime::fromStatx((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime);
}

} // namespace

std::optional<QByteArray> FileAttributes::read(const QString &path, const char *name)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    auto value = readFd(fd, name);
    ::close(fd);
    return value;
}

bool FileAttributes::write(const QString &path, const char *name, const QByteArray &value)
{
    return setxattr(encoded(path).constData(), name, value.constData(), value.size(), 0) == 0;
}

bool FileAttributes::remove(const QString &path, const char *name)
{
    return removexattr(encoded(path).constData(), name) == 0 || errno == ENODATA;
}

bool FileAttributes::supported(const QString &path)
{
    const QByteArray p = encoded(path);
    if (getxattr(p.constData(), "user.vopa.probe", nullptr, 0) >= 0)
        return true;
    return errno != ENOTSUP;
}

FILETIME FileAttributes::creationTime(const QString &path)
{
    if (auto bytes = read(path, kCreationTime)) {
        if (auto ft = fileTimeFromBytes(*bytes))
            return *ft;
    }
    return statCreationTime(AT_FDCWD, encoded(path).constData(), 0);
}

bool FileAttributes::setCreationTime(const QString &path, FILETIME utc)
{
    return write(path, kCreationTime, fileTimeBytes(utc));
}

bool FileAttributes::setCreationTime(int fd, FILETIME utc)
{
    const QByteArray bytes = fileTimeBytes(utc);
    return fsetxattr(fd, kCreationTime, bytes.constData(), bytes.size(), 0) == 0;
}

FILETIME FileAttributes::lastWriteTime(const QString &path)
{
    struct stat st;
    if (::stat(encoded(path).constData(), &st) != 0)
        return {};
    return FileTime::fromTimespec(st.st_mtim);
}

bool FileAttributes::setLastWriteTime(const QString &path, FILETIME utc)
{
    const std::int64_t ns = FileTime::toUnixNanoseconds(utc);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = ns / 1000000000LL;
    times[1].tv_nsec = ns % 1000000000LL;
    return utimensat(AT_FDCWD, encoded(path).constData(), times, 0) == 0;
}

void FileAttributes::carry(const QString &from, const QString &to)
{
    const int src = ::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (src < 0)
        return;
    const int dst = ::open(encoded(to).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (dst >= 0) {
        carry(src, dst);
        ::close(dst);
    }
    ::close(src);
}

void FileAttributes::carry(int fromFd, int toFd)
{
    if (auto label = readFd(fromFd, kLabel))
        fsetxattr(toFd, kLabel, label->constData(), label->size(), 0);
    auto ctime = readFd(fromFd, kCreationTime);
    if (!ctime || ctime->size() != 8)
        ctime = fileTimeBytes(statCreationTime(fromFd, "", AT_EMPTY_PATH));
    fsetxattr(toFd, kCreationTime, ctime->constData(), ctime->size(), 0);
}
