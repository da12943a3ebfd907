#pragma once
// DBTypedValue: one further field value of an asset (a user-defined or metadata field of the
// catalogue's field sets), with its field id, type code, modified flag and stored state; and
// DBTypedValueSet, the asset record's owning set of them keyed by field id, with the byte
// form in which the catalogue service hands a copy of the set to its callers.
//
// Byte form of one value (little-endian): modified flag int32, stored state int16, payload.
// Byte form of a set: entries of type code int32, field id int64 and the value's byte form,
// concatenated with no count and no terminator. Every length and count read from bytes is
// checked against the bytes that remain.
//
// A value or set is used by one thread at a time; its owner guards it.

#include "core/Collection.h"
#include "core/DBRecords.h"
#include "core/DBStatus.h"

#include <cstdint>
#include <string>

enum DBTypedValueCode : std::int32_t {
    DBTV_INT32 = 0,
    DBTV_INT64_1 = 1,
    DBTV_DOUBLE = 2,
    DBTV_BOOL = 3,
    DBTV_DATE = 4,
    DBTV_CHAR_TEXT = 5, // a fixed-width character column
    DBTV_MEMO_TEXT = 6, // a memo column
    DBTV_BINARY = 7,
    DBTV_INT64 = 8,
    DBTV_ID_LIST = 9,
    DBTV_RATIONAL = 10, // numerator and denominator
    DBTV_LAST_CODE = DBTV_RATIONAL,
};

// The storage of every kind lives here; the class of a value fixes its type code and which
// storage its byte form carries. The 8-byte scalar holds the int32 (low word), the int64,
// the double's bits, the byte, the date, or the numerator (low word) and denominator (high).
class DBTypedValue {
public:
    static constexpr std::int32_t kHeaderSize = 6;

    DBTypedValue(const DBTypedValue&) = delete;
    DBTypedValue& operator=(const DBTypedValue&) = delete;
    virtual ~DBTypedValue() = default;

    virtual std::int32_t SerializedSize() const = 0;
    // 0 when length is below SerializedSize, else writes the value and returns 1.
    virtual int Serialize(BYTE* buffer, std::int32_t length) const = 0;
    // 0 when the bytes are too few for the value or for the length or count they state;
    // else reads header and payload and returns 1.
    virtual int Deserialize(const BYTE* buffer, std::int32_t length) = 0;

    // A new value of the class of a type code, or null for a code outside 0-10.
    static DBTypedValue* MakeOfType(std::int32_t code, std::int64_t fieldId);
    // A value of the same class, field id, flags and value.
    DBTypedValue* Clone() const;

    std::int32_t GetTypeCode() const { return typeCode_; }
    std::int64_t GetFieldId() const { return fieldId_; }
    std::int32_t IsModified() const { return modified_; }
    void SetMarkModified() { modified_ = 1; }
    void ClearModified() { modified_ = 0; }
    std::int16_t GetStoredState() const { return storedState_; }
    void SetStoredState(std::int16_t state) { storedState_ = state; }

    int SetInt32(std::int32_t v);
    std::int32_t GetInt32() const { return static_cast<std::int32_t>(scalar_ & 0xFFFFFFFFu); }
    int SetQwordParts(DWORD low, DWORD high);
    std::int64_t GetInt64() const { return static_cast<std::int64_t>(scalar_); }
    int SetQword(ULONGLONG v);
    void GetQword(ULONGLONG* out) const;
    DBFileTime GetFileTime() const { return DBFileTime(scalar_); }
    int SetBool(BYTE b);
    BYTE GetBool() const { return static_cast<BYTE>(scalar_ & 0xFF); }
    int SetDouble(double x);
    double GetDouble() const;

    // A null text is ignored (still success). The trimmed form drops trailing blanks.
    int SetString(const char* text);
    int SetTrimmedString(const char* text);
    const char* GetStringPtr() const { return text_.c_str(); }
    std::int32_t GetStringLength() const { return static_cast<std::int32_t>(text_.size()); }

    std::int32_t GetNumerator() const { return GetInt32(); }
    std::int32_t GetDenominator() const { return static_cast<std::int32_t>(scalar_ >> 32); }
    double GetRatio() const;
    // Refuses 0 (bad argument, nothing changes).
    int SetCount(std::int32_t denominator);

    int CopyIdListTo(Int64IdList* list);
    int CopyIdListFrom(const Int64IdList& list);
    const Int64IdList& GetIdList() const { return ids_; }

    // A null source empties the value without marking it; a negative length is refused.
    int SetBuffer(const BYTE* bytes, std::int32_t length);
    const BYTE* GetBuffer(std::int32_t* length) const;

protected:
    DBTypedValue(std::int32_t code, DWORD fieldIdLow, DWORD fieldIdHigh);

