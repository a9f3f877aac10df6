#include "platform/FileAttributes.h"

#include "common/FileTime.h"

#include <QFile>
#include <QList>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// An attribute no one sets: asking for it tells whether the file system
// keeps extended attributes at all.
constexpr char kProbe[] = "user.vopa.probe";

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

// The names of the file's "user." attributes.
QList<QByteArray> userAttributes(int fd)
{
    QByteArray names;
    for (;;) {
        const ssize_t size = flistxattr(fd, nullptr, 0);
        if (size <= 0)
            return {};
        names.resize(size);
        const ssize_t got = flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.truncate(got);
            break;
        }
        if (errno != ERANGE) // else one was added meanwhile
            return {};
    }
    QList<QByteArray> user;
    for (const QByteArray &name : names.split('\0')) {
        if (name.startsWith("user."))
            user.append(name);
    }
    return user;
}

// A little-endian number of the attribute's exact size.
template <typename T>
std::optional<T> numberFrom(const unsigned char *bytes, ssize_t size)
{
    if (size != ssize_t(sizeof(T)))
        return std::nullopt;
    return qFromLittleEndian<T>(bytes);
}

template <typename T>
QByteArray bytesOf(T v)
{
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian<T>(v, bytes.data());
    return bytes;
}

// The two ways to an attribute: by an open file or by a path.
template <typename T>
std::optional<T> numberFd(int fd, const char *name)
{
    unsigned char bytes[sizeof(T)];
    return numberFrom<T>(bytes, fgetxattr(fd, name, bytes, sizeof bytes));
}

template <typename T>
std::optional<T> numberAt(const char *path, const char *name)
{
    unsigned char bytes[sizeof(T)];
    return numberFrom<T>(bytes, getxattr(path, name, bytes, sizeof bytes));
}

std::optional<FILETIME> fileTime(std::optional<quint64> value)
{
    return value ? std::optional<FILETIME>(FILETIME::fromValue(*value)) : std::nullopt;
}

// Windows' own creation time, else ours, of an open file.
std::optional<FILETIME> keptTimeFd(int fd)
{
    if (auto windows = fileTime(numberFd<quint64>(fd, FileAttributes::kWindowsCreationTime)))
        return windows;
    return fileTime(numberFd<quint64>(fd, FileAttributes::kCreationTime));
}

// The birth time when the file system keeps one, else none; last holds
// the last-write time.
std::optional<FILETIME> birthTime(int dirfd, const char *path, int flags, FILETIME *last = nullptr)
{
    struct statx sx;
    if (statx(dirfd, path, flags, STATX_BTIME | STATX_MTIME, &sx) != 0)
        return std::nullopt;
    if (last)
        *last = FileTime::fromStatx(sx.stx_mtime);
    if (!(sx.stx_mask & STATX_BTIME))
        return std::nullopt;
    return FileTime::fromStatx(sx.stx_btime);
}

bool setNumberFd(int fd, const char *name, const QByteArray &bytes)
{
    return fsetxattr(fd, name, bytes.constData(), size_t(bytes.size()), 0) == 0;
}

} // namespace

FileAttributes::Keeping FileAttributes::keepingOf(int folderFd)
{
    if (keepsWindowsOwn(folderFd))
        return Keeping::Windows;
    if (fgetxattr(folderFd, kProbe, nullptr, 0) < 0 && errno == ENOTSUP)
        return Keeping::Nothing;
    return Keeping::Own;
}

bool FileAttributes::keepsWindowsOwn(int folderFd)
{
    return numberFd<quint64>(folderFd, kWindowsCreationTime).has_value();
}

bool FileAttributes::keepsCreationTimes(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool kept = keepingOf(fd) != Keeping::Nothing || birthTime(fd, "", AT_EMPTY_PATH);
    ::close(fd);
    return kept;
}

std::optional<QByteArray> FileAttributes::read(const QString &path, const char *name)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    auto value = readFd(fd, name);
    ::close(fd);
    return value;
}

// Written on the file at path itself, as read: never on what a link in its
// place points to.
bool FileAttributes::write(const QString &path, const char *name, const QByteArray &value)
{
    return lsetxattr(encoded(path).constData(), name, value.constData(), value.size(), 0) == 0;
}

bool FileAttributes::remove(const QString &path, const char *name)
{
    return lremovexattr(encoded(path).constData(), name) == 0 || errno == ENODATA;
}

bool FileAttributes::supported(const QString &path)
{
    const QByteArray p = encoded(path);
    if (getxattr(p.constData(), kProbe, nullptr, 0) >= 0)
        return true;
    return errno != ENOTSUP;
}

