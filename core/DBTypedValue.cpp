#include "core/DBTypedValue.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {

void PutLE(BYTE* p, ULONGLONG v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

ULONGLONG GetLE(const BYTE* p, int bytes)
{
    ULONGLONG v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<ULONGLONG>(p[i]) << (8 * i);
    return v;
}

std::int32_t GetInt32LE(const BYTE* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLE(p, 4)));
}

// The header and a length or count word that every variable-size value starts with.
constexpr std::int32_t kVariableFixedPart = DBTypedValue::kHeaderSize + 4;

} // namespace

// ---- DBTypedValue ----

DBTypedValue::DBTypedValue(std::int32_t code, DWORD fieldIdLow, DWORD fieldIdHigh)
    : typeCode_(code), fieldId_(static_cast<std::int64_t>((static_cast<ULONGLONG>(fieldIdHigh) << 32) | fieldIdLow))
{
}

DBTypedValue* DBTypedValue::MakeOfType(std::int32_t code, std::int64_t fieldId)
{
    DWORD low = static_cast<DWORD>(static_cast<ULONGLONG>(fieldId) & 0xFFFFFFFFu);
    DWORD high = static_cast<DWORD>(static_cast<ULONGLONG>(fieldId) >> 32);
    switch (code) {
    case DBTV_INT32:
        return new DBInt32Value(low, high);
    case DBTV_INT64_1:
        return new DBInt64Value1(low, high);
    case DBTV_DOUBLE:
        return new DBDoubleValue(low, high);
    case DBTV_BOOL:
        return new DBBoolValue(low, high);
    case DBTV_DATE:
        return new DBDateValue(low, high);
    case DBTV_CHAR_TEXT:
        return new DBStringValue5(low, high);
    case DBTV_MEMO_TEXT:
        return new DBStringValue6(low, high);
    case DBTV_BINARY:
        return new DBBinaryValue(low, high);
    case DBTV_INT64:
        return new DBInt64Value(low, high);
    case DBTV_ID_LIST:
        return new DBIdListValue(low, high);
    case DBTV_RATIONAL:
        return new DBInt64Value10(low, high);
    default:
        return nullptr;
    }
}

DBTypedValue* DBTypedValue::Clone() const
{
    DBTypedValue* copy = MakeOfType(typeCode_, fieldId_);
    if (!copy)
        return nullptr;
    copy->modified_ = modified_;
    copy->storedState_ = storedState_;
    copy->scalar_ = scalar_;
    copy->text_ = text_;
    copy->buffer_ = buffer_;
    copy->ids_ = ids_;
    return copy;
}

int DBTypedValue::SetInt32(std::int32_t v)
{
    scalar_ = (scalar_ & 0xFFFFFFFF00000000ULL) | static_cast<std::uint32_t>(v);
    modified_ = 1;
    return DB_STATUS_SUCCESS;
}

int DBTypedValue::SetQwordParts(DWORD low, DWORD high)
{
    scalar_ = (static_cast<ULONGLONG>(high) << 32) | low;
    modified_ = 1;
    return DB_STATUS_SUCCESS;
}

int DBTypedValue::SetQword(ULONGLONG v)
{
    scalar_ = v;
    modified_ = 1;
    return DB_STATUS_SUCCESS;
}

void DBTypedValue::GetQword(ULONGLONG* out) const
{
    if (out)
        *out = scalar_;
}

int DBTypedValue::SetBool(BYTE b)
{
    scalar_ = b;
    modified_ = 1;
    return DB_STATUS_SUCCESS;
}

int DBTypedValue::SetDouble(double x)
{
    std::memcpy(&scalar_, &x, sizeof x);
    modified_ = 1;
    return DB_STATUS_SUCCESS;
}

double DBTypedValue::GetDouble() const
{
    double x;
    std::memcpy(&x, &scalar_, sizeof x);
    return x;
}

int DBTypedValue::SetString(const char* text)
{
    if (!text)
        return DB_STATUS_SUCCESS;
    text_ = text;
    modified_ = 1;
    return DB_STATUS_SUCCESS;
}

int DBTypedValue::SetTrimmedString(const char* text)
{
    if (!text)
        return DB_STATUS_SUCCESS;
    text_ = text;
    std::size_t end = text_.find_last_not_of(' ');
    text_.erase(end == std::string::npos ? 0 : end + 1);
    modified_ = 1;
    return DB_STATUS_SUCCESS;
}

double DBTypedValue::GetRatio() const
{
    std::int32_t d = GetDenominator();
    return d == 0 ? 0.0 : static_cast<double>(GetNumerator()) / d;
}

int DBTypedValue::SetCount(std::int32_t denominator)
{
    if (denominator == 0)
        return DB_STATUS_BAD_ARGUMENT;
    scalar_ = (scalar_ & 0xFFFFFFFFu) | (static_cast<ULONGLONG>(static_cast<std::uint32_t>(denominator)) << 32);
    modified_ = 1;
    return DB_STATUS_SUCCESS;
}

