// The maintenance and backup operations of the protocol. What sets them apart is the exclusive
// connection they run on:
//   Exclusive       the handle's ticket, or an exclusive connection opened for the call; a
//                   connection that is not exclusive answers 1033
//   AlwaysOpen      an exclusive connection of its own, opened and closed by the call (618 while
//                   one exists, and while an optimized one exists: the call would wait until that
//                   one is closed, and its holder may be the caller itself)
//   TicketRequired  617 without a ticket; the connection must be exclusive (else 1033)
// A connection that the call opened and closed again never stays named by the handle: the handle
// keeps the ticket it came with, so the caller's next request does not run into a closed ticket.

#include "catalogue/service/ProtocolRequests.h"

template <class Body> int CLocalProtocols::Maintenance(CLocalDatabase* db, Rule rule, Body body, int openType)
{
    const std::string path = db->GetDatabasePath();
    int ticket = db->GetTicket();
    bool opened = false;
    if (rule == Rule::TicketRequired) {
        if (ticket == 0)
            return CONNECTION_BAD_TICKET;
    } else if (rule == Rule::AlwaysOpen || ticket == 0) {
        const int status = rule == Rule::AlwaysOpen ? manager_.OpenOwnExclusiveConnection(path, &ticket, openType)
                                                    : manager_.OpenExclusiveConnection(path, &ticket, openType);
        if (status != DB_SERVICE_SUCCESS)
            return status;
        opened = true;
    }
    const bool checkType = rule != Rule::AlwaysOpen;
    const int status = RunOnConnection(db, ticket, [&](ServiceConnection* connection) {
        const int type = connection->GetConnectType();
        if (checkType && type != 2 && type != openType)
            return static_cast<int>(DB_STATUS_NEEDS_EXCLUSIVE);
        MaintenanceCalls* calls = connection->GetMaintenanceInterface();
        return calls ? body(calls) : 512;
    });
    if (opened)
        manager_.CloseExclusiveConnection(path, ticket);
    return status;
}

int CLocalProtocols::BackupInit(CLocalDatabase* db, int* ticket)
{
    NoticeFlushGuard guard(sink_, &queue_);
    const std::string path = db->GetDatabasePath();
    int used = db->GetTicket();
    const bool opened = used == 0;
    if (opened) {
        const int status = manager_.OpenExclusiveConnection(path, &used, 2);
        if (status != DB_SERVICE_SUCCESS)
            return status;
    }
    const int status = RunOnConnection(db, used, [](ServiceConnection* connection) {
        if (connection->GetConnectType() != 2)
            return static_cast<int>(DB_STATUS_NEEDS_EXCLUSIVE);
        MaintenanceCalls* calls = connection->GetMaintenanceInterface();
        return calls ? calls->BackupInit() : 512;
    });
    if (opened && status != DB_SERVICE_SUCCESS) {
        manager_.CloseExclusiveConnection(path, used);
    } else if (opened) {
        // The backup runs on this connection until BackupUninit.
        db->SetConnectionMode(used);
        if (ticket)
            *ticket = used;
    }
    return status;
}

int CLocalProtocols::BackupUninit(CLocalDatabase* db, int closeConnection)
{
    NoticeFlushGuard guard(sink_, &queue_);
    const int status =
        Maintenance(db, Rule::TicketRequired, [](MaintenanceCalls* calls) { return calls->BackupUninit(); });
    if (closeConnection && db->GetTicket() != 0)
        manager_.CloseExclusiveConnection(db->GetDatabasePath(), db->GetTicket());
    return status;
}

int CLocalProtocols::CopyCatalogFiles(CLocalDatabase* db, std::int64_t backupValue, const char* destination,
                                      std::int32_t number)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::AlwaysOpen, [&](MaintenanceCalls* calls) {
        return calls->CopyCatalogFiles(backupValue, destination, &number, nullptr);
    });
}

int CLocalProtocols::BackupCatalog(CLocalDatabase* db, const char* target, std::int32_t flags, std::int32_t word1,
                                   std::int32_t word2)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::TicketRequired,
                       [&](MaintenanceCalls* calls) { return calls->BackupCatalog(target, flags, word1, word2); });
}

int CLocalProtocols::ExportCatalog(CLocalDatabase* db, const char* file, std::int32_t number, std::int32_t format,
                                   const char* text, const std::int64_t* ids, std::int32_t count, const char* text2,
                                   const char* text3)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::Exclusive, [&](MaintenanceCalls* calls) {
        return calls->ExportCatalog(file, number, format, text, ids, count, text2, text3, nullptr);
    });
}

int CLocalProtocols::BackupAddAssetBackupRecs(CLocalDatabase* db, CDBBackupAssetRec* records, std::int32_t count)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::TicketRequired,
                       [&](MaintenanceCalls* calls) { return calls->BackupAddAssetBackupRecs(records, count); });
}

int CLocalProtocols::BackupGenerateBackupRecs(CLocalDatabase* db, ResultArray<CDBBackupAssetRec>* records)
{
    using namespace protocoldetail;
    NoticeFlushGuard guard(sink_, &queue_);
    CollectionClass<CDBBackupAssetRec> results(true);
    const auto call = [&] {
        return Maintenance(db, Rule::TicketRequired, [&](MaintenanceCalls* calls) {
            return calls->BackupGenerateBackupRecs(&results, nullptr);
        });
    };
    return ListResults(records, call, [&] {
        return FillResultArray<CDBBackupAssetRec>(results.GetCount(), Walk(results), CopyWhole<CDBBackupAssetRec>,
                                                  records, "BackupGenerateBackupRecs=internal error");
    });
}

