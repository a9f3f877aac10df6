#include "platform/ipc/HandOffFile.h"

#include "platform/ipc/RuntimeFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool readAll(int fd, QByteArray &out)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, n);
    }
}

} // namespace

QString HandOffFile::path(const QString &name)
{
    return RuntimeFolder::filePath(name);
}

bool HandOffFile::isHandOffPath(const QString &path)
{
    const QString folder = RuntimeFolder::path();
    return !folder.isEmpty() && QFileInfo(path).absolutePath() == folder;
}

bool HandOffFile::create(const QString &path, const QByteArray &data)
{
    if (!isHandOffPath(path))
        return false;
    remove(path);
    return RuntimeFolder::createPrivateFile(path, data);
}

std::optional<QByteArray> HandOffFile::read(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    QByteArray data;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && readAll(fd, data);
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return data;
}

void HandOffFile::remove(const QString &path)
{
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}
