#pragma once

#include <QByteArray>

// What tells the device a volume lies on from every other device, also one
// that holds a byte copy of the volume (a stick's image written to another
// stick, which keeps the file system's serial number, VolumeIdentity): the
// stick's or card's own serial number as its hardware tells it, or, for an
// image mounted through a loop device, the image file. Read from the
// kernel's device tree (/sys), which every user may read; the same stick
// has the same identity in any port and through any device name. Empty
// where it cannot be told: a file system without a device of its own (a
// share, tmpfs), or hardware that tells no serial number.
class DiskIdentity
{
public:
    // Of the device that holds path (a file or folder that is there).
    static QByteArray of(const QByteArray &path);
};
