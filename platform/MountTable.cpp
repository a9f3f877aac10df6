#include "platform/MountTable.h"

#include <QFile>
#include <QList>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// A field of mountinfo with its escapes (\040 for a blank, \011, \012,
// \134) read back.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The mount that match takes last, of the lines "id parent major:minor root
// point options [tags] - type source super-options"; match is given the
// line's device number, its mount, and what it took so far.
template<typename Match>
std::optional<MountTable::Mount> find(Match match)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<MountTable::Mount> found;
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (dash < 6 || dash + 2 >= fields.size())
            continue;
        const MountTable::Mount mount{unescaped(fields[4]), fields[dash + 1], unescaped(fields[dash + 2])};
        if (match(fields[2], mount, found))
            found = mount;
    }
    return found;
}

} // namespace

std::optional<MountTable::Mount> MountTable::ofDevice(dev_t device)
{
    const QByteArray number = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    // The last listed is the one that shows (mounted over the others).
    return find([&](const QByteArray &numbers, const Mount &, const std::optional<Mount> &) {
        return numbers == number;
    });
}

std::optional<MountTable::BlockDevice> MountTable::blockDeviceOf(const QByteArray &path)
{
    struct stat st, device;
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    const std::optional<Mount> mount = ofDevice(st.st_dev);
    if (!mount || !mount->source.startsWith("/dev/") || ::stat(mount->source.constData(), &device) != 0
        || !S_ISBLK(device.st_mode))
        return std::nullopt;
    return BlockDevice{mount->source, device.st_rdev};
}

std::optional<MountTable::Mount> MountTable::holding(const QByteArray &path)
{
    return find([&](const QByteArray &, const Mount &mount, const std::optional<Mount> &deepest) {
        const bool above = mount.point == "/" || path == mount.point || path.startsWith(mount.point + '/');
        // Of two at one place, the later is mounted over the earlier.
        return above && (!deepest || mount.point.size() >= deepest->point.size());
    });
}