std::optional<FILETIME> FileAttributes::keptCreationTime(const QString &path)
{
    const QByteArray p = encoded(path);
    if (auto windows = fileTime(numberAt<quint64>(p.constData(), kWindowsCreationTime)))
        return windows;
    if (auto ours = fileTime(numberAt<quint64>(p.constData(), kCreationTime)))
        return ours;
    return birthTime(AT_FDCWD, p.constData(), 0);
}

FILETIME FileAttributes::creationTime(const QString &path)
{
    if (auto kept = keptCreationTime(path))
        return *kept;
    return lastWriteTime(path);
}

bool FileAttributes::setCreationTime(const QString &path, FILETIME utc)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool set = setCreationTime(fd, utc);
    ::close(fd);
    return set;
}

bool FileAttributes::setCreationTime(int fd, FILETIME utc)
{
    // Where the file system keeps Windows' creation time, that is the
    // paper's, and no stream of ours is written beside it.
    const QByteArray bytes = bytesOf<quint64>(utc.value());
    return setNumberFd(fd, kWindowsCreationTime, bytes) || setNumberFd(fd, kCreationTime, bytes);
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
    // The access time is given as it is, not left out: exfat-fuse drops a
    // change that leaves it out and answers that all went well.
    const QByteArray p = encoded(path);
    struct stat st;
    if (::stat(p.constData(), &st) != 0)
        return false;
    const std::int64_t ns = FileTime::toUnixNanoseconds(utc);
    struct timespec times[2];
    times[0] = st.st_atim;
    times[1].tv_sec = ns / 1000000000LL;
    times[1].tv_nsec = ns % 1000000000LL;
    return utimensat(AT_FDCWD, p.constData(), times, 0) == 0;
}

FileAttributes::Entry FileAttributes::entryOf(const QByteArray &path, Keeping keeping, const struct statx &sx)
{
    Entry entry;
    const char *p = path.constData();
    if (keeping == Keeping::Windows) {
        entry.creation = fileTime(numberAt<quint64>(p, kWindowsCreationTime));
        entry.windowsAttributes = numberAt<quint32>(p, kWindowsAttributes).value_or(0);
    } else if (keeping == Keeping::Own) {
        entry.creation = fileTime(numberAt<quint64>(p, kCreationTime));
    }
    if (!entry.creation && (sx.stx_mask & STATX_BTIME))
        entry.creation = FileTime::fromStatx(sx.stx_btime);
    return entry;
}

std::optional<quint32> FileAttributes::windowsAttributes(const QString &path)
{
    return windowsAttributes(encoded(path));
}

std::optional<quint32> FileAttributes::windowsAttributes(int fd)
{
    return numberFd<quint32>(fd, kWindowsAttributes);
}

std::optional<quint32> FileAttributes::windowsAttributes(const QByteArray &encodedPath)
{
    return numberAt<quint32>(encodedPath.constData(), kWindowsAttributes);
}

bool FileAttributes::isMarkedReadOnly(const QByteArray &encodedPath, const struct stat &st)
{
    return (st.st_mode & 0222) == 0 || (windowsAttributes(encodedPath).value_or(0) & kReadOnly);
}

bool FileAttributes::changeWindowsAttributes(const QString &path, quint32 set, quint32 clear)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool changed = changeWindowsAttributes(fd, set, clear);
    ::close(fd);
    return changed;
}

bool FileAttributes::changeWindowsAttributes(int fd, quint32 set, quint32 clear)
{
    const std::optional<quint32> now = windowsAttributes(fd);
    if (!now)
        return false;
    const quint32 wanted = (*now & ~clear) | set;
    return wanted == *now || setNumberFd(fd, kWindowsAttributes, bytesOf<quint32>(wanted));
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
    // Every "user." attribute: the label, and on NTFS each named stream
    // (ntfs-3g shows them so: "Zone.Identifier", a user's own), as Windows
    // keeps a file's streams when it writes or copies the file. The
    // creation time of ours is set below.
    for (const QByteArray &name : userAttributes(fromFd)) {
        if (name == kCreationTime)
            continue;
        if (const auto value = readFd(fromFd, name.constData()))
            fsetxattr(toFd, name.constData(), value->constData(), value->size(), 0);
    }
    // The hidden mark of an order file, the read-only mark Windows set: a
    // written file is marked for the archive, as Windows marks it.
    if (const std::optional<quint32> windows = windowsAttributes(fromFd))
        changeWindowsAttributes(toFd, *windows | kArchive, ~0u); // exactly these
    FILETIME lastWrite{};
    std::optional<FILETIME> created = keptTimeFd(fromFd);
    if (!created)
        created = birthTime(fromFd, "", AT_EMPTY_PATH, &lastWrite);
    setCreationTime(toFd, created.value_or(lastWrite));
}
