// Backup and restore of CDBMaintenanceInterface: the bookkeeping of backup sets, runs and the
// pictures each run wrote; which pictures a full or incremental run takes; the copy of the
// catalogue's own files; and the swap of a restored catalogue into the catalogue's place.
//
// Nothing a backup writes appears under its final name before it is complete: single files go
// through a temporary file beside them, folders are filled under a temporary name and renamed.
// Dates are compared in UTC: the runs' dates and the pictures' modification times both are.

#include "catalogue/operations/MaintenanceInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/QueryInterface.h"
#include "catalogue/operations/ThumbnailInterface.h"
#include "catalogue/tables/AssetMoveTable.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/BackupTables.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TempTable.h"
#include "catalogue/tables/ThumbTable.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <strings.h>
#include <sys/stat.h>

namespace {

enum : std::int32_t {
    kSetUncountedThumbs = 0x001,
    kSetAllThumbs = 0x002,
    kSetOfflineThumbs = 0x004,
    kSetNoPictures = 0x008,
    kSetArchive = 0x010,
    kSetMedia = 0x020,
    kSetImage = 0x040,
    kSetLocalRoots = 0x080,
    kSetLocalAndRemoteRoots = 0x100,
};

std::string WithoutSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// One file of the catalogue folder.
struct CatalogueFile {
    std::string name;
    double size = 0;
    bool thumbnail = false;
};

bool HasCatalogueExtension(const std::string& name)
{
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    const char* extension = name.c_str() + dot;
    for (const char* known : {".cdx", ".dbf", ".fpt", ".bin"})
        if (strcasecmp(extension, known) == 0)
            return true;
    return false;
}

// The table and "ver.bin" files of the folder; false when it cannot be listed.
bool ListCatalogueFiles(const std::string& folder, std::vector<CatalogueFile>& list)
{
    std::vector<std::string> names;
    if (files::ListFolder(folder, &names) != ERROR_SUCCESS)
        return false;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st;
        if (!HasCatalogueExtension(name) || stat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        CatalogueFile file;
        file.name = name;
        file.size = static_cast<double>(st.st_size);
        file.thumbnail = strncasecmp(name.c_str(), "thumb", 5) == 0 && strncasecmp(name.c_str(), "thumbdefn", 9) != 0;
        list.push_back(file);
    }
    return true;
}

// The full paths of folders, by folder id, as the backup lists them.
class FolderPaths {
public:
    explicit FolderPaths(CDBCatalog& catalog) : catalog_(catalog) {}

    int Load()
    {
        FolderRootRecCollection roots(true);
        int status = catalog_.FolderRoot().GetRootList(&roots, false);
        for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < roots.GetCount(); ++i)
            rootNames_[roots.GetAt(i)->folderRootId] = roots.GetAt(i)->name;
        return status;
    }

    // The folder's full path ending with '/'; empty when it cannot be read.
    std::string Get(std::int64_t folderId)
    {
        auto known = paths_.find(folderId);
        if (known != paths_.end())
            return known->second;
        CDBFolderRec folder;
        folder.folderId = folderId;
        std::string path;
        if (catalog_.Folder().GetFolderRecord(folder) == DB_STATUS_SUCCESS) {
            std::string relative = "\\";
            if (folder.parentId != 0) {
                relative.clear();
                catalog_.Folder().GetRelativePath(folderId, relative);
            }
            std::string root = WithoutSlash(rootNames_[folder.folderRootId]);
            if (root == "/")
                root.clear();
            path = root + CDBFolderTable::PosixPathFromCatalogue(relative);
            if (path.empty() || path.back() != '/')
                path += '/';
        }
        paths_.emplace(folderId, path);
        return path;
    }

private:
    CDBCatalog& catalog_;
    std::map<std::int64_t, std::string> rootNames_;
    std::map<std::int64_t, std::string> paths_;
};

// Positions the Asset table on the live asset; false when there is none.
bool SeekAsset(CDBAssetTable& assets, std::int64_t assetId)
{
    int found = 0;
    return assets.FindByID(assetId, found, 1) == DB_STATUS_SUCCESS && found;
}

// The folder's id and those below it, appended to folderIds.
int CollectTree(CDBFolderTable& folders, std::int64_t folderId, Int64IdList& folderIds)
{
    Int64IdList subtree;
    int status = folders.CollectSubtreeIDs(folderId, subtree);
    if (status == DB_STATUS_SUCCESS)
        folderIds.Append(subtree);
    return status;
}

