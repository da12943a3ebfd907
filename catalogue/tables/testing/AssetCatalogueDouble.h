#pragma once
// The catalogue around the Asset table: its real field-set tables and lookup values, with readers
// and failures to inject; in-memory stand-ins for the lookup lists, the category joins, the
// field-set interface and the search, behaving as the Asset table relies on them; and IdTable, a
// real table with only an id column, for the tables whose ids are required (Folder, FileType,
// LookupListItem). Used by one thread.

#include "catalogue/tables/AssetCatalogue.h"
#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/FieldSetJoinTables.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/LookupValueTables.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tabletest {

// The real field-set and lookup-value tables, each with what the tests read of it and a failure
// to inject.

class FieldSetTableRows : public CDBFieldSetTableTable {
public:
    using CDBFieldSetTableTable::CDBFieldSetTableTable;
    int FindByName(const char* name, std::int64_t& id) override;
    // Every live row in id order.
    std::vector<CDBFieldSetTableRec> Rows();

    std::string refusedName; // FindByName fails with an engine error for it
};

class FieldSetFieldRows : public CDBFieldSetFieldTable {
public:
    using CDBFieldSetFieldTable::CDBFieldSetFieldTable;
    // Every live row in id order.
    std::vector<CDBFieldSetFieldRec> Rows();
    // Null when there is no such live row; a row found stays where it is while the object lives
    // (a later look-up of the same field refreshes it in place).
    const CDBFieldSetFieldRec* Find(std::int64_t fieldId);
    const CDBFieldSetFieldRec* FindByClient(std::int32_t clientId, std::int64_t tableId);

private:
    std::map<std::int64_t, std::unique_ptr<CDBFieldSetFieldRec>> found_;
};

class FieldSetDefnRows : public CDBFieldSetDefnTable {
public:
    using CDBFieldSetDefnTable::CDBFieldSetDefnTable;
    int AddRecord(CDBFieldSetDefnRec& group) override;
    // Every live row in id order.
    std::vector<CDBFieldSetDefnRec> Rows();

    std::int32_t refusedClientId = 0; // the group with that CLIENT_ID is refused
};

class JoinFieldDefnRows : public CDBJoinFieldDefnTable {
public:
    using CDBJoinFieldDefnTable::CDBJoinFieldDefnTable;
    // The field ids of a group's members in join order; groupId 0: of every group.
    std::vector<std::int64_t> Members(std::int64_t groupId);
};

class LookupValueItemRows : public CDBLookupValueItemTable {
public:
    using CDBLookupValueItemTable::CDBLookupValueItemTable;
    using CDBLookupValueItemTable::AddRecord;
    int AddRecord(std::int64_t assetId, std::int64_t fieldId, std::int64_t itemId) override;
    // The items of the asset's field in key order.
    std::vector<std::int64_t> Items(std::int64_t assetId, std::int64_t fieldId);
    long LiveRows();

    int failAddAt = 0; // the failAddAt-th AddRecord from now on (counting from 1) fails
    int failStatus = DB_STATUS_LOCKED;

private:
    int adds_ = 0;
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
    explicit FieldSetInterfaceDouble(FieldSetFieldRows& fields) : fields_(fields) {}
    int GetFieldSetFieldInfo(std::int64_t fieldId, CDBFieldSetFieldRec& field) override;

private:
    FieldSetFieldRows& fields_;
};

class AssetCatalogueDouble : public IAssetCatalogue {
public:
    explicit AssetCatalogueDouble(ITableConnection* connection);
    // Makes the real tables in the connection's folder, or opens them when they are there
    // already (another connection made them): FieldSetTable, FieldSetField, FieldSetDefn,
    // JoinFieldDefn, LookupValueItem and a LookupListItem table of ids (kItems rows) for the items
    // that value rows name, unless the connection has list items. Those of a kind go to give, for
    // the connection to give out.
    int MakeTables(const std::function<void(DBTableKind, CDBTableBase*)>& give);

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

    static constexpr int kItems = 64;

    FieldSetTableRows tables;
    FieldSetFieldRows fields;
    FieldSetDefnRows groups;
    JoinFieldDefnRows joins;
    LookupValueItemRows values;
    IdTable items;
    LookupListDouble lists;
    LookupListItemDouble listItems{lists};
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

private:
    ITableConnection* connection_;
};

} // namespace tabletest
