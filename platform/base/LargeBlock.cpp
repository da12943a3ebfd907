#include "platform/base/LargeBlock.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

} // namespace

void* AllocateLargeBlock(std::size_t size)
{
    if (size < kHugePage)
        return std::malloc(size ? size : 1);
    // Whole, aligned huge pages: the block's tail would otherwise fall back to small pages.
    if (size > SIZE_MAX - kHugePage)
        return nullptr;
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    // Only advice: without huge pages the block is an ordinary one.
    if (block)
        madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void FreeLargeBlock(void* block)
{
    std::free(block);
}
