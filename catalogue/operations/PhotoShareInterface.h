#pragma once
// CDBPhotoShareInterface: the business operations on the share definitions of the photo-sharing
// server: listing, adding, editing and deleting them, and finding the folder or category that a
// definition shares (the live row whose SHDEFN_ID names it). It holds only the connection core
// and works on the connection's ShareDefinition, Folder and Category tables.
//
// Deleting a definition leaves the SHDEFN_ID of its folder or category for the caller to clear.
// Writing operations answer DB_STATUS_READ_ONLY, changing nothing, on a read-only connection;
// null records and outputs answer DB_STATUS_BAD_ARGUMENT first.
//
// Threads: used by the thread that holds the connection; keeps nothing between calls.

#include "catalogue/tables/TableRecords.h"

#include <cstdint>

class CDBCatalog;
class CDBConnectionCore;
class CDBTableBase;

// Share types of a definition.
enum : std::int32_t {
    DB_SHARE_FOLDER = 1,
    DB_SHARE_CATEGORY = 2,
};

class CDBPhotoShareInterface {
public:
    explicit CDBPhotoShareInterface(CDBConnectionCore* core) : core_(core) {}

    int GetShareDefinitionList(ShareDefinitionRecCollection* shares);
    // The record gets its id and time stamp.
    int AddShareDefinition(CDBShareDefinitionRec* share);
    int EditShareDefinition(CDBShareDefinitionRec* share);
    int DeleteShareDefinition(std::int64_t shareId);
    // The folder a folder share shares: DB_STATUS_PARENT_MISSING for a share of another kind or
    // one whose folder is gone; folderId is 0 unless found.
    int GetShareDefinitionFolderID(std::int64_t shareId, std::int64_t* folderId);
    // The same for a category share.
    int GetShareDefinitionCategoryID(std::int64_t shareId, std::int64_t* categoryId);

private:
    CDBCatalog& Catalog() const;
    bool ReadOnly() const;
    int FindSharer(std::int64_t shareId, std::int32_t shareType, CDBTableBase& sharers, const char* idColumn,
                   std::int64_t& id);

    CDBConnectionCore* core_;
};
