#include "common/FileTime.h"

#include <QTimeZone>

namespace FileTime {

std::int64_t unixNanoseconds(const struct statx_timestamp &t)
{
    return std::int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

FILETIME fromStatx(const struct statx_timestamp &t)
{
    return fromUnixNanoseconds(unixNanoseconds(t));
}

FILETIME fromUnixNanoseconds(std::int64_t ns)
{
    const std::int64_t ticks = ns / 100 + kEpochDelta * kTicksPerSecond;
    return FILETIME::fromValue(ticks < 0 ? 0 : std::uint64_t(ticks));
}

FILETIME fromTimespec(const struct timespec &ts)
{
    return fromUnixNanoseconds(std::int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}

std::int64_t toUnixNanoseconds(FILETIME ft)
{
    return (std::int64_t(ft.value()) - kEpochDelta * kTicksPerSecond) * 100;
}

FILETIME fromDateTime(const QDateTime &dt)
{
    const std::int64_t ms = dt.toMSecsSinceEpoch();
    return fromUnixNanoseconds(ms * 1000000LL);
}

QDateTime toDateTimeUtc(FILETIME ft)
{
    return QDateTime::fromMSecsSinceEpoch(toUnixNanoseconds(ft) / 1000000LL, QTimeZone::utc());
}

// A local FILETIME is the UTC count shifted by the zone's offset at that
// instant, which is what Windows' FileTimeToLocalFileTime gives.
FILETIME toLocal(FILETIME utc)
{
    const QDateTime dt = toDateTimeUtc(utc).toLocalTime();
    const std::int64_t shift = std::int64_t(dt.offsetFromUtc()) * kTicksPerSecond;
    return FILETIME::fromValue(std::uint64_t(std::int64_t(utc.value()) + shift));
}

FILETIME toUtc(FILETIME local)
{
    return fromDateTime(localToDateTime(local));
}

QDateTime localToDateTime(FILETIME local)
{
    // Read the wall-clock fields as if they were UTC, then give them the
    // local zone.
    const QDateTime wall = toDateTimeUtc(local);
    return QDateTime(wall.date(), wall.time(), QTimeZone::systemTimeZone());
}

FILETIME localFromDateTime(const QDateTime &dt)
{
    const QDateTime local = dt.toLocalTime();
    const QDateTime wall(local.date(), local.time(), QTimeZone::utc());
    return fromDateTime(wall);
}

FILETIME now()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return fromTimespec(ts);
}

} // namespace FileTime
