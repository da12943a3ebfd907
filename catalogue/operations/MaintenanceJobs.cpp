// The maintenance jobs of CDBMaintenanceInterface: the orphan list, orphan and folder-content
// removal, packing and reindexing, special folders and folder roots, the offline-disc pictures
// and the version upgrade.
//
// Paths are POSIX paths: a root's NAME is its mount point ("/", "/media/usb") or "//server"; a
// folder's full path is the root's NAME followed by its path below the root.

#include "catalogue/operations/MaintenanceInterface.h"

#include "catalogue/operations/AssetIndexUpgrade.h"
#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/ConfigTable.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TempTable.h"
#include "platform/files/CopyMove.h"
#include "platform/resources/Resources.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr std::int32_t kOrphanBatch = 50;
constexpr std::int64_t kFolderFileType = 1;
constexpr std::uint32_t kRemovalNotice = 15;
constexpr int kLastOptimizeStep = 4;

enum : unsigned {
    kOptimizeReindex = 0x1,
    kOptimizePack = 0x2,
    kOptimizePackMemos = 0x4,
};

enum : UINT {
    IDS_DONE = 22512,
};

const StringResource kMaintenanceJobStrings[] = {
    {IDS_DONE, "完成"},
};

std::string MaintenanceJobText(UINT id)
{
    static HINSTANCE instance = RegisterStringTable("Lumvex7", kMaintenanceJobStrings);
    const char* text = FindResourceString(instance, id);
    return text ? text : "";
}

// The root's NAME followed by a path below it in the catalogue's form ("\A\B\").
std::string JoinRootPath(const std::string& rootName, const std::string& relative)
{
    std::string below = CDBFolderTable::PosixPathFromCatalogue(relative);
    if (below.empty() || below[0] != '/')
        below.insert(below.begin(), '/');
    std::string root = rootName;
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root + below;
}

