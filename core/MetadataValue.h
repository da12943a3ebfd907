#pragma once
// MetadataField, one field of the metadata manager's table, named by its tag (0-235), and
// MetadataValue, the value of one field of one entry: what entries answer when asked for a
// property by tag, and what they are given to store.
//
// A value's type is always its field's type (the codes of DBTypedValue): 0 integer, 2 real,
// 3 boolean, 4 date and time, 5 text, 6 memo, 8 lookup items, 9 list of items, 10 rational.
// A value is a plain object used by one thread at a time; it does not own its field.

#include "core/Collection.h"
#include "core/DBRecords.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// One field of the metadata manager's table. The manager makes and owns its fields; the
// model's test contexts make a few of their own. A field is changed only while its manager is
// built (and its lookup items when the keyword list is reloaded); afterwards every thread may
// read it.
struct MetadataField {
    MetadataField() = default;
    MetadataField(const MetadataField&) = delete;
    MetadataField& operator=(const MetadataField&) = delete;

    // The type code; 4 also makes the editor the date and time editor, 5 and 6 limit the text
    // to 80 characters.
    void SetType(std::int32_t type);
    void SetDatabaseFieldID(std::int64_t id) { fieldId = id; }
    // A field of type 8 gets an empty owning collection of lookup items with its list.
    void SetLookupListID(std::int64_t id);
    // Type 8 only: the first item whose key text equals the text (case counts), or the item of
    // the id; null when none.
    const CDBLookupListItemRec* FindLookupItemByText(const std::string& text) const;
    const CDBLookupListItemRec* FindLookupItemById(std::int64_t id) const;
    const std::string& GetName() const { return name; }

    std::int32_t group = 0;       // the group the field is shown under (the entry's)
    std::int32_t tag = 0;         // METADATA_TAG, 0-235
    std::int32_t dataType = 5;    // a DBTypedValue type code; text until set otherwise
    std::int32_t viewBits = 0;    // 1 details column, 2 properties dialog, 4 search, 8 and 16 tile lines
    std::int32_t number = 0;      // the sequence number of the field in the table's build order
    std::int64_t fieldId = 0;     // the catalogue's field record (FLD_SET_ID); 0 until bound
    std::int32_t readOnly = 0;
    std::int32_t textLimit = 0;   // 80 for text and memo fields
    std::int64_t lookupListId = 0;
    std::unique_ptr<CollectionClass<CDBLookupListItemRec>> lookupItems; // type 8 with a list
    std::int32_t editorKind = 0;  // 0 text, 1 date and time, 2 choice, 3 keywords
    std::int32_t sizeFlag = 0;    // a size or image-dimension field
    std::string name;             // the display name
    std::int32_t shownWhenEmpty = 0;
    std::uint32_t assetMask = 0;  // the field's own bit of the asset record's field mask
    std::uint16_t exifTag = 0;
};

// The numerator and denominator of a rational value; no real value with denominator 0.
struct Rational {
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
};

using LookupItemList = std::vector<CDBLookupListItemRec>;

class MetadataValue {
public:
    MetadataValue() = default;

    const MetadataField* GetField() const { return field_; }
    bool IsValid() const { return valid_; }
    // The field's type; -1 without a field.
    std::int32_t GetType() const { return field_ ? field_->dataType : -1; }

    // Each getter answers false unless the value is valid, has a field and the field's type
    // fits: GetInteger 0 and 3, GetDouble 2 and 10 (a rational with denominator 0 has none),
    // GetDateTime 4, GetText 5 and 6, GetBuffer 8 and 9 (emptied on failure), GetRational 10.
    bool GetInteger(std::int32_t* out) const;
    bool GetDouble(double* out) const;
    bool GetDateTime(FILETIME* out) const;
    bool GetText(std::string* out) const;
    bool GetBuffer(LookupItemList* out) const;
    bool GetRational(Rational* out) const;

    // Each setter answers false, changing nothing, for a null field or one whose type does
    // not fit (the types as for the getters); otherwise the value takes the field and the
    // payload and becomes valid.
    bool SetInteger(std::int32_t value, const MetadataField* field);
    bool SetDouble(double value, const MetadataField* field);
    bool SetDateTime(const FILETIME& value, const MetadataField* field);
    bool SetText(const std::string& value, const MetadataField* field);
    bool SetBuffer(const LookupItemList& value, const MetadataField* field);
    bool SetRational(const Rational& value, const MetadataField* field);
    // For any field: a one-item list of the field's lookup item whose key text is the text, or
    // of a new item holding the text (its id the field's list id, its list id 0).
    bool SetFromLookupText(const std::string& text, const MetadataField* field);
    // For any field: a one-item list of the field's item of that id, or of a new empty item
    // with the id (its list id 0).
    bool SetFromLookupItemID(std::int64_t itemId, const MetadataField* field);
    bool HasRational() const { return field_ && field_->dataType == 10 && std::holds_alternative<Rational>(payload_); }

    // The text the user reads for the value: "1/250 s", "f/4", the date in the user's format,
    // keywords joined by ", " and so on, by the field's type and tag. False, with the text left
    // alone, for an invalid value, one without a field, or a value that has no text (a rating
    // of 0, an unknown code). Rationals read from files are divided in 64 bits, and a zero
    // denominator is never divided by. A rational's text is appended to what the text held.
    bool Format(std::string* text) const;

private:
    bool Take(const MetadataField* field, std::initializer_list<std::int32_t> types);
    bool Fits(std::initializer_list<std::int32_t> types) const;

    const MetadataField* field_ = nullptr;
    std::variant<std::monostate, std::int32_t, double, FILETIME, std::string, LookupItemList, Rational> payload_;
    bool valid_ = false;
};
