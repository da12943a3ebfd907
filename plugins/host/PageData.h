#pragma once
// Metadata and EmbeddedDataList: the host's own copies of the chains a decoder hands out for a
// page, and the tables that the writers hand to encoders. Each constructor from a chain copies
// every item (and its bytes), so the chain can go back to the decoder through its free call at
// once. LinkItems turns a table back into the interface's chain, in table order, for an
// encoder: the chain points into the items and stays valid until the table or an item changes.
//
// Threads: plain values; one thread at a time.

#include "core/Table.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <cstdint>
#include <string>
#include <vector>

// An item as the decoder gave it: its TIFF type (1-12, 0 unknown) and count of elements say how
// to read the bytes, which are little-endian.
struct MetadataItem {
    enum : std::uint16_t { kText = 2, kShort = 3, kLong = 4 };

    MetadataItem() = default;
    MetadataItem(std::uint32_t tag, std::uint16_t type, std::uint32_t count, std::vector<std::uint8_t> value)
        : tag(tag), type(type), count(count), value(std::move(value))
    {
    }
    // A text item; length -1 measures the text. The count includes the closing zero.
    MetadataItem(std::uint32_t tag, const char* text, int length = -1);

    // Type 2 with the text and its zero, count = length + 1.
    void SetText(const char* text, int length = -1);
    // Type 3, count 1.
    void SetShort(std::uint16_t number);
    // A whole number kept in the item's own type: SHORT (3) and LONG (4) items keep theirs,
    // any other becomes LONG.
    void SetNumber(std::uint32_t number);
    // The first element of a SHORT or LONG item; false for other types or no element.
    bool GetNumber(std::uint32_t* number) const;

    std::uint32_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> value;
    // The item's link in the chain LinkItems made last.
    IdpMetadataItem link{};
};

// The owning table of a page's metadata items (32 slots at first, growing by 64): deleting the
// table deletes its items.
class Metadata : public Table<MetadataItem> {
public:
    Metadata();
    // Copies the decoder's chain.
    explicit Metadata(const IdpMetadataItem* list);
    ~Metadata() override = default;
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;

    // Null outside 0 .. count - 1.
    MetadataItem* GetItem(int index) const { return GetAtOrNull(index); }
    // The first item with the tag, or null.
    MetadataItem* Find(std::uint32_t tag) const;
    // The item with the tag, added as an empty item at the end when there is none.
    MetadataItem* FindOrAdd(std::uint32_t tag);
    // The head of the chain of every item in table order, or null for an empty table.
    const IdpMetadataItem* LinkItems();
};

struct EmbeddedDataItem {
    std::uint32_t kind = 0;
    std::string name;
    std::vector<std::uint8_t> data;
    std::uint8_t key[16] = {};
    IdpEmbeddedDataItem link{};
};

class EmbeddedDataList {
public:
    explicit EmbeddedDataList(const IdpEmbeddedDataItem* list);
    virtual ~EmbeddedDataList() = default;

    int GetCount() const { return static_cast<int>(items_.size()); }
    const EmbeddedDataItem* GetItem(int index) const;
    // The head of the chain of every block in table order, or null for an empty list.
    const IdpEmbeddedDataItem* LinkItems();

private:
    std::vector<EmbeddedDataItem> items_;
};
