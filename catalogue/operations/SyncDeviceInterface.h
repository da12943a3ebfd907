#pragma once
// CDBSyncDeviceInterface: the business operations on the devices assets are synchronised with
// and on the rows that record which asset was copied to which device. It holds only the
// connection core and works on the connection's SyncDevice and JoinSyncDeviceAsset tables. The
// rows of a deleted asset are marked (IS_DELETED 1) by the asset's deletion; the synchroniser
// removes the copies and then purges the marked rows here.
//
// Writing operations answer DB_STATUS_READ_ONLY, changing nothing, on a read-only connection;
// null records and collections answer DB_STATUS_BAD_ARGUMENT first. Nothing is undone.
//
// Threads: used by the thread that holds the connection; keeps nothing between calls.

#include "catalogue/tables/SyncDeviceTables.h"

#include <cstdint>

class CDBCatalog;
class CDBConnectionCore;

class CDBSyncDeviceInterface {
public:
    explicit CDBSyncDeviceInterface(CDBConnectionCore* core) : core_(core) {}

    int GetSyncDeviceList(SyncDeviceRecCollection* devices);
    // The record gets its id and time stamp.
    int AddSyncDevice(CDBSyncDeviceRec* device);
    int EditSyncDevice(CDBSyncDeviceRec* device);
    // The device's rows, then the device (a device without rows too); DB_STATUS_NOT_FOUND for no
    // such device.
    int DeleteSyncDevice(std::int64_t deviceId);
    // The device's live rows, or with onlyMarked those whose IS_DELETED is 1.
    int GetJoinSyncDeviceAssetListBySyncDevice(std::int64_t deviceId, int onlyMarked,
                                               JoinSyncDeviceAssetRecCollection* rows);
    int GetJoinSyncDeviceAssetInfo(std::int64_t joinId, CDBJoinSyncDeviceAssetRec* row);
    // DB_STATUS_ALREADY_EXISTS for a device and asset that have a live row.
    int AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* row);
    // Rewrites the live row of the record's device and asset.
    int EditJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* row);
    int DeleteJoinSyncDeviceAsset(std::int64_t joinId);
    // Deletes the device's rows whose IS_DELETED is 1.
    int DeleteJoinRecsMarkedForDeletion(std::int64_t deviceId);

private:
    CDBCatalog& Catalog() const;
    bool ReadOnly() const;

    CDBConnectionCore* core_;
};
