#include "plugins/host/PageData.h"

#include "core/Formatting.h"
#include "platform/base/Debug.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

namespace {

// A chain that loops back on itself would never end; no page carries this many items.
constexpr int kMostItems = 65536;

std::vector<std::uint8_t> CopyBytes(const void* bytes, std::uint32_t size)
{
    if (!bytes || size == 0)
        return {};
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    return std::vector<std::uint8_t>(first, first + size);
}

std::vector<std::uint8_t> TextBytes(const char* text, int length)
{
    const std::size_t size = text ? (length < 0 ? std::strlen(text) : static_cast<std::size_t>(length)) : 0;
    std::vector<std::uint8_t> bytes(text, text + size);
    bytes.push_back(0);
    return bytes;
}

} // namespace

MetadataItem::MetadataItem(std::uint32_t tag, const char* text, int length) : tag(tag)
{
    SetAscii(text, length);
}

std::uint32_t MetadataItem::ElementSize(std::uint16_t type)
{
    constexpr std::uint32_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

void MetadataItem::SetAscii(const char* text, int length)
{
    value = TextBytes(text, length);
    type = kText;
    count = static_cast<std::uint32_t>(value.size());
}

void MetadataItem::SetByte(std::uint8_t number)
{
    SetElement(kByte, number);
}

void MetadataItem::SetShort(std::uint16_t number)
{
    SetElement(kShort, number);
}

void MetadataItem::SetLong(std::uint32_t number)
{
    SetElement(kLong, number);
}

void MetadataItem::SetSShort(std::int16_t number)
{
    SetElement(kSShort, static_cast<std::uint16_t>(number));
}

void MetadataItem::SetSLong(std::int32_t number)
{
    SetElement(kSLong, static_cast<std::uint32_t>(number));
}

void MetadataItem::SetDouble(double number)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    SetElement(kDouble, bits);
}

void MetadataItem::SetElement(std::uint16_t newType, std::uint64_t bits)
{
    type = newType;
    count = 1;
    value.assign(ElementSize(newType), 0);
    for (std::size_t i = 0; i < value.size(); ++i)
        value[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void MetadataItem::SetUndefined(const void* bytes, std::uint32_t length)
{
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    value.assign(first, first + (bytes ? length : 0));
    type = kUndefined;
    count = static_cast<std::uint32_t>(value.size());
}

bool MetadataItem::SetFromText(const char* text, int length)
{
    const std::string typed = text ? (length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length)))
                                   : std::string();
    if (tag == kUserCommentTag) {
        SetUnicodeComment(typed);
        return true;
    }
    switch (type) {
    case kByte:
    case kSByte:
        SetByte(typed.empty() ? 0 : static_cast<std::uint8_t>(typed[0]));
        return true;
    case kText:
        SetAscii(typed.c_str(), static_cast<int>(typed.size()));
        return true;
    case kShort:
        SetShort(static_cast<std::uint16_t>(std::strtol(typed.c_str(), nullptr, 10)));
        return true;
    case kLong:
        SetLong(static_cast<std::uint32_t>(std::strtoll(typed.c_str(), nullptr, 10)));
        return true;
    case kRational:
    case kSRational:
        return true;
    case kUndefined:
        SetUndefined(typed.data(), static_cast<std::uint32_t>(typed.size()));
        return true;
    case kSShort:
        SetSShort(static_cast<std::int16_t>(std::strtol(typed.c_str(), nullptr, 10)));
        return true;
    case kSLong:
        SetSLong(static_cast<std::int32_t>(std::strtoll(typed.c_str(), nullptr, 10)));
        return true;
    case kFloat:
    case kDouble:
        SetDouble(std::strtod(typed.c_str(), nullptr));
        return true;
    default:
        return false;
    }
}

// "UNICODE" and a zero, then the text in UTF-16 without a closing zero, little-endian as every
// element of an item.
void MetadataItem::SetUnicodeComment(const std::string& text)
{
    std::unique_ptr<char16_t[]> wide(Utf8ToWideNew(text.c_str()));
    std::vector<std::uint8_t> bytes = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};
    for (const char16_t* unit = wide.get(); unit && *unit; ++unit) {
        const auto high = static_cast<std::uint8_t>(*unit >> 8), low = static_cast<std::uint8_t>(*unit);
        bytes.push_back(low);
        bytes.push_back(high);
    }
    value = std::move(bytes);
    type = kUndefined;
    count = static_cast<std::uint32_t>(value.size());
}

void MetadataItem::SetNumber(std::uint32_t number)
{
    if (type == kShort && number <= 0xFFFF) {
        SetShort(static_cast<std::uint16_t>(number));
        return;
    }
    SetLong(number);
}

