#pragma once
// CDBCategoryRootTable: the table "CategoryRoot", one row per tree of the user's categories: its
// name and an icon number. The categories themselves are in the Category table
// (CategoryTable.h), the first of them the root's top category (parent 0), which bears the
// root's name.
//
// Root names compare exactly, case included: "family" beside "Family" is a second root. Names
// are not unique; the finders answer the first live match.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"

#include <cstdint>
#include <string>

// Merge flag of the CategoryRoot table: every live source root takes part, used or not.
constexpr int DB_MERGE_ALL_ROOTS = 0x02;
// Copy option of CopyTableWithoutRoot: the named root is left out.
constexpr int DB_COPY_WITHOUT_ROOT = 0x02;

class CDBCategoryRootTable : public CDBTableBase {
public:
    explicit CDBCategoryRootTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // Only the root row goes; the caller deletes its categories first.
    int DeleteByID(std::int64_t id) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // ---- merging another catalogue's roots

    // With DB_MERGE_ALL_ROOTS every live root takes part, else only those whose tree in the
    // source catalogue's Category table holds an asset.
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    int ShouldImport(CDBTableBase* source, int& yes) override;
    // The live root of exactly the source root's name.
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;

    // ---- rows

    int ReadRecord(CDBCategoryRootRec& record);
    // The live row with the record's id; DB_STATUS_NOT_FOUND when absent.
    int GetRootRecord(CDBCategoryRootRec& record);
    // The first live root of exactly that name; DB_STATUS_NOT_FOUND when none.
    int FindRootByName(const std::string& name, CDBCategoryRootRec& record);
    // Appends a root (name cut to its column) and fills the record's id and TS; names are not
    // checked.
    int AddRootRecord(CDBCategoryRootRec& record);
    // Rewrites name and icon; DB_STATUS_NOT_FOUND, or DB_STATUS_ROW_CHANGED (no lock kept)
    // when the row's TS is not the record's.
    int EditRootRecord(CDBCategoryRootRec& record);
    // Adds every live root in id order that the collection does not hold yet;
    // DB_STATUS_BAD_ARGUMENT for a null collection.
    int GetRootList(CategoryRootRecCollection* list);
    // A copy of the table in folder: the whole table when rootId is 0 or DB_COPY_WITHOUT_ROOT is
    // not set, else every root but that one, with their ids.
    int CopyTableWithoutRoot(const char* folder, int options, std::int64_t rootId, const char* name,
                             MaintenanceProgress* callback);

private:
    int WriteColumns(const CDBCategoryRootRec& record);

    int mergeFlags_ = 0;
};
