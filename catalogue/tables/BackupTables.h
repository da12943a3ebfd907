#pragma once
// The record of the catalogue's backups: the sets the user set up (CDBBackupRootTable,
// "BackupRoot"), the runs of each set, full or incremental, with the medium they went to
// (CDBBackupUnitTable, "BackupUnit"), and the picture files each run wrote
// (CDBJoinBackupAssetTable, "JoinBackupAsset"). The backup and restore operations read them to
// find, for each picture, the run that holds its newest copy. Catalogue merges leave the three
// tables as they are.
//
// A run's destination folder is a POSIX path: the set keeps the part up to and including the
// last '/' (BKR_LOC), the run the folder name after it (BKU_LOC). BKU_DATE is the UTC time at
// which the run was recorded, the clock the files' modification times are kept in.
//
// The unit table reaches the root table through the connection (DBTableKind::BackupRoot).
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CDBBackupRootTable : public CDBTableBase {
public:
    explicit CDBBackupRootTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // No index of its own; the id column is BKR_ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // The set of the record's root id: its name, type flags, folder and location (the part up to
    // the last '/'); DB_STATUS_NOT_FOUND when there is no such set.
    int ReadRoot(CDBBackupUnitRec& record);
    // Appends a set from the record's name, type flags, folder and location (kept up to and
    // including its last '/', empty without one) and gives its id.
    int AddRoot(CDBBackupUnitRec& record);
};

class CDBBackupUnitTable : public CDBTableBase {
public:
    explicit CDBBackupUnitTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // ROOT_TAG on BKR_ID and DATE_TAG on BKU_DATE; the id column is BKU_ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // The current run with its set; the location is the set's part followed by the run's folder.
    int ReadRecord(CDBBackupUnitRec& record);
    // Appends a run: of the set of the run existingRunId when it is above 0 (DB_STATUS_NOT_FOUND
    // without that run), otherwise of a new set made from the record. The run's folder is the
    // location's last component; DB_STATUS_BAD_LOCATION, with no run written, when it has fewer
    // than 2 characters. The run's id and its date (now, UTC) come back in the record.
    int AddRecord(std::int64_t existingRunId, CDBBackupUnitRec& record);
    // With a record: the date of the latest run of its set other than the record's own run
    // (DB_STATUS_NOT_FOUND for a root id not above 0); without one, the date of the latest run.
    // Zero, with success, when there is no such run.
    int GetLastBackupDate(FILETIME& date, const CDBBackupUnitRec* record);
    // The runs of the set; DB_STATUS_FILE_ERROR (the code callers take for a bad id) for a root id
    // not above 0 or no list.
    int GetUnitIDsOfRoot(std::int64_t rootId, CDBIDVector* units);
};

class CDBJoinBackupAssetTable : public CDBTableBase {
public:
    explicit CDBJoinBackupAssetTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // BK_ID_TAG on BKU_ID and ASS_ID_TAG on ASSET_ID; the id column is ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // One row per element with an asset id above 0: the asset and where the run stored it (its
    // first path; empty for an asset the run recorded as gone).
    int AddAssets(std::int64_t runId, const std::vector<CDBBackupAssetRec>& assets);
    // For each asset of the runs, the newest of them that wrote it (asset id -> run id) and, when
    // that run stored the file, the asset with its location.
    int GetBackupAssetRecs(CDBIDVector& runs, std::vector<CDBBackupAssetRec>& located,
                           std::map<std::int64_t, std::int64_t>& newestRun);
    // The assets whose newest row among the runs has a location (asset id -> asset id).
    int GetBackedUpAssetIDs(CDBIDVector& runs, std::map<std::int64_t, std::int64_t>& assets);

private:
    struct Row {
        std::int64_t runId;
        std::int64_t assetId;
        std::string location;
    };
    // The live rows of the runs, the newest run first (within a run the last row written first).
    int NewestFirst(CDBIDVector& runs, std::vector<Row>& rows);
};
