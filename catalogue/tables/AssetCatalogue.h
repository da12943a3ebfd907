#pragma once
// What the Asset table needs of the rest of its catalogue beyond the connection: the few calls it
// makes on the field-set, lookup-list, lookup-value and category-join tables, on the business
// layer's field-set interface and on the catalogue search. The catalogue object implements
// IAssetCatalogue and hands out its tables through it; catalogue/tables/testing holds the tests'
// catalogue (the real field-set and lookup-value tables, in-memory stand-ins for the rest). The
// Folder and FileType tables are reached through the connection (GetTable), since the Asset table
// needs only their ids (RequireID).
//
// Every call answers a DBStatus. Threads: used by the thread that holds the connection.

#include "catalogue/tables/TableRecords.h"
#include "core/DBStatus.h"

#include <cstdint>
#include <string>
#include <vector>

// FieldSetTable: the registry of the Asset table's side tables.
class IFieldSetTableTable {
public:
    virtual ~IFieldSetTableTable() = default;
    // Appends a row and answers its id; a name present already (trimmed, any case) answers
    // DB_STATUS_ALREADY_EXISTS with that row's id.
    virtual int AddRecord(const char* name, std::int64_t& id) = 0;
    // DB_STATUS_NOT_FOUND when absent.
    virtual int FindByName(const char* name, std::int64_t& id) = 0;
    virtual int ListAll(std::vector<CDBFieldSetTableRec>& rows) = 0;
};

// FieldSetField: one row per metadata field.
class IFieldSetFieldTable {
public:
    virtual ~IFieldSetFieldTable() = default;
    // Appends the row and writes the new FLD_SET_ID and TS into the record; with unnamed the
    // column is named from the id (FieldColumnNameForId), in the row and in the record.
    virtual int AddRecord(CDBFieldSetFieldRec& field, int unnamed) = 0;
    // Adds a copy of every row, in id order; DB_STATUS_DUPLICATE_KEY for an id held already.
    virtual int ListAllFields(FieldSetFieldRecCollection& fields) = 0;
};

// FieldSetDefn: the property groups.
class IFieldSetDefnTable {
public:
    virtual ~IFieldSetDefnTable() = default;
    // Appends a row with NAME and CLIENT_ID and writes the new FSD_ID into the record; an existing
    // name is not looked for.
    virtual int AddRecord(CDBFieldSetDefnRec& group) = 0;
};

// JoinFieldDefn: a field's membership of a group.
class IJoinFieldDefnTable {
public:
    virtual ~IJoinFieldDefnTable() = default;
    // DB_STATUS_ALREADY_EXISTS for a pair present already, DB_STATUS_REFERENCE_MISSING when the
    // field or the group does not exist.
    virtual int AddRecord(std::int64_t fieldId, std::int64_t groupId, std::int64_t& joinId) = 0;
};

// LookupList: each call adds its list and answers its id.
class ILookupListTable {
public:
    virtual ~ILookupListTable() = default;
    virtual int MakeImageTypeList(std::int64_t& listId) = 0;
    virtual int MakeMediaTypeList(std::int64_t& listId) = 0;
    virtual int MakeKeywordList(std::int64_t& listId) = 0;
    // With the items "Unrated" and "Rating 1" to "Rating 5", keys 0 to 5.
    virtual int MakeRatingList(std::int64_t& listId) = 0;
    virtual int MakeNamedList(const char* name, std::int64_t& listId) = 0;
};

// LookupListItem.
class ILookupListItemTable {
public:
    virtual ~ILookupListItemTable() = default;
    // The live item of the list with that key; DB_STATUS_NOT_FOUND when there is none.
    virtual int FindItemByKey(std::int64_t listId, const char* key, std::int64_t& itemId) = 0;
};

// LookupValueItem: the item ids of an asset's list fields (its keywords), one row each.
class ILookupValueItemTable {
public:
    virtual ~ILookupValueItemTable() = default;
    virtual int AddRecord(std::int64_t assetId, std::int64_t fieldId, std::int64_t itemId) = 0;
    // DB_STATUS_NOT_FOUND when the asset has no row.
    virtual int DeleteAllOfAsset(std::int64_t assetId) = 0;
    virtual int DeleteOfAssetField(std::int64_t assetId, std::int64_t fieldId) = 0;
    // Makes the asset's rows of the field equal to the list.
    virtual int SetItemsOfAssetField(std::int64_t assetId, std::int64_t fieldId, const Int64IdList& items) = 0;
    virtual int GetItemsOfAssetField(std::int64_t assetId, std::int64_t fieldId, Int64IdList& items) = 0;
    virtual int HasValue(std::int64_t assetId, std::int64_t fieldId, int& has) = 0;
};

// JoinCategoryAsset.
class IJoinCategoryAssetTable {
public:
    virtual ~IJoinCategoryAssetTable() = default;
    virtual int GetCategoriesOfAsset(std::int64_t assetId, Int64IdList& categoryIds, int flag) = 0;
};

// The business layer's field-set interface.
class IFieldSetInterface {
public:
    virtual ~IFieldSetInterface() = default;
    virtual int GetFieldSetFieldInfo(std::int64_t fieldId, CDBFieldSetFieldRec& field) = 0;
};

// Search modes of SearchAssets.
enum : int {
    DB_SEARCH_BY_FOLDER = 1,
    DB_SEARCH_BY_CATEGORY = 2,
};

// The catalogue object as the Asset table sees it. A table it does not hold is answered as null
// (the Asset table then answers DB_STATUS_TABLE_MISSING).
class IAssetCatalogue {
public:
    virtual ~IAssetCatalogue() = default;
    virtual IFieldSetTableTable* GetFieldSetTableTable() = 0;
    virtual IFieldSetFieldTable* GetFieldSetFieldTable() = 0;
    virtual IFieldSetDefnTable* GetFieldSetDefnTable() = 0;
    virtual IJoinFieldDefnTable* GetJoinFieldDefnTable() = 0;
    virtual ILookupListTable* GetLookupListTable() = 0;
    virtual ILookupListItemTable* GetLookupListItemTable() = 0;
    virtual ILookupValueItemTable* GetLookupValueItemTable() = 0;
    virtual IJoinCategoryAssetTable* GetJoinCategoryAssetTable() = 0;
    virtual IFieldSetInterface* GetFieldSetInterface() = 0;
    // The catalogue search with the one id as its folder list (DB_SEARCH_BY_FOLDER) or its
    // category list (DB_SEARCH_BY_CATEGORY), filling the caller's collection.
    virtual int SearchAssets(int mode, std::int64_t id, CollectionClass<CDBAssetRec>* result) = 0;
};
