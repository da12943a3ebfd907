#pragma once
// Metadata and EmbeddedDataList: the host's own copies of the chains a decoder hands out for a
// page, and the tables that the writers hand to encoders. Each constructor from a chain copies
// every item (and its bytes), so the chain can go back to the decoder through its free call at
// once. LinkItems turns a table back into the interface's chain, in table order, for an
// encoder: the chain points into the items and stays valid until the table or an item changes.
//
// Threads: plain values; one thread at a time.

#include "core/Table.h"
#include "platform/base/Time.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <cstdint>
#include <string>
#include <vector>

// An item as the decoder gave it: its TIFF type (1-12, 0 unknown) and count of elements say how
// to read the bytes, which are little-endian. The getters read only the bytes the item holds:
// an item whose bytes are fewer than its type and count promise answers false.
struct MetadataItem {
    enum : std::uint16_t {
        kByte = 1,
        kText = 2,
        kShort = 3,
        kLong = 4,
        kRational = 5,
        kSByte = 6,
        kUndefined = 7,
        kSShort = 8,
        kSLong = 9,
        kSRational = 10,
        kFloat = 11,
        kDouble = 12,
    };
    enum : std::uint32_t { kUserCommentTag = 37510 };

    MetadataItem() = default;
    MetadataItem(std::uint32_t tag, std::uint16_t type, std::uint32_t count, std::vector<std::uint8_t> value)
        : tag(tag), type(type), count(count), value(std::move(value))
    {
    }
    // A text item; length -1 measures the text. The count includes the closing zero.
    MetadataItem(std::uint32_t tag, const char* text, int length = -1);

    // Bytes per element of a TIFF type; 0 for type 0 and types above 12.
    static std::uint32_t ElementSize(std::uint16_t type);

    // Type 2 with the text and its zero, count = length + 1.
    void SetAscii(const char* text, int length = -1);
    // Count 1 of the type named.
    void SetByte(std::uint8_t number);
    void SetShort(std::uint16_t number);
    void SetLong(std::uint32_t number);
    void SetSShort(std::int16_t number);
    void SetSLong(std::int32_t number);
    void SetDouble(double number);
    // Type 7, count = length, the bytes.
    void SetUndefined(const void* bytes, std::uint32_t length);
    // The item set from text typed by the user (UTF-8; length -1 measures it). The user comment
    // (37510) becomes "UNICODE" text in little-endian UTF-16 (the encoder turns it into the
    // byte order of the file it writes);
    // otherwise the item's type decides: BYTE and SBYTE take the first character (as BYTE),
    // ASCII the text, UNDEFINED the bytes, the integer types the decimal number, FLOAT and
    // DOUBLE the real number (as DOUBLE); rationals stay as they are (true). False for any
    // other type.
    bool SetFromText(const char* text, int length = -1);
    // A whole number kept in the item's own type: SHORT (3) and LONG (4) items keep theirs,
    // any other becomes LONG.
    void SetNumber(std::uint32_t number);
    // The first element of a SHORT or LONG item; false for other types or no element.
    bool GetNumber(std::uint32_t* number) const;
    // The first element as a whole or a real number; ASCII items read their text as a decimal
    // number. Rationals are divided as unsigned (5) or signed (10) numbers; a zero denominator,
    // a quotient outside the int range and an item without the element answer false.
    bool GetInteger(std::int32_t* number) const;
    bool GetDouble(double* number) const;
    // An ASCII date "YYYY:MM:DD HH:MM:SS" (count 20 or more, text shorter than 20 characters);
    // day of week and milliseconds 0. False when a piece is missing.
    bool GetDateTime(SYSTEMTIME* time) const;

    // Element i of the item's bytes, little-endian; false past the bytes held.
    bool ReadUnsigned(std::uint32_t index, std::uint32_t size, std::uint32_t* number) const;
    // Numerator and denominator of rational element i.
    bool ReadRational(std::uint32_t index, std::uint32_t* numerator, std::uint32_t* denominator) const;

    std::uint32_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> value;
    // The item's link in the chain LinkItems made last.
    IdpMetadataItem link{};

private:
    void SetElement(std::uint16_t newType, std::uint64_t bits);
    void SetUnicodeComment(const std::string& text);
};

// The owning table of a page's metadata items (32 slots at first, growing by 64): deleting the
// table deletes its items.
class Metadata : public Table<MetadataItem> {
public:
    Metadata();
    // Copies the decoder's chain and sorts the copies by tag. An item of an unknown type is
    // copied as an all-zero item (and said so on the debugger output).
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
    // The first block whose 16-byte key equals the key, or null.
    const EmbeddedDataItem* Find(const std::uint8_t (&key)[16]) const;
    // The head of the chain of every block in table order, or null for an empty list.
    const IdpEmbeddedDataItem* LinkItems();

private:
    std::vector<EmbeddedDataItem> items_;
};
