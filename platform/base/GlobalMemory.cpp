#include "platform/base/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

struct GlobalBlockTag {
    std::size_t size = 0;
    unsigned locks = 0;
    void* data = nullptr;
};

HGLOBAL GlobalAlloc(UINT flags, std::size_t size)
{
    auto* block = new (std::nothrow) GlobalBlockTag;
    if (!block)
        return nullptr;
    // One byte at least, so that a block of size 0 still has an address to lock.
    block->data = (flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
    if (!block->data) {
        delete block;
        return nullptr;
    }
    block->size = size;
    return block;
}

void* GlobalLock(HGLOBAL block)
{
    if (!block)
        return nullptr;
    ++block->locks;
    return block->data;
}

bool GlobalUnlock(HGLOBAL block)
{
    if (!block || block->locks == 0)
        return false;
    return --block->locks != 0;
}

std::size_t GlobalSize(HGLOBAL block)
{
    return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (block) {
        std::free(block->data);
        delete block;
    }
    return nullptr;
}
