#include "platform/PageWarmUp.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace {

uintptr_t pageSize()
{
    return uintptr_t(::sysconf(_SC_PAGESIZE));
}

// The system's half: every page of the block mapped in one call rather
// than at its first touch. Where the system cannot, the pages come as they
// are first touched.
void mapPages(const void *block, std::size_t bytes)
{
    if (bytes == 0)
        return;
    const uintptr_t firstPage = uintptr_t(block) & ~(pageSize() - 1);
    ::madvise(reinterpret_cast<void *>(firstPage), uintptr_t(block) + bytes - firstPage, MADV_POPULATE_WRITE);
}

} // namespace

void BringInPages(const void *block, std::size_t bytes)
{
    // A read of each mapped page then fills the processor's side, which the
    // mapping leaves to the first touch.
    mapPages(block, bytes);
    const uintptr_t page = pageSize();
    const uintptr_t end = uintptr_t(block) + bytes;
    for (uintptr_t at = uintptr_t(block); at < end; at = (at & ~(page - 1)) + page)
        static_cast<void>(*reinterpret_cast<const volatile unsigned char *>(at));
}
