#pragma once
// Blocks of some megabytes that are written through soon after they are made: a file read
// whole, the pixels of a picture. Where the system gives huge pages only to memory that asks
// for them, such a block asks, so that its first touch costs a few page faults instead of one
// per 4 KB page; on some virtual machines those faults cost more than the work done with the
// block. A block smaller than a huge page is an ordinary allocation.
//
// Threads: any thread; a block may be freed on another thread than the one that made it.

#include <cstddef>

// Uninitialised; null when the memory cannot be had. Freed with FreeLargeBlock (which is
// std::free, so a block may also be handed to code that frees it that way).
void* AllocateLargeBlock(std::size_t size);
void FreeLargeBlock(void* block);

// Zeroed, without a pass of clearing: a large block is pages fresh from the system, which the
// system hands out cleared when they are first touched; a small one comes from calloc. Freed
// with FreeZeroedBlock and the same size, never with std::free.
void* AllocateZeroedBlock(std::size_t size);
void FreeZeroedBlock(void* block, std::size_t size);

// Keeps memory freed at the top of the heap for the next request instead of handing it back to
// the system at once. A catalogue search builds and frees tens of thousands of small records;
// without this the next search faults every one of their pages in afresh, which costs more than
// the search itself. Blocks of 4 MB and more stay mappings of their own, given back when freed.
// Called once at a program's start, before its threads.
void KeepHeapTop();
