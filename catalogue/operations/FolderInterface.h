#pragma once
// CDBFolderInterface: the business operations on folder roots and folders: finding or making
// the catalogue folder of a path, reading, writing, moving and deleting folders with their
// assets, rebinding a catalogued folder to a new location, and excluding folders. It holds only
// the connection core and works on the connection's Folder, FolderRoot and Asset tables; assets
// are deleted through the connection's asset interface, so that each goes with its thumbnails,
// keyword rows, category joins, side rows and sync marks.
//
// Paths below a root are POSIX paths ("/A/B"); a folder's full path is its root's NAME (its
// mount point) followed by that path, ending with '/'.
//
// Writing operations answer DB_STATUS_READ_ONLY, changing nothing, on a read-only connection;
// null outputs and records answer DB_STATUS_BAD_ARGUMENT before any table is touched. No
// operation undoes the steps done before a failing one.
//
// Threads: used by the thread that holds the connection; keeps nothing between calls.

#include "catalogue/tables/TableRecords.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class CDBCatalog;
class CDBConnectionCore;

class CDBFolderInterface {
public:
    explicit CDBFolderInterface(CDBConnectionCore* core) : core_(core) {}

    // ---- roots

    int GetFolderRootList(FolderRootRecCollection* roots);
    // The root (its name checked) and its top folder.
    int AddFolderRoot(CDBFolderRootRec* root, std::int64_t* topFolderId);
    int AddFolderRootDirect(CDBFolderRootRec* root);
    int EditFolderRoot(CDBFolderRootRec* root);
    // Only a root whose top folder holds neither assets nor folders: DB_STATUS_IN_USE otherwise.
    int DeleteFolderRoot(std::int64_t rootId);

    // ---- finding folders; with create missing folders are made (DB_STATUS_READ_ONLY on a
    // read-only connection), else DB_STATUS_NOT_FOUND

    int GetFolderID(std::int64_t rootId, const char* path, int create, int excluded, int* created,
                    std::int64_t* folderId);
    // Parent 0 stands for the root itself: only the name "\" (its top folder) is allowed there.
    int GetFolderID(std::int64_t rootId, std::int64_t parentId, const char* name, int create, int excluded,
                    int* created, std::int64_t* folderId);
    int GetFolderInfo(std::int64_t folderId, CDBFolderRec* folder);
    int GetFolderInfo(std::int64_t rootId, const char* path, int create, int excluded, int* created,
                      CDBFolderRec* folder);
    int GetFolderInfo(std::int64_t rootId, std::int64_t parentId, const char* name, int create, int excluded,
                      int* created, CDBFolderRec* folder);
    // Appends the folder's full path.
    int GetFolderPath(std::int64_t folderId, std::string* path);

    // ---- folders

    int AddFolder(std::int64_t parentId, CDBFolderRec* folder);
    int AddFolderDirect(CDBFolderRec* folder);
    // Writes the folder and reads it back into the record.
    int EditFolder(CDBFolderRec* folder);
    // The folder with its sub-tree and the assets of all of them: DB_STATUS_IN_USE, changing
    // nothing, when it holds assets or folders and force is off. The assets go first; the first
    // failure ends the deletion. A root's top folder keeps its row.
    int DeleteFolder(std::int64_t folderId, int force);
    // The folder and its descendants; the root's top folder for a folder id of 0 or less.
    int GetFolderTree(std::int64_t rootId, std::int64_t folderId, int unused, FolderRecCollection* folders);
    int GetChildList(std::int64_t parentId, FolderRecCollection* folders);
    int MoveFolderTree(std::int64_t folderId, std::int64_t newRootId, std::int64_t newParentId);
    // Gives the folder (keeping its id, sub-folders and assets) the location of path in the root:
    // the folder standing there is deleted with its assets, missing parents are made, and the
    // folder takes the path's last name. The folder's own path changes nothing; a path inside the
    // folder, the root's top folder as target, and moving a top folder are DB_STATUS_BAD_ARGUMENT,
    // changing nothing.
    int RebindFolder(std::int64_t folderId, std::int64_t rootId, const char* path);
    // The full paths of the root's topmost excluded folders, after the root's SYS_PATH.
    int GetExclusionPaths(std::int64_t rootId, std::vector<std::string>* paths);
    // Excluding deletes the folder's own assets; then the folder and its sub-tree are marked.
    // A folder already in the asked state is left alone.
    int SetFolderExclusionState(std::int64_t folderId, int exclude);

private:
    CDBCatalog& Catalog() const;
    bool ReadOnly() const;
    int DeleteAssetsOfFolders(const Int64IdList& folderIds);
    int DeleteEntryOfFolder(const CDBFolderRec& folder);
    int CheckRebindTarget(std::int64_t folderId, std::int64_t rootId, const std::string& path);

    CDBConnectionCore* core_;
};
