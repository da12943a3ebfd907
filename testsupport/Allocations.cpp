#include "testsupport/Allocations.h"

#include <atomic>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define LUMVEX_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMVEX_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef LUMVEX_ALLOCATION_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace testsupport {

namespace {

std::atomic<bool> recording{false};
std::atomic<std::size_t> largest{0};
std::atomic<std::size_t> total{0};

#ifdef LUMVEX_ALLOCATION_HOOKS
void OnMalloc(const volatile void*, std::size_t size)
{
    if (!recording.load(std::memory_order_relaxed))
        return;
    total.fetch_add(size, std::memory_order_relaxed);
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void*) {}
#endif

}  // namespace

bool AllocationsAvailable()
{
#ifdef LUMVEX_ALLOCATION_HOOKS
    // The sanitizer keeps a few hooks and never lets one go: install ours once.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    return installed;
#else
    return false;
#endif
}

AllocationRecord RecordAllocations(const std::function<void()>& code)
{
    static std::mutex one;
    std::lock_guard<std::mutex> lock(one);
    AllocationsAvailable();
    largest = 0;
    total = 0;
    recording = true;
    code();
    recording = false;
    return AllocationRecord{largest.load(), total.load()};
}

}  // namespace testsupport
