#pragma once
// CDBAssetInterface: the business operations on asset records, the rows of the files that the
// browser shows: reading them by id, by folder and name or as browse rows with their user-field
// values, preparing the holders of those values, and adding, editing, batch-updating, moving,
// copying and deleting them. It holds only the connection core and works on the connection's
// Asset table and the tables that refer to assets (thumbnails, keyword rows, category joins,
// side tables, sync-device links).
//
// Records read in a batch get a per-record lookup status (ASSET_FOUND, ASSET_NOT_IN_CATALOGUE;
// the batch update also ASSET_NOT_ADDED, ASSET_ADDED). The read mask says which columns to read;
// ASSET_FIELD_FROM_PATH in it asks for the folder path as well.
//
// Writing operations answer DB_STATUS_READ_ONLY, changing nothing, on a read-only connection;
// null records and outputs answer DB_STATUS_BAD_ARGUMENT before any table is touched. Batches and
// multi-step operations are not undone on failure: what was done before stays.
//
// Threads: used by the thread that holds the connection; keeps nothing between calls.

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/TableRecords.h"
#include "core/DBRecords.h"
#include "core/DBTypedValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CDBCatalog;
class CDBConnectionCore;

// Every column of an asset.
constexpr std::uint32_t kAllAssetColumns = 0x87FFFFFF;

using AssetRecPointerList = std::vector<CDBAssetRec*>;
using AssetBasicInfoList = std::vector<std::unique_ptr<CDBAssetBasicInfoRec>>;

class CDBAssetInterface {
public:
    explicit CDBAssetInterface(CDBConnectionCore* core) : core_(core) {}

    // ---- reading

    // Each record by its id or, without one, by its folder and name (the id filled); a record
    // that is not catalogued is marked and passed over. The walk ends at the end of the list, at
    // a null entry or at the first other failure; stoppedAt (when given) gets that index.
    int GetAssetInfo(AssetRecPointerList* records, std::uint32_t mask, CDBIDVector* fieldIds,
                     std::int32_t* stoppedAt = nullptr);
    // The records of the ids with every column and the values of the field set's fields (every
    // field for set 0); the first failure ends the walk.
    int GetAssetInfo(const std::int64_t* assetIds, std::int32_t count, std::int64_t fieldSetId, int includeLongValues,
                     CollectionClass<CDBAssetRec>* records);
    int GetAssetInfo(std::int64_t assetId, std::uint32_t mask, CDBIDVector* fieldIds, CDBAssetRec* record);
    // One record per id (an id given twice keeps its first record); the first failure ends the
    // walk, the records read before staying in the output.
    int GetAssetInfo(const std::int64_t* assetIds, std::int32_t count, std::uint32_t mask, CDBIDVector* fieldIds,
                     CollectionClass<CDBAssetRec>* records);
    int GetAssetInfo(const std::int64_t* assetIds, std::int32_t count, const std::int64_t* fieldIds,
                     std::int32_t fieldCount, std::uint32_t mask, CollectionClass<CDBAssetRec>* records);
    int GetAssetInfo(const std::int64_t* assetIds, std::int32_t count, const std::int64_t* fieldIds,
                     std::int32_t fieldCount, CollectionClass<CDBAssetRec>* records);
    // Browse rows whose value slots hold the fields' columns in the order given (a zero field id
    // leaves its slot empty); DB_STATUS_BAD_ARGUMENT for a field of a binary, 64-bit, list or
    // ratio type.
    int GetAssetBasicInfo(const std::int64_t* assetIds, std::int32_t count, const std::int64_t* fieldIds,
                          std::int32_t fieldCount, AssetBasicInfoList* rows);
    // Holders for the user fields of a field set (every field for set 0) that live outside the
    // Asset row or hold lists, their ids added to fieldIds; memo and binary fields only with
    // includeLongValues.
    int InitFields(DBTypedValueSet* values, CDBIDVector* fieldIds, std::int64_t fieldSetId, int includeLongValues);
    // Holders for every listed field.
    int InitFields(DBTypedValueSet* values, const std::int64_t* fieldIds, std::int32_t count);
    int InitFields(DBTypedValueSet* values, CDBIDVector* fieldIds);
    // The scanner's check of each record (ASSET_CHECK_ states); the first failure ends it.
    int GetScanInfo(AssetRecPointerList* records, std::uint32_t mask, CDBIDVector* fieldIds, int checkThumbnails,
                    int checkThumbnailSize, int unused, std::uint32_t width, std::uint32_t height);
    int GetRatingStatusList(const std::int64_t* assetIds, std::int32_t count, std::map<int, int>* ratings);
    bool IsAssetCatalogued(std::int64_t folderId, const char* name);
    // The map stays the caller's.
    int SetImageTypeMap(const ImageTypeMap* map);
    void ClearImageTypeMap();

    // ---- writing

    // Every column of the record; the new id goes into it.
    int AddAsset(CDBAssetRec* record);
    // DB_STATUS_TARGET_MISSING, writing nothing, for a file type the catalogue lacks.
    int EditAsset(CDBAssetRec* record);
    // Updates each record (found by id, or by folder and name); a record not catalogued is
    // counted and, with addMissing, added when it has a folder, a file type and a name (else the
    // batch ends with DB_STATUS_NOT_FOUND).
    int UpdateAssets(CDBAssetRec* records, std::int32_t count, std::int32_t* notFound, int addMissing);
    int UpdateFileAndImageTypes(CollectionClass<CDBUpdateFileAndImageTypeRec>* changes);
    int SetAssetFolder(std::int64_t assetId, std::int64_t folderId);
    int DeleteAsset(std::int64_t assetId);
    // The asset with its thumbnails, keyword rows, category joins, side rows and sync marks.
    int DeleteAssetNoFolderCheck(std::int64_t assetId, int unused);
    int DeleteAssetsByFolderID(std::int64_t folderId);
    // A copy of the asset in the folder under the name, with its user-field values, category
    // joins and thumbnails; no change notice is posted while it runs.
    int CopyAsset(std::int64_t assetId, std::int64_t folderId, const char* name, CDBAssetRec* copy);
    int FireUpdateAssetsNotification();

private:
    CDBCatalog& Catalog() const;
    bool ReadOnly() const;
    int ReadOne(std::int64_t assetId, std::uint32_t mask, CDBIDVector* fieldIds, CDBAssetRec& record);
    int ReadListed(CDBAssetRec& record, std::uint32_t mask, CDBIDVector* fieldIds);
    int CopyLinks(std::int64_t sourceId, std::int64_t copyId);
    int CopyThumbnails(std::int64_t sourceId, std::int64_t copyId);
    int CopyableFields(std::int64_t sourceId, CDBIDVector& fieldIds);

    CDBConnectionCore* core_;
};
