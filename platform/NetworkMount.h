#pragma once

#include <QString>

// Whether a folder lies on a file system another machine writes too: NFS,
// SMB, or a FUSE file system that is not a disk's driver (sshfs and its
// like; exFAT and NTFS sticks through FUSE are on a block device). There
// the file system tells nothing of what another machine changes (inotify
// sees only this machine's own changes), and its client answers a file's
// size and times from a cache (sshfs: 20 s) that such a change does not
// reach.
class NetworkMount
{
public:
    // Of the file system that holds path (a file or a folder); where the
    // path cannot be asked (a share whose server went answers EIO or
    // ENOTCONN, a name that is not there), by the mount it lies in.
    static bool Holds(const QString &path);
};
