#include "platform/AtomicFile.h"

#include "platform/FileAttributes.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setError(QString *error, const QString &path, int err)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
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

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool AtomicFile::write(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, error);
}

bool AtomicFile::create(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, false, error);
}

bool AtomicFile::put(const QString &path, const QByteArray &data, bool replace, QString *error)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray temp = folder + "/." + QFile::encodeName(info.fileName()).left(200) + ".XXXXXX";

    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, path, errno);
        return false;
    }
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.constData());
        setError(error, path, err);
        return false;
    };

    if (!writeAll(fd, data) || ::fsync(fd) != 0)
        return fail(errno);

    // Keep what the old file had: its permissions, its label, its creation time.
    struct stat old;
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed && replace) {
        ::fchmod(fd, old.st_mode & 07777);
        const int oldFd = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (oldFd >= 0) {
            FileAttributes::carry(oldFd, fd);
            ::close(oldFd);
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    if (replace) {
        if (::rename(temp.constData(), target.constData()) != 0)
            return fail(errno);
    } else if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        // File systems without RENAME_NOREPLACE: link() refuses an existing name too.
        if (errno != EINVAL || ::link(temp.constData(), target.constData()) != 0)
            return fail(errno);
        ::unlink(temp.constData());
    }
    ::close(fd);
    syncFolder(folder);
    return true;
}

bool AtomicFile::renameNoReplace(const QString &from, const QString &to, QString *error)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL) {
        // No RENAME_NOREPLACE here: a hard link claims the new name or fails.
        struct stat st;
        if (::lstat(src.constData(), &st) == 0 && !S_ISDIR(st.st_mode)
            && ::link(src.constData(), dst.constData()) == 0) {
            ::unlink(src.constData());
            return true;
        }
    }
    setError(error, from, errno);
    return false;
}
