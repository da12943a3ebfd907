#include "core/DBRecords.h"

#include "core/DBTypedValue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- DBFileTime ----

FILETIME* DBFileTime::CopyTo(FILETIME* out) const
{
    if (out)
        *out = ToFileTime();
    return out;
}

void DBFileTime::FileTimeFromSystemTime(const SYSTEMTIME& st)
{
    FILETIME ft{};
    value = SystemTimeToFileTime(&st, &ft) ? FileTimeToU64(ft) : 0;
}

void DBFileTime::FileTimeToSystemTimeOrZero(SYSTEMTIME* st) const
{
    if (!st)
        return;
    *st = SYSTEMTIME{};
    if (value == 0)
        return;
    FILETIME ft = ToFileTime();
    if (!FileTimeToSystemTime(&ft, st))
        *st = SYSTEMTIME{};
}

void DBFileTime::SetToNow()
{
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    value = FileTimeToU64(ft);
}

int DBFileTime::Compare(const DBFileTime& other) const
{
    ULONGLONG a = value / 10000, b = other.value / 10000;
    return a == b ? 0 : (a < b ? -1 : 1);
}

std::string DBFileTime::Format() const
{
    SYSTEMTIME st{};
    FileTimeToSystemTimeOrZero(&st);
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d %02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond, st.wMilliseconds);
    return text;
}

namespace {

// The decimal value of count characters at offset, as atoi reads them; 0 when the text
// ends before the offset or the characters are not a number. Never reads past the text.
int DigitsAt(const char* text, std::size_t textLength, std::size_t offset, std::size_t count)
{
    if (offset >= textLength)
        return 0;
    char field[8] = {};
    std::size_t n = std::min(count, textLength - offset);
    std::memcpy(field, text + offset, n);
    return std::atoi(field);
}

WORD ToWord(int v)
{
    // Out-of-range fields make the conversion fail rather than wrap into a valid date.
    return v < 0 || v > 0xFFFF ? WORD(0xFFFF) : static_cast<WORD>(v);
}

} // namespace

void DBFileTime::FileTimeFromDigitString(const char* text)
{
    if (!text) {
        value = 0;
        return;
    }
    std::size_t n = std::strlen(text);
    SYSTEMTIME st{};
    st.wYear = ToWord(DigitsAt(text, n, 0, 4));
    st.wMonth = ToWord(DigitsAt(text, n, 4, 2));
    st.wDay = ToWord(DigitsAt(text, n, 6, 2));
    st.wHour = ToWord(DigitsAt(text, n, 9, 2));
    st.wMinute = ToWord(DigitsAt(text, n, 12, 2));
    st.wSecond = ToWord(DigitsAt(text, n, 15, 2));
    st.wMilliseconds = ToWord(DigitsAt(text, n, 18, 3));
    FileTimeFromSystemTime(st);
}

// ---- Int64IdList ----

bool Int64IdList::First(std::int64_t* out)
{
    cursor_ = 0;
    if (ids_.empty())
        return false;
    if (out)
        *out = ids_[0];
    return true;
}

bool Int64IdList::Next(std::int64_t* out)
{
    if (cursor_ >= Count())
        return false;
    ++cursor_;
    if (cursor_ >= Count())
        return false;
    if (out)
        *out = ids_[static_cast<std::size_t>(cursor_)];
    return true;
}

void Int64IdList::Reserve(std::size_t needed)
{
    std::size_t capacity = ids_.capacity();
    if (needed <= capacity)
        return;
    ids_.reserve(std::max(needed, capacity + capacity / 2));
}

void Int64IdList::Add(std::int64_t id)
{
    Reserve(ids_.size() + 1);
    ids_.push_back(id);
}

void Int64IdList::AddRange(const std::int64_t* ids, std::int32_t count)
{
    if (!ids || count <= 0)
        return;
    Reserve(ids_.size() + static_cast<std::size_t>(count));
    ids_.insert(ids_.end(), ids, ids + count);
}

void Int64IdList::Append(const Int64IdList& other)
{
    if (&other == this) {
        std::vector<std::int64_t> copy = ids_;
        AddRange(copy.data(), static_cast<std::int32_t>(copy.size()));
        return;
    }
    AddRange(other.ids_.data(), other.Count());
}

void Int64IdList::Clear()
{
    std::vector<std::int64_t>().swap(ids_);
    cursor_ = 0;
}

// ---- DBByteBuffer ----

