#include "platform/NetworkMount.h"

#include "platform/MountTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/statfs.h>

namespace {

// The magic numbers of statfs(2).
constexpr long kNfs = 0x6969;
constexpr long kSmb = 0x517B;
constexpr long kCifs = 0xFF534D42;
constexpr long kSmb2 = 0xFE534D42;
constexpr long kFuse = 0x65735546;

// A disk's driver through FUSE (exfat-fuse, ntfs-3g) mounts a block
// device, as "fuseblk"; every other FUSE file system may be another
// machine's.
bool isSharedFuse(const QByteArray &type)
{
    return (type == "fuse" || type.startsWith("fuse.")) && type != "fuseblk";
}

// By the type the mount table gives.
bool isShareType(const QByteArray &type)
{
    return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "smbfs"
        || isSharedFuse(type);
}

} // namespace

bool NetworkMount::Holds(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct statfs fs;
    struct stat st;
    if (::statfs(name.constData(), &fs) == 0 && ::stat(name.constData(), &st) == 0) {
        const long type = long(fs.f_type);
        if (type == kNfs || type == kSmb || type == kCifs || type == kSmb2)
            return true;
        const std::optional<MountTable::Mount> mount = type == kFuse ? MountTable::ofDevice(st.st_dev) : std::nullopt;
        return mount && isSharedFuse(mount->type);
    }
    // What cannot be asked (its share's server went) is known by its place.
    const std::optional<MountTable::Mount> mount =
        MountTable::holding(QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(path))));
    return mount && isShareType(mount->type);
}
