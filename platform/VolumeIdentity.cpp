#include "platform/VolumeIdentity.h"

#include "platform/MountTable.h"

#include <QFile>
#include <QList>

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// What udev keeps of a block device under key ("ID_FS_UUID",
// "ID_FS_TYPE"), readable by every user.
QByteArray fromDeviceDatabase(dev_t device, const QByteArray &key = "ID_FS_UUID")
{
    QFile data(QStringLiteral("/run/udev/data/b%1:%2").arg(major(device)).arg(minor(device)));
    if (!data.open(QIODevice::ReadOnly))
        return {};
    const QByteArray entry = "E:" + key + '=';
    for (const QByteArray &line : data.readAll().split('\n')) {
        if (line.startsWith(entry))
            return line.mid(entry.size()).trimmed();
    }
    return {};
}

// A FAT or exFAT serial number as blkid writes it: "7F23-E5BB".
QByteArray serialAt(const QByteArray &sector, int at)
{
    const auto byte = [&](int i) { return QByteArray::number(uchar(sector[at + i]), 16).rightJustified(2, '0'); };
    return (byte(3) + byte(2) + '-' + byte(1) + byte(0)).toUpper();
}

// The volume's boot sector, where its device can be read (root, or a user
// of the disk group); empty where it cannot, or holds no boot sector.
QByteArray bootSector(const QByteArray &device)
{
    const int fd = ::open(device.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray sector(512, '\0');
    const bool read = ::pread(fd, sector.data(), size_t(sector.size()), 0) == sector.size();
    ::close(fd);
    if (!read || uchar(sector[510]) != 0x55 || uchar(sector[511]) != 0xAA)
        return {};
    return sector;
}

// The serial number in the volume's boot sector.
QByteArray fromBootSector(const QByteArray &device)
{
    const QByteArray sector = bootSector(device);
    if (sector.isEmpty())
        return {};
    if (sector.mid(3, 8) == "EXFAT   ")
        return serialAt(sector, 100);
    if (sector.mid(82, 5) == "FAT32")
        return serialAt(sector, 67);
    if (sector.mid(54, 3) == "FAT")
        return serialAt(sector, 39);
    return {};
}

// The kind of file system the boot sector names, as udev names it.
QByteArray typeInBootSector(const QByteArray &device)
{
    const QByteArray sector = bootSector(device);
    if (sector.isEmpty())
        return {};
    if (sector.mid(3, 8) == "EXFAT   ")
        return "exfat";
    if (sector.mid(3, 8) == "NTFS    ")
        return "ntfs";
    if (sector.mid(82, 5) == "FAT32" || sector.mid(54, 3) == "FAT")
        return "vfat";
    return {};
}

} // namespace

QByteArray VolumeIdentity::of(const QByteArray &path)
{
    const std::optional<MountTable::BlockDevice> device = MountTable::blockDeviceOf(path);
    if (!device)
        return {};
    QByteArray id = fromDeviceDatabase(device->number);
    if (id.isEmpty())
        id = fromBootSector(device->node);
    return id;
}

QByteArray VolumeIdentity::fileSystemOf(const QByteArray &path)
{
    const std::optional<MountTable::BlockDevice> device = MountTable::blockDeviceOf(path);
    if (!device)
        return {};
    QByteArray type = fromDeviceDatabase(device->number, "ID_FS_TYPE");
    if (type.isEmpty())
        type = typeInBootSector(device->node);
    return type;
}
