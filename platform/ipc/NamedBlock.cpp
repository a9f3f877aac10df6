/*
 * Keeps each named block as a file called name plus ".block" in the display's runtime folder.
 * Every call first resolves that path and treats an empty path as an unusable folder. Writes go
 * through RuntimeFolder's one-step private write, and reads are capped at kMaxSize. The window-id
 * helpers pack an id into 8 little-endian bytes on top of write and read.
 */
#include "platform/ipc/NamedBlock.h"

#include "platform/ipc/IpcClient.h"
#include "platform/ipc/RuntimeFolder.h"

#include <QFile>
#include <QtEndian>

namespace {

QString blockPath(const QString &name)
{
    return RuntimeFolder::displayFilePath(name + QStringLiteral(".block"));
}

} // namespace

bool NamedBlock::write(const QString &name, const QByteArray &data)
{
    const QString path = blockPath(name);
    // Data over kMaxSize is refused before any file is touched, matching the cap that read
    // applies.
    return !path.isEmpty() && data.size() <= kMaxSize && RuntimeFolder::writePrivateFile(path, data);
}

std::optional<QByteArray> NamedBlock::read(const QString &name)
{
    const QString path = blockPath(name);
    if (path.isEmpty())
        return std::nullopt;
    return RuntimeFolder::readSmallFile(path, kMaxSize);
}

bool NamedBlock::exists(const QString &name)
{
    const QString path = blockPath(name);
    return !path.isEmpty() && QFile::exists(path);
}

void NamedBlock::remove(const QString &name)
{
    const QString path = blockPath(name);
    if (!path.isEmpty())
        QFile::remove(path);
}

bool NamedBlock::writeWindowId(const QString &name, WindowId window)
{
    char bytes[8];
    qToLittleEndian<quint64>(window, bytes);
    return write(name, QByteArray(bytes, 8));
}

WindowId NamedBlock::readWindowId(const QString &name)
{
    const std::optional<QByteArray> data = read(name);
    // A missing block or one shorter than 8 bytes gives 0; bytes past the first 8 are ignored.
    if (!data || data->size() < 8)
        return 0;
    const WindowId window = qFromLittleEndian<quint64>(data->constData());
    // An id that IsWindow rejects reads as 0, the same as a missing block.
    return IsWindow(window) ? window : 0;
}
