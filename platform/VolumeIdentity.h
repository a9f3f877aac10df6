#pragma once

#include <QByteArray>

// What tells one volume (a stick, a partition of a disk) from every other:
// its file system's UUID or serial number, read without root where the
// system allows it: from the system's device database (udev, as lsblk
// reads it), else from the volume's own first sector where its device can
// be read (exFAT and FAT, as blkid reads them). The same stick mounted
// again, at any place and through any device, has the same identity;
// another stick has another, also one that holds a copy of it made file
// by file. Empty where it cannot be told: a file system without a device
// of its own (a share, tmpfs), or a device neither source tells of.
class VolumeIdentity
{
public:
    // Of the volume that holds path (a file or folder that is there).
    static QByteArray of(const QByteArray &path);
    // The kind of file system that volume holds, from the same sources
    // ("exfat", "vfat", "ntfs" as udev names them; a FUSE mount's type
    // names only its driver's way, "fuseblk"). Empty where neither tells.
    static QByteArray fileSystemOf(const QByteArray &path);
};
