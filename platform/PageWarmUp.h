#pragma once

#include <cstddef>

// Brings in every page of a block that a thread is about to use, from
// another thread, ahead of its need. On a virtual machine that shadows the
// page tables, the first touch of each new page costs its toucher some
// microseconds; once any thread of the process has touched a page, it is
// cheap for all. The block must stay mapped until this returns; it is read,
// never written.
void BringInPages(const void *block, std::size_t bytes);
