/*
 * Pieces, then the fence, are taken on the constructing thread; the worker brings in and frees
 * each non-null piece, and the destructor joins it first.
 */
#include "platform/HeapWarmUp.h"

#include "platform/PageWarmUp.h"

#include <cstdlib>

HeapWarmUp::HeapWarmUp()
{
    for (void *&piece : m_pieces)
        piece = std::malloc(kPieceBytes);
    m_fence = std::malloc(1);
    m_thread = std::thread([this] {
        for (void *piece : m_pieces) {
            if (!piece)
                continue;
            BringInPages(piece, kPieceBytes);
            std::free(piece);
        }
    });
}

HeapWarmUp::~HeapWarmUp()
{
    m_thread.join();
    std::free(m_fence);
}
