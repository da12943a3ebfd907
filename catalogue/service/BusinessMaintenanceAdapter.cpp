// The service's whole-catalogue calls (export, maintenance, backup and restore) over the
// business layer.
#include "catalogue/service/BusinessAdapters.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/tables/ProgressQueue.h"
#include "core/DBStatus.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The whole-catalogue work: the export into a catalogue folder, which the catalogue object does,
// and the maintenance, backup and restore jobs of the maintenance interface. Like every long
// operation an export ends its progress stream with a final message (513 or its failure).
class MaintenanceAdapter : public UnbuiltMaintenanceCalls {
public:
    explicit MaintenanceAdapter(CDBConnection& connection) : connection_(connection) {}

    // The export's destination is the file argument; format 1 exports into a catalogue folder
    // (partial when ids are given) with the number as its options and the last two texts as its
    // "MyDocuments" and "Desktop" texts. Format 0 writes the exchange document of the parts that
    // the text names in decimal (1 categories, 2 keywords, 4 selected items), of the items of
    // the number's kind.
    int ExportCatalog(const char* file, std::int32_t number, std::int32_t format, const char* text,
                      const std::int64_t* ids, std::int32_t count, const char* text2, const char* text3,
                      ProgressQueue* progress) override
    {
        if (format == 0)
            return Maintenance().ExportCatalog(0, number, text ? std::atoi(text) : 0, file, ids, count, text2, text3,
                                               progress);
        CDBProgressStepper reporter(progress);
        const int status = Export(file, number, format, ids, count, text2, text3, &reporter);
        reporter.SetStatus(status == DB_STATUS_SUCCESS ? DB_SERVICE_SUCCESS : status);
        return status;
    }
    // Format 0 reads an exchange document, 1 merges an exported catalogue folder; the number is
    // the import's options.
    int ImportCatalog(const char* file, const char* text, std::int32_t format, std::int32_t number, const char* text2,
                      const char* text3, ProgressQueue* progress) override
    {
        return Maintenance().ImportCatalog(format, file, number, 0, 0, progress);
    }
    // The conversion of an earlier catalogue into this one: version is the source's kind (1 an
    // image database file, 2 the same with its ExtendedDB folder as secondPath, 3 a 6.x catalogue
    // folder). The old values go to the fields the record names (the catalogue's own ones for a
    // missing or zeroed record). A disc catalogue is
    // converted only by the waiting call, which the offline-disc import makes for its discs; the
    // asynchronous conversion of the database wizard refuses one. The texts get the converter's
    // messages when the call waits for its end.
    int ConvertDatabase(int version, const char* sourcePath, std::int32_t, CDBCatalogInfoRec* info,
                        ProgressQueue* progress, std::vector<std::string>* texts, int synchronous,
                        const char* secondPath) override
    {
        return Maintenance().ConvertDatabase(version, sourcePath, secondPath, version == 3 ? sourcePath : nullptr,
                                             texts, progress, synchronous ? 1 : 0, info);
    }
    // The other catalogue is the one in folder path (the database wizard's temporary catalogue
    // of a conversion); number holds the merge options. The other catalogue is only read.
    int ImportCatalogFromConnection(std::int32_t number, const char* path, std::int32_t*,
                                    ProgressQueue* progress) override
    {
        CDBConnection other;
        const int opened = path && *path ? other.Connect(path, DB_MODE_SHARED) : DB_STATUS_BAD_ARGUMENT;
        if (opened != DB_STATUS_SUCCESS) {
            CDBProgressStepper reporter(progress);
            reporter.SetStatus(opened);
            return opened;
        }
        const int status = Maintenance().ImportCatalogFromConnection(&other, number, progress);
        other.Disconnect();
        return status;
    }
    // The map stays the caller's: the imports on this connection use it until the caller hands
    // over none.
    int SetImageTypeMap(const ImageTypeMap* map) override
    {
        return connection_.GetAssetInterface()->SetImageTypeMap(map);
    }
    int BackupInit() override { return Maintenance().BackupInit(); }
    int BackupUninit() override { return Maintenance().BackupUninit(); }
    int BackupAddAssetBackupRecs(CDBBackupAssetRec* records, std::int32_t count) override
    {
        return Maintenance().BackupAddAssetBackupRecs(records, count);
    }
    // The table export of a backup: every table copied into the target with "ver.bin".
    int BackupCatalog(const char* target, std::int32_t flags, std::int32_t word1, std::int32_t word2) override
    {
        return Maintenance().BackupCatalog(target, static_cast<unsigned>(flags), word1, word2, nullptr);
    }
    // The background backup of the catalogue's own files for a backup run: the run's id is the
    // backup value and the caller's number goes in as the leave-out-thumbnails flag.
    int CopyCatalogFiles(std::int64_t backupValue, const char* destination, std::int32_t* number,
                         ProgressQueue* progress) override
    {
        return Maintenance().BackupCatalog(backupValue, destination, number ? *number : 0, progress);
    }
    int GetBackupSize(CDBBackupUnitRec* unit, double* databaseBytes, double* thumbnailBytes, double* pictureBytes,
                      std::int32_t* pictureCount) override
    {
        return Maintenance().GetBackupSize(unit, databaseBytes, thumbnailBytes, pictureBytes, pictureCount);
    }
    int GetBackupList(std::vector<CDBBackupUnitRec>* units) override { return Maintenance().GetBackupList(units); }
    int AddBackupUnit(std::int64_t existingRunId, CDBBackupUnitRec* unit) override
    {
        return Maintenance().AddBackupUnit(existingRunId, unit);
    }
    int GetRestoreAssets(CDBIDVector* runs, std::vector<CDBBackupAssetRec>* assets) override
    {
        return Maintenance().GetRestoreAssets(runs, assets);
    }
    int GetOrphanAssetCheckRecMap(ProgressQueue* progress) override
    {
        return Maintenance().GetOrphanAssetCheckRecMap(nullptr, progress);
    }
    int OptimizeDB(std::int32_t options, ProgressQueue* progress) override
    {
        return Maintenance().OptimizeDB(static_cast<unsigned>(options), progress);
    }
    int RemoveOrphans(const std::int64_t* assetIds, std::int32_t assetCount, const std::int64_t* folderIds,
                      std::int32_t folderCount) override
    {
        return Maintenance().RemoveOrphans(folderIds, folderCount, assetIds, assetCount);
    }
    // The id is that of the folder's own asset, as the orphan check lists it.
    int RemoveFolderContents(std::int64_t folderId) override
    {
        return Maintenance().RemoveFolderContents(&folderId, 1);
    }
    int UpgradeDatabase() override { return Maintenance().UpgradeDatabase(); }
    int RebindSpecialFolder(const char* oldPath, const char* newPath) override
    {
        return Maintenance().RebindSpecialFolder(newPath, oldPath);
    }
    int ReplaceCatalogFolder(const char* restoredFolder) override
    {
        return Maintenance().RestoreCatalog(restoredFolder);
    }
    int RemoveBackupUnit(std::int64_t unitId) override { return Maintenance().RemoveBackupUnit(unitId); }
    int GetBackupAssets(std::int64_t unitId, CollectionClass<CDBBackupAssetRec>* assets) override
    {
        if (!assets)
            return DB_STATUS_BAD_ARGUMENT;
        std::vector<CDBBackupAssetRec> list;
        const int status = Maintenance().GetBackupAssets(unitId, &list);
        for (const CDBBackupAssetRec& record : list) {
            auto copy = std::make_unique<CDBBackupAssetRec>(record);
            if (assets->Add(record.assetId, copy.get()))
                copy.release();
        }
        return status;
    }
    int AddBackupAssetInfo(std::int64_t unitId, CDBBackupAssetRec* asset) override
    {
        if (!asset)
            return DB_STATUS_BAD_ARGUMENT;
        const std::vector<CDBBackupAssetRec> one{*asset};
        return Maintenance().AddBackupAssetInfo(unitId, &one);
    }
    int AddBackupSpanDiscID(std::int64_t unitId, std::int64_t discId) override
    {
        return Maintenance().AddBackupSpanDiscID(unitId, discId);
    }

private:
    int Export(const char* file, std::int32_t number, std::int32_t format, const std::int64_t* ids, std::int32_t count,
               const char* text2, const char* text3, CDBProgressStepper* reporter)
    {
        if (!file || count < 0 || (count > 0 && !ids))
            return DB_STATUS_BAD_ARGUMENT;
        if (connection_.GetConnectionMode() != DB_MODE_EXCLUSIVE)
            return DB_STATUS_NEEDS_EXCLUSIVE;
        if (format != 1)
            return DB_STATUS_BAD_ARGUMENT;
        Int64IdList list;
        list.AddRange(ids, count);
        return connection_.GetCore().GetCatalog()->ExportCatalogToFolder(number, file, count > 0 ? &list : nullptr,
                                                                         count > 0 ? 1 : 0, text2, text3, reporter);
    }
    CDBMaintenanceInterface& Maintenance() { return *connection_.GetMaintenanceInterface(); }

    CDBConnection& connection_;
};

} // namespace

std::unique_ptr<MaintenanceCalls> MakeMaintenanceAdapter(CDBConnection& connection)
{
    return std::make_unique<MaintenanceAdapter>(connection);
}
