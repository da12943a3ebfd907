#pragma once
// Movable memory blocks of the Windows-era code ("global memory"): the packed DIBs that the
// clipboard and the encoder plug-ins exchange travel in them. A block knows its size; locking
// gives its address and is counted, but the block never moves, so the count only tells
// whether someone still holds it.
//
// Threads: a block may be handed between threads; one thread at a time uses it.

#include "platform/base/Types.h"

#include <cstddef>

using HGLOBAL = struct GlobalBlockTag*;

enum : UINT {
    GMEM_FIXED = 0x0000,
    GMEM_MOVEABLE = 0x0002,
    GMEM_ZEROINIT = 0x0040,
    GHND = GMEM_MOVEABLE | GMEM_ZEROINIT,
};

// A new block of size bytes (zeroed with GMEM_ZEROINIT); null when it cannot be allocated.
HGLOBAL GlobalAlloc(UINT flags, std::size_t size);
// The block's first byte, counting one more lock; null for a null block.
void* GlobalLock(HGLOBAL block);
// Counts one lock less; true while the block is still locked.
bool GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
// Frees the block, locked or not; answers null, as the system's call does on success.
HGLOBAL GlobalFree(HGLOBAL block);
