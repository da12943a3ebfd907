#pragma once
// The callback suites the host offers a running filter: buffers and handles from the run's
// private heap, properties, resources, channel ports, the basic suite, colour services and the
// interpolation services.
//
// A suite that cannot do what it is asked answers the interface's error (memFullErr, a null
// handle) and leaves the run going; the filter decides what to do about it.
//
// Threads: the suites find the run's heap through the calling thread (SetThreadHeap), so
// filters of different modules may run on several threads at once.

#include "plugins/interface/FilterModule.h"

#include <cstddef>
#include <unordered_map>

namespace filters {

// The blocks a filter asks for during one run; whatever it leaves is freed with the heap.
class PrivateHeap {
public:
    // Blocks beyond this total are refused: a filter's request is outside input.
    static constexpr std::size_t kLimit = std::size_t{1} << 30;

    PrivateHeap() = default;
    ~PrivateHeap();
    PrivateHeap(const PrivateHeap&) = delete;
    PrivateHeap& operator=(const PrivateHeap&) = delete;

    // Null when the size is refused or memory is short.
    void* Allocate(std::size_t size);
    // Null when the block is not this heap's or cannot grow; the old block stays then.
    void* Reallocate(void* block, std::size_t size);
    // Blocks that are not this heap's are left alone.
    void Free(void* block);
    bool Owns(void* block) const { return blocks_.count(block) != 0; }
    std::size_t SizeOf(void* block) const;
    std::size_t Total() const { return total_; }

private:
    std::unordered_map<void*, std::size_t> blocks_;
    std::size_t total_ = 0;
};

// The heap the calling thread's suites serve; null outside a run.
void SetThreadHeap(PrivateHeap* heap);
PrivateHeap* ThreadHeap();

// The suites of one run, filled with the host's procedures.
struct FilterSuites {
    PsBufferProcs buffer{};
    PsHandleProcs handle{};
    PsResourceProcs resource{};
    PsChannelPortProcs channelPort{};
    PsPropertyProcs property{};
    PsImageServicesProcs imageServices{};
    PsSPBasicSuite basic{};

    FilterSuites();
};

PsErr ColourServices(PsColorServicesInfo* info);
PsErr Interpolate1D(PsImagePlane* source, PsImagePlane* destination, PsRect* area, PsFixed* coords, int16_t method);
PsErr Interpolate2D(PsImagePlane* source, PsImagePlane* destination, PsRect* area, PsFixed* coords, int16_t method);
PsErr DisplayPixels(const PsPixelMap* source, const PsRect* sourceRect, int32_t destinationRow,
                    int32_t destinationColumn, void* deviceContext);

} // namespace filters
