#include "plugins/host/PageData.h"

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

} // namespace

Metadata::Metadata(const IdpMetadataItem* list)
{
    for (int n = 0; list && n < kMostItems; list = list->next, ++n)
        items_.push_back(MetadataItem{list->tag, list->type, list->count, CopyBytes(list->value, list->size)});
}

const MetadataItem* Metadata::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? &items_[static_cast<std::size_t>(index)] : nullptr;
}

EmbeddedDataList::EmbeddedDataList(const IdpEmbeddedDataItem* list)
{
    for (int n = 0; list && n < kMostItems; list = list->next, ++n) {
        EmbeddedDataItem item;
        item.kind = list->kind;
        item.name.assign(list->name, strnlen(list->name, sizeof(list->name)));
        item.data = CopyBytes(list->data, list->size);
        items_.push_back(std::move(item));
    }
}

const EmbeddedDataItem* EmbeddedDataList::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? &items_[static_cast<std::size_t>(index)] : nullptr;
}
