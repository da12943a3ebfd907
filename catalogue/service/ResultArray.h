#pragma once
// The list results of catalogue requests: an array that the caller owns, carrying its own
// count, filled from the temporary container that the business layer filled on the request's
// connection. Record arrays hold records built with their default constructors and copied
// field by field (the copy rules are the Copy overloads in ResultArray.cpp); plain arrays hold
// values without constructors (64-bit ids, category status entries). Freeing the array frees
// every element with what it owns.
//
// Threads: an array belongs to the thread that holds it.

#include "core/DBRecords.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace resultarrays {
// Makes the next n result allocations fail, as a full memory would (for tests of the 615
// answer). Any thread.
void FailNextAllocations(int n);
// Whether this allocation is to fail; counts one down.
bool TakeInjectedFailure();
} // namespace resultarrays

template <class T> class ResultArray {
public:
    ResultArray() = default;
    ResultArray(ResultArray&&) noexcept = default;
    ResultArray& operator=(ResultArray&&) noexcept = default;
    ResultArray(const ResultArray&) = delete;
    ResultArray& operator=(const ResultArray&) = delete;

    // Replaces the contents with count default elements (value-initialised for plain types);
    // false, leaving the array empty, when they cannot be allocated.
    bool Allocate(std::int32_t count)
    {
        Reset();
        if (count <= 0)
            return true;
        if (resultarrays::TakeInjectedFailure())
            return false;
        items_.reset(new (std::nothrow) T[static_cast<std::size_t>(count)]());
        if (!items_)
            return false;
        count_ = count;
        return true;
    }
    void Reset()
    {
        items_.reset();
        count_ = 0;
    }

    std::int32_t Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    // Null when the array is empty.
    T* Data() { return items_.get(); }
    const T* Data() const { return items_.get(); }
    T& operator[](std::int32_t i) { return items_[static_cast<std::size_t>(i)]; }
    const T& operator[](std::int32_t i) const { return items_[static_cast<std::size_t>(i)]; }
    T* begin() { return items_.get(); }
    T* end() { return items_.get() + count_; }
    const T* begin() const { return items_.get(); }
    const T* end() const { return items_.get() + count_; }

private:
    std::unique_ptr<T[]> items_;
    std::int32_t count_ = 0;
};

// One entry of a category status list: 2 when every asset asked about is in the category,
// 1 when some are; the spare word is not written.
struct CategoryStatusEntry {
    std::int64_t categoryId = 0;
    std::int32_t status = 0;
    std::int32_t spare = 0;
};
static_assert(sizeof(CategoryStatusEntry) == 16);
