#pragma once
// In-memory stand-ins for the catalogue around the Asset table: its field-set, lookup-list,
// lookup-value and category-join tables, the field-set interface and the search, behaving as the
// Asset table relies on them, with the rows kept for the reader and failures to inject; and
// IdTable, a real table with only an id column, for the Folder and FileType tables whose ids the
// Asset table requires. Used by one thread.

#include "catalogue/tables/AssetCatalogue.h"
#include "catalogue/tables/DBTableBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tabletest {

class FieldSetTableDouble : public IFieldSetTableTable {
public:
    int AddRecord(const char* name, std::int64_t& id) override;
    int FindByName(const char* name, std::int64_t& id) override;
    int ListAll(std::vector<CDBFieldSetTableRec>& out) override;

    std::vector<CDBFieldSetTableRec> rows;
    std::string refusedName; // FindByName fails with an engine error for it
};

class FieldSetFieldDouble : public IFieldSetFieldTable {
public:
    int AddRecord(CDBFieldSetFieldRec& field, int unnamed) override;
    int ListAllFields(FieldSetFieldRecCollection& fields) override;
    // Null when there is no such row.
    const CDBFieldSetFieldRec* Find(std::int64_t fieldId) const;
    const CDBFieldSetFieldRec* FindByClient(std::int32_t clientId, std::int64_t tableId) const;

    std::vector<CDBFieldSetFieldRec> rows;
};

class FieldSetDefnDouble : public IFieldSetDefnTable {
public:
    int AddRecord(CDBFieldSetDefnRec& group) override;

    std::vector<CDBFieldSetDefnRec> rows;
    std::int32_t refusedClientId = 0; // the group with that CLIENT_ID is refused
};

class JoinFieldDefnDouble : public IJoinFieldDefnTable {
public:
    JoinFieldDefnDouble(const FieldSetFieldDouble& fields, const FieldSetDefnDouble& groups)
        : fields_(fields), groups_(groups)
    {
    }
    int AddRecord(std::int64_t fieldId, std::int64_t groupId, std::int64_t& joinId) override;
    // The field ids of a group's members, in join order.
    std::vector<std::int64_t> Members(std::int64_t groupId) const;

    struct Join {
        std::int64_t id, fieldId, groupId;
    };
    std::vector<Join> rows;

private:
    const FieldSetFieldDouble& fields_;
    const FieldSetDefnDouble& groups_;
};

class LookupListDouble : public ILookupListTable {
public:
    int MakeImageTypeList(std::int64_t& listId) override { return MakeNamedList("ImageType", listId); }
    int MakeMediaTypeList(std::int64_t& listId) override { return MakeNamedList("MediaType", listId); }
    int MakeKeywordList(std::int64_t& listId) override { return MakeNamedList("Keyword", listId); }
    int MakeRatingList(std::int64_t& listId) override;
    int MakeNamedList(const char* name, std::int64_t& listId) override;

    std::vector<CDBLookupListRec> lists;
    std::vector<CDBLookupListItemRec> items;
};

class LookupListItemDouble : public ILookupListItemTable {
public:
    explicit LookupListItemDouble(LookupListDouble& lists) : lists_(lists) {}
    int FindItemByKey(std::int64_t listId, const char* key, std::int64_t& itemId) override;
    std::int64_t AddItem(std::int64_t listId, const std::string& key, const std::string& value);

private:
    LookupListDouble& lists_;
};

class LookupValueItemDouble : public ILookupValueItemTable {
public:
    int AddRecord(std::int64_t assetId, std::int64_t fieldId, std::int64_t itemId) override;
    int DeleteAllOfAsset(std::int64_t assetId) override;
    int DeleteOfAssetField(std::int64_t assetId, std::int64_t fieldId) override;
    int SetItemsOfAssetField(std::int64_t assetId, std::int64_t fieldId, const Int64IdList& items) override;
    int GetItemsOfAssetField(std::int64_t assetId, std::int64_t fieldId, Int64IdList& items) override;
    int HasValue(std::int64_t assetId, std::int64_t fieldId, int& has) override;
    // The items of the asset's field in the order added.
    std::vector<std::int64_t> Items(std::int64_t assetId, std::int64_t fieldId) const;

