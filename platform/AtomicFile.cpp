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

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A hidden temporary file beside its target. It takes the target's name in
// one rename when it is committed, and is removed when it is not.
class TempFile
{
public:
    explicit TempFile(const QString &path)
    {
        const QFileInfo info(path);
        m_target = QFile::encodeName(info.absoluteFilePath());
        m_folder = QFile::encodeName(info.absolutePath());
        m_temp = m_folder + "/." + QFile::encodeName(info.fileName()).left(200) + ".XXXXXX";
        m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    }
    ~TempFile()
    {
        if (m_fd < 0)
            return;
        const int err = errno;
        ::close(m_fd);
        ::unlink(m_temp.constData());
        errno = err;
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QByteArray &target() const { return m_target; }

    // Flushes the file and gives it the target's name; without replace an
    // existing target stays and errno says EEXIST.
    bool commit(bool replace)
    {
        if (::fsync(m_fd) != 0)
            return false;
        if (replace) {
            if (::rename(m_temp.constData(), m_target.constData()) != 0)
                return false;
        } else if (::renameat2(AT_FDCWD, m_temp.constData(), AT_FDCWD, m_target.constData(), RENAME_NOREPLACE) != 0) {
            // File systems without RENAME_NOREPLACE: link() refuses an existing name too.
            if (errno != EINVAL || ::link(m_temp.constData(), m_target.constData()) != 0)
                return false;
            ::unlink(m_temp.constData());
        }
        ::close(m_fd);
        m_fd = -1;
        syncFolder(m_folder);
        return true;
    }

private:
    QByteArray m_target;
    QByteArray m_folder;
    QByteArray m_temp;
    int m_fd = -1;
};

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
    TempFile temp(path);
    if (!temp.isOpen() || !writeAll(temp.fd(), data.constData(), data.size())) {
        setError(error, path, errno);
        return false;
    }
    // Keep what the old file had: its permissions, its label, its creation time.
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
        ::fchmod(temp.fd(), 0666 & ~mask);
    }
    if (!temp.commit(replace)) {
        setError(error, path, errno);
        return false;
    }
    return true;
}

bool AtomicFile::copy(const QString &from, const QString &to, bool replace, QString *error)
{
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        setError(error, from, errno);
        return false;
    }
    struct stat st;
    TempFile temp(to);
    bool ok = ::fstat(source, &st) == 0 && temp.isOpen();
    static constexpr qsizetype kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    while (ok) {
        const ssize_t n = ::read(source, buffer.data(), size_t(kChunk));
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0 && writeAll(temp.fd(), buffer.constData(), n);
    }
    if (ok) {
        // A copy is the same paper: same permissions, last-write time, label
        // and creation time.
        ::fchmod(temp.fd(), st.st_mode & 07777);
        FileAttributes::carry(source, temp.fd());
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(temp.fd(), times);
        ok = temp.commit(replace);
    }
    const int err = errno;
    ::close(source);
    if (!ok)
        setError(error, to, err);
    return ok;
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
