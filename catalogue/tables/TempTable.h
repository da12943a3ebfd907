#pragma once
// CDBTempTable: a scratch set of 64-bit record ids in a temporary table of the connection's
// engine (its files exist only while it is open). Callers relate other tables to it through
// TEMPID_TAG to restrict a walk to a set of ids, collect result ids in it without duplicates,
// or walk it as a list: without a selected tag in the order the ids were added, on TEMPID_TAG in
// ascending order.
//
// An id is stored once: every add looks it up first. A removed id is only marked deleted and is
// still found by the look-up, so it is not added again until the table is packed.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/DBTableBase.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <functional>

// The create flags of the scratch tables: no id column, no id indexes, no TS.
constexpr int DB_CREATE_SCRATCH = DB_CREATE_NO_ID | DB_CREATE_ID_NOT_NUMBERED | DB_CREATE_NO_TS |
                                  DB_CREATE_TS_NOT_STAMPED;

// A table that exists only while it is open: the Temp table and the asset move work table.
class CDBScratchTable : public CDBTableBase {
public:
    explicit CDBScratchTable(ITableConnection* connection) : CDBTableBase(connection) {}

    // Creates the temporary table and leaves it open.
    int Create() override { return CreateTableAs(nullptr, DB_CREATE_SCRATCH); }
    // A temporary table cannot be opened by name: DB_STATUS_NOT_SUPPORTED.
    int Open(int flag) override { return DB_STATUS_NOT_SUPPORTED; }
    // No index description for a repair: DB_STATUS_NOT_SUPPORTED.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override
    {
        return DB_STATUS_NOT_SUPPORTED;
    }
    // Declares the table's columns and indexes and creates it.
    virtual int CreateTableAs(const char* name, int flags) = 0;
};

class CDBTempTable : public CDBScratchTable {
public:
    explicit CDBTempTable(ITableConnection* connection) : CDBScratchTable(connection) {}

    int CreateTableAs(const char* name, int flags) override;

    // found is 1 only for an exact hit; with positionRecord the found record becomes the
    // current one. The selected tag stays as it was.
    int SeekID(std::int64_t id, int& found, int positionRecord);
    // Each id not present yet, in list order; the first failure stops (the ids added before it
    // stay).
    int AddIDs(CDBIDVector& ids);
    int AddIDArray(const std::int64_t* ids, std::int32_t count);
    // Marks the id's record deleted; DB_STATUS_NOT_FOUND for an id never added.
    int RemoveID(std::int64_t id);
    // Removes every record.
    int Clear();

private:
    int AddID(std::int64_t id);
    // Appends without looking the id up: for an id known to be new.
    int AppendID(std::int64_t id);
};

// ---- the rows of listed assets, for the copies and exports of a selection

// Adds the ids to listed, created for them; an empty list leaves it unopened, which stands for
// every row.
int ListIdsOrAll(CDBTempTable& listed, const Int64IdList& ids);
// Visits the live rows of table in ID_ND_TAG order whose column holds an id of listed, or every
// live row when listed is not open; the first visit that fails ends the walk with its status.
int ForEachLiveRowListed(CDBTableBase& table, const char* column, CDBTempTable& listed,
                         const std::function<int()>& visit);
// A table element, named by table's alias, of the live rows of the listed assets (every live row
// for no ids), added to the document once every row is written.
int ExportRowsOfAssets(CDBTableBase& table, const Int64IdList& assetIds, xmlCatalog* document);
// Appends to copy, an open table of table's columns, the live rows of the listed assets (every
// live row for no ids), each then changed by adjust (when given), which writes it.
int AppendRowsOfAssets(CDBTableBase& table, const Int64IdList& assetIds, CDBTableBase& copy,
                       const std::function<int()>& adjust = nullptr);
// Writes copy, a temporary table that status says was filled, into folder under name, and closes
// it; the first failure is the result.
int WriteTemporaryCopy(CDBTableBase& copy, int status, const char* folder, const char* name,
                       MaintenanceProgress* callback);
// Writes the live rows of the listed assets (every live row for no ids) into folder under the
// table's alias, through a temporary table of its own class created with flags.
template <class Table>
int CopyRowsOfAssetsToFolder(Table& table, const char* folder, const Int64IdList& assetIds, int flags,
                             MaintenanceProgress* callback)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (!table.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    Table copy(table.GetConnection());
    int status = copy.CreateTableAs(nullptr, flags);
    if (status == DB_STATUS_SUCCESS)
        status = AppendRowsOfAssets(table, assetIds, copy);
    return WriteTemporaryCopy(copy, status, folder, table.GetAlias().c_str(), callback);
}
