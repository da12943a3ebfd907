#include "catalogue/operations/SyncDeviceInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"

CDBCatalog& CDBSyncDeviceInterface::Catalog() const
{
    return *core_->GetCatalog();
}

bool CDBSyncDeviceInterface::ReadOnly() const
{
    return core_->GetConnectionMode() == DB_MODE_READ_ONLY;
}

// ---- devices

int CDBSyncDeviceInterface::GetSyncDeviceList(SyncDeviceRecCollection* devices)
{
    if (!devices)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().SyncDevice().GetRecordList(*devices);
}

int CDBSyncDeviceInterface::AddSyncDevice(CDBSyncDeviceRec* device)
{
    if (!device)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().SyncDevice().AddRecord(*device);
}

int CDBSyncDeviceInterface::EditSyncDevice(CDBSyncDeviceRec* device)
{
    if (!device)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().SyncDevice().EditRecord(*device);
}

int CDBSyncDeviceInterface::DeleteSyncDevice(std::int64_t deviceId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    const int status = Catalog().JoinSyncDeviceAsset().DeleteAllForDevice(deviceId);
    // A device that never had a row is deleted all the same.
    if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
        return status;
    return Catalog().SyncDevice().DeleteByID(deviceId);
}

// ---- the rows of copied assets

int CDBSyncDeviceInterface::GetJoinSyncDeviceAssetListBySyncDevice(std::int64_t deviceId, int onlyMarked,
                                                                   JoinSyncDeviceAssetRecCollection* rows)
{
    // Only reads: a read-only connection may list.
    if (!rows)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().JoinSyncDeviceAsset().GetRecordList(deviceId, onlyMarked, *rows);
}

int CDBSyncDeviceInterface::GetJoinSyncDeviceAssetInfo(std::int64_t joinId, CDBJoinSyncDeviceAssetRec* row)
{
    if (!row)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().JoinSyncDeviceAsset().GetRecordByID(joinId, *row);
}

int CDBSyncDeviceInterface::AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* row)
{
    if (!row)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().JoinSyncDeviceAsset().AddRecord(*row);
}

int CDBSyncDeviceInterface::EditJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* row)
{
    if (!row)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().JoinSyncDeviceAsset().EditRecord(*row);
}

int CDBSyncDeviceInterface::DeleteJoinSyncDeviceAsset(std::int64_t joinId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().JoinSyncDeviceAsset().DeleteByID(joinId);
}

int CDBSyncDeviceInterface::DeleteJoinRecsMarkedForDeletion(std::int64_t deviceId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().JoinSyncDeviceAsset().PurgeMarkedForDevice(deviceId);
}
