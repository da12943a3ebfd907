#pragma once
// A list of plain records that grows when full: by doubling, or by a fixed number of entries.
// The selection mask keeps its polygon points and outline runs in such lists, the overlay layer
// its objects.
//
// Each growth is worked out in 64 bits: a list never passes INT_MAX entries, and a growth that
// would pass that or that memory cannot hold is refused. A refused Append leaves the list
// exactly as it was, so its owner can keep its previous state whole rather than write past
// the end.
//
// Threads: one thread at a time per list.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace growable {

// malloc, or null when the block is larger than the limit a test set.
void* Allocate(std::size_t bytes);
// Refuses blocks of more than bytes from now on (0: no limit), so tests can reach the paths
// that run when memory is short.
void SetAllocationLimitForTesting(std::size_t bytes);

// The capacity after one growth of a full list, or 0 when it cannot grow.
int NextCapacity(int capacity, int step, std::size_t itemSize);

} // namespace growable

template <class T> class GrowableList {
    static_assert(std::is_trivially_copyable_v<T>, "records are moved with memcpy");

public:
    // step 0 doubles the capacity when the list is full; any other step adds that many entries.
    explicit GrowableList(int step = 0) : step_(step) {}
    ~GrowableList() { std::free(items_); }
    GrowableList(const GrowableList&) = delete;
    GrowableList& operator=(const GrowableList&) = delete;

    // Empties the list and makes room for capacity entries; false (and an empty list without
    // room) when memory is short.
    bool Reset(int capacity)
    {
        std::free(items_);
        items_ = nullptr;
        count_ = capacity_ = 0;
        if (capacity <= 0)
            return true;
        items_ = static_cast<T*>(growable::Allocate(sizeof(T) * static_cast<std::size_t>(capacity)));
        if (!items_)
            return false;
        capacity_ = capacity;
        return true;
    }

    // False when the list was full and could not grow; nothing changed then.
    bool Append(const T& item)
    {
        if (count_ == capacity_ && !Grow())
            return false;
        items_[count_++] = item;
        return true;
    }

    // This list becomes a copy of other with other's capacity; false (this list unchanged)
    // when memory is short.
    bool CopyFrom(const GrowableList& other)
    {
        GrowableList copy(other.step_);
        if (!copy.Reset(other.capacity_))
            return false;
        if (other.count_ > 0)
            std::memcpy(copy.items_, other.items_, sizeof(T) * static_cast<std::size_t>(other.count_));
        copy.count_ = other.count_;
        Swap(copy);
        return true;
    }

    void Swap(GrowableList& other)
    {
        std::swap(items_, other.items_);
        std::swap(count_, other.count_);
        std::swap(capacity_, other.capacity_);
        std::swap(step_, other.step_);
    }

    // Keeps the room.
    void Clear() { count_ = 0; }
    void RemoveAt(int index)
    {
        if (index < 0 || index >= count_)
            return;
        std::memmove(items_ + index, items_ + index + 1, sizeof(T) * static_cast<std::size_t>(count_ - index - 1));
        --count_;
    }

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool Empty() const { return count_ == 0; }
    T& operator[](int index) { return items_[index]; }
    const T& operator[](int index) const { return items_[index]; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

private:
    bool Grow()
    {
        const int capacity = growable::NextCapacity(capacity_, step_, sizeof(T));
        if (capacity == 0)
            return false;
        T* items = static_cast<T*>(growable::Allocate(sizeof(T) * static_cast<std::size_t>(capacity)));
        if (!items)
            return false;
        if (count_ > 0)
            std::memcpy(items, items_, sizeof(T) * static_cast<std::size_t>(count_));
        std::free(items_);
        items_ = items;
        capacity_ = capacity;
        return true;
    }

    T* items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    int step_ = 0;
};
