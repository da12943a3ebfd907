// CDirRefTable: removal, the custom sort order in one catalogue request, and sorting.

#include "model/DataManagerContext.h"
#include "model/DirEntry.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Removal hands the handle over for notification; it keeps nothing.
void DropRemovedHandle(DirEntryRefCountPtr handle) {}

// Field 4 sorts as value type 5; group 1 field 9 is kept by the comparator as field 8.
constexpr int kNameField = 4;
constexpr int kNameValueType = 5;

} // namespace

CDirRefTable::CDirRefTable() : removalCallback_(&DropRemovedHandle) {}

int CDirRefTable::RemoveAt(std::int32_t index)
{
    if (index < 0 || index >= GetCount())
        return 0;
    if (notifyOnRemoval_)
        removalCallback_(GetAtOrNull(index));
    Table<CDirEntry, DirEntryRefCountPtr>::RemoveAt(index);
    return 1;
}

void CDirRefTable::LoadSortOrder(CDataManagerContext* context)
{
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    if (!catalogue)
        return;
    // Records are locked in one order for every table (by address, each once): two windows
    // sorting the same entries in different orders would otherwise each wait for the other,
    // and an entry listed twice would wait for itself.
    std::vector<CDirEntry*> entries;
    entries.reserve(static_cast<std::size_t>(GetCount()));
    for (std::int32_t i = 0; i < GetCount(); ++i)
        entries.push_back(GetItems()[i].Get());
    std::sort(entries.begin(), entries.end(), std::less<CDirEntry*>());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    std::vector<CDBAssetRec*> records;
    records.reserve(entries.size());
    for (CDirEntry* entry : entries)
        records.push_back(entry->LockItemRecord());
    std::uint32_t mask = ASSET_FIELD_SORT_ORDER;
    catalogue->GetAssetInfo(records.data(), static_cast<std::int32_t>(records.size()), &mask, nullptr, 0);
    for (CDirEntry* entry : entries)
        entry->UnlockItemRecord();
}

void CDirRefTable::SortByField(CDataManagerContext* context, int group, int field, int direction, int containerArgument,
                               int foldersFirst, int customOrderFirst)
{
    if (!context)
        return;
    if (customOrderFirst)
        LoadSortOrder(context);
    EntrySortParameters parameters;
    parameters.group = group;
    parameters.field = field;
    parameters.direction = direction;
    parameters.customOrderFirst = customOrderFirst;
    parameters.containerArgument = containerArgument;
    parameters.foldersFirst = foldersFirst;
    parameters.valueType = field == kNameField ? kNameValueType : context->GetFieldValueType(group, field);
    const std::unique_ptr<EntryComparator> comparator = context->MakeEntryComparator(parameters);
    // A stable sort: entries that compare equal keep the order they were listed in, and a
    // comparator that is not a strict order cannot lead the sort out of the table.
    DirEntryRefCountPtr* items = GetItems();
    std::stable_sort(items, items + GetCount(),
                     [&comparator](const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) {
                         return comparator->Compare(a, b) < 0;
                     });
}
