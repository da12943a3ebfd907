#pragma once
// The devices that assets are synchronised with (CDBSyncDeviceTable, "SyncDevice": one row per
// device with its settings as a block of bytes) and the assets copied to each
// (CDBJoinSyncDeviceAssetTable, "JoinSyncDeviceAsset": one row per copy, with where it lies on
// the device). Deleting an asset marks its rows (IS_DELETED = 1) so that the next synchronisation
// removes the copies and then purges the rows. Neither table is merged from another catalogue
// nor written to the table dump.
//
// A join row is found by its pair through SAJ_TAG, whose keys are the device id and the asset id
// as 17 decimal digits each ("%017lld%017lld"), so both ids stay below 10^17. The join table
// reaches the Asset and SyncDevice tables through the connection.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/DBTableBase.h"
#include "core/Collection.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <string>

using SyncDeviceRecCollection = CollectionClass<CDBSyncDeviceRec>;
using JoinSyncDeviceAssetRecCollection = CollectionClass<CDBJoinSyncDeviceAssetRec>;

class CDBSyncDeviceTable : public CDBTableBase {
public:
    explicit CDBSyncDeviceTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // Not part of the table dump: nothing is written.
    int ExportTableToXml(xmlCatalog* catalog, int progressNumber, ProgressQueue* queue) override;
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // SYD_IF_TAG on DEV_IDENT; the id column is SYNCDEV_ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // The current row. The rules block has SYNC_RSIZE bytes, and never more than the memo holds.
    int ReadRecord(CDBSyncDeviceRec& record);
    // Appends the device (texts cut to their columns); its id and time stamp come back.
    int AddRecord(CDBSyncDeviceRec& record);
    // DB_STATUS_NOT_FOUND for no live row of the id, DB_STATUS_ROW_CHANGED when the row changed
    // since the record was read.
    int EditRecord(CDBSyncDeviceRec& record);
    // Every live device in id order; DB_STATUS_DUPLICATE_KEY for an id the collection holds.
    int GetRecordList(SyncDeviceRecCollection& devices);
};

class CDBJoinSyncDeviceAssetTable : public CDBTableBase {
public:
    explicit CDBJoinSyncDeviceAssetTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    int ExportTableToXml(xmlCatalog* catalog, int progressNumber, ProgressQueue* queue) override;
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // SYD_ID_TAG, ASS_ID_TAG and SAJ_TAG; the id column is ID.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    int ReadRecord(CDBJoinSyncDeviceAssetRec& record);
    // found is 1 when a live row holds the pair; every failure counts as not found.
    int FindRecord(std::int64_t deviceId, std::int64_t assetId, int& found);
    // DB_STATUS_NOT_FOUND when no live row has the id.
    int GetRecordByID(std::int64_t id, CDBJoinSyncDeviceAssetRec& record);
    // The device's live rows in the order they were added; with onlyMarked those whose IS_DELETED
    // is 1. A row whose id the collection holds already is left out.
    int GetRecordList(std::int64_t deviceId, int onlyMarked, JoinSyncDeviceAssetRecCollection& rows);
    // Appends the row and gives its id. DB_STATUS_ALREADY_EXISTS for a live pair with a non-zero
    // asset, DB_STATUS_REFERENCE_MISSING for an asset (unless 0) or a device that does not exist.
    int AddRecord(CDBJoinSyncDeviceAssetRec& record);
    // Rewrites IS_DELETED, the path and the file time of the live row of the record's pair (its
    // id is not looked at and no id changes); DB_STATUS_NOT_FOUND without such a row.
    int EditRecord(const CDBJoinSyncDeviceAssetRec& record);
    // Marks every live row of the device deleted; DB_STATUS_NOT_FOUND when the device never had
    // a row.
    int DeleteAllForDevice(std::int64_t deviceId);
    // Sets IS_DELETED to 1 on the asset's live rows (a row that cannot be locked stays unmarked).
    int MarkDeletedForAsset(std::int64_t assetId);
    // Marks the device's live rows whose IS_DELETED is 1 deleted.
    int PurgeMarkedForDevice(std::int64_t deviceId);

    // The SAJ_TAG key of a pair.
    static std::string PairKey(std::int64_t deviceId, std::int64_t assetId);

private:
    int SeekPair(std::int64_t deviceId, std::int64_t assetId);
};