    void WriteHeader(BYTE* buffer) const;
    void ReadHeader(const BYTE* buffer);
    void WriteScalar(BYTE* buffer, int bytes) const;
    void ReadScalar(const BYTE* buffer, int bytes);

    std::int32_t typeCode_;
    std::int64_t fieldId_;
    std::int32_t modified_ = 0;
    std::int16_t storedState_ = 0;
    ULONGLONG scalar_ = 0;
    std::string text_;
    DBByteBuffer buffer_;
    Int64IdList ids_;
};

// Values whose payload is the first PayloadBytes bytes of the scalar.
template <std::int32_t Code, int PayloadBytes> class DBFixedSizeValue : public DBTypedValue {
public:
    DBFixedSizeValue(DWORD fieldIdLow, DWORD fieldIdHigh) : DBTypedValue(Code, fieldIdLow, fieldIdHigh) {}
    std::int32_t SerializedSize() const override { return kHeaderSize + PayloadBytes; }
    int Serialize(BYTE* buffer, std::int32_t length) const override;
    int Deserialize(const BYTE* buffer, std::int32_t length) override;
};

class DBInt32Value final : public DBFixedSizeValue<DBTV_INT32, 4> {
    using DBFixedSizeValue::DBFixedSizeValue;
};
class DBInt64Value1 final : public DBFixedSizeValue<DBTV_INT64_1, 8> {
    using DBFixedSizeValue::DBFixedSizeValue;
};
class DBDoubleValue final : public DBFixedSizeValue<DBTV_DOUBLE, 8> {
    using DBFixedSizeValue::DBFixedSizeValue;
};
class DBBoolValue final : public DBFixedSizeValue<DBTV_BOOL, 1> {
    using DBFixedSizeValue::DBFixedSizeValue;
};
class DBDateValue final : public DBFixedSizeValue<DBTV_DATE, 8> {
    using DBFixedSizeValue::DBFixedSizeValue;
};
class DBInt64Value final : public DBFixedSizeValue<DBTV_INT64, 8> {
    using DBFixedSizeValue::DBFixedSizeValue;
};
class DBInt64Value10 final : public DBFixedSizeValue<DBTV_RATIONAL, 8> {
    using DBFixedSizeValue::DBFixedSizeValue;
};

// Text values: int32 length, then the characters without terminator. Reading appends.
template <std::int32_t Code> class DBTextValue : public DBTypedValue {
public:
    DBTextValue(DWORD fieldIdLow, DWORD fieldIdHigh) : DBTypedValue(Code, fieldIdLow, fieldIdHigh) {}
    std::int32_t SerializedSize() const override;
    int Serialize(BYTE* buffer, std::int32_t length) const override;
    int Deserialize(const BYTE* buffer, std::int32_t length) override;
};

class DBStringValue5 final : public DBTextValue<DBTV_CHAR_TEXT> {
    using DBTextValue::DBTextValue;
};
class DBStringValue6 final : public DBTextValue<DBTV_MEMO_TEXT> {
    using DBTextValue::DBTextValue;
};

// int32 length, then the bytes. Reading replaces the buffer (and marks the value modified).
class DBBinaryValue final : public DBTypedValue {
public:
    DBBinaryValue(DWORD fieldIdLow, DWORD fieldIdHigh) : DBTypedValue(DBTV_BINARY, fieldIdLow, fieldIdHigh) {}
    std::int32_t SerializedSize() const override;
    int Serialize(BYTE* buffer, std::int32_t length) const override;
    int Deserialize(const BYTE* buffer, std::int32_t length) override;
};

// int32 count, then each id as 8 bytes. Reading appends.
class DBIdListValue final : public DBTypedValue {
public:
    DBIdListValue(DWORD fieldIdLow, DWORD fieldIdHigh) : DBTypedValue(DBTV_ID_LIST, fieldIdLow, fieldIdHigh) {}
    std::int32_t SerializedSize() const override;
    int Serialize(BYTE* buffer, std::int32_t length) const override;
    int Deserialize(const BYTE* buffer, std::int32_t length) override;
};

// The owning set of an asset's values, keyed by field id.
class DBTypedValueSet : public CollectionClass<DBTypedValue> {
public:
    static constexpr std::int32_t kEntryHeaderSize = 12;

    DBTypedValueSet() : CollectionClass<DBTypedValue>(true) {}

    // Adds under the value's own field id; refuses a null value or a present id.
    bool AddValue(DBTypedValue* value) { return value && Add(value->GetFieldId(), value); }
    // Replaces the values with copies of other's.
    void CopyFrom(const DBTypedValueSet& other);

    std::int64_t SerializedSize() const;
    // 0 as soon as an entry does not fit, else 1.
    int Serialize(BYTE* buffer, std::int64_t length) const;
    // Empties the set, then reads entries; 0 on a malformed or duplicate entry (the values
    // read before it stay), 1 when the bytes end exactly after an entry.
    int Deserialize(const BYTE* buffer, std::int64_t length);
};
