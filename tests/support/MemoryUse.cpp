/*
 * Reads the process's memory figures from /proc/self/status, resets its peak, and bounds its
 * address space with setrlimit, putting the earlier limit back when the bound ends.
 */
#include "tests/support/MemoryUse.h"

#include <QByteArray>
#include <QFile>

namespace MemoryUse {

qint64 statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmSize:   204800 kB" gives 204800: the text after the prefix is trimmed
        // and its first space-separated field is parsed.
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 to clear_refs resets the peak resident size.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

AddressSpaceLimit::AddressSpaceLimit(qint64 headroom)
{
    ::getrlimit(RLIMIT_AS, &m_before);
    struct rlimit limit = m_before;
    // The limit is the current size in bytes plus headroom: VmSize 200000 KiB and 1 MiB of
    // headroom give 204800000 + 1048576.
    limit.rlim_cur = rlim_t(statusKiB("VmSize") * 1024 + headroom);
    ::setrlimit(RLIMIT_AS, &limit);
}

AddressSpaceLimit::~AddressSpaceLimit()
{
    ::setrlimit(RLIMIT_AS, &m_before);
}

} // namespace MemoryUse