int DBTypedValue::CopyIdListTo(Int64IdList* list)
{
    if (!list)
        return DB_STATUS_BAD_ARGUMENT;
    if (list->Count() > 0)
        list->Clear();
    list->Append(ids_);
    modified_ = 1;
    return DB_STATUS_SUCCESS;
}

int DBTypedValue::CopyIdListFrom(const Int64IdList& list)
{
    if (&list == &ids_) {
        modified_ = 1;
        return DB_STATUS_SUCCESS;
    }
    ids_.Clear();
    ids_.Append(list);
    modified_ = 1;
    return DB_STATUS_SUCCESS;
}

int DBTypedValue::SetBuffer(const BYTE* bytes, std::int32_t length)
{
    if (bytes && length < 0)
        return DB_STATUS_BAD_ARGUMENT;
    buffer_.Free();
    if (!bytes)
        return DB_STATUS_SUCCESS;
    buffer_.Set(bytes, length);
    modified_ = 1;
    return DB_STATUS_SUCCESS;
}

const BYTE* DBTypedValue::GetBuffer(std::int32_t* length) const
{
    if (length)
        *length = buffer_.Length();
    return buffer_.Data();
}

void DBTypedValue::WriteHeader(BYTE* buffer) const
{
    PutLE(buffer, static_cast<std::uint32_t>(modified_), 4);
    PutLE(buffer + 4, static_cast<std::uint16_t>(storedState_), 2);
}

void DBTypedValue::ReadHeader(const BYTE* buffer)
{
    modified_ = GetInt32LE(buffer);
    storedState_ = static_cast<std::int16_t>(static_cast<std::uint16_t>(GetLE(buffer + 4, 2)));
}

void DBTypedValue::WriteScalar(BYTE* buffer, int bytes) const
{
    PutLE(buffer, scalar_, bytes);
}

void DBTypedValue::ReadScalar(const BYTE* buffer, int bytes)
{
    scalar_ = GetLE(buffer, bytes);
}

// ---- fixed-size values ----

template <std::int32_t Code, int PayloadBytes>
int DBFixedSizeValue<Code, PayloadBytes>::Serialize(BYTE* buffer, std::int32_t length) const
{
    if (!buffer || length < SerializedSize())
        return 0;
    WriteHeader(buffer);
    WriteScalar(buffer + kHeaderSize, PayloadBytes);
    return 1;
}

template <std::int32_t Code, int PayloadBytes>
int DBFixedSizeValue<Code, PayloadBytes>::Deserialize(const BYTE* buffer, std::int32_t length)
{
    if (!buffer || length < SerializedSize())
        return 0;
    ReadHeader(buffer);
    ReadScalar(buffer + kHeaderSize, PayloadBytes);
    return 1;
}

template class DBFixedSizeValue<DBTV_INT32, 4>;
template class DBFixedSizeValue<DBTV_INT64_1, 8>;
template class DBFixedSizeValue<DBTV_DOUBLE, 8>;
template class DBFixedSizeValue<DBTV_BOOL, 1>;
template class DBFixedSizeValue<DBTV_DATE, 8>;
template class DBFixedSizeValue<DBTV_INT64, 8>;
template class DBFixedSizeValue<DBTV_RATIONAL, 8>;

// ---- text values ----

template <std::int32_t Code> std::int32_t DBTextValue<Code>::SerializedSize() const
{
    return kVariableFixedPart + GetStringLength();
}

template <std::int32_t Code> int DBTextValue<Code>::Serialize(BYTE* buffer, std::int32_t length) const
{
    if (!buffer || length < SerializedSize())
        return 0;
    WriteHeader(buffer);
    PutLE(buffer + kHeaderSize, static_cast<std::uint32_t>(GetStringLength()), 4);
    if (!text_.empty())
        std::memcpy(buffer + kVariableFixedPart, text_.data(), text_.size());
    return 1;
}

template <std::int32_t Code> int DBTextValue<Code>::Deserialize(const BYTE* buffer, std::int32_t length)
{
    if (!buffer || length < kVariableFixedPart)
        return 0;
    std::int32_t n = GetInt32LE(buffer + kHeaderSize);
    if (n < 0 || n > length - kVariableFixedPart)
        return 0;
    ReadHeader(buffer);
    text_.append(reinterpret_cast<const char*>(buffer + kVariableFixedPart), static_cast<std::size_t>(n));
    return 1;
}

template class DBTextValue<DBTV_CHAR_TEXT>;
template class DBTextValue<DBTV_MEMO_TEXT>;

// ---- binary value ----

std::int32_t DBBinaryValue::SerializedSize() const
{
    return kVariableFixedPart + buffer_.Length();
}

