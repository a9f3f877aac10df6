#include "platform/DiskIdentity.h"

#include "platform/MountTable.h"

#include <QFile>

#include <sys/sysmacros.h>

#include <cstdlib>

namespace {

// One attribute of the device tree, its line end taken off; empty where
// there is none.
QByteArray attribute(const QByteArray &folder, const char *name)
{
    QFile file(QFile::decodeName(folder + '/' + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

QByteArray canonical(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    const QByteArray canonicalPath = resolved ? QByteArray(resolved) : QByteArray();
    std::free(resolved);
    return canonicalPath;
}

// The hardware's own serial number, from the nearest of the device's
// ancestors that tells one: a memory card (its card identification), a
// USB device, or a disk's controller (NVMe). A USB device without a
// serial number ends the search: a hub above it tells its own.
QByteArray hardwareSerial(QByteArray folder)
{
    for (; folder.startsWith("/sys/devices/"); folder.truncate(folder.lastIndexOf('/'))) {
        if (const QByteArray card = attribute(folder, "cid"); !card.isEmpty())
            return "card:" + card;
        if (const QByteArray vendor = attribute(folder, "idVendor"); !vendor.isEmpty()) {
            const QByteArray serial = attribute(folder, "serial");
            return serial.isEmpty() ? QByteArray()
                                    : "usb:" + vendor + ':' + attribute(folder, "idProduct") + ':' + serial;
        }
        if (const QByteArray serial = attribute(folder, "serial"); !serial.isEmpty())
            return "serial:" + serial;
    }
    return {};
}

} // namespace

QByteArray DiskIdentity::of(const QByteArray &path)
{
    const std::optional<MountTable::BlockDevice> device = MountTable::blockDeviceOf(path);
    if (!device)
        return {};
    QByteArray disk = canonical(QByteArray("/sys/dev/block/") + QByteArray::number(major(device->number)) + ':'
                                + QByteArray::number(minor(device->number)));
    if (disk.isEmpty())
        return {};
    // A partition's device is the disk's child.
    if (!attribute(disk, "partition").isEmpty())
        disk.truncate(disk.lastIndexOf('/'));
    if (const QByteArray image = attribute(disk + "/loop", "backing_file"); !image.isEmpty())
        return "image:" + image;
    const QByteArray hardware = canonical(disk + "/device");
    return hardware.isEmpty() ? QByteArray() : hardwareSerial(hardware);
}
