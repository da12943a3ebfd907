#pragma once
// CDBMaintenanceInterface: the whole-catalogue jobs of the maintenance tool and the backup and
// restore wizards. Its operations fall into three groups, each in a source file of its own:
// moving catalogues in and out (export, import, merge, conversion), keeping a catalogue healthy
// (orphans, packing, folder contents, special folders, upgrade), and backup and restore.
//
// Threads: used by the thread that holds the connection; no lock of its own. The long jobs run on
// a worker thread and report through a ProgressQueue.

#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/TableRecords.h"
#include "core/DBRecords.h"
#include "platform/files/Volumes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDBConnectionCore;

class CDBMaintenanceInterface {
public:
    explicit CDBMaintenanceInterface(CDBConnectionCore* core);

    CDBConnectionCore* Core() const { return core_; }

    // ---- Export, import and conversion (MaintenanceExchange.cpp) ----
    //
    // With a queue, each ends with the final message (no payload, DB_SERVICE_SUCCESS for
    // success, else the status, at 100), except a conversion that ran: its converter reports.
    // A successful import or conversion raises the catalogue-changed notice (255).

    // format 0: the exchange document at path (items: 1 categories, 2 keywords, 4 image
    // information of the listed pictures, every picture for none); format 1: an exported
    // catalogue folder (only the listed pictures when there are some). The two folder texts
    // are the user's documents and desktop folders, which exported paths are made portable
    // against. DB_STATUS_BAD_ARGUMENT for a null path or another format,
    // DB_STATUS_NEEDS_EXCLUSIVE unless the connection is exclusive.
    int ExportCatalog(int format, int value, int items, const char* path, const std::int64_t* ids, int count,
                      const char* myDocuments, const char* desktop, ProgressQueue* queue);
    // format 0: the exchange document at source; format 1: the exported catalogue folder
    // source, merged (a disc catalogue refused with DB_STATUS_DISC_CATALOGUE). options are the
    // merge or import options, rootValue the icon of categories the import makes.
    // DB_STATUS_READ_ONLY on a read-only connection.
    int ImportCatalog(int format, const char* source, int options, int rootValue, int stepOffset,
                      ProgressQueue* queue);
    // The other open catalogue merged table by table into this one.
    int ImportCatalogFromConnection(class CDBConnection* other, int options, ProgressQueue* queue);
    // The catalogue of a disc in folder merged into this one; options must not be 0.
    int ImportCatalogFromCD(const char* folder, int options, int stepOffset, ProgressQueue* queue);
    // Converts an older catalogue (kind 1: sourcePath; 2: sourcePath and secondPath; 3:
    // sourcePath and third, a disc catalogue refused with DB_STATUS_DISC_CATALOGUE unless
    // force) into this one. Messages go to the caller's list only without a queue; the list is
    // the caller's whatever the outcome. DB_STATUS_BAD_ARGUMENT for a missing argument,
    // DB_STATUS_NEEDS_EXCLUSIVE, DB_STATUS_NO_CATALOGUE for another kind,
    // DB_STATUS_NOT_SUPPORTED when no converter is installed (LegacyCatalogConverter.h). info
    // names the fields the old values go to (LegacyConverterArguments::info).
    int ConvertDatabase(int kind, const char* sourcePath, const char* secondPath, const char* third,
                        std::vector<std::string>* messages, ProgressQueue* queue, int force,
                        const CDBCatalogInfoRec* info = nullptr);
    // Converts the catalogue of one offline disc (source and second) under a root of its own.
    // DB_STATUS_BAD_ARGUMENT for a missing argument, DB_STATUS_NEEDS_EXCLUSIVE unless exclusive.
    int ConvertAmbryx(const char* discId, const char* discName, int value, const char* source, const char* second,
                      ProgressQueue* queue);

    // ---- Orphans, optimisation, folder contents, special folders, upgrade (MaintenanceJobs.cpp) ----

    // The pictures to test for missing files, handed to the client in batches.
    using OrphanAssetCheckRecCollection = RecordsPayload<CDBOrphanAssetCheckRec>;

    // The live pictures of folders on roots of type "Local", with their full paths. Without a
    // queue they go into records; with one they are posted in batches of 50 (status 0, progress
    // of the pictures walked), the last batch with DB_SERVICE_SUCCESS at 100, or no batch and
    // the failure at 100. A refused post drops that batch and the walk goes on.
    // DB_STATUS_BAD_ARGUMENT with neither.
    int GetOrphanAssetCheckRecMap(OrphanAssetCheckRecCollection* records, ProgressQueue* queue);
    // Exclusive only. Deletes the pictures, then the folders that the folder assets stand for
    // (with everything below them) and the folder assets; ids already gone are passed over.
    // Change notice 15 at the end.
    int RemoveOrphans(const std::int64_t* folderAssetIds, std::int32_t folderAssetCount, const std::int64_t* assetIds,
                      std::int32_t assetCount);
    // Exclusive only. Deletes every picture below the folders that the folder assets stand for;
    // the folders and the folder assets stay. Change notice 15 at the end.
    int RemoveFolderContents(const std::int64_t* folderAssetIds, std::int32_t count);
    // Exclusive only. 0x2 packs every table, 0x4 (only with 0x2) also compresses the memos and
    // packs the thumbnail tables, 0x1 without 0x2 reindexes every table. Progress texts
    // "<step>,<text>" on the queue, ending with the final message.
    int OptimizeDB(unsigned flags, ProgressQueue* queue);
    // Gives the catalogued folder at oldPath the place newPath (a root is registered for
    // newPath's mount point when the catalogue has none). Nothing changes, with success, when
    // oldPath is not catalogued.
    int RebindSpecialFolder(const char* newPath, const char* oldPath);
    // Registers the root that holds path: "//server" (type "Remote", catalogue root path
    // "Remote\server") for a network path, else the mount point (type "Removable" or "Local",
    // catalogue root path "<type>\<serial as %08X>"), with its top folder.
    int AddFolderRoot(const char* path, std::int64_t* rootId);
    // The same for a volume already looked up.
    int AddFolderRoot(const char* path, const files::VolumeInfo& volume, std::int64_t* rootId);
    // Adds to ids (id -> id) every live picture in the folders of roots of type "Ambryx"
    // (catalogued offline discs).
    int GetAmbryxAssetIDs(Int64Map<std::int64_t>* ids);
    // Connection mode 3 only (DB_STATUS_NEEDS_UPGRADE_MODE otherwise). DB_STATUS_VERSION_NEWER,
    // writing nothing, for a catalogue newer than 1.0.0; else "ver.bin" is written.
    int UpgradeDatabase();
    // The catalogued folder at path: true with its id.
    bool FindCataloguedFolder(const char* path, std::int64_t* folderId);