    struct Row {
        std::int64_t assetId, fieldId, itemId;
    };
    std::vector<Row> rows;
    int failAddAt = 0; // the failAddAt-th AddRecord from now on (counting from 1) fails
    int failStatus = DB_STATUS_LOCKED;

private:
    int adds_ = 0;
};

class JoinCategoryAssetDouble : public IJoinCategoryAssetTable {
public:
    int GetCategoriesOfAsset(std::int64_t assetId, Int64IdList& categoryIds, int flag) override;

    struct Row {
        std::int64_t assetId, categoryId;
    };
    std::vector<Row> rows;
    int lastFlag = -1;
};

class FieldSetInterfaceDouble : public IFieldSetInterface {
public:
    explicit FieldSetInterfaceDouble(const FieldSetFieldDouble& fields) : fields_(fields) {}
    int GetFieldSetFieldInfo(std::int64_t fieldId, CDBFieldSetFieldRec& field) override;

private:
    const FieldSetFieldDouble& fields_;
};

class AssetCatalogueDouble : public IAssetCatalogue {
public:
    IFieldSetTableTable* GetFieldSetTableTable() override { return fieldSetTable; }
    IFieldSetFieldTable* GetFieldSetFieldTable() override { return fieldSetField; }
    IFieldSetDefnTable* GetFieldSetDefnTable() override { return fieldSetDefn; }
    IJoinFieldDefnTable* GetJoinFieldDefnTable() override { return joinFieldDefn; }
    ILookupListTable* GetLookupListTable() override { return lookupList; }
    ILookupListItemTable* GetLookupListItemTable() override { return lookupListItem; }
    ILookupValueItemTable* GetLookupValueItemTable() override { return lookupValueItem; }
    IJoinCategoryAssetTable* GetJoinCategoryAssetTable() override { return joinCategoryAsset; }
    IFieldSetInterface* GetFieldSetInterface() override { return fieldSetInterface; }
    int SearchAssets(int mode, std::int64_t id, CollectionClass<CDBAssetRec>* result) override;

    FieldSetTableDouble tables;
    FieldSetFieldDouble fields;
    FieldSetDefnDouble groups;
    JoinFieldDefnDouble joins{fields, groups};
    LookupListDouble lists;
    LookupListItemDouble listItems{lists};
    LookupValueItemDouble values;
    JoinCategoryAssetDouble categories;
    FieldSetInterfaceDouble fieldSets{fields};

    // What the Asset table is given; a test may take a table away (null) or put another in.
    IFieldSetTableTable* fieldSetTable = &tables;
    IFieldSetFieldTable* fieldSetField = &fields;
    IFieldSetDefnTable* fieldSetDefn = &groups;
    IJoinFieldDefnTable* joinFieldDefn = &joins;
    ILookupListTable* lookupList = &lists;
    ILookupListItemTable* lookupListItem = &listItems;
    ILookupValueItemTable* lookupValueItem = &values;
    IJoinCategoryAssetTable* joinCategoryAsset = &categories;
    IFieldSetInterface* fieldSetInterface = &fieldSets;

    // The last search asked for, and what it answers.
    int searchMode = 0;
    std::int64_t searchId = 0;
    int searchStatus = DB_STATUS_SUCCESS;
};

// A catalogue table with only its id column (and TS), numbered by the engine.
class IdTable : public CDBTableBase {
public:
    IdTable(ITableConnection* connection, std::string name, std::string idColumn);
    int Create() override;
    int Open(int flag) override { return OpenTable(name_.c_str(), flag); }
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    // Appends a row and answers its id.
    std::int64_t Append();

private:
    std::string name_;
    std::string idColumn_;
};

} // namespace tabletest
