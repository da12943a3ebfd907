#include "catalogue/operations/LookupListInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/LookupValueTables.h"

namespace {

constexpr BYTE kKeyIsItemId = 1;

} // namespace

CDBCatalog& CDBLookupListInterface::Catalog() const
{
    return *core_->GetCatalog();
}

bool CDBLookupListInterface::ReadOnly() const
{
    return core_->GetConnectionMode() == DB_MODE_READ_ONLY;
}

// ---- lists

int CDBLookupListInterface::GetLookupListList(LookupListRecCollection* lists)
{
    if (!lists)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().LookupList().GetRecordList(*lists);
}

int CDBLookupListInterface::AddLookupList(CDBLookupListRec* list)
{
    if (!list)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().LookupList().AddRecord(*list);
}

int CDBLookupListInterface::EditLookupList(CDBLookupListRec* list)
{
    if (!list)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().LookupList().EditRecord(*list);
}

int CDBLookupListInterface::DeleteLookupList(std::int64_t listId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = Catalog();
    int status = catalog.LookupListItem().CheckListHasNoItems(listId);
    if (status == DB_STATUS_SUCCESS)
        status = catalog.FieldSetField().CheckLookupListUnused(listId);
    if (status == DB_STATUS_SUCCESS)
        status = catalog.LookupList().DeleteByID(listId);
    return status;
}

// ---- items

int CDBLookupListInterface::GetLookupListItemList(std::int64_t listId, LookupListItemRecCollection* items)
{
    if (!items)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().LookupListItem().GetRecordList(listId, *items);
}

int CDBLookupListInterface::GetLookupListItemIDByKey(std::int64_t listId, const char* key, std::int64_t* itemId)
{
    if (listId == 0 || !key || !itemId)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().LookupListItem().GetItemIDByKey(listId, key, *itemId);
}

int CDBLookupListInterface::GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec* item)
{
    if (!item)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().LookupListItem().GetRecordByID(itemId, *item);
}

int CDBLookupListInterface::AddLookupListItem(CDBLookupListItemRec* item)
{
    if (!item)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBLookupListRec list;
    int status = Catalog().LookupList().GetRecordByID(item->listId, list);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return Catalog().LookupListItem().AddRecord(list.isKeyAt == kKeyIsItemId ? 1 : 0, *item);
}

int CDBLookupListInterface::EditLookupListItem(CDBLookupListItemRec* item)
{
    if (!item)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().LookupListItem().EditRecord(*item);
}

int CDBLookupListInterface::DeleteLookupListItem(std::int64_t itemId)
{
    // A read-only engine would refuse the deletion as an engine error, which drops the
    // connection; it is refused here like every other write.
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    int status = Catalog().LookupValueItem().DeleteByLookupListItem(itemId);
    if (status == DB_STATUS_SUCCESS)
        status = Catalog().LookupListItem().DeleteByID(itemId);
    return status;
}

int CDBLookupListInterface::AddLookupListItemRec(CDBLookupListItemRec* item)
{
    if (!item)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().LookupListItem().AddRecord(0, *item);
}

int CDBLookupListInterface::DeleteAllLookupListItemsItems()
{
    return Catalog().LookupListItem().DeleteAllRecords();
}

// ---- the conversion of older catalogues

int CDBLookupListInterface::AddLookupValueItemIfAbsent(CDBLookupValueItemRec* record)
{
    if (!record)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBLookupValueItemTable& values = Catalog().LookupValueItem();
    int has = 0;
    const int status = values.HasItemValue(record->assetId, record->fieldId, record->itemId, has);
    if (status != DB_STATUS_SUCCESS || has)
        return status;
    return values.AddRecord(*record);
}