    // ---- Backup and restore (BackupRestore.cpp) ----

    // Every run with its set, in run id order.
    int GetBackupList(std::vector<CDBBackupUnitRec>* units);
    // A run of the set of existingRunId, or of a new set for 0; unit id, root id and date (UTC)
    // come back in unit.
    int AddBackupUnit(std::int64_t existingRunId, CDBBackupUnitRec* unit);
    // The run with the pictures it recorded, and its set when it was the set's last run. The
    // first failing delete is answered; DB_STATUS_NOT_FOUND without the run.
    int RemoveBackupUnit(std::int64_t runId);
    int AddBackupAssetInfo(std::int64_t runId, const std::vector<CDBBackupAssetRec>* assets);
    // Writes the span id into the run (locked while written); DB_STATUS_NOTHING_TO_BACK_UP
    // without the run.
    int AddBackupSpanDiscID(std::int64_t runId, std::int64_t spanId);
    // The pictures the run is to write (source path the picture's full path) and, with an empty
    // path, those that left the set since its previous run.
    int GetBackupAssets(std::int64_t runId, std::vector<CDBBackupAssetRec>* assets);
    // The newest copy of each picture of the runs: the run's location, the picture's current
    // path, the run's id in place of the picture's (0 for a picture no longer catalogued) and
    // the read-only and hidden flags.
    int GetRestoreAssets(CDBIDVector* runs, std::vector<CDBBackupAssetRec>* assets);
    // The pictures of the set (unit: root id, type flags, folder; the folder's id comes back);
    // with a previous run's date (UTC; zero for a full backup) only those changed since or never
    // backed up, and in removed those backed up before that are no longer selected.
    int GetBackupAssetIDs(CDBBackupUnitRec* unit, const FILETIME& previous, CDBIDVector* selected,
                          CDBIDVector* removed);
    // What a run of the set would write; DB_STATUS_NO_CATALOGUE when the catalogue's database
    // or thumbnail files are not found.
    int GetBackupSize(CDBBackupUnitRec* unit, double* databaseBytes, double* thumbnailBytes, double* pictureBytes,
                      std::int32_t* pictureCount);
    // Exclusive only. Copies the catalogue's files for the run into destination with progress;
    // each file appears under its name only when complete, and a failed copy takes every file
    // of the list away again (DB_STATUS_FILE_ERROR). The tables are closed meanwhile.
    int BackupCatalog(std::int64_t runId, const char* destination, int leaveOutThumbnails, ProgressQueue* queue);
    // The backup work table (made by BackupInit, closed by BackupUninit) and the table export
    // of the catalogue into destination, which appears only when complete.
    int BackupInit();
    int BackupAddAssetBackupRecs(const CDBBackupAssetRec* records, std::int32_t count);
    int BackupCatalog(const char* destination, unsigned flags, std::int32_t second, std::int32_t third,
                      ProgressQueue* queue);
    int BackupUninit();
    // Exclusive only. Puts the restored catalogue in restoredFolder in the catalogue's place and
    // reopens it; on any failure the original catalogue is back in place and open. The original
    // is deleted only once the restored catalogue has opened.
    int RestoreCatalog(const char* restoredFolder);
    // Not offered: DB_STATUS_NOT_SUPPORTED.
    int RestoreCatalog(const char* path, std::int32_t number, ProgressQueue* queue);
    int RestoreGenerateRestoreRecs(const char* path, std::int32_t number, ProgressQueue* queue);
    int BackupGenerateBackupRecs(CollectionClass<CDBBackupAssetRec>* records, ProgressQueue* queue);
    int GetLastFullBackupInfo(DBFileTime* when, std::string* where);
    int GetLastIncrementalBackupInfo(DBFileTime* when, std::string* where);
    // The folder rename the restore swap uses (a failing one shows how the swap recovers): an
    // errno value, 0 on success.
    using FolderMover = std::function<int(const std::string& from, const std::string& to)>;
    void SetFolderMover(FolderMover mover);

private:
    CDBConnectionCore* core_;

    // ---- State of export, import and conversion ----

    // ---- State of the maintenance jobs ----
    int ExclusiveStatus() const;

    // ---- State of backup and restore ----
    FolderMover mover_;
    int SwapFolders(const std::string& catalogue, const std::string& restored);
    int CopyCatalogueFiles(const std::vector<CDBBackupAssetRec>& copies, double total, double done,
                           ProgressQueue* queue);
    int CopyOfflineThumbnails(const std::string& target, double databaseTotal, double& thumbnailTotal,
                              ProgressQueue* queue);
};