// The folder BKR_FLDR names: the root whose name is the longest mount point (or "//server")
// above it, and its top folder or the folder below; 0 when it is not catalogued.
int FindSetFolder(CDBFolderTable& folders, const std::string& path, std::int64_t& folderId)
{
    folderId = 0;
    std::int64_t rootId = 0;
    std::string below;
    int status = folders.FindRootAbove(path, rootId, below);
    if (status == DB_STATUS_NOT_FOUND)
        return DB_STATUS_SUCCESS;
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (below.empty() || below == "/")
        status = folders.FindRootFolder(rootId, folderId);
    else {
        int created = 0;
        status = folders.ResolvePath(rootId, below, false, false, created, folderId, nullptr);
    }
    if (status == DB_STATUS_NOT_FOUND) {
        folderId = 0;
        return DB_STATUS_SUCCESS;
    }
    return status;
}

bool IsZero(const FILETIME& time)
{
    return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
}

std::uint64_t Ticks(const FILETIME& time)
{
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

int RenameFolder(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Moves every entry of from into to (made when missing) by rename, "ver.bin" last, and removes
// from; an errno value on the first failure.
int MoveEntriesInto(const std::string& from, const std::string& to)
{
    if (files::CreateFolders(to) != ERROR_SUCCESS)
        return errno ? errno : EIO;
    std::vector<std::string> names;
    if (files::ListFolder(from, &names) != ERROR_SUCCESS)
        return errno ? errno : EIO;
    std::stable_partition(names.begin(), names.end(),
                          [](const std::string& name) { return name != kVersionFileName; });
    for (const std::string& name : names)
        if (std::rename((from + "/" + name).c_str(), (to + "/" + name).c_str()) != 0)
            return errno;
    files::RemoveFolderTree(from);
    return 0;
}

} // namespace

// ---- sets and runs

int CDBMaintenanceInterface::GetBackupList(std::vector<CDBBackupUnitRec>* units)
{
    if (!units)
        return DB_STATUS_BAD_ARGUMENT;
    CDBBackupUnitTable& table = core_->GetCatalog()->BackupUnit();
    return table.ForEachLiveRecord([&] {
        CDBBackupUnitRec record;
        const int status = table.ReadRecord(record);
        if (status == DB_STATUS_SUCCESS)
            units->push_back(record);
        return status;
    });
}

int CDBMaintenanceInterface::AddBackupUnit(std::int64_t existingRunId, CDBBackupUnitRec* unit)
{
    if (!unit)
        return DB_STATUS_BAD_ARGUMENT;
    return core_->GetCatalog()->BackupUnit().AddRecord(existingRunId, *unit);
}

int CDBMaintenanceInterface::RemoveBackupUnit(std::int64_t runId)
{
    CDBCatalog& catalog = *core_->GetCatalog();
    CDBBackupUnitTable& units = catalog.BackupUnit();
    int found = 0;
    int status = units.FindByID(runId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_NOT_FOUND;
    const std::int64_t setId = units.GetFieldInt64(units.FindColumn("BKR_ID"));
    status = units.DeleteByID(runId);
    if (status != DB_STATUS_SUCCESS)
        return status;

    // The run's pictures, through its index.
    CDBJoinBackupAssetTable& joins = catalog.JoinBackupAsset();
    Int64IdList rows;
    d4tagSelect(joins.GetDataHandle(), joins.FindTag("BK_ID_TAG"));
    FIELD4* idColumn = joins.FindColumn("ID");
    int rc = joins.SeekNumber(runId);
    for (; rc == 0; rc = joins.SeekNextNumber(runId))
        rows.Add(joins.GetFieldInt64(idColumn));
    if (rc < 0)
        return joins.ToStatus(rc);
    std::int64_t rowId = 0;
    for (bool more = rows.First(&rowId); more; more = rows.Next(&rowId)) {
        status = joins.DeleteByID(rowId);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }

    // A set goes with its last run.
    if (setId <= 0)
        return DB_STATUS_SUCCESS;
    CDBIDVector others;
    status = units.GetUnitIDsOfRoot(setId, &others);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return others.Count() == 0 ? catalog.BackupRoot().DeleteByID(setId) : DB_STATUS_SUCCESS;
}

int CDBMaintenanceInterface::AddBackupAssetInfo(std::int64_t runId, const std::vector<CDBBackupAssetRec>* assets)
{
    if (!assets)
        return DB_STATUS_BAD_ARGUMENT;
    return core_->GetCatalog()->JoinBackupAsset().AddAssets(runId, *assets);
}

int CDBMaintenanceInterface::AddBackupSpanDiscID(std::int64_t runId, std::int64_t spanId)
{
    CDBBackupUnitTable& units = core_->GetCatalog()->BackupUnit();
    int status = units.LockLiveRecord(runId);
    if (status == DB_STATUS_NOT_FOUND)
        return DB_STATUS_NOTHING_TO_BACK_UP;
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = units.SetFieldInt64(units.FindColumn("BKU_SPAN"), spanId);
    if (status == DB_STATUS_SUCCESS)
        status = units.WriteRecord();
    return units.UnlockRecord(status);
}

// ---- what a run takes

int CDBMaintenanceInterface::GetBackupAssetIDs(CDBBackupUnitRec* unit, const FILETIME& previous,
                                               CDBIDVector* selected, CDBIDVector* removed)
{
    if (!unit || !selected || !removed)
        return DB_STATUS_BAD_ARGUMENT;
    CDBCatalog& catalog = *core_->GetCatalog();
    CDBFolderTable& folders = catalog.Folder();
    FolderRootRecCollection roots(true);
    int status = catalog.FolderRoot().GetRootList(&roots, false);
    if (status != DB_STATUS_SUCCESS)
        return status;

    Int64IdList folderIds;
    if (unit->typeFlags & (kSetLocalRoots | kSetLocalAndRemoteRoots)) {
        const bool remoteToo = (unit->typeFlags & kSetLocalAndRemoteRoots) != 0;
        for (std::int32_t i = 0; i < roots.GetCount(); ++i) {
            const std::string& type = roots.GetAt(i)->rootType;
            if (strcasecmp(type.c_str(), "Local") != 0 && !(remoteToo && strcasecmp(type.c_str(), "Remote") == 0))
                continue;
            std::int64_t top = 0;
            if (folders.FindRootFolder(roots.GetAt(i)->folderRootId, top) != DB_STATUS_SUCCESS)
                continue;
            status = CollectTree(folders, top, folderIds);
            if (status != DB_STATUS_SUCCESS)
                return status;
        }
    } else {
        if (unit->folder.empty())
            return DB_STATUS_NOTHING_TO_BACK_UP;
        std::int64_t folderId = 0;
        status = FindSetFolder(folders, unit->folder, folderId);
        if (status != DB_STATUS_SUCCESS)
            return status;
        unit->folderId = folderId;
        if (folderId != 0) {
            status = CollectTree(folders, folderId, folderIds);
            if (status != DB_STATUS_SUCCESS)
                return status;
        }
    }
    if (folderIds.Count() == 0)
        return DB_STATUS_SUCCESS;

    // The file types of the chosen asset types.
    AssetTypeRecCollection assetTypes(true);
    status = catalog.AssetType().GetRecordList(assetTypes);
    if (status != DB_STATUS_SUCCESS)
        return status;
    Int64IdList fileTypes;
    const std::pair<std::int32_t, const char*> kinds[] = {{kSetImage, "Image"}, {kSetMedia, "Media"},
                                                          {kSetArchive, "Archive"}};
    for (const auto& [flag, name] : kinds) {
        if (!(unit->typeFlags & flag))
            continue;
        for (std::int32_t i = 0; i < assetTypes.GetCount(); ++i) {
            if (strcasecmp(assetTypes.GetAt(i)->name.c_str(), name) != 0)
                continue;
            FileTypeRecCollection list(true);
            status = catalog.JoinAssetTypeFileType().GetFileTypeListForAssetType(assetTypes.GetAt(i)->assetTypeId, list);
            if (status != DB_STATUS_SUCCESS)
                return status;
            for (std::int32_t j = 0; j < list.GetCount(); ++j)
                fileTypes.Add(list.GetAt(j)->fileTypeId);
            break;
        }
    }
    if (fileTypes.Count() == 0)
        return DB_STATUS_NOTHING_TO_BACK_UP;

    CDBTempTable listedFolders(core_);
    CDBTempTable listedTypes(core_);
    status = listedFolders.Create();
    if (status == DB_STATUS_SUCCESS)
        status = listedFolders.AddIDs(folderIds);
    if (status == DB_STATUS_SUCCESS)
        status = listedTypes.Create();
    if (status == DB_STATUS_SUCCESS)
        status = listedTypes.AddIDs(fileTypes);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBAssetTable& assets = catalog.Asset();
    Int64IdList chosen;
    {
        d4tagSelect(assets.GetDataHandle(), assets.FindTag("ID_ND_TAG"));
        RelationQuery relation(assets);
        status = relation.AddSlave(listedFolders, "FOLDER_ID", "TEMPID_TAG");
        if (status == DB_STATUS_SUCCESS)
            status = relation.AddSlave(listedTypes, "FILE_TP_ID", "TEMPID_TAG");
        if (status == DB_STATUS_SUCCESS)
            status = relation.SetQuery(".NOT. DELETED()");
        FIELD4* idColumn = assets.FindColumn("ASSET_ID");
        if (status == DB_STATUS_SUCCESS)
            status = relation.ForEach([&] {
                chosen.Add(assets.GetFieldInt64(idColumn));
                return DB_STATUS_SUCCESS;
            });
    }
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (chosen.Count() == 0 || IsZero(previous)) {
        selected->Append(chosen);
        return DB_STATUS_SUCCESS;
    }

    // An incremental run: what changed since the previous run or was never backed up, and
    // what the earlier runs hold that is no longer chosen.
    CDBIDVector runs;
    status = catalog.BackupUnit().GetUnitIDsOfRoot(unit->rootId, &runs);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (runs.Count() == 0)
        return DB_STATUS_FILE_ERROR;
    std::map<std::int64_t, std::int64_t> backedUp;
    status = catalog.JoinBackupAsset().GetBackedUpAssetIDs(runs, backedUp);
    if (status != DB_STATUS_SUCCESS)
        return status;
    FIELD4* modifiedColumn = assets.FindColumn("FTMODIFIED");
    std::set<std::int64_t> chosenSet;
    std::int64_t id = 0;
    for (bool more = chosen.First(&id); more; more = chosen.Next(&id)) {
        chosenSet.insert(id);
        if (!SeekAsset(assets, id))
            continue;
        FILETIME modified{};
        assets.GetDateTime(modifiedColumn, modified);
        if (Ticks(modified) > Ticks(previous) || backedUp.count(id) == 0)
            selected->Add(id);
    }
    for (const auto& entry : backedUp)
        if (chosenSet.count(entry.first) == 0)
            removed->Add(entry.first);
    return DB_STATUS_SUCCESS;
}

int CDBMaintenanceInterface::GetBackupAssets(std::int64_t runId, std::vector<CDBBackupAssetRec>* assets)
{
    if (!assets)
        return DB_STATUS_BAD_ARGUMENT;
    CDBCatalog& catalog = *core_->GetCatalog();
    CDBBackupUnitTable& units = catalog.BackupUnit();
    int found = 0;
    int status = units.FindByID(runId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_NOT_FOUND;
    CDBBackupUnitRec unit;
    status = units.ReadRecord(unit);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (unit.typeFlags & kSetNoPictures)
        return DB_STATUS_NOTHING_TO_BACK_UP;
    FILETIME previous{};
    status = units.GetLastBackupDate(previous, &unit);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBIDVector selected;
    CDBIDVector removed;
    status = GetBackupAssetIDs(&unit, previous, &selected, &removed);
    if (status != DB_STATUS_SUCCESS || (selected.Count() == 0 && removed.Count() == 0))
        return status;

    FolderPaths paths(catalog);
    status = paths.Load();
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBAssetTable& assetTable = catalog.Asset();
    std::int64_t id = 0;
    for (bool more = selected.First(&id); more; more = selected.Next(&id)) {
        if (!SeekAsset(assetTable, id))
            continue;
        CDBBackupAssetRec record;
        record.assetId = id;
        std::string name;
        assetTable.GetFieldString(assetTable.FindColumn("NAME"), name);
        record.sourcePath = paths.Get(assetTable.GetFieldInt64(assetTable.FindColumn("FOLDER_ID"))) + name;
        assets->push_back(record);
    }
    for (bool more = removed.First(&id); more; more = removed.Next(&id)) {
        CDBBackupAssetRec record;
        record.assetId = id;
        assets->push_back(record);
    }
    return DB_STATUS_SUCCESS;
}

int CDBMaintenanceInterface::GetRestoreAssets(CDBIDVector* runs, std::vector<CDBBackupAssetRec>* assets)
{
    if (!runs || !assets)
        return DB_STATUS_BAD_ARGUMENT;
    CDBCatalog& catalog = *core_->GetCatalog();
    std::map<std::int64_t, std::int64_t> newestRun;
    int status = catalog.JoinBackupAsset().GetBackupAssetRecs(*runs, *assets, newestRun);
    if (status != DB_STATUS_SUCCESS)
        return status;
    FolderPaths paths(catalog);
    status = paths.Load();
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBAssetTable& assetTable = catalog.Asset();
    for (CDBBackupAssetRec& record : *assets) {
        if (!SeekAsset(assetTable, record.assetId)) {
            record.assetId = 0;
            continue;
        }
        std::string name;
        assetTable.GetFieldString(assetTable.FindColumn("NAME"), name);
        record.targetPath = paths.Get(assetTable.GetFieldInt64(assetTable.FindColumn("FOLDER_ID"))) + name;
        record.flags = 0;
        if (assetTable.GetFieldInt(assetTable.FindColumn("ISREADONLY")) == 1)
            record.flags |= CDBBackupAssetRec::kReadOnly;
        if (assetTable.GetFieldInt(assetTable.FindColumn("ISHIDDEN")) == 1)
            record.flags |= CDBBackupAssetRec::kHidden;
        record.assetId = newestRun[record.assetId];
    }
    return DB_STATUS_SUCCESS;
}

int CDBMaintenanceInterface::GetBackupSize(CDBBackupUnitRec* unit, double* databaseBytes, double* thumbnailBytes,
                                           double* pictureBytes, std::int32_t* pictureCount)
{
    if (!unit || !databaseBytes || !thumbnailBytes || !pictureBytes || !pictureCount)
        return DB_STATUS_BAD_ARGUMENT;
    *databaseBytes = *thumbnailBytes = *pictureBytes = 0;
    *pictureCount = 0;
    CDBCatalog& catalog = *core_->GetCatalog();
    if (!(unit->typeFlags & kSetNoPictures)) {
        FILETIME previous{};
        if (unit->rootId > 0) {
            const int status = catalog.BackupUnit().GetLastBackupDate(previous, unit);
            if (status != DB_STATUS_SUCCESS)
                return status;
        }
        CDBIDVector selected;
        CDBIDVector removed;
        int status = GetBackupAssetIDs(unit, previous, &selected, &removed);
        if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
            return status;
        *pictureCount = selected.Count();
        CDBAssetTable& assets = catalog.Asset();
        std::int64_t id = 0;
        for (bool more = selected.First(&id); more; more = selected.Next(&id))
            if (SeekAsset(assets, id))
                *pictureBytes += static_cast<double>(assets.GetFieldInt64(assets.FindColumn("SIZE")));
    }
    std::vector<CatalogueFile> list;
    ListCatalogueFiles(WithoutSlash(core_->GetDBPath()), list);
    double thumbs = 0;
    for (const CatalogueFile& file : list)
        (file.thumbnail ? thumbs : *databaseBytes) += file.size;
    if (*databaseBytes == 0 || thumbs == 0) {
        *databaseBytes = 0;
        return DB_STATUS_NO_CATALOGUE;
    }
    if (unit->typeFlags & kSetAllThumbs) {
        *thumbnailBytes = thumbs;
    } else if (unit->typeFlags & kSetOfflineThumbs) {
        Int64Map<std::int64_t> offline;
        GetAmbryxAssetIDs(&offline);
        std::int64_t count = 0;
        core_->GetThumbnailInterface()->GetThumbnailCount(&count, 0);
        const double share = static_cast<double>(catalog.GetThumbTables().size()) * static_cast<double>(offline.size());
        *thumbnailBytes = count > 0 ? thumbs * share / static_cast<double>(count) : 0;
    }
    return DB_STATUS_SUCCESS;
}

// ---- the catalogue's files

int CDBMaintenanceInterface::CopyCatalogueFiles(const std::vector<CDBBackupAssetRec>& copies, double total,
                                                double done, ProgressQueue* queue)
{
    for (const CDBBackupAssetRec& copy : copies) {
        if (!CopyFileWithProgress(copy.sourcePath, copy.targetPath, total, queue, done)) {
            // A failed backup leaves none of its files behind.
            for (const CDBBackupAssetRec& written : copies)
                files::DeleteFile(written.targetPath);
            return DB_STATUS_FILE_ERROR;
        }
    }
    return DB_STATUS_SUCCESS;
}

int CDBMaintenanceInterface::BackupCatalog(std::int64_t runId, const char* destination, int leaveOutThumbnails,
                                           ProgressQueue* queue)
{
    auto finish = [queue](int status) {
        if (queue)
            queue->Post(nullptr, status == DB_STATUS_SUCCESS ? DB_SERVICE_SUCCESS : status, 100);
        return status;
    };
    int status = ExclusiveStatus();
    if (status != DB_STATUS_SUCCESS)
        return finish(status);
    if (!destination || !*destination)
        return finish(DB_STATUS_BAD_ARGUMENT);
    CDBCatalog& catalog = *core_->GetCatalog();
    CDBBackupUnitTable& units = catalog.BackupUnit();
    int found = 0;
    status = units.FindByID(runId, found, 1);
    if (status != DB_STATUS_SUCCESS || !found)
        return finish(status != DB_STATUS_SUCCESS ? status : DB_STATUS_NOTHING_TO_BACK_UP);
    CDBBackupUnitRec unit;
    status = units.ReadRecord(unit);
    if (status != DB_STATUS_SUCCESS)
        return finish(status);

    const std::string source = WithoutSlash(core_->GetDBPath());
    const std::string target = WithoutSlash(files::AbsolutePath(destination));
    std::vector<CatalogueFile> list;
    if (!ListCatalogueFiles(source, list))
        return finish(DB_STATUS_NOTHING_TO_BACK_UP);
    std::vector<CDBBackupAssetRec> copies;
    double databaseTotal = 0;
    double thumbnailTotal = 0;
    for (const CatalogueFile& file : list) {
        (file.thumbnail ? thumbnailTotal : databaseTotal) += file.size;
        if (file.thumbnail && (!(unit.typeFlags & kSetAllThumbs) || leaveOutThumbnails))
            continue;
        CDBBackupAssetRec copy;
        copy.sourcePath = source + "/" + file.name;
        copy.targetPath = target + "/" + file.name;
        copies.push_back(copy);
    }
    if (copies.empty())
        return finish(DB_STATUS_NOTHING_TO_BACK_UP);
    if (files::CreateFolders(target) != ERROR_SUCCESS)
        return finish(core_->RecordWindowsError(errno ? errno : EIO));

    double done = 0;
    if ((unit.typeFlags & kSetOfflineThumbs) && !leaveOutThumbnails) {
        status = CopyOfflineThumbnails(target, databaseTotal, thumbnailTotal, queue);
        if (status != DB_STATUS_SUCCESS)
            return finish(status);
        done = (unit.typeFlags & kSetUncountedThumbs) ? 0 : thumbnailTotal;
    }
    const bool countThumbs = !leaveOutThumbnails && !(unit.typeFlags & kSetUncountedThumbs);
    const double total = databaseTotal + (countThumbs ? thumbnailTotal : 0);

    status = catalog.CloseEngineFiles();
    if (status != DB_STATUS_SUCCESS) {
        catalog.OpenAllTables(0);
        return finish(status);
    }
    const int copied = CopyCatalogueFiles(copies, total, done, queue);
    status = catalog.OpenAllTables(0);
    return finish(status != DB_STATUS_SUCCESS ? status : copied);
}

// The thumbnails of the pictures on offline discs, each thumbnail table written beside the
// destination and moved in when complete; thumbnailTotal becomes their share of the bytes.
int CDBMaintenanceInterface::CopyOfflineThumbnails(const std::string& target, double databaseTotal,
                                                   double& thumbnailTotal, ProgressQueue* queue)
{
    CDBCatalog& catalog = *core_->GetCatalog();
    Int64Map<std::int64_t> offline;
    int status = GetAmbryxAssetIDs(&offline);
    if (status != DB_STATUS_SUCCESS)
        return status;
    const std::vector<CDBThumbTable*>& tables = catalog.GetThumbTables();
    const double toCopy = static_cast<double>(tables.size()) * static_cast<double>(offline.size());
    if (toCopy <= 0) {
        thumbnailTotal = 0;
        return DB_STATUS_SUCCESS;
    }
    std::int64_t count = 0;
    if (core_->GetThumbnailInterface()->GetThumbnailCount(&count, 0) == DB_STATUS_SUCCESS && count > 0)
        thumbnailTotal = thumbnailTotal * toCopy / static_cast<double>(count);
    const double share =
        thumbnailTotal + databaseTotal > 0 ? thumbnailTotal / (thumbnailTotal + databaseTotal) * 100 : 0;
    Int64IdList ids;
    for (const auto& entry : offline)
        ids.Add(entry.first);
    std::string staging;
    if (files::MakeTempFolder(ParentOf(target), ".thumbs-", &staging) != ERROR_SUCCESS)
        return core_->RecordWindowsError(errno ? errno : EIO);
    int posted = 0;
    for (std::size_t i = 0; status == DB_STATUS_SUCCESS && i < tables.size(); ++i) {
        status = tables[i]->ExportThumbnailsOfAssets((staging + "/").c_str(), ids, nullptr);
        const int progress = static_cast<int>(share * static_cast<double>(i + 1) / static_cast<double>(tables.size()));
        if (status == DB_STATUS_SUCCESS && queue && progress > posted) {
            posted = progress;
            if (!queue->Post(nullptr, 0, progress))
                status = DB_STATUS_CANCELLED;
        }
    }
    if (status == DB_STATUS_SUCCESS) {
        const int error = MoveEntriesInto(staging, target);
        if (error != 0)
            status = core_->RecordWindowsError(error);
    }
    files::RemoveFolderTree(staging);
    return status;
}

// ---- the backup work table and the table export

int CDBMaintenanceInterface::BackupInit()
{
    if (core_->GetConnectionMode() == DB_MODE_READ_ONLY)
        return DB_STATUS_READ_ONLY;
    return core_->GetCatalog()->GetTable(DBTableKind::AssetMoveWork)->Create();
}

int CDBMaintenanceInterface::BackupAddAssetBackupRecs(const CDBBackupAssetRec* records, std::int32_t count)
{
    auto& work = static_cast<CDBAssetMoveTable&>(*core_->GetCatalog()->GetTable(DBTableKind::AssetMoveWork));
    if (!work.IsOpen())
        return DB_STATUS_NO_MOVE_TABLE;
    if (count < 0 || (count > 0 && !records))
        return DB_STATUS_BAD_ARGUMENT;
    std::vector<AssetMoveEntry> entries(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        AssetMoveEntry& entry = entries[static_cast<std::size_t>(i)];
        entry.assetId = records[i].assetId;
        entry.sourceLocation = records[i].sourcePath;
        entry.targetLocation = records[i].targetPath;
    }
    return work.AddEntries(entries.data(), count);
}

int CDBMaintenanceInterface::BackupCatalog(const char* destination, unsigned flags, std::int32_t second,
                                           std::int32_t third, ProgressQueue* queue)
{
    CDBProgressStepper reporter(queue);
    int status = DB_STATUS_SUCCESS;
    CDBTableBase& work = *core_->GetCatalog()->GetTable(DBTableKind::AssetMoveWork);
    if (!destination || !*destination || !(flags & 0x1))
        status = DB_STATUS_BAD_ARGUMENT;
    else if (core_->GetConnectionMode() == DB_MODE_READ_ONLY)
        status = DB_STATUS_READ_ONLY;
    else if (!work.IsOpen())
        status = DB_STATUS_NO_MOVE_TABLE;
    else if (d4recCount(work.GetDataHandle()) <= 0)
        status = DB_STATUS_NOTHING_TO_BACK_UP;
    if (status == DB_STATUS_SUCCESS) {
        // The copy is made under a temporary name beside the destination and takes the
        // destination's name only when complete, "ver.bin" last.
        const std::string target = WithoutSlash(files::AbsolutePath(destination));
        std::string staging;
        if (files::CreateFolders(ParentOf(target)) != ERROR_SUCCESS ||
            files::MakeTempFolder(ParentOf(target), ".backup-", &staging) != ERROR_SUCCESS)
            return core_->RecordWindowsError(errno ? errno : EIO);
        CDBCatalog& catalog = *core_->GetCatalog();
        status = catalog.CopyCatalogToFolder(staging.c_str(), static_cast<int>(flags), second, third,
                                             queue ? &reporter : nullptr);
        if (status == DB_STATUS_SUCCESS)
            status = catalog.WriteVersionFile((staging + "/").c_str());
        if (status == DB_STATUS_SUCCESS) {
            const int error = files::IsFolder(target) ? MoveEntriesInto(staging, target) : RenameFolder(staging, target);
            if (error != 0)
                status = core_->RecordWindowsError(error);
        }
        files::RemoveFolderTree(staging);
    }
    if (status != DB_STATUS_SUCCESS)
        reporter.SetStatus(status);
    return status;
}

int CDBMaintenanceInterface::BackupUninit()
{
    return core_->GetCatalog()->GetTable(DBTableKind::AssetMoveWork)->CloseTable();
}

// ---- restore

void CDBMaintenanceInterface::SetFolderMover(FolderMover mover)
{
    mover_ = std::move(mover);
}

int CDBMaintenanceInterface::RestoreCatalog(const char* restoredFolder)
{
    int status = ExclusiveStatus();
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!restoredFolder || !*restoredFolder || !files::IsFolder(restoredFolder))
        return DB_STATUS_NO_CATALOGUE;
    const std::string catalogue = WithoutSlash(core_->GetDBPath());
    const std::string restored = WithoutSlash(files::AbsolutePath(restoredFolder));
    if (restored == catalogue || restored.compare(0, catalogue.size() + 1, catalogue + "/") == 0)
        return DB_STATUS_BAD_ARGUMENT;
    CDBCatalog& catalog = *core_->GetCatalog();
    status = catalog.CloseEngineFiles();
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = SwapFolders(catalogue, restored);
    if (status != DB_STATUS_SUCCESS) {
        // The original catalogue is in place again.
        catalog.OpenAllTables(0);
    }
    return status;
}

int CDBMaintenanceInterface::SwapFolders(const std::string& catalogue, const std::string& restored)
{
    const FolderMover move = mover_ ? mover_ : FolderMover(RenameFolder);
    const std::string parent = ParentOf(catalogue);
    std::string spare = WithoutSlash(parent) + "/Temp";
    for (int n = 1; files::Exists(spare); ++n)
        spare = WithoutSlash(parent) + "/Temp" + std::to_string(n);

    // A restored catalogue on another file system is copied beside the catalogue first, so
    // that both moves are renames.
    std::string source = restored;
    std::string staged;
    struct stat restoredStat;
    struct stat parentStat;
    if (stat(restored.c_str(), &restoredStat) == 0 && stat(parent.c_str(), &parentStat) == 0 &&
        restoredStat.st_dev != parentStat.st_dev) {
        files::TransferOptions options;
        options.overwrite = true;
        if (files::MakeTempFolder(parent, ".restore-", &staged) != ERROR_SUCCESS)
            return core_->RecordWindowsError(errno ? errno : EIO);
        const LONG rc = files::CopyPath(restored, staged, options);
        if (rc != ERROR_SUCCESS) {
            files::RemoveFolderTree(staged);
            return core_->RecordWindowsError(files::ErrnoFromError(rc));
        }
        source = staged;
    }
    auto dropStaged = [&] {
        if (!staged.empty())
            files::RemoveFolderTree(staged);
    };

    int error = move(catalogue, spare);
    if (error != 0) {
        dropStaged();
        return core_->RecordWindowsError(error);
    }
    error = move(source, catalogue);
    if (error != 0) {
        RenameFolder(spare, catalogue);
        dropStaged();
        return core_->RecordWindowsError(error);
    }
    CDBCatalog& catalog = *core_->GetCatalog();
    int status = catalog.OpenAllTables(0);
    if (status != DB_STATUS_SUCCESS) {
        // The restored catalogue does not open: it goes back where it came from and the
        // original takes its place again.
        catalog.CloseEngineFiles();
        RenameFolder(catalogue, source);
        RenameFolder(spare, catalogue);
        dropStaged();
        return status;
    }
    files::RemoveFolderTree(spare);
    return DB_STATUS_SUCCESS;
}

// ---- forms that are not offered

int CDBMaintenanceInterface::RestoreCatalog(const char*, std::int32_t, ProgressQueue*)
{
    return DB_STATUS_NOT_SUPPORTED;
}

int CDBMaintenanceInterface::RestoreGenerateRestoreRecs(const char*, std::int32_t, ProgressQueue*)
{
    return DB_STATUS_NOT_SUPPORTED;
}

int CDBMaintenanceInterface::BackupGenerateBackupRecs(CollectionClass<CDBBackupAssetRec>*, ProgressQueue*)
{
    return DB_STATUS_NOT_SUPPORTED;
}

int CDBMaintenanceInterface::GetLastFullBackupInfo(DBFileTime*, std::string*)
{
    return DB_STATUS_NOT_SUPPORTED;
}

int CDBMaintenanceInterface::GetLastIncrementalBackupInfo(DBFileTime*, std::string*)
{
    return DB_STATUS_NOT_SUPPORTED;
}
