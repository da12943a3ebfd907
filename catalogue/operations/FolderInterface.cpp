#include "catalogue/operations/FolderInterface.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FolderPathCache.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"

namespace {

constexpr const char* kTopFolderName = "\\";
constexpr std::uint32_t kAllFolderChanges = 255;

} // namespace

CDBCatalog& CDBFolderInterface::Catalog() const
{
    return *core_->GetCatalog();
}

bool CDBFolderInterface::ReadOnly() const
{
    return core_->GetConnectionMode() == DB_MODE_READ_ONLY;
}

// ---- roots

int CDBFolderInterface::GetFolderRootList(FolderRootRecCollection* roots)
{
    if (!roots)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().FolderRoot().GetRootList(roots, false);
}

int CDBFolderInterface::AddFolderRoot(CDBFolderRootRec* root, std::int64_t* topFolderId)
{
    if (!root || !topFolderId)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().FolderRoot().AddFolderRoot(&Catalog().Folder(), root, *topFolderId);
}

int CDBFolderInterface::AddFolderRootDirect(CDBFolderRootRec* root)
{
    if (!root)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().FolderRoot().AddRootRecordDirect(*root);
}

int CDBFolderInterface::EditFolderRoot(CDBFolderRootRec* root)
{
    if (!root)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().FolderRoot().EditRootRecord(*root);
}

int CDBFolderInterface::DeleteFolderRoot(std::int64_t rootId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = Catalog();
    std::int64_t topId = 0;
    int status = catalog.Folder().FindRootFolder(rootId, topId);
    long count = 0;
    if (status == DB_STATUS_SUCCESS)
        status = catalog.Asset().CountAssetsInFolder(topId, count);
    if (status == DB_STATUS_SUCCESS && count > 0)
        return DB_STATUS_IN_USE;
    if (status == DB_STATUS_SUCCESS)
        status = catalog.Folder().DeleteFolderTree(topId, false);
    if (status == DB_STATUS_SUCCESS)
        status = catalog.FolderRoot().DeleteByID(rootId);
    return status;
}

// ---- finding folders

int CDBFolderInterface::GetFolderID(std::int64_t rootId, const char* path, int create, int excluded, int* created,
                                    std::int64_t* folderId)
{
    if (!path || !created || !folderId)
        return DB_STATUS_BAD_ARGUMENT;
    if (create && ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().Folder().ResolvePath(rootId, path, create != 0, excluded != 0, *created, *folderId, nullptr);
}

int CDBFolderInterface::GetFolderID(std::int64_t rootId, std::int64_t parentId, const char* name, int create,
                                    int excluded, int* created, std::int64_t* folderId)
{
    if (!name || !created || !folderId)
        return DB_STATUS_BAD_ARGUMENT;
    if (create && ReadOnly())
        return DB_STATUS_READ_ONLY;
    if (parentId != 0)
        return Catalog().Folder().ResolveChild(rootId, parentId, name, create != 0, excluded != 0, *created,
                                               *folderId);
    if (std::string(name) != kTopFolderName)
        return DB_STATUS_BAD_ARGUMENT;
    *created = 0;
    return Catalog().Folder().FindRootFolder(rootId, *folderId);
}

int CDBFolderInterface::GetFolderInfo(std::int64_t folderId, CDBFolderRec* folder)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    folder->folderId = folderId;
    return Catalog().Folder().GetFolderRecord(*folder);
}

int CDBFolderInterface::GetFolderInfo(std::int64_t rootId, const char* path, int create, int excluded, int* created,
                                      CDBFolderRec* folder)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    std::int64_t folderId = 0;
    int status = GetFolderID(rootId, path, create, excluded, created, &folderId);
    return status == DB_STATUS_SUCCESS ? GetFolderInfo(folderId, folder) : status;
}

int CDBFolderInterface::GetFolderInfo(std::int64_t rootId, std::int64_t parentId, const char* name, int create,
                                      int excluded, int* created, CDBFolderRec* folder)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    std::int64_t folderId = 0;
    int status = GetFolderID(rootId, parentId, name, create, excluded, created, &folderId);
    return status == DB_STATUS_SUCCESS ? GetFolderInfo(folderId, folder) : status;
}

int CDBFolderInterface::GetFolderPath(std::int64_t folderId, std::string* path)
{
    if (!path)
        return DB_STATUS_BAD_ARGUMENT;
    FolderPathCache paths(core_);
    return paths.GetFolderPath(folderId, *path);
}

// ---- folders

int CDBFolderInterface::AddFolder(std::int64_t parentId, CDBFolderRec* folder)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().Folder().AddFolderRecord(parentId, *folder);
}

