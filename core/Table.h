#pragma once
// Table: the growable array of element pointers (or handles) that lists, selections and
// requests pass around, with its sorted-use subclass STable and its stack subclass Stack.
//
// A table never locks: its owner guards it. Items 0 .. count-1 are never null. A new
// table does not own its items; an owner sets the owning flag, after which clearing,
// assigning or destroying the table deletes its items through the deleter. The block
// grows linearly, 64 slots at a time (32, 96, 160, ...).

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

template <class T, class P = T*>
class Table {
public:
    using Deleter = void (*)(P);
    static constexpr std::int32_t kDefaultCapacity = 32;
    static constexpr std::int32_t kGrowthStep = 64;

    explicit Table(std::int32_t capacity = kDefaultCapacity, Deleter deleter = &DefaultDelete)
        : deleter_(deleter ? deleter : &DefaultDelete)
    {
        if (capacity < 1)
            capacity = 1;
        NewBlock(capacity);
    }

    Table(const Table& other) : deleter_(other.deleter_)
    {
        NewBlock(kDefaultCapacity);
        CopyFrom(other);
    }

    Table& operator=(const Table& other)
    {
        CopyFrom(other);
        return *this;
    }

    virtual ~Table()
    {
        DeleteItemsIfOwning();
        delete[] items_;
    }

    std::int32_t GetCount() const { return count_; }
    std::int32_t GetLastIndex() const { return lastIndex_; }
    std::int32_t GetCapacity() const { return lastIndex_ + 1; }
    bool OwnsItems() const { return ownsItems_ != 0; }
    void SetOwnsItems(bool owns) { ownsItems_ = owns ? 1 : 0; }
    std::int32_t GetGrowthStep() const { return growthStep_; }

    // The raw item block, for sorting and binary search over items 0 .. count-1.
    P* GetItems() { return items_; }
    const P* GetItems() const { return items_; }

    void Add(P item)
    {
        if (IsNull(item))
            return;
        if (count_ == lastIndex_ + 1)
            Grow();
        items_[count_++] = std::move(item);
    }

    void InsertAt(std::int32_t index, P item)
    {
        if (index < 0 || index > count_ || IsNull(item))
            return;
        Add(item);
        for (std::int32_t i = count_ - 1; i > index; --i)
            items_[i] = std::move(items_[i - 1]);
        items_[index] = std::move(item);
    }

    // Removes without deleting, even in an owning table.
    void RemoveAt(std::int32_t index)
    {
        if (index < 0 || index >= count_)
            return;
        for (std::int32_t i = index; i < count_ - 1; ++i)
            items_[i] = std::move(items_[i + 1]);
        items_[count_ - 1] = P();
        --count_;
    }

    // Deletes the item first when the table owns its items; an index outside the items does
    // nothing.
    void DeleteAt(std::int32_t index)
    {
        if (index < 0 || index >= count_)
            return;
        if (ownsItems_)
            deleter_(items_[index]);
        RemoveAt(index);
    }

    // Makes room for count items at least, so that a caller who knows how many items come
    // does not pay for growing slot by slot; growth by Add stays 64 slots at a time.
    void Reserve(std::int32_t count)
    {
        if (count > lastIndex_ + 1)
            Resize(count);
    }

    P GetAtOrNull(std::int32_t index) const
    {
        if (index < 0 || index >= count_)
            return P();
        return items_[index];
    }

    P operator[](std::int32_t index) const { return GetAtOrNull(index); }

    void RemoveAll()
    {
        DeleteItemsIfOwning();
        delete[] items_;
        NewBlock(kDefaultCapacity);
    }

    // The copy shares the source's items and never owns them; this table's own items
    // are deleted first when it owns them. The deleter stays this table's own.
    void CopyFrom(const Table& source)
    {
        if (&source == this)
            return;
        DeleteItemsIfOwning();
        delete[] items_;
        items_ = new P[static_cast<std::size_t>(source.lastIndex_) + 1]();
        count_ = source.count_;
        lastIndex_ = source.lastIndex_;
        ownsItems_ = 0;
        growthStep_ = kGrowthStep;
        for (std::int32_t i = 0; i < count_; ++i)
            items_[i] = source.items_[i];
    }

protected:
    static bool IsNull(const P& item)
    {
        if constexpr (std::is_pointer_v<P>)
            return item == nullptr;
        else
            return !item;
    }

    void DeleteItem(P item) { deleter_(item); }

    void DeleteItemsIfOwning()
    {
        if (!ownsItems_)
            return;
        for (std::int32_t i = 0; i < count_; ++i)
            deleter_(items_[i]);
    }

private:
    // Tables of text hold blocks made with new[].
    static void DefaultDelete(P item)
    {
        if constexpr (std::is_same_v<P, char*>)
            delete[] item;
        else if constexpr (std::is_pointer_v<P>)
            delete item;
    }

    void NewBlock(std::int32_t capacity)
    {
        items_ = new P[static_cast<std::size_t>(capacity)]();
        count_ = 0;
        lastIndex_ = capacity - 1;
        growthStep_ = kGrowthStep;
    }

    void Grow() { Resize(lastIndex_ + 1 + growthStep_); }

    void Resize(std::int32_t capacity)
    {
        P* block = new P[static_cast<std::size_t>(capacity)]();
        // Moved, so counted handles change hands without touching their counts.
        for (std::int32_t i = 0; i < count_; ++i)
            block[i] = std::move(items_[i]);
        delete[] items_;
        items_ = block;
        lastIndex_ = capacity - 1;
    }

    P* items_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t lastIndex_ = 0;
    std::int32_t ownsItems_ = 0;
    std::int32_t growthStep_ = kGrowthStep;
    Deleter deleter_;
};

// A table that its users keep in an order of their own (sorted with the standard sort
// over GetItems() and searched by binary search with the same comparison).
template <class T, class P = T*>
class STable : public Table<T, P> {
public:
    using Table<T, P>::Table;
};

template <class T, class P = T*>
class Stack : public Table<T, P> {
public:
    using Table<T, P>::Table;

    void Push(P item) { this->Add(item); }
    P Top() const { return this->GetAtOrNull(this->GetCount() - 1); }

    // Deletes the top item when the stack owns its items, then removes it.
    void Pop()
    {
        std::int32_t top = this->GetCount() - 1;
        if (top < 0)
            return;
        if (this->OwnsItems())
            this->DeleteItem(this->GetAtOrNull(top));
        this->RemoveAt(top);
    }
};

// A table of text blocks (made with new[]); owning tables free them with delete[].
using StringTable = Table<char>;

// A copy of text in a block that a StringTable can own.
inline char* NewStringCopy(const char* text)
{
    if (!text)
        text = "";
    std::size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}
