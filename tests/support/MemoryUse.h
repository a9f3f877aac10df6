#pragma once

#include <QtGlobal>

#include <sys/resource.h>

// What a test process holds in memory, and a bound on it.
namespace MemoryUse {

// A line of the process's status ("VmSize", "VmHWM"), in KiB; -1 when it
// cannot be read.
qint64 statusKiB(const char *key);
// The peak of what the process holds (VmHWM) starts again from what it
// holds now.
void resetPeak();

// While it lives the process may take no more than headroom bytes of
// address space besides what it has: a read without end fails at once
// (std::bad_alloc) instead of taking the machine's memory.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 headroom);
    ~AddressSpaceLimit();
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

private:
    struct rlimit m_before {};
};

} // namespace MemoryUse
