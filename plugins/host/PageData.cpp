#include "plugins/host/PageData.h"

#include <algorithm>
#include <cstring>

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
    SetText(text, length);
}

void MetadataItem::SetText(const char* text, int length)
{
    value = TextBytes(text, length);
    type = kText;
    count = static_cast<std::uint32_t>(value.size());
}

void MetadataItem::SetShort(std::uint16_t number)
{
    value = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8)};
    type = kShort;
    count = 1;
}

void MetadataItem::SetNumber(std::uint32_t number)
{
    if (type == kShort && number <= 0xFFFF) {
        SetShort(static_cast<std::uint16_t>(number));
        return;
    }
    value.resize(4);
    for (int i = 0; i < 4; ++i)
        value[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(number >> (8 * i));
    type = kLong;
    count = 1;
}

bool MetadataItem::GetNumber(std::uint32_t* number) const
{
    if (count < 1 || (type == kShort && value.size() < 2) || (type == kLong && value.size() < 4))
        return false;
    if (type == kShort)
        *number = value[0] | value[1] << 8;
    else if (type == kLong)
        *number = value[0] | value[1] << 8 | value[2] << 16 | static_cast<std::uint32_t>(value[3]) << 24;
    else
        return false;
    return true;
}

Metadata::Metadata()
{
    SetOwnsItems(true);
}

Metadata::Metadata(const IdpMetadataItem* list) : Metadata()
{
    for (int n = 0; list && n < kMostItems; list = list->next, ++n)
        Add(new MetadataItem(list->tag, list->type, list->count, CopyBytes(list->value, list->size)));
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
