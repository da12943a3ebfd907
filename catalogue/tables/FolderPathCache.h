#pragma once
// The folder path and removable-medium answers for the asset records of one request. A request
// that hands many asset records to the user interface (asset information, searches) makes one
// FolderPathCache and one RemovableRootCache, fills every record through them, and drops them at
// its end: each folder's Folder and FolderRoot rows are read once per request, however many of
// its assets are returned. An answer is kept for the cache's life, so a folder renamed or moved
// during the request keeps its first path.
//
// Paths are POSIX paths: the root's NAME (its mount point) followed by the folder's path below
// the root, ending with '/'.
//
// Threads: a cache belongs to its request and is used on that request's thread only.

#include "catalogue/tables/TableConnection.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <map>
#include <string>

class CDBFolderRootRec;

// Mask bits that the fills set in a record's loaded mask.
enum : std::uint32_t {
    ASSET_LOADED_REMOVABLE = 0x20000000,
    ASSET_LOADED_FOLDER_PATH = 0x40000000,
};

class FolderPathCache {
public:
    explicit FolderPathCache(ITableConnection* connection) : connection_(connection) {}

    // Appends the folder's full path to path; DB_STATUS_NOT_FOUND (nothing appended, nothing
    // kept) for a folder or root without a live row.
    int GetFolderPath(std::int64_t folderId, std::string& path);
    // The record's folder path, with ASSET_LOADED_FOLDER_PATH; the record stays as it was on a
    // failure.
    int FillAssetPath(CDBAssetRec& record);

private:
    ITableConnection* connection_;
    std::map<std::int64_t, std::string> paths_;
};

class RemovableRootCache {
public:
    explicit RemovableRootCache(ITableConnection* connection) : connection_(connection) {}

    // flag 1 when the folder's root is a removable medium or a catalogued offline disc.
    int IsOnRemovableRoot(std::int64_t folderId, BYTE& flag);
    // The record's removable byte, with ASSET_LOADED_REMOVABLE.
    int FillAssetRemovable(CDBAssetRec& record);

private:
    ITableConnection* connection_;
    std::map<std::int64_t, BYTE> removable_;
};

// The live Folder row of the id and the live FolderRoot row of its root; DB_STATUS_NOT_FOUND
// when either is missing.
int ReadFolderAndRoot(ITableConnection* connection, std::int64_t folderId, CDBFolderRootRec& root);