// The name and folder of a live asset; DB_STATUS_NOT_FOUND when there is none.
int ReadNameAndFolder(CDBAssetTable& assets, std::int64_t assetId, std::string& name, std::int64_t& folderId)
{
    int found = 0;
    int status = assets.FindByID(assetId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_NOT_FOUND;
    assets.GetFieldString(assets.FindColumn("NAME"), name);
    folderId = assets.GetFieldInt64(assets.FindColumn("FOLDER_ID"));
    return DB_STATUS_SUCCESS;
}

// The folder that a folder asset stands for: the live child of the asset's folder with the
// asset's name; 0 when the asset or the folder is gone.
int FolderOfFolderAsset(CDBCatalog& catalog, std::int64_t assetId, std::int64_t& folderId)
{
    folderId = 0;
    std::string name;
    std::int64_t parentId = 0;
    int status = ReadNameAndFolder(catalog.Asset(), assetId, name, parentId);
    if (status == DB_STATUS_NOT_FOUND)
        return DB_STATUS_SUCCESS;
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = catalog.Folder().FindChildByName(parentId, name, folderId);
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

int ToleratedJobStatus(int status)
{
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

// One picture met by the orphan walk, before its path is known.
struct OrphanRow {
    std::int64_t assetId;
    std::int64_t folderId;
    std::string rootName;
    std::string name;
    std::int32_t folderFlag;
};

// The mount point (or "//server") that holds path, and the path below it ("/" at least).
void SplitAtRoot(const std::string& path, std::string& root, std::string& below)
{
    if (path.size() > 2 && path.compare(0, 2, "//") == 0) {
        const std::size_t end = path.find('/', 2);
        root = path.substr(0, end);
        below = end == std::string::npos ? "/" : path.substr(end);
        return;
    }
    root = files::GetVolumeRoot(path);
    below = root == "/" ? path : path.substr(std::min(root.size(), path.size()));
    if (below.empty() || below[0] != '/')
        below.insert(below.begin(), '/');
}

// The first live root whose SYS_PATH is exactly root; 0 when none is.
int FindRootBySystemPath(CDBFolderInterface& folders, const std::string& root, std::int64_t& rootId)
{
    rootId = 0;
    FolderRootRecCollection roots(true);
    int status = folders.GetFolderRootList(&roots);
    if (status != DB_STATUS_SUCCESS)
        return status;
    for (std::int32_t i = 0; i < roots.GetCount(); ++i) {
        const CDBFolderRootRec* record = roots.GetAt(i);
        if (record->folderRootId == 0)
            break;
        if (record->systemPath == root) {
            rootId = record->folderRootId;
            break;
        }
    }
    return DB_STATUS_SUCCESS;
}

// "//server" of a network mount's source ("//server/share" or "server:/export").
std::string ServerOfMount(const files::VolumeInfo& volume)
{
    const std::string& source = volume.device;
    if (source.size() > 2 && source.compare(0, 2, "//") == 0)
        return source.substr(0, source.find('/', 2));
    const std::size_t colon = source.find(':');
    if (colon != std::string::npos && colon > 0)
        return "//" + source.substr(0, colon);
    return {};
}

} // namespace

int CDBMaintenanceInterface::ExclusiveStatus() const
{
    return core_->GetConnectionMode() == DB_MODE_EXCLUSIVE ? DB_STATUS_SUCCESS : DB_STATUS_NEEDS_EXCLUSIVE;
}

// ---- the orphan list

int CDBMaintenanceInterface::GetOrphanAssetCheckRecMap(OrphanAssetCheckRecCollection* records, ProgressQueue* queue)
{
    if (!records && !queue)
        return DB_STATUS_BAD_ARGUMENT;
    CDBCatalog& catalog = *core_->GetCatalog();
    CDBFolderTable& folderTable = catalog.Folder();
    CDBFolderRootTable& rootTable = catalog.FolderRoot();
    // The walk only gathers the rows: the folder paths are read afterwards, so that no lookup
    // moves the tables under the relation.
    std::vector<OrphanRow> rows;
    long count = 0;
    int status = DB_STATUS_SUCCESS;
    {
        CDBAssetTable& assets = catalog.Asset();
        d4tagSelect(assets.GetDataHandle(), assets.FindTag("ID_TAG"));
        RelationQuery relation(assets);
        RELATE4* folderRelation = nullptr;
        status = relation.AddSlave(folderTable, "FOLDER_ID", "ID_TAG", relate4skipRec, relate4exact, nullptr,
                                   &folderRelation);
        if (status == DB_STATUS_SUCCESS)
            status = relation.AddSlave(rootTable, "FOLD_RT_ID", "ID_TAG", relate4skipRec, relate4exact, folderRelation);
        const std::string query = rootTable.GetAlias() + "->ROOT_TYPE = PADR(\"Local\", 255) .AND. .NOT. DELETED()";
        if (status == DB_STATUS_SUCCESS)
            status = relation.SetQuery(query.c_str());
        if (status == DB_STATUS_SUCCESS)
            status = relation.Count(count);
        FIELD4* idColumn = assets.FindColumn("ASSET_ID");
        FIELD4* folderColumn = assets.FindColumn("FOLDER_ID");
        FIELD4* nameColumn = assets.FindColumn("NAME");
        FIELD4* typeColumn = assets.FindColumn("FILE_TP_ID");
        FIELD4* rootNameColumn = rootTable.FindColumn("NAME");
        if (status == DB_STATUS_SUCCESS)
            status = relation.ForEach([&] {
                OrphanRow row{assets.GetFieldInt64(idColumn), assets.GetFieldInt64(folderColumn), {}, {}, 0};
                assets.GetFieldString(nameColumn, row.name);
                rootTable.GetFieldString(rootNameColumn, row.rootName);
                row.folderFlag = assets.GetFieldInt64(typeColumn) == kFolderFileType ? 1 : 0;
                rows.push_back(std::move(row));
                return DB_STATUS_SUCCESS;
            });
    }

    std::unique_ptr<OrphanAssetCheckRecCollection> batch;
    OrphanAssetCheckRecCollection* target = records;
    if (queue) {
        batch = std::make_unique<OrphanAssetCheckRecCollection>();
        target = batch.get();
    }
    std::map<std::int64_t, std::string> folderPaths;
    long processed = 0;
    for (std::size_t i = 0; status == DB_STATUS_SUCCESS && i < rows.size(); ++i) {
        const OrphanRow& row = rows[i];
        auto known = folderPaths.find(row.folderId);
        if (known == folderPaths.end()) {
            std::string relative;
            status = folderTable.GetRelativePath(row.folderId, relative);
            if (status != DB_STATUS_SUCCESS)
                break;
            known = folderPaths.emplace(row.folderId, JoinRootPath(row.rootName, relative)).first;
        }
        std::string path = known->second;
        if (path.empty() || path.back() != '/')
            path += '/';
        if (row.name != "\\" && row.name != "/")
            path += row.name;
        ++processed;
        if (!target->records.Find(row.assetId)) {
            auto record = std::make_unique<CDBOrphanAssetCheckRec>();
            record->assetId = row.assetId;
            record->fullPath = path;
            record->folderFlag = row.folderFlag;
            if (target->records.Add(row.assetId, record.get()))
                record.release();
        }
        if (queue && target->records.GetCount() >= kOrphanBatch) {
            const int progress = count > 0 ? static_cast<int>(100 * processed / count) : 100;
            // A closed queue refuses the batch, which is dropped; the walk still goes to its end.
            if (queue->Post(batch.get(), 0, progress))
                batch.release();
            batch = std::make_unique<OrphanAssetCheckRecCollection>();
            target = batch.get();
        }
    }
    if (queue) {
        if (status == DB_STATUS_SUCCESS) {
            if (queue->Post(batch.get(), DB_SERVICE_SUCCESS, 100))
                batch.release();
        } else {
            queue->Post(nullptr, status, 100);
        }
    }
    return status;
}

// ---- removals

int CDBMaintenanceInterface::RemoveOrphans(const std::int64_t* folderAssetIds, std::int32_t folderAssetCount,
                                           const std::int64_t* assetIds, std::int32_t assetCount)
{
    int status = ExclusiveStatus();
    if (status != DB_STATUS_SUCCESS)
        return status;
    if ((assetCount > 0 && !assetIds) || (folderAssetCount > 0 && !folderAssetIds))
        return DB_STATUS_BAD_ARGUMENT;
    CDBAssetInterface& assets = *core_->GetAssetInterface();
    for (std::int32_t i = 0; i < assetCount; ++i) {
        status = ToleratedJobStatus(assets.DeleteAsset(assetIds[i]));
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    CDBCatalog& catalog = *core_->GetCatalog();
    for (std::int32_t i = 0; folderAssetIds && i < folderAssetCount; ++i) {
        std::int64_t folderId = 0;
        status = FolderOfFolderAsset(catalog, folderAssetIds[i], folderId);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (folderId == 0)
            continue;
        status = ToleratedJobStatus(core_->GetFolderInterface()->DeleteFolder(folderId, 1));
        if (status == DB_STATUS_SUCCESS)
            status = ToleratedJobStatus(assets.DeleteAsset(folderAssetIds[i]));
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    catalog.FireChangeNotice(kRemovalNotice);
    return DB_STATUS_SUCCESS;
}

int CDBMaintenanceInterface::RemoveFolderContents(const std::int64_t* folderAssetIds, std::int32_t count)
{
    int status = ExclusiveStatus();
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBCatalog& catalog = *core_->GetCatalog();
    for (std::int32_t i = 0; folderAssetIds && i < count; ++i) {
        std::int64_t folderId = 0;
        status = FolderOfFolderAsset(catalog, folderAssetIds[i], folderId);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (folderId == 0)
            continue;
        FolderRecCollection tree(true);
        status = ToleratedJobStatus(catalog.Folder().GetFolderTree(folderId, tree));
        for (std::int32_t j = 0; status == DB_STATUS_SUCCESS && j < tree.GetCount(); ++j)
            status = ToleratedJobStatus(catalog.Asset().RemoveFolderContents(tree.GetAt(j)->folderId, 1, 1));
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    catalog.FireChangeNotice(kRemovalNotice);
    return DB_STATUS_SUCCESS;
}

// ---- optimisation

int CDBMaintenanceInterface::OptimizeDB(unsigned flags, ProgressQueue* queue)
{
    CDBProgressStepper reporter(queue);
    CDBProgressStepper* sink = queue ? &reporter : nullptr;
    int status = DB_STATUS_SUCCESS;
    if ((flags & kOptimizePackMemos) && !(flags & kOptimizePack))
        status = DB_STATUS_BAD_ARGUMENT;
    if (status == DB_STATUS_SUCCESS)
        status = ExclusiveStatus();
    CDBCatalog* catalog = core_->GetCatalog();
    if (status == DB_STATUS_SUCCESS && (flags & kOptimizePack))
        status = catalog->PackAllTables(1, sink);
    if (status == DB_STATUS_SUCCESS && (flags & kOptimizePackMemos)) {
        status = catalog->PackAllMemos(2, sink);
        if (status == DB_STATUS_SUCCESS)
            status = catalog->PackThumbnails(3, sink);
    }
    if (status == DB_STATUS_SUCCESS) {
        if ((flags & kOptimizeReindex) && !(flags & kOptimizePack)) {
            status = catalog->ReindexAllTables(kLastOptimizeStep, sink);
        } else if (sink) {
            const std::string done = std::to_string(kLastOptimizeStep) + "," + MaintenanceJobText(IDS_DONE);
            reporter.Begin(0, 1, 1, done.c_str());
            reporter.SetPosition(1);
        }
    }
    if (status != DB_STATUS_SUCCESS)
        reporter.SetStatus(status);
    return status;
}

// ---- special folders and roots

bool CDBMaintenanceInterface::FindCataloguedFolder(const char* path, std::int64_t* folderId)
{
    if (!path || !*path || !folderId)
        return false;
    *folderId = 0;
    std::string root;
    std::string below;
    SplitAtRoot(path, root, below);
    CDBFolderInterface& folders = *core_->GetFolderInterface();
    std::int64_t rootId = 0;
    if (FindRootBySystemPath(folders, root, rootId) != DB_STATUS_SUCCESS || rootId == 0)
        return false;
    std::int64_t id = 0;
    int created = 0;
    if (folders.GetFolderID(rootId, below.c_str(), 0, 0, &created, &id) != DB_STATUS_SUCCESS)
        return false;
    *folderId = id;
    return id != 0;
}

int CDBMaintenanceInterface::RebindSpecialFolder(const char* newPath, const char* oldPath)
{
    if (!newPath || !*newPath || !oldPath)
        return DB_STATUS_BAD_ARGUMENT;
    std::int64_t folderId = 0;
    if (!FindCataloguedFolder(oldPath, &folderId))
        return DB_STATUS_SUCCESS;
    std::string root;
    std::string below;
    SplitAtRoot(newPath, root, below);
    CDBFolderInterface& folders = *core_->GetFolderInterface();
    std::int64_t rootId = 0;
    int status = FindRootBySystemPath(folders, root, rootId);
    if (status == DB_STATUS_SUCCESS && rootId == 0)
        status = AddFolderRoot(root.c_str(), &rootId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return folders.RebindFolder(folderId, rootId, below.c_str());
}

int CDBMaintenanceInterface::AddFolderRoot(const char* path, std::int64_t* rootId)
{
    if (!path || !*path || !rootId)
        return DB_STATUS_BAD_ARGUMENT;
    files::VolumeInfo volume;
    const std::string text(path);
    const bool server = text.size() > 2 && text.compare(0, 2, "//") == 0;
    if (!server) {
        const LONG rc = files::GetVolumeInfo(text, &volume);
        if (rc != ERROR_SUCCESS)
            return core_->RecordWindowsError(files::ErrnoFromError(rc));
    }
    return AddFolderRoot(path, volume, rootId);
}

int CDBMaintenanceInterface::AddFolderRoot(const char* path, const files::VolumeInfo& volume, std::int64_t* rootId)
{
    if (!path || !*path || !rootId)
        return DB_STATUS_BAD_ARGUMENT;
    const std::string text(path);
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08X", static_cast<unsigned>(volume.serial));
    CDBFolderRootRec root;
    root.discId = serial;
    std::string server;
    if (text.size() > 2 && text.compare(0, 2, "//") == 0)
        server = text.substr(0, text.find('/', 2));
    else if (volume.network)
        server = ServerOfMount(volume);
    if (!server.empty()) {
        root.rootType = "Remote";
        root.name = server;
        root.catalogueRootPath = "Remote\\" + server.substr(2);
    } else {
        root.rootType = volume.removable || volume.optical ? "Removable" : "Local";
        root.name = volume.root.empty() ? text : volume.root;
        while (root.name.size() > 1 && root.name.back() == '/')
            root.name.pop_back();
        root.catalogueRootPath = root.rootType + "\\" + root.discId;
    }
    root.systemPath = root.name;
    std::int64_t topFolderId = 0;
    int status = core_->GetFolderInterface()->AddFolderRoot(&root, &topFolderId);
    if (status == DB_STATUS_SUCCESS)
        *rootId = root.folderRootId;
    return status;
}

// ---- offline discs

int CDBMaintenanceInterface::GetAmbryxAssetIDs(Int64Map<std::int64_t>* ids)
{
    if (!ids)
        return DB_STATUS_BAD_ARGUMENT;
    CDBCatalog& catalog = *core_->GetCatalog();
    FolderRootRecCollection roots(true);
    int status = catalog.FolderRoot().GetRootList(&roots, false);
    if (status != DB_STATUS_SUCCESS)
        return status;
    Int64IdList folderIds;
    for (std::int32_t i = 0; i < roots.GetCount(); ++i) {
        const CDBFolderRootRec* root = roots.GetAt(i);
        if (strcasecmp(root->rootType.c_str(), "Ambryx") != 0)
            continue;
        std::int64_t top = 0;
        if (catalog.Folder().FindRootFolder(root->folderRootId, top) != DB_STATUS_SUCCESS)
            continue;
        // A disc whose folders cannot be walked fails the list, as a backup's folder walk does: a
        // partial list would leave that disc's thumbnails out of a backup unnoticed.
        Int64IdList subtree;
        status = catalog.Folder().CollectSubtreeIDs(top, subtree);
        if (status != DB_STATUS_SUCCESS)
            return status;
        folderIds.Append(subtree);
    }
    if (folderIds.Count() == 0)
        return DB_STATUS_SUCCESS;
    CDBTempTable listed(core_);
    status = listed.Create();
    if (status == DB_STATUS_SUCCESS)
        status = listed.AddIDs(folderIds);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBAssetTable& assets = catalog.Asset();
    FIELD4* idColumn = assets.FindColumn("ASSET_ID");
    return ForEachLiveRowListed(assets, "FOLDER_ID", listed, [&] {
        const std::int64_t id = assets.GetFieldInt64(idColumn);
        ids->emplace(id, id);
        return DB_STATUS_SUCCESS;
    });
}

// ---- upgrade

int CDBMaintenanceInterface::UpgradeDatabase()
{
    if (core_->GetConnectionMode() != DB_MODE_EXCLUSIVE_NO_TABLES)
        return DB_STATUS_NEEDS_UPGRADE_MODE;
    CDBCatalog& catalog = *core_->GetCatalog();
    CDBConfigTable& config = catalog.Config();
    CDBConfigRec version;
    int status = config.Open(0);
    if (status == DB_STATUS_SUCCESS) {
        status = config.GetConfigRecord(version);
        config.CloseTable();
    }
    if (status != DB_STATUS_SUCCESS)
        return status;
    const bool newer = version.major > 1 || (version.major == 1 && version.minor > 0) ||
                       (version.major == 1 && version.minor == 0 && version.patch > 0);
    if (newer)
        return DB_STATUS_VERSION_NEWER;
    if (version.major == 1 && version.minor == 0 && version.patch < 0) {
        const int saved = errno;
        errno = 0;
        AssetIndexUpgrade step(core_->GetDBPath().c_str(), core_->GetCodeBase());
        const int result = step.Run();
        if (result < 0)
            return core_->RecordWindowsError(errno ? errno : EIO);
        errno = saved;
        if (result > 0)
            return result == r4locked ? DB_STATUS_LOCKED : DB_STATUS_ENGINE_ERROR;
    }
    return catalog.WriteVersionFile(nullptr);
}
