#pragma once

#include <QByteArray>

#include <optional>
#include <sys/types.h>

// The file systems mounted for this process, as the kernel lists them
// (/proc/self/mountinfo): also those that no longer answer (a stick pulled
// out, a share whose server went), which are listed until unmounted.
class MountTable
{
public:
    struct Mount
    {
        QByteArray point;  // where it is mounted
        QByteArray type;   // "ext4", "fuseblk", "fuse.sshfs", "nfs4"
        QByteArray source; // "/dev/sdb1", "user@host:/folder", "//server/share"
    };

    // The mount of a device number (stat's st_dev).
    static std::optional<Mount> ofDevice(dev_t device);
    // The block device a path lies on (a stick, a disk, an image on a loop
    // device): its node ("/dev/sdb1") and number; none for a share, a
    // memory file system or a path that cannot be asked.
    struct BlockDevice
    {
        QByteArray node;
        dev_t number = 0;
    };
    static std::optional<BlockDevice> blockDeviceOf(const QByteArray &path);
    // The mount that holds an absolute, clean path by its place (the
    // deepest mount point above it), where the path itself cannot be asked.
    static std::optional<Mount> holding(const QByteArray &path);
};
