#include "platform/HeapWarmUp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <malloc.h>
#include <vector>

#include <unistd.h>

// The warmed pieces go back to the allocator inside the heap: what the
// main thread allocates next is carved from them, and the heap neither
// shrinks when the warm-up ends (pieces handed back to the system) nor
// grows for the next allocations (pieces lost).
TEST(HeapWarmUp, ThePiecesStayInTheHeapForTheNextAllocations)
{
    // glibc's threshold for handing the heap's top back, as at a program's
    // start (this process may have raised it since).
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    void *before = nullptr;
    {
        const HeapWarmUp warmUp;
        before = ::sbrk(0);
    }
    EXPECT_EQ(::sbrk(0), before);
    std::vector<void *> blocks;
    for (int i = 0; i < 24; ++i)
        blocks.push_back(std::malloc(64 * 1024));
    EXPECT_EQ(::sbrk(0), before);
    for (void *block : blocks)
        std::free(block);
}
