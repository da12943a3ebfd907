#include "platform/base/LargeBlock.h"

#include <cstdint>
#include <cstdlib>

#include <malloc.h>

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The size in whole huge pages, 0 when it cannot be rounded up.
std::size_t HugePages(std::size_t size)
{
    return size > SIZE_MAX - kHugePage ? 0 : (size + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* AllocateLargeBlock(std::size_t size)
{
    if (size < kHugePage)
        return std::malloc(size ? size : 1);
    // Whole, aligned huge pages: the block's tail would otherwise fall back to small pages.
    const std::size_t rounded = HugePages(size);
    if (rounded == 0)
        return nullptr;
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

void* AllocateZeroedBlock(std::size_t size)
{
    if (size < kHugePage)
        return std::calloc(1, size ? size : 1);
    const std::size_t rounded = HugePages(size);
    if (rounded == 0 || rounded > SIZE_MAX - kHugePage)
        return nullptr;
    // A mapping one huge page longer than needed, cut down to the aligned part.
    void* mapped = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::size_t tail = kHugePage - (aligned - start);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + rounded), tail);
    auto* block = reinterpret_cast<void*>(aligned);
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void FreeZeroedBlock(void* block, std::size_t size)
{
    if (!block)
        return;
    if (size < kHugePage)
        std::free(block);
    else
        munmap(block, HugePages(size));
}

void KeepHeapTop()
{
    // Setting either turns off the C library's own moving threshold, so both are set.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
}
