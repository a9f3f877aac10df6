#include "platform/ipc/RuntimeFolder.h"

#include "platform/DescriptorWrite.h"
#include "platform/PrivateFolder.h"
#include "platform/ipc/DisplayScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString baseFolder()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg)))
        return QString::fromLocal8Bit(xdg) + QStringLiteral("/vopa");
    return QStringLiteral("/tmp/vopa-%1").arg(::getuid());
}

// Where that folder cannot be ours (another user made it first), one under
// the user's own home, which no other user can make first.
QString homeFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/Qel/Vopa/runtime");
}

// Writes data to a new file made with O_EXCL, mode 0600.
bool writeNewFile(const QByteArray &path, const QByteArray &data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool ok = WriteAll(fd, data);
    ::close(fd);
    if (!ok)
        ::unlink(path.constData());
    return ok;
}

// A name inside a folder; empty when the folder is unusable or the name
// would leave it.
QString fileIn(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")
        || name == QLatin1String("."))
        return {};
    return folder + QLatin1Char('/') + name;
}

// Makes and removes a small file in folder, as a guard's or record's is
// made: 0 where that works, else the system's reason.
int probeWrite(const QString &folder)
{
    const QByteArray probe = QFile::encodeName(folder) + "/.probe-"
        + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    errno = 0;
    const bool written = WriteAll(fd, QByteArray(64, ' '));
    // A write that took nothing without an error took nothing for want of room.
    const int err = written ? 0 : (errno ? errno : ENOSPC);
    ::close(fd);
    ::unlink(probe.constData());
    return err;
}

QString causeOf(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("ドライブの空き容量が足りません。");
    case EROFS: return QStringLiteral("このドライブは読み取り専用です。");
    case EACCES:
    case EPERM: return QStringLiteral("フォルダへの書き込みが許可されていません。");
    default: return {};
    }
}

} // namespace

QString RuntimeFolder::whyUnusable(const QString &folder)
{
    if (folder.isEmpty()) {
        return QStringLiteral("プログラムどうしが連絡に使うフォルダ（%1 または %2）を用意できません。")
            .arg(baseFolder(), homeFolder());
    }
    const QString what = QStringLiteral("プログラムどうしが連絡に使うフォルダ %1 にファイルを作れません。").arg(folder);
    const QString cause = causeOf(probeWrite(folder));
    return cause.isEmpty() ? what : what + QLatin1Char('\n') + cause;
}

bool RuntimeFolder::ensurePrivateDirectory(const QString &path)
{
    return PrivateFolder::Ensure(path);
}

QString RuntimeFolder::path()
{
    // Checked once per process: the folder is ours for the process's life.
    static const QString folder = [] {
        const QString candidate = baseFolder();
        if (ensurePrivateDirectory(candidate))
            return candidate;
        const QString own = homeFolder();
        if (own.isEmpty() || !QDir().mkpath(QFileInfo(own).path()) || !ensurePrivateDirectory(own))
            return QString();
        qWarning("The runtime folder %s cannot be used: %s is used instead.", qPrintable(candidate),
                 qPrintable(own));
        return own;
    }();
    return folder;
}

QString RuntimeFolder::filePath(const QString &name)
{
    return fileIn(path(), name);
}

QString RuntimeFolder::displayPath()
{
    // Checked once per process, as the folder above.
    static const QString folder = [] {
        const QString user = path();
        const QString display = DisplayScope::key();
        if (user.isEmpty() || display.isEmpty())
            return user;
        const QString own = fileIn(user, display);
        return ensurePrivateDirectory(own) ? own : QString();
    }();
    return folder;
}

QString RuntimeFolder::displayFilePath(const QString &name)
{
    return fileIn(displayPath(), name);
}

bool RuntimeFolder::writePrivateFile(const QString &path, const QByteArray &data)
{
    const QByteArray target = QFile::encodeName(path);
    const int slash = target.lastIndexOf('/');
    const QByteArray temp = target.left(slash + 1) + ".tmp-"
        + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    if (!writeNewFile(temp, data))
        return false;
    if (::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

bool RuntimeFolder::createPrivateFile(const QString &path, const QByteArray &data)
{
    return writeNewFile(QFile::encodeName(path), data);
}

std::optional<QByteArray> RuntimeFolder::readSmallFile(const QString &path, qint64 maxSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxSize)
        return std::nullopt;
    QByteArray data = file.read(maxSize + 1);
    if (data.size() > maxSize)
        return std::nullopt;
    return data;
}
