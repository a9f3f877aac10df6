#pragma once

#include <cstddef>
#include <thread>

// Memory for the main thread's first allocations, brought in (BringInPages)
// on a thread of its own while the start goes on: building and painting the
// first window allocates some hundreds of new pages on the main thread.
// The main thread takes pieces from the allocator, a thread brings each in
// and gives it back, and the main thread's next allocations are carved from
// them. A small block taken after them keeps them inside the heap (freed at
// its top, they would go back to the system). Made at the top of main.
class HeapWarmUp
{
public:
    HeapWarmUp();
    ~HeapWarmUp();

    HeapWarmUp(const HeapWarmUp &) = delete;
    HeapWarmUp &operator=(const HeapWarmUp &) = delete;

private:
    // Pieces below the allocator's threshold for blocks of their own, so
    // that they come from the heap the main thread allocates from.
    static constexpr std::size_t kPieceBytes = 96 * 1024;
    static constexpr int kPieces = 20;

    void *m_pieces[kPieces] = {};
    void *m_fence = nullptr;
    std::thread m_thread;
};