int CDBFolderInterface::AddFolderDirect(CDBFolderRec* folder)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().Folder().AddFolderRecordDirect(*folder);
}

int CDBFolderInterface::EditFolder(CDBFolderRec* folder)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    int status = Catalog().Folder().EditFolderRecord(*folder);
    return status == DB_STATUS_SUCCESS ? Catalog().Folder().GetFolderRecord(*folder) : status;
}

int CDBFolderInterface::DeleteAssetsOfFolders(const Int64IdList& folderIds)
{
    CDBAssetInterface* assets = core_->GetAssetInterface();
    if (!assets)
        return DB_STATUS_NO_INTERFACE;
    for (std::int32_t i = 0; i < folderIds.Count(); ++i) {
        int status = assets->DeleteAssetsByFolderID(folderIds.Data()[i]);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBFolderInterface::DeleteFolder(std::int64_t folderId, int force)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = Catalog();
    CDBFolderTable& folders = catalog.Folder();
    long count = 0;
    int status = catalog.Asset().CountAssetsInFolder(folderId, count);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (count > 0 && !force)
        return DB_STATUS_IN_USE;
    CDBFolderRec folder;
    folder.folderId = folderId;
    if ((status = folders.GetFolderRecord(folder)) != DB_STATUS_SUCCESS)
        return status;
    int hasChildren = 0;
    if ((status = folders.HasChildren(folderId, hasChildren)) != DB_STATUS_SUCCESS)
        return status;
    if (hasChildren && !force)
        return DB_STATUS_IN_USE;
    // The assets go before the folders that hold them, so that a failure leaves no asset behind
    // a folder that is gone.
    Int64IdList subtree;
    if ((status = folders.CollectSubtreeIDs(folderId, subtree)) != DB_STATUS_SUCCESS)
        return status;
    if ((status = DeleteAssetsOfFolders(subtree)) != DB_STATUS_SUCCESS)
        return status;
    if ((status = folders.DeleteFolderTree(folderId, force != 0)) != DB_STATUS_SUCCESS)
        return status;
    // A root keeps its top folder: deleting it empties the root.
    if (folder.parentId == 0)
        return folders.UndeleteByID(folderId);
    return DeleteEntryOfFolder(folder);
}

// The folder's own entry among its parent's rows goes with its thumbnails: the parent would go on
// listing a folder that is gone.
int CDBFolderInterface::DeleteEntryOfFolder(const CDBFolderRec& folder)
{
    CDBAssetInterface* assets = core_->GetAssetInterface();
    if (!assets)
        return DB_STATUS_NO_INTERFACE;
    const std::string name = CDBFolderTable::PosixPathFromCatalogue(folder.name);
    std::int64_t entryId = 0;
    int status = Catalog().Asset().FindAssetByName(folder.parentId, name.c_str(), entryId);
    if (status != DB_STATUS_SUCCESS || entryId == 0)
        return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
    return assets->DeleteAssetNoFolderCheck(entryId, 0);
}

int CDBFolderInterface::GetFolderTree(std::int64_t rootId, std::int64_t folderId, int, FolderRecCollection* folders)
{
    if (!folders)
        return DB_STATUS_BAD_ARGUMENT;
    if (folderId <= 0) {
        int status = Catalog().Folder().FindRootFolder(rootId, folderId);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return Catalog().Folder().GetFolderTree(folderId, *folders);
}

int CDBFolderInterface::GetChildList(std::int64_t parentId, FolderRecCollection* folders)
{
    if (!folders)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().Folder().GetChildList(parentId, *folders);
}

int CDBFolderInterface::MoveFolderTree(std::int64_t folderId, std::int64_t newRootId, std::int64_t newParentId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBFolderTable& folders = Catalog().Folder();
    int status = folders.MoveFolderTree(folderId, newRootId, newParentId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBFolderRec moved;
    moved.folderId = folderId;
    return folders.GetFolderRecord(moved);
}

int CDBFolderInterface::CheckRebindTarget(std::int64_t folderId, std::int64_t rootId, const std::string& path)
{
    CDBFolderTable& folders = Catalog().Folder();
    CDBFolderRec folder;
    folder.folderId = folderId;
    int status = folders.GetFolderRecord(folder);
    if (status != DB_STATUS_SUCCESS)
        return status;
    std::string target;
    if ((status = CDBFolderTable::CataloguePathFromPosix(path, target)) != DB_STATUS_SUCCESS)
        return status;
    // Neither a root's top folder nor the place of one can be rebound: a root keeps one top.
    if (folder.parentId == 0 || target == kTopFolderName)
        return DB_STATUS_BAD_ARGUMENT;
    if (folder.folderRootId != rootId)
        return DB_STATUS_SUCCESS;
    std::string own;
    if ((status = folders.GetRelativePath(folderId, own)) != DB_STATUS_SUCCESS)
        return status;
    if (target == own)
        return DB_STATUS_ALREADY_EXISTS; // its own place: nothing to do
    // A place inside the folder would delete the folder's own sub-tree and hang it in a loop.
    if (target.compare(0, own.size(), own) == 0)
        return DB_STATUS_BAD_ARGUMENT;
    return DB_STATUS_SUCCESS;
}

int CDBFolderInterface::RebindFolder(std::int64_t folderId, std::int64_t rootId, const char* path)
{
    if (!path)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    int status = CheckRebindTarget(folderId, rootId, path);
    if (status == DB_STATUS_ALREADY_EXISTS)
        return DB_STATUS_SUCCESS;
    if (status != DB_STATUS_SUCCESS)
        return status;
    int created = 0;
    std::int64_t targetId = 0;
    if ((status = GetFolderID(rootId, path, 1, 0, &created, &targetId)) != DB_STATUS_SUCCESS)
        return status;
    CDBFolderRec target, folder;
    if ((status = GetFolderInfo(targetId, &target)) != DB_STATUS_SUCCESS)
        return status;
    if ((status = GetFolderInfo(folderId, &folder)) != DB_STATUS_SUCCESS)
        return status;
    if ((status = DeleteFolder(targetId, 1)) != DB_STATUS_SUCCESS)
        return status;
    folder.name = target.name;
    if ((status = EditFolder(&folder)) != DB_STATUS_SUCCESS)
        return status;
    return MoveFolderTree(folderId, rootId, target.parentId);
}

int CDBFolderInterface::GetExclusionPaths(std::int64_t rootId, std::vector<std::string>* paths)
{
    if (!paths)
        return DB_STATUS_BAD_ARGUMENT;
    CDBCatalog& catalog = Catalog();
    CDBFolderRootRec root;
    root.folderRootId = rootId;
    int status = catalog.FolderRoot().GetRootRecord(root);
    std::int64_t topId = 0;
    if (status == DB_STATUS_SUCCESS)
        status = catalog.Folder().FindRootFolder(rootId, topId);
    if (status == DB_STATUS_SUCCESS)
        status = catalog.Folder().CollectExclusionPaths(topId, root.systemPath, *paths);
    return status;
}

int CDBFolderInterface::SetFolderExclusionState(std::int64_t folderId, int exclude)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = Catalog();
    CDBFolderTable& folders = catalog.Folder();
    CDBFolderRec folder;
    folder.folderId = folderId;
    int status = folders.GetFolderRecord(folder);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if ((folder.isExclude == DB_FOLDER_EXCLUDED && exclude) || (folder.isExclude == DB_FOLDER_NOT_EXCLUDED && !exclude))
        return DB_STATUS_SUCCESS;
    Int64IdList subtree;
    if ((status = folders.CollectSubtreeIDs(folderId, subtree)) != DB_STATUS_SUCCESS)
        return status;
    // The whole tree is excluded, so the pictures of every folder in it go, not the top's alone.
    if (exclude) {
        CDBAssetInterface* assets = core_->GetAssetInterface();
        if (!assets)
            return DB_STATUS_NO_INTERFACE;
        for (std::int32_t i = 0; i < subtree.Count(); ++i) {
            CollectionClass<CDBAssetRec> listed(true);
            if ((status = catalog.Asset().ListFolderAssets(subtree.Data()[i], 1, listed)) != DB_STATUS_SUCCESS)
                return status;
            for (std::int32_t j = 0; j < listed.GetCount(); ++j)
                if ((status = assets->DeleteAssetNoFolderCheck(listed.GetAt(j)->assetId, 0)) != DB_STATUS_SUCCESS)
                    return status;
        }
    }
    for (std::int32_t i = 0; i < subtree.Count(); ++i) {
        CDBFolderRec member;
        member.folderId = subtree.Data()[i];
        if ((status = folders.GetFolderRecord(member)) != DB_STATUS_SUCCESS)
            return status;
        member.isExclude = exclude ? DB_FOLDER_EXCLUDED : DB_FOLDER_NOT_EXCLUDED;
        if ((status = folders.EditFolderRecord(member)) != DB_STATUS_SUCCESS)
            return status;
    }
    catalog.FireChangeNotice(kAllFolderChanges);
    return DB_STATUS_SUCCESS;
}