DBByteBuffer& DBByteBuffer::operator=(const DBByteBuffer& other)
{
    if (&other != this) {
        if (other.data_)
            Set(other.data_.get(), other.length_);
        else
            Free();
    }
    return *this;
}

bool DBByteBuffer::Set(const BYTE* bytes, std::int32_t length)
{
    if (length < 0 || (!bytes && length > 0))
        return false;
    std::unique_ptr<BYTE[]> block(new BYTE[static_cast<std::size_t>(length)]);
    if (length > 0)
        std::memcpy(block.get(), bytes, static_cast<std::size_t>(length));
    data_ = std::move(block);
    length_ = length;
    return true;
}

void DBByteBuffer::Free()
{
    data_.reset();
    length_ = 0;
}

// ---- CDBAssetRec ----

CDBAssetRec::CDBAssetRec() = default;

CDBAssetRec::CDBAssetRec(const CDBAssetRec& other)
{
    *this = other;
}

CDBAssetRec& CDBAssetRec::operator=(const CDBAssetRec& other)
{
    if (&other == this)
        return *this;
    assetId = other.assetId;
    fileTypeId = other.fileTypeId;
    folderId = other.folderId;
    imageType = other.imageType;
    name = other.name;
    crc = other.crc;
    sortOrder = other.sortOrder;
    isReadOnly = other.isReadOnly;
    isHidden = other.isHidden;
    hasAudio = other.hasAudio;
    hasColourProfile = other.hasColourProfile;
    hasExifScan = other.hasExifScan;
    attributes = other.attributes;
    modified = other.modified;
    created = other.created;
    accessed = other.accessed;
    databaseDate = other.databaseDate;
    exifDate = other.exifDate;
    lastScanComplete = other.lastScanComplete;
    recordCreated = other.recordCreated;
    size = other.size;
    width = other.width;
    height = other.height;
    bitsPerPixel = other.bitsPerPixel;
    pages = other.pages;
    caption = other.caption;
    author = other.author;
    notes = other.notes;
    rating = other.rating;
    if (other.fieldValues) {
        auto copy = std::make_unique<DBTypedValueSet>();
        copy->CopyFrom(*other.fieldValues);
        fieldValues = std::move(copy);
    } else {
        fieldValues.reset();
    }
    TS = other.TS;
    categoryIds = other.categoryIds;
    categorised = other.categorised;
    hasText = other.hasText;
    spareValue = other.spareValue;
    removable = other.removable;
    folderPath = other.folderPath;
    path = other.path;
    loadedMask = other.loadedMask;
    modifiedMask = other.modifiedMask;
    lookupStatus = other.lookupStatus;
    return *this;
}

CDBAssetRec::~CDBAssetRec() = default;

DBTypedValueSet* CDBAssetRec::GetOrCreateFieldValues()
{
    if (!fieldValues)
        fieldValues = std::make_unique<DBTypedValueSet>();
    return fieldValues.get();
}

// ---- CDBQueryPhraseRec ----

namespace {

std::string Trimmed(const char* text)
{
    std::string s = text ? text : "";
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

} // namespace

void CDBQueryPhraseRec::Set(const char* field, std::int32_t oper, const char* value, const DBFileTime* first,
                            const DBFileTime* second)
{
    fieldName = Trimmed(field);
    operatorCode = oper;
    valueText = value ? value : "";
    firstDate = first ? *first : DBFileTime();
    secondDate = second ? *second : DBFileTime();
}

void CDBQueryPhraseRec::AppendValue(const char* text)
{
    if (!text)
        text = "";
    if (!valueText.empty())
        valueText += kValueSeparator;
    valueText += text;
}

std::int32_t CDBQueryPhraseRec::GetValueCount() const
{
    if (valueText.empty())
        return 1;
    std::int32_t n = 1;
    for (char c : valueText)
        n += c == kValueSeparator;
    return n;
}

std::string CDBQueryPhraseRec::GetValue(std::int32_t n) const
{
    std::int32_t index = 0;
    std::size_t start = 0;
    while (start <= valueText.size()) {
        std::size_t end = valueText.find(kValueSeparator, start);
        if (end == std::string::npos)
            end = valueText.size();
        if (end > start && ++index == n)
            return valueText.substr(start, end - start);
        start = end + 1;
    }
    return std::string();
}

void CDBQueryPhraseRec::UpperCaseValue()
{
    for (char& c : valueText) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
}