int CLocalProtocols::OptimizeDB(CLocalDatabase* db, std::int32_t options)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::Exclusive, [&](MaintenanceCalls* calls) { return calls->OptimizeDB(options, nullptr); });
}

int CLocalProtocols::RemoveOrphans(CLocalDatabase* db, const std::int64_t* assetIds, std::int32_t assetCount,
                                   const std::int64_t* folderIds, std::int32_t folderCount)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::Exclusive, [&](MaintenanceCalls* calls) {
        return calls->RemoveOrphans(assetIds, assetCount, folderIds, folderCount);
    });
}

int CLocalProtocols::ReplaceCatalogFolder(CLocalDatabase* db, const char* restoredFolder)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::Exclusive,
                       [&](MaintenanceCalls* calls) { return calls->ReplaceCatalogFolder(restoredFolder); });
}

int CLocalProtocols::RestoreCatalog(CLocalDatabase* db, const char* path, std::int32_t number)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::Exclusive,
                       [&](MaintenanceCalls* calls) { return calls->RestoreCatalog(path, number, nullptr); });
}

int CLocalProtocols::ImportCatalog(CLocalDatabase* db, const char* file, const char* text, std::int32_t format,
                                   std::int32_t number, const char* text2, const char* text3)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::Exclusive, [&](MaintenanceCalls* calls) {
        return calls->ImportCatalog(file, text, format, number, text2, text3, nullptr);
    });
}

int CLocalProtocols::ConvertDatabaseExclusive(CLocalDatabase* db, int version, CDBCatalogInfoRec* info,
                                              const char* sourcePath, ResultArray<std::string>* texts)
{
    NoticeFlushGuard guard(sink_, &queue_);
    if (!info)
        return 621;
    if (texts)
        texts->Reset();
    std::vector<std::string> results;
    const int status = Maintenance(db, Rule::Exclusive, [&](MaintenanceCalls* calls) {
        return calls->ConvertDatabase(version, sourcePath, 0, info, nullptr, &results, 1, nullptr);
    });
    if (status != DB_SERVICE_SUCCESS || !texts || results.empty())
        return status;
    if (!texts->Allocate(static_cast<std::int32_t>(results.size())))
        return 615;
    for (std::size_t i = 0; i < results.size(); ++i)
        (*texts)[static_cast<std::int32_t>(i)] = std::move(results[i]);
    return status;
}

int CLocalProtocols::ImportCatalogFromCD(CLocalDatabase* db, const char* source, CDBFolderRootRec* root,
                                         std::int32_t word)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::Exclusive,
                       [&](MaintenanceCalls* calls) { return calls->ImportCatalogFromCD(source, root, word); });
}

int CLocalProtocols::RemoveFolderContents(CLocalDatabase* db, std::int64_t folderId)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::Exclusive,
                       [&](MaintenanceCalls* calls) { return calls->RemoveFolderContents(folderId); });
}

int CLocalProtocols::UpgradeDatabase(CLocalDatabase* db)
{
    NoticeFlushGuard guard(sink_, &queue_);
    // Without a ticket the catalogue is opened in the upgrade mode: an older catalogue cannot be
    // opened with its tables, and the upgrade runs only in that mode.
    return Maintenance(
        db, Rule::Exclusive, [](MaintenanceCalls* calls) { return calls->UpgradeDatabase(); }, 3);
}

int CLocalProtocols::GetBackupSize(CLocalDatabase* db, CDBBackupUnitRec* unit, double* databaseBytes,
                                   double* thumbnailBytes, double* pictureBytes, std::int32_t* pictureCount)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::AlwaysOpen, [&](MaintenanceCalls* calls) {
        return calls->GetBackupSize(unit, databaseBytes, thumbnailBytes, pictureBytes, pictureCount);
    });
}

int CLocalProtocols::AddBackupUnit(CLocalDatabase* db, std::int64_t existingRunId, CDBBackupUnitRec* unit)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::AlwaysOpen,
                       [&](MaintenanceCalls* calls) { return calls->AddBackupUnit(existingRunId, unit); });
}

int CLocalProtocols::RemoveBackupUnit(CLocalDatabase* db, std::int64_t unitId)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::AlwaysOpen, [&](MaintenanceCalls* calls) { return calls->RemoveBackupUnit(unitId); });
}

int CLocalProtocols::GetBackupAssets(CLocalDatabase* db, std::int64_t unitId,
                                     CollectionClass<CDBBackupAssetRec>* assets)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::AlwaysOpen,
                       [&](MaintenanceCalls* calls) { return calls->GetBackupAssets(unitId, assets); });
}

int CLocalProtocols::AddBackupAssetInfo(CLocalDatabase* db, std::int64_t unitId, CDBBackupAssetRec* asset)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::AlwaysOpen,
                       [&](MaintenanceCalls* calls) { return calls->AddBackupAssetInfo(unitId, asset); });
}

int CLocalProtocols::AddBackupSpanDiscID(CLocalDatabase* db, std::int64_t unitId, std::int64_t discId)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return Maintenance(db, Rule::AlwaysOpen,
                       [&](MaintenanceCalls* calls) { return calls->AddBackupSpanDiscID(unitId, discId); });
}