int DBBinaryValue::Serialize(BYTE* buffer, std::int32_t length) const
{
    if (!buffer || length < SerializedSize())
        return 0;
    WriteHeader(buffer);
    PutLE(buffer + kHeaderSize, static_cast<std::uint32_t>(buffer_.Length()), 4);
    if (buffer_.Length() > 0)
        std::memcpy(buffer + kVariableFixedPart, buffer_.Data(), static_cast<std::size_t>(buffer_.Length()));
    return 1;
}

int DBBinaryValue::Deserialize(const BYTE* buffer, std::int32_t length)
{
    if (!buffer || length < kVariableFixedPart)
        return 0;
    std::int32_t n = GetInt32LE(buffer + kHeaderSize);
    if (n < 0 || n > length - kVariableFixedPart)
        return 0;
    ReadHeader(buffer);
    SetBuffer(buffer + kVariableFixedPart, n);
    return 1;
}

// ---- id list value ----

std::int32_t DBIdListValue::SerializedSize() const
{
    return kVariableFixedPart + 8 * ids_.Count();
}

int DBIdListValue::Serialize(BYTE* buffer, std::int32_t length) const
{
    if (!buffer || length < SerializedSize())
        return 0;
    WriteHeader(buffer);
    std::int32_t count = ids_.Count();
    PutLE(buffer + kHeaderSize, static_cast<std::uint32_t>(count), 4);
    const std::int64_t* ids = ids_.Data();
    for (std::int32_t i = 0; i < count; ++i)
        PutLE(buffer + kVariableFixedPart + 8 * i, static_cast<ULONGLONG>(ids[i]), 8);
    return 1;
}

int DBIdListValue::Deserialize(const BYTE* buffer, std::int32_t length)
{
    if (!buffer || length < kVariableFixedPart)
        return 0;
    std::int32_t count = GetInt32LE(buffer + kHeaderSize);
    if (count < 0 || count > (length - kVariableFixedPart) / 8)
        return 0;
    ReadHeader(buffer);
    for (std::int32_t i = 0; i < count; ++i)
        ids_.Add(static_cast<std::int64_t>(GetLE(buffer + kVariableFixedPart + 8 * i, 8)));
    return 1;
}

// ---- the set ----

void DBTypedValueSet::CopyFrom(const DBTypedValueSet& other)
{
    if (&other == this)
        return;
    RemoveAll();
    for (std::int32_t i = 0; i < other.GetCount(); ++i) {
        DBTypedValue* copy = other.GetAt(i)->Clone();
        if (copy && !AddValue(copy))
            delete copy;
    }
}

std::int64_t DBTypedValueSet::SerializedSize() const
{
    std::int64_t total = 0;
    for (const DBTypedValue* value : order_)
        total += kEntryHeaderSize + value->SerializedSize();
    return total;
}

int DBTypedValueSet::Serialize(BYTE* buffer, std::int64_t length) const
{
    if (!buffer && length > 0)
        return 0;
    std::int64_t offset = 0;
    for (const DBTypedValue* value : order_) {
        std::int64_t remaining = length - offset;
        if (remaining < kEntryHeaderSize + value->SerializedSize())
            return 0;
        BYTE* entry = buffer + offset;
        PutLE(entry, static_cast<std::uint32_t>(value->GetTypeCode()), 4);
        PutLE(entry + 4, static_cast<ULONGLONG>(value->GetFieldId()), 8);
        std::int64_t room = remaining - kEntryHeaderSize;
        if (!value->Serialize(entry + kEntryHeaderSize,
                              static_cast<std::int32_t>(std::min<std::int64_t>(room, INT32_MAX))))
            return 0;
        offset += kEntryHeaderSize + value->SerializedSize();
    }
    return 1;
}

int DBTypedValueSet::Deserialize(const BYTE* buffer, std::int64_t length)
{
    RemoveAll();
    if (length <= 0)
        return 1;
    if (!buffer)
        return 0;
    std::int64_t offset = 0;
    while (offset < length) {
        std::int64_t remaining = length - offset;
        // The smallest entry (a one-byte value) is longer than this.
        if (remaining <= 16)
            return 0;
        const BYTE* entry = buffer + offset;
        std::int32_t code = GetInt32LE(entry);
        std::int64_t fieldId = static_cast<std::int64_t>(GetLE(entry + 4, 8));
        std::unique_ptr<DBTypedValue> value(DBTypedValue::MakeOfType(code, fieldId));
        if (!value)
            return 0;
        std::int64_t room = remaining - kEntryHeaderSize;
        if (!value->Deserialize(entry + kEntryHeaderSize,
                                static_cast<std::int32_t>(std::min<std::int64_t>(room, INT32_MAX))))
            return 0;
        std::int64_t used = kEntryHeaderSize + value->SerializedSize();
        if (used > remaining || Find(fieldId))
            return 0;
        AddValue(value.release());
        offset += used;
    }
    return 1;
}
