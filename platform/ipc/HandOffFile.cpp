#include "platform/ipc/HandOffFile.h"

#include "platform/ipc/RuntimeFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads to the end, false past maxBytes (a file that grows while it is read).
bool readAll(int fd, qint64 maxBytes, QByteArray &out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || out.size() + n > maxBytes)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, n);
    }
}

// A regular file's bytes; opened without waiting (a pipe with no writer
// would block the open), and read only when it is a regular file (of this
// user, where ownOnly says) no larger than maxBytes.
std::optional<QByteArray> readRegular(const QString &path, int flags, bool ownOnly, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    QByteArray data;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!ownOnly || st.st_uid == ::getuid())
        && st.st_size <= maxBytes && readAll(fd, maxBytes, data);
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return data;
}

} // namespace

QString HandOffFile::path(const QString &name)
{
    return RuntimeFolder::displayFilePath(name);
}

bool HandOffFile::isHandOffPath(const QString &path)
{
    const QString folder = RuntimeFolder::displayPath();
    return !folder.isEmpty() && QFileInfo(path).absolutePath() == folder;
}

bool HandOffFile::create(const QString &path, const QByteArray &data)
{
    if (!isHandOffPath(path))
        return false;
    remove(path);
    return RuntimeFolder::createPrivateFile(path, data);
}

std::optional<QByteArray> HandOffFile::read(const QString &path, qint64 maxBytes)
{
    return readRegular(path, O_NOFOLLOW, true, maxBytes);
}

std::optional<QByteArray> HandOffFile::readRegularFile(const QString &path, qint64 maxBytes)
{
    return readRegular(path, 0, false, maxBytes);
}

void HandOffFile::remove(const QString &path)
{
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}
