#include "catalogue/tables/testing/AssetCatalogueDouble.h"

#include "catalogue/tables/FieldSetTables.h"

#include <strings.h>

namespace tabletest {
namespace {

std::string Trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(Trimmed(a).c_str(), Trimmed(b).c_str()) == 0;
}

} // namespace

// ---- FieldSetTable

int FieldSetTableDouble::AddRecord(const char* name, std::int64_t& id)
{
    for (const CDBFieldSetTableRec& row : rows) {
        if (SameName(row.name, name)) {
            id = row.tableId;
            return DB_STATUS_ALREADY_EXISTS;
        }
    }
    CDBFieldSetTableRec row;
    row.tableId = id = static_cast<std::int64_t>(rows.size()) + 1;
    row.name = name;
    rows.push_back(row);
    return DB_STATUS_SUCCESS;
}

int FieldSetTableDouble::FindByName(const char* name, std::int64_t& id)
{
    id = 0;
    if (!refusedName.empty() && refusedName == name)
        return DB_STATUS_ENGINE_ERROR;
    for (const CDBFieldSetTableRec& row : rows) {
        if (SameName(row.name, name)) {
            id = row.tableId;
            return DB_STATUS_SUCCESS;
        }
    }
    return DB_STATUS_NOT_FOUND;
}

int FieldSetTableDouble::ListAll(std::vector<CDBFieldSetTableRec>& out)
{
    out = rows;
    return DB_STATUS_SUCCESS;
}

// ---- FieldSetField

int FieldSetFieldDouble::AddRecord(CDBFieldSetFieldRec& field, int unnamed)
{
    field.fieldId = static_cast<std::int64_t>(rows.size()) + 1;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    field.TS = DBFileTime(now);
    if (unnamed)
        FieldColumnNameForId(field.fieldId, field.columnName);
    rows.push_back(field);
    return DB_STATUS_SUCCESS;
}

int FieldSetFieldDouble::ListAllFields(FieldSetFieldRecCollection& fields)
{
    for (const CDBFieldSetFieldRec& row : rows) {
        auto* copy = new CDBFieldSetFieldRec(row);
        if (!fields.Add(row.fieldId, copy)) {
            delete copy;
            return DB_STATUS_DUPLICATE_KEY;
        }
    }
    return DB_STATUS_SUCCESS;
}

const CDBFieldSetFieldRec* FieldSetFieldDouble::Find(std::int64_t fieldId) const
{
    for (const CDBFieldSetFieldRec& row : rows)
        if (row.fieldId == fieldId)
            return &row;
    return nullptr;
}

const CDBFieldSetFieldRec* FieldSetFieldDouble::FindByClient(std::int32_t clientId, std::int64_t tableId) const
{
    for (const CDBFieldSetFieldRec& row : rows)
        if (row.clientId == clientId && row.fieldTableId == tableId)
            return &row;
    return nullptr;
}

// ---- FieldSetDefn and JoinFieldDefn

int FieldSetDefnDouble::AddRecord(CDBFieldSetDefnRec& group)
{
    if (refusedClientId != 0 && group.clientId == refusedClientId)
        return DB_STATUS_LOCKED;
    group.definitionId = static_cast<std::int64_t>(rows.size()) + 1;
    rows.push_back(group);
    return DB_STATUS_SUCCESS;
}

int JoinFieldDefnDouble::AddRecord(std::int64_t fieldId, std::int64_t groupId, std::int64_t& joinId)
{
    joinId = 0;
    for (const Join& join : rows)
        if (join.fieldId == fieldId && join.groupId == groupId)
            return DB_STATUS_ALREADY_EXISTS;
    bool groupExists = false;
    for (const CDBFieldSetDefnRec& group : groups_.rows)
        groupExists = groupExists || group.definitionId == groupId;
    if (!groupExists || !fields_.Find(fieldId))
        return DB_STATUS_REFERENCE_MISSING;
    joinId = static_cast<std::int64_t>(rows.size()) + 1;
    rows.push_back({joinId, fieldId, groupId});
    return DB_STATUS_SUCCESS;
}

std::vector<std::int64_t> JoinFieldDefnDouble::Members(std::int64_t groupId) const
{
    std::vector<std::int64_t> members;
    for (const Join& join : rows)
        if (join.groupId == groupId)
            members.push_back(join.fieldId);
    return members;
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

// ---- LookupValueItem

int LookupValueItemDouble::AddRecord(std::int64_t assetId, std::int64_t fieldId, std::int64_t itemId)
{
    if (failAddAt != 0 && ++adds_ == failAddAt)
        return failStatus;
    rows.push_back({assetId, fieldId, itemId});
    return DB_STATUS_SUCCESS;
}

int LookupValueItemDouble::DeleteAllOfAsset(std::int64_t assetId)
{
    const std::size_t before = rows.size();
    std::erase_if(rows, [&](const Row& r) { return r.assetId == assetId; });
    return rows.size() == before ? DB_STATUS_NOT_FOUND : DB_STATUS_SUCCESS;
}

int LookupValueItemDouble::DeleteOfAssetField(std::int64_t assetId, std::int64_t fieldId)
{
    std::erase_if(rows, [&](const Row& r) { return r.assetId == assetId && r.fieldId == fieldId; });
    return DB_STATUS_SUCCESS;
}

int LookupValueItemDouble::SetItemsOfAssetField(std::int64_t assetId, std::int64_t fieldId, const Int64IdList& items)
{
    DeleteOfAssetField(assetId, fieldId);
    for (std::int32_t i = 0; i < items.Count(); ++i)
        rows.push_back({assetId, fieldId, items.Data()[i]});
    return DB_STATUS_SUCCESS;
}

int LookupValueItemDouble::GetItemsOfAssetField(std::int64_t assetId, std::int64_t fieldId, Int64IdList& items)
{
    items.Clear();
    for (std::int64_t item : Items(assetId, fieldId))
        items.Add(item);
    return DB_STATUS_SUCCESS;
}

int LookupValueItemDouble::HasValue(std::int64_t assetId, std::int64_t fieldId, int& has)
{
    has = Items(assetId, fieldId).empty() ? 0 : 1;
    return DB_STATUS_SUCCESS;
}

std::vector<std::int64_t> LookupValueItemDouble::Items(std::int64_t assetId, std::int64_t fieldId) const
{
    std::vector<std::int64_t> items;
    for (const Row& r : rows)
        if (r.assetId == assetId && r.fieldId == fieldId)
            items.push_back(r.itemId);
    return items;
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
    const CDBFieldSetFieldRec* row = fields_.Find(fieldId);
    if (!row)
        return DB_STATUS_NOT_FOUND;
    field = *row;
    return DB_STATUS_SUCCESS;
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
