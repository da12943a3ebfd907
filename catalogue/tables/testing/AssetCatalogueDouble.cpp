#include "catalogue/tables/testing/AssetCatalogueDouble.h"

#include <initializer_list>

namespace tabletest {

// ---- the real tables

int FieldSetTableRows::FindByName(const char* name, std::int64_t& id)
{
    if (!refusedName.empty() && name && refusedName == name) {
        id = 0;
        return DB_STATUS_ENGINE_ERROR;
    }
    return CDBFieldSetTableTable::FindByName(name, id);
}

std::vector<CDBFieldSetTableRec> FieldSetTableRows::Rows()
{
    std::vector<CDBFieldSetTableRec> rows;
    ListAll(rows);
    return rows;
}

std::vector<CDBFieldSetFieldRec> FieldSetFieldRows::Rows()
{
    FieldSetFieldRecCollection list;
    GetFieldSetFieldList(list);
    std::vector<CDBFieldSetFieldRec> rows;
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        rows.push_back(*list.GetAt(i));
    return rows;
}

const CDBFieldSetFieldRec* FieldSetFieldRows::Find(std::int64_t fieldId)
{
    CDBFieldSetFieldRec row;
    if (GetFieldInfoByID(fieldId, row) != DB_STATUS_SUCCESS)
        return nullptr;
    std::unique_ptr<CDBFieldSetFieldRec>& kept = found_[fieldId];
    if (kept)
        *kept = row;
    else
        kept = std::make_unique<CDBFieldSetFieldRec>(row);
    return kept.get();
}

const CDBFieldSetFieldRec* FieldSetFieldRows::FindByClient(std::int32_t clientId, std::int64_t tableId)
{
    for (const CDBFieldSetFieldRec& row : Rows())
        if (row.clientId == clientId && row.fieldTableId == tableId)
            return Find(row.fieldId);
    return nullptr;
}

int FieldSetDefnRows::AddRecord(CDBFieldSetDefnRec& group)
{
    if (refusedClientId != 0 && group.clientId == refusedClientId)
        return DB_STATUS_LOCKED;
    return CDBFieldSetDefnTable::AddRecord(group);
}

std::vector<CDBFieldSetDefnRec> FieldSetDefnRows::Rows()
{
    FieldSetDefnRecCollection list;
    GetFieldSetDefnList(list);
    std::vector<CDBFieldSetDefnRec> rows;
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        rows.push_back(*list.GetAt(i));
    return rows;
}

std::vector<std::int64_t> JoinFieldDefnRows::Members(std::int64_t groupId)
{
    std::vector<std::int64_t> members;
    ForEachLiveRecord([&] {
        if (groupId == 0 || GetFieldInt64(FindColumn("FSD_ID")) == groupId)
            members.push_back(GetFieldInt64(FindColumn("FLD_SET_ID")));
        return DB_STATUS_SUCCESS;
    });
    return members;
}

int LookupValueItemRows::AddRecord(std::int64_t assetId, std::int64_t fieldId, std::int64_t itemId)
{
    if (failAddAt != 0 && ++adds_ == failAddAt)
        return failStatus;
    return CDBLookupValueItemTable::AddRecord(assetId, fieldId, itemId);
}

std::vector<std::int64_t> LookupValueItemRows::Items(std::int64_t assetId, std::int64_t fieldId)
{
    CDBIDVector items;
    GetItemIDs(assetId, fieldId, items);
    return items.Count() ? std::vector<std::int64_t>(items.Data(), items.Data() + items.Count())
                         : std::vector<std::int64_t>();
}

long LookupValueItemRows::LiveRows()
{
    long count = 0;
    ForEachLiveRecord([&] {
        ++count;
        return DB_STATUS_SUCCESS;
    });
    return count;
}

// ---- the catalogue

AssetCatalogueDouble::AssetCatalogueDouble(ITableConnection* connection)
    : tables(connection), fields(connection), groups(connection), joins(connection), values(connection),
      items(connection, "LookupListItem", "LLITEM_ID"), connection_(connection)
{
}

int AssetCatalogueDouble::MakeTables(const std::function<void(DBTableKind, CDBTableBase*)>& give)
{
    // The connection gives out the tables that others require rows of.
    give(DBTableKind::FieldSetField, &fields);
    give(DBTableKind::FieldSetDefn, &groups);
    give(DBTableKind::LookupValueItem, &values);
    // A connection with list items of its own keeps them.
    const bool ownItems = items.IsOpen() || !connection_->GetTable(DBTableKind::LookupListItem);
    if (ownItems)
        give(DBTableKind::LookupListItem, &items);
    for (CDBTableBase* table : std::initializer_list<CDBTableBase*>{&tables, &fields, &groups, &joins, &values, &items}) {
        if (table->IsOpen() || (table == &items && !ownItems))
            continue;
        // A table another connection made is opened; a new one is made first.
        int status = table->Open(0);
        if (status != DB_STATUS_SUCCESS && (status = table->Create()) == DB_STATUS_SUCCESS) {
            status = table->Open(0);
            for (int i = 0; status == DB_STATUS_SUCCESS && table == &items && i < kItems; ++i)
                status = items.Append() > 0 ? DB_STATUS_SUCCESS : DB_STATUS_ENGINE_ERROR;
        }
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

// ---- lookup lists

int LookupListDouble::MakeNamedList(const char* name, std::int64_t& listId)
{
    for (const CDBLookupListRec& list : lists) {
        if (list.name == name) {
            listId = list.listId;
            return DB_STATUS_SUCCESS;
        }
    }
    CDBLookupListRec list;
    list.listId = listId = static_cast<std::int64_t>(lists.size()) + 1;
    list.name = name;
    lists.push_back(list);
    return DB_STATUS_SUCCESS;
}

int LookupListDouble::MakeRatingList(std::int64_t& listId)
{
    const std::size_t before = lists.size();
    int status = MakeNamedList("Rating", listId);
    if (status != DB_STATUS_SUCCESS || lists.size() == before)
        return status;
    const char* names[] = {"Unrated", "Rating 1", "Rating 2", "Rating 3", "Rating 4", "Rating 5"};
    for (int key = 0; key <= 5; ++key) {
        CDBLookupListItemRec item;
        item.itemId = static_cast<std::int64_t>(items.size()) + 1;
        item.listId = listId;
        item.key = std::to_string(key);
        item.value = names[key];
        items.push_back(item);
    }
    return DB_STATUS_SUCCESS;
}

int LookupListItemDouble::FindItemByKey(std::int64_t listId, const char* key, std::int64_t& itemId)
{
    itemId = 0;
    for (const CDBLookupListItemRec& item : lists_.items) {
        if (item.listId == listId && item.key == key) {
            itemId = item.itemId;
            return DB_STATUS_SUCCESS;
        }
    }
    return DB_STATUS_NOT_FOUND;
}

std::int64_t LookupListItemDouble::AddItem(std::int64_t listId, const std::string& key, const std::string& value)
{
    CDBLookupListItemRec item;
    item.itemId = static_cast<std::int64_t>(lists_.items.size()) + 1;
    item.listId = listId;
    item.key = key;
    item.value = value;
    lists_.items.push_back(item);
    return item.itemId;
}

// ---- the rest

int JoinCategoryAssetDouble::GetCategoriesOfAsset(std::int64_t assetId, Int64IdList& categoryIds, int flag)
{
    lastFlag = flag;
    categoryIds.Clear();
    for (const Row& r : rows)
        if (r.assetId == assetId)
            categoryIds.Add(r.categoryId);
    return DB_STATUS_SUCCESS;
}

int FieldSetInterfaceDouble::GetFieldSetFieldInfo(std::int64_t fieldId, CDBFieldSetFieldRec& field)
{
    return fields_.GetFieldInfoByID(fieldId, field);
}

int AssetCatalogueDouble::SearchAssets(int mode, std::int64_t id, CollectionClass<CDBAssetRec>*)
{
    searchMode = mode;
    searchId = id;
    return searchStatus;
}

// ---- IdTable

IdTable::IdTable(ITableConnection* connection, std::string name, std::string idColumn)
    : CDBTableBase(connection), name_(std::move(name)), idColumn_(std::move(idColumn))
{
}

int IdTable::Create()
{
    DBFieldList columns;
    DBTagList tags;
    return CreateTable(idColumn_.c_str(), &columns, &tags, name_.c_str(), 0);
}

int IdTable::GetTagInfo(DBTagList&, std::string& idColumn, const char*)
{
    idColumn = idColumn_;
    return DB_STATUS_SUCCESS;
}

std::int64_t IdTable::Append()
{
    DATA4* data = GetDataHandle();
    if (d4appendStart(data, 0) != r4success)
        return 0;
    d4blank(data);
    if (d4append(data) != r4success)
        return 0;
    std::int64_t id = GetFieldInt64(FindColumn(idColumn_.c_str()));
    d4unlock(data);
    return id;
}

} // namespace tabletest
