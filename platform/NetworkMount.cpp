#include "platform/NetworkMount.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace {

// The magic numbers of statfs(2).
constexpr long kNfs = 0x6969;
constexpr long kSmb = 0x517B;
constexpr long kCifs = 0xFF534D42;
constexpr long kSmb2 = 0xFE534D42;
constexpr long kFuse = 0x65735546;

// The type mountinfo gives the mount of device ("fuseblk", "fuse.sshfs");
// empty where it is not listed.
QByteArray mountTypeOf(dev_t device)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return {};
    const QByteArray number = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    // "id parent major:minor root point options [tags] - type source ..."
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.value(2) != number)
            continue;
        const qsizetype dash = fields.indexOf("-");
        return dash < 0 ? QByteArray() : fields.value(dash + 1);
    }
    return {};
}

} // namespace

bool NetworkMount::Holds(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct statfs fs;
    if (path.isEmpty() || ::statfs(name.constData(), &fs) != 0)
        return false;
    const long type = long(fs.f_type);
    if (type == kNfs || type == kSmb || type == kCifs || type == kSmb2)
        return true;
    if (type != kFuse)
        return false;
    // A disk's driver through FUSE (exfat-fuse, ntfs-3g) mounts a block
    // device, as "fuseblk"; every other FUSE file system may be another
    // machine's.
    struct stat st;
    return ::stat(name.constData(), &st) == 0 && mountTypeOf(st.st_dev) != "fuseblk";
}
