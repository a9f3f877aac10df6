#pragma once

#include "common/WinTypes.h"

#include <QDateTime>

#include <ctime>

#include <sys/stat.h>

// Conversions between FILETIME and the clocks of this system. A FILETIME is
// UTC unless a caller says it holds local time, as the paper records do.
namespace FileTime {

// Seconds between 1601-01-01 and 1970-01-01.
inline constexpr std::int64_t kEpochDelta = 11644473600LL;
inline constexpr std::int64_t kTicksPerSecond = 10000000LL;

FILETIME fromTimespec(const struct timespec &ts);
FILETIME fromUnixNanoseconds(std::int64_t ns);
std::int64_t toUnixNanoseconds(FILETIME ft);
// A statx time stamp as nanoseconds since 1970, and as a FILETIME.
std::int64_t unixNanoseconds(const struct statx_timestamp &t);
FILETIME fromStatx(const struct statx_timestamp &t);

// UTC FILETIME <-> QDateTime (a QDateTime in any zone).
FILETIME fromDateTime(const QDateTime &dt);
QDateTime toDateTimeUtc(FILETIME ft);

// FileTimeToLocalFileTime / LocalFileTimeToFileTime: the same instant
// written in local wall-clock terms, and back.
FILETIME toLocal(FILETIME utc);
FILETIME toUtc(FILETIME local);
// A local FILETIME read as a wall-clock date and time.
QDateTime localToDateTime(FILETIME local);
FILETIME localFromDateTime(const QDateTime &dt);

FILETIME now();

} // namespace FileTime
