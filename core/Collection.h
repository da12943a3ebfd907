#pragma once
// CollectionClass: the set of catalogue records keyed by their 64-bit row id, kept both in
// a map from id to record and in insertion order with a read cursor. An owning collection
// deletes its records when it is emptied or destroyed; a non-owning one leaves them to
// whoever took them.
//
// A collection never locks: its owner guards it.
//
// Int64Map: an ordered map keyed by 64-bit ids, used as a set of ids (each value its key) and
// as id -> id and id -> text maps. ImageTypeMap: extension -> decoder format code.

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

template <class T> class CollectionClassBase {
public:
    explicit CollectionClassBase(bool owning) : owning_(owning) {}
    CollectionClassBase(const CollectionClassBase&) = delete;
    CollectionClassBase& operator=(const CollectionClassBase&) = delete;
    virtual ~CollectionClassBase() { RemoveAll(); }

    bool IsOwning() const { return owning_; }
    void SetOwning(bool owning) { owning_ = owning; }

    std::int32_t GetCount() const { return static_cast<std::int32_t>(order_.size()); }

    // Refuses a null record and an id that is already present (the caller keeps the record).
    bool Add(std::int64_t id, T* record)
    {
        if (!record)
            return false;
        // Ids mostly come in ascending order: one past the last goes to the end without a search.
        auto at = byId_.end();
        if (!byId_.empty() && std::prev(at)->first >= id) {
            at = byId_.lower_bound(id);
            if (at != byId_.end() && at->first == id)
                return false;
        }
        byId_.emplace_hint(at, id, record);
        order_.push_back(record);
        return true;
    }

    T* Find(std::int64_t id) const
    {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    }

    // Records in insertion order; null outside 0 .. count-1.
    T* GetAt(std::int32_t index) const
    {
        if (index < 0 || index >= GetCount())
            return nullptr;
        return order_[static_cast<std::size_t>(index)];
    }

    T* GetFirst()
    {
        cursor_ = 0;
        return GetAt(0);
    }

    void RemoveAll()
    {
        if (owning_) {
            for (T* record : order_)
                delete record;
        }
        order_.clear();
        byId_.clear();
        cursor_ = 0;
    }

protected:
    std::map<std::int64_t, T*> byId_;
    std::vector<T*> order_;
    std::int32_t cursor_ = 0;
    bool owning_;
};

template <class T> class CollectionClass : public CollectionClassBase<T> {
public:
    explicit CollectionClass(bool owning = true) : CollectionClassBase<T>(owning) {}

    // The record after the cursor, or null at the end.
    T* GetNext()
    {
        if (this->cursor_ + 1 >= this->GetCount()) {
            this->cursor_ = this->GetCount();
            return nullptr;
        }
        return this->GetAt(++this->cursor_);
    }
};

template <class V> using Int64Map = std::map<std::int64_t, V>;

// The image-type map a catalogue takes before an import: file extension (upper case, no dot) ->
// the format code of the decoder format that lists it.
using ImageTypeMap = std::map<std::string, int>;
