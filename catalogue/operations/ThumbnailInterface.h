#pragma once
// CDBThumbnailInterface: the business operations on stored thumbnails: the thumbnail
// definitions (fixed when the catalogue is made: their changes are not supported), the stored
// image of an asset per definition, read one at a time or for a batch of assets, stored, tested
// and deleted, and the thumbnails of the assets of a folder (with its sub-folders on request).
// It holds only the connection core; each definition's thumbnails are in the connection's
// thumbnail table of that definition. A definition without a table answers DB_STATUS_NOT_FOUND.
//
// AddThumbnail, EditThumbnail, DeleteThumbnail and SetThumbnailInfo answer DB_STATUS_READ_ONLY,
// changing nothing, on a read-only connection.
//
// Threads: used by the thread that holds the connection; keeps nothing between calls.

#include "catalogue/tables/TableRecords.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <functional>

class CDBCatalog;
class CDBConnectionCore;
class CDBThumbTable;

class CDBThumbnailInterface {
public:
    explicit CDBThumbnailInterface(CDBConnectionCore* core) : core_(core) {}

    int GetThumbDefnList(ThumbDefnRecCollection* definitions);
    // DB_STATUS_NOT_SUPPORTED.
    int AddThumbDefn(CDBThumbDefnRec* definition);
    int EditThumbDefn(CDBThumbDefnRec* definition);
    int DeleteThumbDefn(std::int64_t definitionId);
    int GetThumbnailInfo(std::int64_t thumbId, CDBThumbRec* thumb);

    // The asset's thumbnail of the definition; DB_STATUS_NOT_FOUND when it has none.
    int GetThumbnailInfo(std::int64_t definitionId, std::int64_t assetId, CDBThumbRec* thumb);
    // By the folder and name of the asset; DB_STATUS_NOT_FOUND for a file not catalogued.
    int GetThumbnailInfo(std::int64_t definitionId, std::int64_t folderId, const char* name, CDBThumbRec* thumb);
    // Fills each record by its asset id; one whose asset has no thumbnail loses its data.
    int GetThumbnailBatch(std::int64_t definitionId, CDBThumbRec* thumbs, std::uint16_t count);
    // Into the table of the record's definition; DB_STATUS_ALREADY_EXISTS when the asset has one.
    int AddThumbnail(CDBThumbRec* thumb);
    int EditThumbnail(CDBThumbRec* thumb);
    int DeleteThumbnail(std::int64_t definitionId, std::int64_t thumbId);
    int DoesThumbnailExist(std::int64_t definitionId, std::int64_t assetId, int* exists);
    // Replaces the asset's thumbnail of the record's definition, or adds it.
    int SetThumbnailInfo(CDBThumbRec* thumb);
    // Whether an asset of the folder (and of its sub-folders with subfolders) that is not a
    // folder entry has a thumbnail of any definition.
    int DoAnyThumbnailsExistInFolder(std::int64_t folderId, int* exists, int subfolders);
    // Every thumbnail of every asset of the folder (and of its sub-folders with subfolders).
    int DeleteThumbnailsInFolder(std::int64_t folderId, int subfolders);
    // The live thumbnails of every table, or with countAll every row (deleted rows not yet
    // packed included).
    int GetThumbnailCount(std::int64_t* count, int countAll);

private:
    CDBCatalog& Catalog() const;
    bool ReadOnly() const;
    // The table of the definition, or null.
    CDBThumbTable* Table(std::int64_t definitionId) const;
    // Visits the live assets of the folder (and sub-folders) that the query keeps, with their ids.
    int ForEachFolderAsset(std::int64_t folderId, int subfolders, const char* query,
                           const std::function<int(std::int64_t)>& visit);

    CDBConnectionCore* core_;
};