bool MetadataItem::ReadUnsigned(std::uint32_t index, std::uint32_t size, std::uint32_t* number) const
{
    const std::uint64_t first = std::uint64_t{index} * size;
    if (index >= count || size == 0 || size > 4 || first + size > value.size())
        return false;
    std::uint32_t result = 0;
    for (std::uint32_t i = 0; i < size; ++i)
        result |= static_cast<std::uint32_t>(value[first + i]) << (8 * i);
    *number = result;
    return true;
}

bool MetadataItem::ReadRational(std::uint32_t index, std::uint32_t* numerator, std::uint32_t* denominator) const
{
    if (index >= count || std::uint64_t{index} * 8 + 8 > value.size())
        return false;
    MetadataItem halves(tag, kLong, count * 2, {});
    halves.value.assign(value.begin() + index * 8, value.begin() + index * 8 + 8);
    halves.count = 2;
    return halves.ReadUnsigned(0, 4, numerator) && halves.ReadUnsigned(1, 4, denominator);
}

namespace {

// A quotient kept as a real number, or nothing for a zero denominator.
std::optional<double> Ratio(const MetadataItem& item)
{
    std::uint32_t numerator = 0, denominator = 0;
    if (!item.ReadRational(0, &numerator, &denominator) || denominator == 0)
        return std::nullopt;
    if (item.type == MetadataItem::kSRational)
        return static_cast<double>(static_cast<std::int32_t>(numerator)) / static_cast<std::int32_t>(denominator);
    return static_cast<double>(numerator) / denominator;
}

// The first element as a real number; rationals are divided.
std::optional<double> FirstElement(const MetadataItem& item)
{
    std::uint32_t bits = 0;
    switch (item.type) {
    case MetadataItem::kByte:
    case MetadataItem::kUndefined:
        return item.ReadUnsigned(0, 1, &bits) ? std::optional<double>(bits) : std::nullopt;
    case MetadataItem::kText: {
        const std::string text(item.value.begin(), std::find(item.value.begin(), item.value.end(), 0));
        return std::strtod(text.c_str(), nullptr);
    }
    case MetadataItem::kShort:
        return item.ReadUnsigned(0, 2, &bits) ? std::optional<double>(bits) : std::nullopt;
    case MetadataItem::kLong:
        return item.ReadUnsigned(0, 4, &bits) ? std::optional<double>(bits) : std::nullopt;
    case MetadataItem::kSLong:
        return item.ReadUnsigned(0, 4, &bits) ? std::optional<double>(static_cast<std::int32_t>(bits)) : std::nullopt;
    case MetadataItem::kSByte:
        return item.ReadUnsigned(0, 1, &bits) ? std::optional<double>(static_cast<std::int8_t>(bits)) : std::nullopt;
    case MetadataItem::kSShort:
        return item.ReadUnsigned(0, 2, &bits) ? std::optional<double>(static_cast<std::int16_t>(bits)) : std::nullopt;
    case MetadataItem::kRational:
    case MetadataItem::kSRational:
        return Ratio(item);
    case MetadataItem::kFloat: {
        if (!item.ReadUnsigned(0, 4, &bits))
            return std::nullopt;
        float number = 0;
        std::memcpy(&number, &bits, sizeof number);
        return number;
    }
    case MetadataItem::kDouble: {
        if (item.count < 1 || item.value.size() < 8)
            return std::nullopt;
        double number = 0;
        std::memcpy(&number, item.value.data(), sizeof number);
        return number;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

bool MetadataItem::GetDouble(double* number) const
{
    const std::optional<double> first = FirstElement(*this);
    if (!first)
        return false;
    *number = *first;
    return true;
}

bool MetadataItem::GetInteger(std::int32_t* number) const
{
    if (type == kText) {
        const std::string text(value.begin(), std::find(value.begin(), value.end(), 0));
        const long long read = std::strtoll(text.c_str(), nullptr, 10);
        *number = static_cast<std::int32_t>(std::clamp<long long>(read, INT32_MIN, INT32_MAX));
        return true;
    }
    if (type == kLong || type == kSLong) {
        std::uint32_t bits = 0;
        if (!ReadUnsigned(0, 4, &bits))
            return false;
        *number = static_cast<std::int32_t>(bits);
        return true;
    }
    const std::optional<double> first = FirstElement(*this);
    // Truncated toward zero; a quotient or real number outside the int range has no answer.
    if (!first || !(*first > -2147483649.0 && *first < 2147483648.0))
        return false;
    *number = static_cast<std::int32_t>(*first);
    return true;
}

bool MetadataItem::GetDateTime(SYSTEMTIME* time) const
{
    const std::string text(value.begin(), std::find(value.begin(), value.end(), 0));
    if (type != kText || count < 20 || text.size() >= 20)
        return false;
    int pieces[6] = {};
    std::size_t at = 0;
    for (int& piece : pieces) {
        while (at < text.size() && (text[at] == ':' || text[at] == ' '))
            ++at;
        if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
            return false;
        piece = std::atoi(text.c_str() + at);
        while (at < text.size() && text[at] != ':' && text[at] != ' ')
            ++at;
    }
    *time = SYSTEMTIME{};
    time->wYear = static_cast<WORD>(pieces[0]);
    time->wMonth = static_cast<WORD>(pieces[1]);
    time->wDay = static_cast<WORD>(pieces[2]);
    time->wHour = static_cast<WORD>(pieces[3]);
    time->wMinute = static_cast<WORD>(pieces[4]);
    time->wSecond = static_cast<WORD>(pieces[5]);
    return true;
}

bool MetadataItem::GetNumber(std::uint32_t* number) const
{
    return (type == kShort || type == kLong) && ReadUnsigned(0, ElementSize(type), number);
}

Metadata::Metadata()
{
    SetOwnsItems(true);
}

Metadata::Metadata(const IdpMetadataItem* list) : Metadata()
{
    for (int n = 0; list && n < kMostItems; list = list->next, ++n) {
        if (MetadataItem::ElementSize(list->type) == 0) {
            OutputDebugString("Invalid meta data item typeID\n");
            Add(new MetadataItem);
            continue;
        }
        Add(new MetadataItem(list->tag, list->type, list->count, CopyBytes(list->value, list->size)));
    }
    std::stable_sort(GetItems(), GetItems() + GetCount(),
                     [](const MetadataItem* a, const MetadataItem* b) { return a->tag < b->tag; });
}

MetadataItem* Metadata::Find(std::uint32_t tag) const
{
    for (std::int32_t i = 0; i < GetCount(); ++i)
        if (GetItem(i)->tag == tag)
            return GetItem(i);
    return nullptr;
}

MetadataItem* Metadata::FindOrAdd(std::uint32_t tag)
{
    if (MetadataItem* item = Find(tag))
        return item;
    auto* item = new MetadataItem;
    item->tag = tag;
    Add(item);
    return item;
}

const IdpMetadataItem* Metadata::LinkItems()
{
    IdpMetadataItem* next = nullptr;
    for (std::int32_t i = GetCount() - 1; i >= 0; --i) {
        MetadataItem* item = GetItem(i);
        item->link = IdpMetadataItem{};
        item->link.tag = item->tag;
        item->link.size = static_cast<std::uint32_t>(item->value.size());
        item->link.value = item->value.empty() ? nullptr : item->value.data();
        item->link.next = next;
        item->link.type = item->type;
        item->link.count = item->count;
        next = &item->link;
    }
    return next;
}

EmbeddedDataList::EmbeddedDataList(const IdpEmbeddedDataItem* list)
{
    for (int n = 0; list && n < kMostItems; list = list->next, ++n) {
        EmbeddedDataItem item;
        item.kind = list->kind;
        item.name.assign(list->name, strnlen(list->name, sizeof(list->name)));
        item.data = CopyBytes(list->data, list->size);
        std::memcpy(item.key, list->key, sizeof(item.key));
        items_.push_back(std::move(item));
    }
}

const EmbeddedDataItem* EmbeddedDataList::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? &items_[static_cast<std::size_t>(index)] : nullptr;
}

const EmbeddedDataItem* EmbeddedDataList::Find(const std::uint8_t (&key)[16]) const
{
    for (const EmbeddedDataItem& item : items_)
        if (std::memcmp(item.key, key, sizeof key) == 0)
            return &item;
    return nullptr;
}

const IdpEmbeddedDataItem* EmbeddedDataList::LinkItems()
{
    IdpEmbeddedDataItem* next = nullptr;
    for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
        item->link = IdpEmbeddedDataItem{};
        item->link.kind = item->kind;
        item->link.size = static_cast<std::uint32_t>(item->data.size());
        item->link.data = item->data.empty() ? nullptr : item->data.data();
        std::memcpy(item->link.name, item->name.data(), std::min(item->name.size(), sizeof(item->link.name) - 1));
        item->link.next = next;
        std::memcpy(item->link.key, item->key, sizeof(item->key));
        next = &item->link;
    }
    return next;
}
