#pragma once
// MetadataField, one field of the metadata manager's table, named by its group and tag, and
// MetadataValue, the value of one field of one entry: what entries answer when asked for a
// property by tag, and what they are given to store.
//
// A value's type is always its field's type (the codes of DBTypedValue): 0 integer, 2 real,
// 3 boolean, 4 date and time, 5 text, 6 memo, 8 lookup items, 9 list of items, 10 rational.
// A value is a plain object used by one thread at a time; it does not own its field.

#include "core/DBRecords.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct MetadataField {
    std::int32_t group = 0;
    std::int32_t tag = 0;      // METADATA_TAG: the field's number within its group
    std::int32_t dataType = 0; // a DBTypedValue type code
    std::int64_t fieldId = 0;  // FLD_SET_ID, the key of the value in an asset's extra values
    std::string name;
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

private:
    bool Take(const MetadataField* field, std::initializer_list<std::int32_t> types);
    bool Fits(std::initializer_list<std::int32_t> types) const;

    const MetadataField* field_ = nullptr;
    std::variant<std::monostate, std::int32_t, double, FILETIME, std::string, LookupItemList, Rational> payload_;
    bool valid_ = false;
};
