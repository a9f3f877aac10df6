#include "platform/PageWarmUp.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

void BringInPages(const void *block, std::size_t bytes)
{
    // The system maps the pages in one call; a read of each then fills the
    // processor's side, which the mapping leaves to the first touch.
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(block);
    const uintptr_t end = begin + bytes;
    const uintptr_t firstPage = begin & ~(page - 1);
    ::madvise(reinterpret_cast<void *>(firstPage), end - firstPage, MADV_POPULATE_WRITE);
    for (uintptr_t at = begin; at < end; at = (at & ~(page - 1)) + page)
        static_cast<void>(*reinterpret_cast<const volatile unsigned char *>(at));
}
