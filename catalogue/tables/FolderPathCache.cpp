#include "catalogue/tables/FolderPathCache.h"

#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"

#include <strings.h>

int ReadFolderAndRoot(ITableConnection* connection, std::int64_t folderId, CDBFolderRootRec& root)
{
    auto* folders = dynamic_cast<CDBFolderTable*>(connection->GetTable(DBTableKind::Folder));
    auto* roots = dynamic_cast<CDBFolderRootTable*>(connection->GetTable(DBTableKind::FolderRoot));
    if (!folders || !folders->IsOpen() || !roots || !roots->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    CDBFolderRec folder;
    folder.folderId = folderId;
    int status = folders->GetFolderRecord(folder);
    if (status != DB_STATUS_SUCCESS)
        return status;
    root.folderRootId = folder.folderRootId;
    return roots->GetRootRecord(root);
}

int FolderPathCache::GetFolderPath(std::int64_t folderId, std::string& path)
{
    if (auto it = paths_.find(folderId); it != paths_.end()) {
        path += it->second;
        return DB_STATUS_SUCCESS;
    }
    CDBFolderRootRec root;
    int status = ReadFolderAndRoot(connection_, folderId, root);
    std::string relative;
    if (status == DB_STATUS_SUCCESS) {
        auto* folders = dynamic_cast<CDBFolderTable*>(connection_->GetTable(DBTableKind::Folder));
        status = folders->GetRelativePath(folderId, relative);
    }
    if (status != DB_STATUS_SUCCESS)
        return status;
    std::string full = root.name;
    while (!full.empty() && full.back() == '/')
        full.pop_back();
    full += CDBFolderTable::PosixPathFromCatalogue(relative);
    paths_.emplace(folderId, full);
    path += full;
    return DB_STATUS_SUCCESS;
}

int FolderPathCache::FillAssetPath(CDBAssetRec& record)
{
    std::string path;
    int status = GetFolderPath(record.folderId, path);
    if (status == DB_STATUS_SUCCESS) {
        record.folderPath = path;
        record.loadedMask |= ASSET_LOADED_FOLDER_PATH;
    }
    return status;
}

int RemovableRootCache::IsOnRemovableRoot(std::int64_t folderId, BYTE& flag)
{
    if (auto it = removable_.find(folderId); it != removable_.end()) {
        flag = it->second;
        return DB_STATUS_SUCCESS;
    }
    CDBFolderRootRec root;
    int status = ReadFolderAndRoot(connection_, folderId, root);
    if (status != DB_STATUS_SUCCESS)
        return status;
    const char* type = root.rootType.c_str();
    flag = strcasecmp(type, "Removable") == 0 || strcasecmp(type, "Ambryx") == 0 ? 1 : 0;
    removable_.emplace(folderId, flag);
    return DB_STATUS_SUCCESS;
}

int RemovableRootCache::FillAssetRemovable(CDBAssetRec& record)
{
    BYTE flag = 0;
    int status = IsOnRemovableRoot(record.folderId, flag);
    if (status == DB_STATUS_SUCCESS) {
        record.removable = flag;
        record.loadedMask |= ASSET_LOADED_REMOVABLE;
    }
    return status;
}
