#include "editing/view/GrowableList.h"

#include <atomic>

namespace growable {

namespace {

std::atomic<std::size_t> allocationLimit{0};

} // namespace

void* Allocate(std::size_t bytes)
{
    const std::size_t limit = allocationLimit.load(std::memory_order_relaxed);
    if (bytes == 0 || (limit != 0 && bytes > limit))
        return nullptr;
    return std::malloc(bytes);
}

void SetAllocationLimitForTesting(std::size_t bytes)
{
    allocationLimit.store(bytes, std::memory_order_relaxed);
}

int NextCapacity(int capacity, int step, std::size_t itemSize)
{
    const std::uint64_t current = capacity > 0 ? static_cast<std::uint64_t>(capacity) : 0;
    std::uint64_t next = step > 0 ? current + static_cast<std::uint64_t>(step) : current * 2;
    if (next == 0)
        next = 1;
    if (next > static_cast<std::uint64_t>(INT_MAX))
        next = static_cast<std::uint64_t>(INT_MAX);
    if (next <= current || itemSize == 0 || next > SIZE_MAX / itemSize)
        return 0;
    return static_cast<int>(next);
}

} // namespace growable
