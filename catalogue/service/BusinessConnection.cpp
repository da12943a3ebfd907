#include "catalogue/service/BusinessConnection.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/FileTypeInterface.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/LookupListInterface.h"
#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/operations/PhotoShareInterface.h"
#include "catalogue/operations/QueryInterface.h"
#include "catalogue/operations/SyncDeviceInterface.h"
#include "catalogue/operations/ThumbnailInterface.h"
#include "catalogue/tables/AssetMoveTable.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/ProgressQueue.h"
#include "core/DBStatus.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Every call of an area answers that the business layer does not offer it; the adapters below
// override the calls it does offer.
#define LUMVEX_UNBUILT_CALL(area, id, call, params, args)                                                              \
    int call params override                                                                                           \
    {                                                                                                                  \
        return DB_STATUS_NOT_SUPPORTED;                                                                                \
    }
#define LUMVEX_UNBUILT_AREA(area)                                                                                      \
    class Unbuilt##area##Calls : public area##Calls {                                                                  \
    public:                                                                                                            \
        LUMVEX_CALLS_OF(area, LUMVEX_UNBUILT_CALL)                                                                     \
    };
LUMVEX_BUSINESS_AREAS(LUMVEX_UNBUILT_AREA)
#undef LUMVEX_UNBUILT_AREA
#undef LUMVEX_UNBUILT_CALL

// The adapters reach the interface objects through the connection at each call, since a new
// connect makes them anew.
class AssetAdapter : public UnbuiltAssetCalls {
public:
    explicit AssetAdapter(CDBConnection& connection) : connection_(connection) {}

    int GetAssetInfo(AssetRecPointers* records, std::uint32_t mask, Int64IdList* fieldIds) override
    {
        return Assets().GetAssetInfo(records, mask, fieldIds);
    }
    int GetAssetInfo(const std::int64_t* assetIds, std::int32_t assetCount, const std::int64_t* fieldIds,
                     std::int32_t fieldCount, const std::uint32_t* mask, CollectionClass<CDBAssetRec>* records) override
    {
        return Assets().GetAssetInfo(assetIds, assetCount, fieldIds, fieldCount, mask ? *mask : kAllAssetColumns,
                                     records);
    }
    int GetAssetInfo(std::int64_t assetId, Int64IdList* fieldIds, CDBAssetRec* record, std::uint32_t mask) override
    {
        return Assets().GetAssetInfo(assetId, mask, fieldIds, record);
    }
    int GetAssetBasicInfo(const std::int64_t* assetIds, std::int32_t count, AssetBasicInfoVector* records) override
    {
        return Assets().GetAssetBasicInfo(assetIds, count, nullptr, 0, records);
    }
    int AddAsset(CDBAssetRec* record) override { return Assets().AddAsset(record); }
    int EditAsset(CDBAssetRec* record) override { return Assets().EditAsset(record); }
    int UpdateAssets(CDBAssetRec* records, std::int32_t count, std::int32_t* notFound, std::int32_t unused,
                     int addMissing) override
    {
        return Assets().UpdateAssets(records, count, notFound, addMissing);
    }
    int DeleteAsset(std::int64_t assetId) override { return Assets().DeleteAsset(assetId); }
    int SetAssetFolder(std::int64_t assetId, std::int64_t folderId) override
    {
        return Assets().SetAssetFolder(assetId, folderId);
    }
    int InitFields(CDBAssetRec* record, Int64IdList* fieldIds) override
    {
        if (!record)
            return DB_STATUS_BAD_ARGUMENT;
        return Assets().InitFields(record->GetOrCreateFieldValues(), fieldIds);
    }
    int InitFields(CDBAssetRec* record, const std::int64_t* fieldIds, std::int32_t count) override
    {
        if (!record)
            return DB_STATUS_BAD_ARGUMENT;
        return Assets().InitFields(record->GetOrCreateFieldValues(), fieldIds, count);
    }
    int CopyAsset(std::int64_t assetId, std::int64_t folderId, const char* name, CDBAssetRec* copy) override
    {
        return Assets().CopyAsset(assetId, folderId, name, copy);
    }
    int FireUpdateAssetsNotification() override { return Assets().FireUpdateAssetsNotification(); }
    int GetScanInfo(AssetRecPointers* records, std::uint32_t mask, Int64IdList* fieldIds, int makeThumbnails,
                    int useEmbeddedThumbnails, int readMetadata, std::int32_t thumbWidth,
                    std::int32_t thumbHeight) override
    {
        return Assets().GetScanInfo(records, mask, fieldIds, makeThumbnails, useEmbeddedThumbnails, readMetadata,
                                    static_cast<std::uint32_t>(thumbWidth), static_cast<std::uint32_t>(thumbHeight));
    }
    int GetRatingStatusList(const std::int64_t* assetIds, std::int32_t count, Int64Map<std::int32_t>* ratings) override
    {
        if (!ratings)
            return DB_STATUS_BAD_ARGUMENT;
        std::map<int, int> found;
        const int status = Assets().GetRatingStatusList(assetIds, count, &found);
        for (const auto& [key, value] : found)
            (*ratings)[key] = value;
        return status;
    }
    int UpdateFileAndImageTypes(CollectionClass<CDBUpdateFileAndImageTypeRec>* changes) override
    {
        return Assets().UpdateFileAndImageTypes(changes);
    }

private:
    CDBAssetInterface& Assets() { return *connection_.GetAssetInterface(); }
    CDBConnection& connection_;
};

class QueryAdapter : public UnbuiltQueryCalls {
public:
    explicit QueryAdapter(CDBConnection& connection) : connection_(connection) {}

    int GetAssetID(std::int64_t folderId, const char* name, std::int64_t* assetId) override
    {
        return Queries().GetAssetID(folderId, name, assetId);
    }
    // The criteria's date field id and lookup field id come as (low, high) 32-bit words; the
    // batches go to the sink's queue, the last with 513.
    int GetAssetList(const AssetListCriteria* criteria, CollectionClass<CDBAssetRec>* records,
                     AssetListBatchSink* sink) override
    {
        if (!criteria)
            return DB_STATUS_BAD_ARGUMENT;
        const AssetListCriteria& c = *criteria;
        std::vector<CCalendarDateRange> ranges;
        for (std::int32_t i = 0; c.dateRanges && i < c.dateRangeCount; ++i)
            ranges.push_back({c.dateRanges[i].start.ToFileTime(), c.dateRanges[i].end.ToFileTime()});
        std::unique_ptr<CollectionClass<CDBAssetRec>> own;
        if (!records && !sink)
            records = (own = std::make_unique<CollectionClass<CDBAssetRec>>(true)).get();
        return Queries().GetAssetList(c.searchText, c.scopeFolderIds, c.scopeFolderCount, c.categoryIds,
                                      c.categoryCount, ranges.data(), static_cast<int>(ranges.size()),
                                      Wide(c.criteriaWords), c.phrases, c.phraseCount, c.strings, c.stringCount, c.ids,
                                      c.idCount, Wide(c.furtherWords), c.queryFlags, c.furtherIds, c.furtherIdCount,
                                      c.fieldMask, records, sink ? &sink->GetQueue() : nullptr);
    }
    int GetDateCount(std::int64_t dateFieldId, std::int64_t boolFieldId, int flag, FILETIME start, FILETIME end,
                     std::int32_t unit, const std::int64_t* assetTypeIds, std::int32_t typeCount,
                     CollectionClass<CDBDateCountRec>* counts, std::int32_t, std::int32_t) override
    {
        return Queries().GetDateCount(dateFieldId, boolFieldId, flag, start, end, unit, assetTypeIds, typeCount,
                                      counts);
    }
    int GetDateRange(std::int64_t dateFieldId, std::int64_t boolFieldId, int flag, FILETIME start, FILETIME end,
                     const std::int64_t* assetTypeIds, std::int32_t typeCount, FILETIME* first, FILETIME* last,
                     std::int32_t, std::int32_t) override
    {
        return Queries().GetDateRange(dateFieldId, boolFieldId, flag, start, end, assetTypeIds, typeCount, first,
                                      last);
    }
    int GetNextDate(std::int64_t dateFieldId, std::int64_t boolFieldId, int flag, const std::int64_t* assetTypeIds,
                    std::int32_t typeCount, FILETIME from, FILETIME* next, std::int32_t, std::int32_t) override
    {
        return Queries().GetNextDate(dateFieldId, boolFieldId, flag, assetTypeIds, typeCount, from, next);
    }
    int GetPreviousDate(std::int64_t dateFieldId, std::int64_t boolFieldId, int flag,
                        const std::int64_t* assetTypeIds, std::int32_t typeCount, FILETIME from, FILETIME* previous,
                        std::int32_t, std::int32_t) override
    {
        return Queries().GetPreviousDate(dateFieldId, boolFieldId, flag, assetTypeIds, typeCount, from, previous);
    }
    // Records looked up by folder id and name; each gets its asset id (0 when not catalogued).
    int GetAssetIDList(CDBAssetRec* records, std::int32_t count, int addMissing) override
    {
        if (!records && count > 0)
            return DB_STATUS_BAD_ARGUMENT;
        std::vector<AssetLookupEntry> entries(static_cast<std::size_t>(std::max(count, 0)));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i].folderId = records[i].folderId;
            entries[i].name = records[i].name;
            entries[i].fileTypeId = records[i].fileTypeId;
        }
        const int status = Queries().GetAssetIDList(entries.data(), count, addMissing);
        for (std::size_t i = 0; i < entries.size(); ++i)
            records[i].assetId = entries[i].assetId;
        return status;
    }
    int AreAssetsInCategories(Int64IdList* assetIds, std::vector<std::int32_t>* results, Int64IdList* categoryIds,
                              std::int32_t flags) override
    {
        if (!assetIds || !categoryIds)
            return DB_STATUS_BAD_ARGUMENT;
        if (results && results->size() != static_cast<std::size_t>(assetIds->Count()))
            results->assign(static_cast<std::size_t>(assetIds->Count()), 0);
        return Queries().AreAssetsInCategories(*assetIds, results, *categoryIds, static_cast<std::uint16_t>(flags));
    }
    int GetAmbryxVersion(int* version, const char* path) override
    {
        return Queries().GetAmbryxVersion(version, path);
    }
    // The pending re-scan list is handed over whole (a pointer would not fit the int it once
    // travelled in); none when nothing is pending.
    int GetReScanVector(std::unique_ptr<Int64IdList>* list) override
    {
        if (!list)
            return DB_STATUS_BAD_ARGUMENT;
        return Queries().GetReScanVector(*list);
    }

private:
    static std::int64_t Wide(const std::int32_t (&words)[2])
    {
        return static_cast<std::int64_t>((std::uint64_t(std::uint32_t(words[1])) << 32) | std::uint32_t(words[0]));
    }
    CDBQueryInterface& Queries() { return *connection_.GetQueryInterface(); }
    CDBConnection& connection_;
};

class FieldSetAdapter : public UnbuiltFieldSetCalls {
public:
    explicit FieldSetAdapter(CDBConnection& connection) : connection_(connection) {}

    int GetFieldSetDefnList(CollectionClass<CDBFieldSetDefnRec>* definitions) override
    {
        return FieldSets().GetFieldSetDefnList(definitions);
    }
    int GetFieldSetDefnIDsOrderByClientID(Int64IdList* ids) override
    {
        if (!ids)
            return DB_STATUS_BAD_ARGUMENT;
        std::map<std::int32_t, std::int64_t> byClient;
        const int status = FieldSets().GetFieldSetDefnIDsOrderByClientID(&byClient);
        for (const auto& entry : byClient)
            ids->Add(entry.second);
        return status;
    }
    int AddFieldSetDefn(CDBFieldSetDefnRec* definition) override { return FieldSets().AddFieldSetDefn(definition); }
    int EditFieldSetDefn(CDBFieldSetDefnRec* definition) override { return FieldSets().EditFieldSetDefn(definition); }
    int DeleteFieldSetDefn(std::int64_t definitionId) override
    {
        return FieldSets().DeleteFieldSetDefn(definitionId, 0);
    }
    int AddFieldSetDefnToFileType(std::int64_t definitionId, std::int64_t fileTypeId, std::int64_t* joinId) override
    {
        return FieldSets().AddFieldSetDefnToFileType(definitionId, fileTypeId, joinId);
    }
    int GetFieldSetDefnListForFileType(std::int64_t fileTypeId, Int64IdList* definitionIds) override
    {
        return FieldSets().GetFieldSetDefnListForFileType(fileTypeId, definitionIds);
    }
    int GetFieldSetFieldList(std::int64_t definitionId, CollectionClass<CDBFieldSetFieldRec>* fields) override
    {
        return FieldSets().GetFieldSetFieldList(definitionId, fields);
    }
    int GetFieldSetFieldIDsOrderByClientID(ClientID2DBFSFMap* fields, vClientID2LookupListID* lookupLists) override
    {
        return FieldSets().GetFieldSetFieldIDsOrderByClientID(fields, lookupLists);
    }
    int GetFieldSetFieldInfo(std::int64_t fieldId, CDBFieldSetFieldRec* field) override
    {
        return FieldSets().GetFieldSetFieldInfo(fieldId, field);
    }
    int AddFieldToFieldDefn(std::int64_t definitionId, std::int64_t fieldId) override
    {
        std::int64_t joinId = 0;
        return FieldSets().AddFieldToFieldDefn(fieldId, definitionId, &joinId);
    }
    int RemoveAllFieldSetDefnForFileType(std::int64_t fileTypeId) override
    {
        return FieldSets().RemoveAllFieldSetDefnForFileType(fileTypeId);
    }

private:
    CDBFieldSetInterface& FieldSets() { return *connection_.GetFieldSetInterface(); }
    CDBConnection& connection_;
};

class ThumbnailAdapter : public UnbuiltThumbnailCalls {
public:
    explicit ThumbnailAdapter(CDBConnection& connection) : connection_(connection) {}

    int GetThumbDefnList(CollectionClass<CDBThumbDefnRec>* definitions) override
    {
        return Thumbs().GetThumbDefnList(definitions);
    }
    int AddThumbDefn(CDBThumbDefnRec* definition) override { return Thumbs().AddThumbDefn(definition); }
    int EditThumbDefn(CDBThumbDefnRec* definition) override { return Thumbs().EditThumbDefn(definition); }
    int DeleteThumbDefn(std::int64_t definitionId) override { return Thumbs().DeleteThumbDefn(definitionId); }
    int GetThumbnailInfo(std::int64_t definitionId, std::int64_t folderId, const char* name,
                         CDBThumbRec* thumbnail) override
    {
        return Thumbs().GetThumbnailInfo(definitionId, folderId, name, thumbnail);
    }
    int GetThumbnailInfo(std::int64_t definitionId, std::int64_t assetId, CDBThumbRec* thumbnail) override
    {
        return Thumbs().GetThumbnailInfo(definitionId, assetId, thumbnail);
    }
    int GetThumbnailInfo(CDBThumbRec* thumbnail) override
    {
        if (!thumbnail)
            return DB_STATUS_BAD_ARGUMENT;
        return Thumbs().GetThumbnailInfo(thumbnail->thumbId, thumbnail);
    }
    int AddThumbnail(CDBThumbRec* thumbnail) override { return Thumbs().AddThumbnail(thumbnail); }
    int EditThumbnail(CDBThumbRec* thumbnail) override { return Thumbs().EditThumbnail(thumbnail); }
    int DeleteThumbnail(std::int64_t definitionId, std::int64_t thumbId) override
    {
        return Thumbs().DeleteThumbnail(definitionId, thumbId);
    }
    int DoesThumbnailExist(std::int64_t definitionId, std::int64_t assetId, int* exists) override
    {
        return Thumbs().DoesThumbnailExist(definitionId, assetId, exists);
    }
    // One record per asset with a thumbnail, in the order of the ids.
    int GetThumbnailBatch(std::int64_t definitionId, const std::int64_t* assetIds, std::int32_t count,
                          CollectionClass<CDBThumbRec>* thumbnails) override
    {
        if (!thumbnails || count < 0 || count > 0xFFFF || (count > 0 && !assetIds))
            return DB_STATUS_BAD_ARGUMENT;
        std::vector<CDBThumbRec> batch(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i)
            batch[static_cast<std::size_t>(i)].assetId = assetIds[i];
        const int status = Thumbs().GetThumbnailBatch(definitionId, batch.data(), static_cast<std::uint16_t>(count));
        if (status != DB_STATUS_SUCCESS)
            return status;
        for (CDBThumbRec& found : batch)
            if (found.GetData() && found.thumbId != 0)
                thumbnails->Add(found.thumbId, new CDBThumbRec(found));
        return status;
    }
    int SetThumbnailInfo(CDBThumbRec* thumbnail) override { return Thumbs().SetThumbnailInfo(thumbnail); }
    int DoAnyThumbnailsExistInFolder(std::int64_t folderId, int* exists, int recursive) override
    {
        return Thumbs().DoAnyThumbnailsExistInFolder(folderId, exists, recursive);
    }
    int DeleteThumbnailsInFolder(std::int64_t folderId, int recursive) override
    {
        return Thumbs().DeleteThumbnailsInFolder(folderId, recursive);
    }
    int GetThumbnailCount(std::int32_t* count, int flag) override
    {
        if (!count)
            return DB_STATUS_BAD_ARGUMENT;
        std::int64_t found = 0;
        const int status = Thumbs().GetThumbnailCount(&found, flag);
        *count = static_cast<std::int32_t>(found);
        return status;
    }

private:
    CDBThumbnailInterface& Thumbs() { return *connection_.GetThumbnailInterface(); }
    CDBConnection& connection_;
};

class FolderAdapter : public UnbuiltFolderCalls {
public:
    explicit FolderAdapter(CDBConnection& connection) : connection_(connection) {}

    int GetFolderRootList(CollectionClass<CDBFolderRootRec>* roots) override
    {
        return Folders().GetFolderRootList(roots);
    }
    int AddFolderRoot(CDBFolderRootRec* root, std::int64_t* folderId) override
    {
        return Folders().AddFolderRoot(root, folderId);
    }
    int EditFolderRoot(CDBFolderRootRec* root) override { return Folders().EditFolderRoot(root); }
    int DeleteFolderRoot(std::int64_t rootId) override { return Folders().DeleteFolderRoot(rootId); }
    int GetFolderID(std::int64_t rootId, const char* path, int create, int exclude, int* created,
                    std::int64_t* folderId) override
    {
        return Folders().GetFolderID(rootId, path, create, exclude, created, folderId);
    }
    int GetFolderID(std::int64_t rootId, std::int64_t parentId, const char* path, int create, int exclude, int* created,
                    std::int64_t* folderId) override
    {
        return Folders().GetFolderID(rootId, parentId, path, create, exclude, created, folderId);
    }
    int GetFolderInfo(std::int64_t rootId, const char* path, int create, int exclude, int* created,
                      CDBFolderRec* folder) override
    {
        return Folders().GetFolderInfo(rootId, path, create, exclude, created, folder);
    }
    int GetFolderInfo(std::int64_t rootId, std::int64_t parentId, const char* path, int create, int exclude,
                      int* created, CDBFolderRec* folder) override
    {
        return Folders().GetFolderInfo(rootId, parentId, path, create, exclude, created, folder);
    }
    int GetFolderInfo(std::int64_t folderId, CDBFolderRec* folder) override
    {
        return Folders().GetFolderInfo(folderId, folder);
    }
    int GetFolderPath(std::int64_t folderId, std::string* path) override
    {
        return Folders().GetFolderPath(folderId, path);
    }
    int AddFolder(CDBFolderRec* folder) override
    {
        if (!folder)
            return DB_STATUS_BAD_ARGUMENT;
        return Folders().AddFolder(folder->parentId, folder);
    }
    int EditFolder(CDBFolderRec* folder) override { return Folders().EditFolder(folder); }
    int DeleteFolder(std::int64_t folderId, int allowAssets) override
    {
        return Folders().DeleteFolder(folderId, allowAssets);
    }
    int GetFolderTree(std::int64_t folderId, CollectionClass<CDBFolderRec>* folders) override
    {
        return Folders().GetFolderTree(0, folderId, 0, folders);
    }
    int MoveFolderTree(std::int64_t folderId, std::int64_t rootId, std::int64_t parentId) override
    {
        return Folders().MoveFolderTree(folderId, rootId, parentId);
    }
    int SetFolderExclusionState(std::int64_t folderId, int excluded) override
    {
        return Folders().SetFolderExclusionState(folderId, excluded);
    }
    int GetChildList(std::int64_t folderId, CollectionClass<CDBFolderRec>* children) override
    {
        return Folders().GetChildList(folderId, children);
    }
    int GetExclusionPaths(std::int64_t folderId, std::vector<std::string>* paths) override
    {
        return Folders().GetExclusionPaths(folderId, paths);
    }
    int RebindFolder(std::int64_t folderId, std::int64_t rootId, const char* path) override
    {
        return Folders().RebindFolder(folderId, rootId, path);
    }

private:
    CDBFolderInterface& Folders() { return *connection_.GetFolderInterface(); }
    CDBConnection& connection_;
};

// The category trees and the pictures filed in them. The service's per-category sort order (a
// list of assets) has no counterpart in the category interface, which keeps one order per
// filed picture, so those two calls are not offered.
class CategoryAdapter : public UnbuiltCategoryCalls {
public:
    explicit CategoryAdapter(CDBConnection& connection) : connection_(connection) {}

    int GetCategoryRootList(CollectionClass<CDBCategoryRootRec>* roots) override
    {
        return Categories().GetCategoryRootList(roots);
    }
    int AddCategoryRoot(CDBCategoryRootRec* root, std::int64_t* topCategoryId, int addTopCategory) override
    {
        return Categories().AddCategoryRoot(root, topCategoryId, addTopCategory);
    }
    int EditCategoryRoot(CDBCategoryRootRec* root) override { return Categories().EditCategoryRoot(root); }
    int DeleteCategoryRoot(std::int64_t rootId) override { return Categories().DeleteCategoryRoot(rootId); }
    int GetCategoryIDByRootID(std::int64_t rootId, std::int64_t* categoryId) override
    {
        return Categories().GetCategoryIDByRootID(rootId, categoryId);
    }
    int GetCategoryInfo(std::int64_t categoryId, CDBCategoryRec* category) override
    {
        return Categories().GetCategoryInfo(categoryId, category);
    }
    int AddCategory(std::int64_t parentId, std::int32_t, std::int32_t, CDBCategoryRec* category) override
    {
        return Categories().AddCategory(parentId, category);
    }
    int EditCategory(CDBCategoryRec* category) override { return Categories().EditCategory(category); }
    int DeleteCategory(std::int64_t categoryId, int allowChildren) override
    {
        return Categories().DeleteCategory(categoryId, allowChildren);
    }
    // The whole sub-tree, whatever depth is asked.
    int GetCategoryTree(std::int32_t, std::int32_t, std::int64_t categoryId, std::int32_t,
                        CollectionClass<CDBCategoryRec>* categories) override
    {
        return Categories().GetCategoryTree(categoryId, categories);
    }
    int MoveCategoryTree(std::int64_t categoryId, std::int64_t rootId, std::int64_t parentId, std::int32_t,
                         std::int32_t) override
    {
        return Categories().MoveCategoryTree(categoryId, rootId, parentId);
    }
    int AddAssetsToCategory(std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count) override
    {
        return Categories().AddAssetsToCategory(categoryId, assetIds, count);
    }
    int RemoveAssetsFromCategory(std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count) override
    {
        return Categories().RemoveAssetsFromCategory(categoryId, assetIds, count);
    }
    int GetCategoryStatusList(std::int32_t, std::int32_t, std::int32_t count, const std::int64_t* assetIds,
                              Int64Map<std::int32_t>* statuses) override
    {
        return Categories().GetCategoryStatusList(count, assetIds, statuses);
    }
    // The copy goes at the end of the parent's children.
    int CopyCategoryTree(std::int64_t categoryId, std::int64_t rootId, std::int64_t parentId, std::int64_t,
                         std::int64_t* copyId) override
    {
        return Categories().CopyCategoryTree(categoryId, rootId, parentId, copyId);
    }
    int MergeCategories(std::int64_t categoryId, std::int64_t intoId) override
    {
        return Categories().MergeCategories(categoryId, intoId);
    }
    int IsAssetCategorized(const std::int64_t* assetIds, std::int32_t* flags, std::int32_t count) override
    {
        return Categories().IsAssetCategorized(assetIds, flags, count);
    }
    int UncategorizeAssets(const std::int64_t* assetIds, std::int32_t count) override
    {
        return Categories().UncategorizeAssets(assetIds, count);
    }

private:
    CDBCategoryInterface& Categories() { return *connection_.GetCategoryInterface(); }
    CDBConnection& connection_;
};

// The file types and asset types and which file types each asset type takes.
class FileTypeAdapter : public UnbuiltFileTypeCalls {
public:
    explicit FileTypeAdapter(CDBConnection& connection) : connection_(connection) {}

    int GetFileTypeList(const char* filter, CollectionClass<CDBFileTypeRec>* types) override
    {
        return Types().GetFileTypeList(types, filter);
    }
    int AddFileType(CDBFileTypeRec* type) override { return Types().AddFileType(type); }
    int EditFileType(CDBFileTypeRec* type) override { return Types().EditFileType(type); }
    int DeleteFileType(std::int64_t fileTypeId) override { return Types().DeleteFileType(fileTypeId); }
    int GetAssetTypeList(CollectionClass<CDBAssetTypeRec>* types) override { return Types().GetAssetTypeList(types); }
    int AddAssetType(CDBAssetTypeRec* type) override { return Types().AddAssetType(type); }
    int EditAssetType(CDBAssetTypeRec* type) override { return Types().EditAssetType(type); }
    int DeleteAssetType(std::int64_t assetTypeId) override { return Types().DeleteAssetType(assetTypeId); }
    int AddFileTypeToAssetType(std::int64_t fileTypeId, std::int64_t assetTypeId) override
    {
        return Types().AddFileTypeToAssetType(fileTypeId, assetTypeId);
    }
    int RemoveFileTypeFromAssetType(std::int64_t fileTypeId, std::int64_t assetTypeId) override
    {
        return Types().RemoveFileTypeFromAssetType(fileTypeId, assetTypeId);
    }
    int GetFileTypeListForAssetType(std::int64_t assetTypeId, CollectionClass<CDBFileTypeRec>* types) override
    {
        return Types().GetFileTypeListForAssetType(assetTypeId, types);
    }

private:
    CDBFileTypeInterface& Types() { return *connection_.GetFileTypeInterface(); }
    CDBConnection& connection_;
};

// The lookup lists (the keyword list among them) and their items.
class LookupListAdapter : public UnbuiltLookupListCalls {
public:
    explicit LookupListAdapter(CDBConnection& connection) : connection_(connection) {}

    int GetLookupListList(CollectionClass<CDBLookupListRec>* lists) override { return Lists().GetLookupListList(lists); }
    int AddLookupList(CDBLookupListRec* list) override { return Lists().AddLookupList(list); }
    int EditLookupList(CDBLookupListRec* list) override { return Lists().EditLookupList(list); }
    int DeleteLookupList(std::int64_t listId) override { return Lists().DeleteLookupList(listId); }
    int GetLookupListItemList(std::int64_t listId, CollectionClass<CDBLookupListItemRec>* items) override
    {
        return Lists().GetLookupListItemList(listId, items);
    }
    int GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec* item) override
    {
        return Lists().GetLookupListItemInfo(itemId, item);
    }
    int AddLookupListItem(CDBLookupListItemRec* item) override { return Lists().AddLookupListItem(item); }
    int EditLookupListItem(CDBLookupListItemRec* item) override { return Lists().EditLookupListItem(item); }
    int DeleteLookupListItem(std::int64_t itemId) override { return Lists().DeleteLookupListItem(itemId); }

private:
    CDBLookupListInterface& Lists() { return *connection_.GetLookupListInterface(); }
    CDBConnection& connection_;
};

// The synchronised devices and the pictures each one holds.
class SyncDeviceAdapter : public UnbuiltSyncDeviceCalls {
public:
    explicit SyncDeviceAdapter(CDBConnection& connection) : connection_(connection) {}

    int GetSyncDeviceList(CollectionClass<CDBSyncDeviceRec>* devices) override
    {
        return Devices().GetSyncDeviceList(devices);
    }
    int AddSyncDevice(CDBSyncDeviceRec* device) override { return Devices().AddSyncDevice(device); }
    int EditSyncDevice(CDBSyncDeviceRec* device) override { return Devices().EditSyncDevice(device); }
    int DeleteSyncDevice(std::int64_t deviceId) override { return Devices().DeleteSyncDevice(deviceId); }
    int GetJoinSyncDeviceAssetListBySyncDevice(std::int64_t deviceId, std::int32_t onlyMarked,
                                               CollectionClass<CDBJoinSyncDeviceAssetRec>* joins) override
    {
        return Devices().GetJoinSyncDeviceAssetListBySyncDevice(deviceId, onlyMarked, joins);
    }
    int GetJoinSyncDeviceAssetInfo(std::int64_t joinId, CDBJoinSyncDeviceAssetRec* join) override
    {
        return Devices().GetJoinSyncDeviceAssetInfo(joinId, join);
    }
    int AddJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* join) override
    {
        return Devices().AddJoinSyncDeviceAsset(join);
    }
    int EditJoinSyncDeviceAsset(CDBJoinSyncDeviceAssetRec* join) override
    {
        return Devices().EditJoinSyncDeviceAsset(join);
    }
    int DeleteJoinSyncDeviceAsset(std::int64_t joinId) override { return Devices().DeleteJoinSyncDeviceAsset(joinId); }
    int DeleteJoinRecsMarkedForDeletion(std::int64_t deviceId) override
    {
        return Devices().DeleteJoinRecsMarkedForDeletion(deviceId);
    }

private:
    CDBSyncDeviceInterface& Devices() { return *connection_.GetSyncDeviceInterface(); }
    CDBConnection& connection_;
};

// The photo-sharing definitions of folders and categories.
class PhotoShareAdapter : public UnbuiltPhotoShareCalls {
public:
    explicit PhotoShareAdapter(CDBConnection& connection) : connection_(connection) {}

    int GetShareDefinitionList(CollectionClass<CDBShareDefinitionRec>* shares) override
    {
        return Shares().GetShareDefinitionList(shares);
    }
    int AddShareDefinition(CDBShareDefinitionRec* share) override { return Shares().AddShareDefinition(share); }
    int EditShareDefinition(CDBShareDefinitionRec* share) override { return Shares().EditShareDefinition(share); }
    int DeleteShareDefinition(std::int64_t shareId) override { return Shares().DeleteShareDefinition(shareId); }
    int GetShareDefinitionFolderID(std::int64_t shareId, std::int64_t* folderId) override
    {
        return Shares().GetShareDefinitionFolderID(shareId, folderId);
    }
    int GetShareDefinitionCategoryID(std::int64_t shareId, std::int64_t* categoryId) override
    {
        return Shares().GetShareDefinitionCategoryID(shareId, categoryId);
    }

private:
    CDBPhotoShareInterface& Shares() { return *connection_.GetPhotoShareInterface(); }
    CDBConnection& connection_;
};

// The whole-catalogue work: the export into a catalogue folder, which the catalogue object does,
// and the maintenance, backup and restore jobs of the maintenance interface. Like every long
// operation an export ends its progress stream with a final message (513 or its failure).
class MaintenanceAdapter : public UnbuiltMaintenanceCalls {
public:
    explicit MaintenanceAdapter(CDBConnection& connection) : connection_(connection) {}

    // The export's destination is the file argument; format 1 exports into a catalogue folder
    // (partial when ids are given) with the number as its options and the last two texts as its
    // "MyDocuments" and "Desktop" texts. The exchange-document export (format 0) is not built.
    int ExportCatalog(const char* file, std::int32_t number, std::int32_t format, const char* text,
                      const std::int64_t* ids, std::int32_t count, const char* text2, const char* text3,
                      ProgressQueue* progress) override
    {
        ProgressReporter reporter(progress);
        const int status = Export(file, number, format, ids, count, text2, text3, &reporter);
        reporter.SetStatus(status == DB_STATUS_SUCCESS ? DB_SERVICE_SUCCESS : status);
        return status;
    }
    int BackupInit() override { return Maintenance().BackupInit(); }
    int BackupUninit() override { return Maintenance().BackupUninit(); }
    int BackupAddAssetBackupRecs(CDBBackupAssetRec* records, std::int32_t count) override
    {
        return Maintenance().BackupAddAssetBackupRecs(records, count);
    }
    // The table export of a backup: every table copied into the target with "ver.bin".
    int BackupCatalog(const char* target, std::int32_t flags, std::int32_t word1, std::int32_t word2) override
    {
        return Maintenance().BackupCatalog(target, static_cast<unsigned>(flags), word1, word2, nullptr);
    }
    // The background backup of the catalogue's own files for a backup run: the run's id is the
    // backup value and the caller's number goes in as the leave-out-thumbnails flag.
    int CopyCatalogFiles(std::int64_t backupValue, const char* destination, std::int32_t* number,
                         ProgressQueue* progress) override
    {
        return Maintenance().BackupCatalog(backupValue, destination, number ? *number : 0, progress);
    }
    int GetBackupSize(CDBBackupUnitRec* unit, double* databaseBytes, double* thumbnailBytes, double* pictureBytes,
                      std::int32_t* pictureCount) override
    {
        return Maintenance().GetBackupSize(unit, databaseBytes, thumbnailBytes, pictureBytes, pictureCount);
    }
    int GetBackupList(std::vector<CDBBackupUnitRec>* units) override { return Maintenance().GetBackupList(units); }
    int AddBackupUnit(std::int64_t existingRunId, CDBBackupUnitRec* unit) override
    {
        return Maintenance().AddBackupUnit(existingRunId, unit);
    }
    int GetRestoreAssets(CDBIDVector* runs, std::vector<CDBBackupAssetRec>* assets) override
    {
        return Maintenance().GetRestoreAssets(runs, assets);
    }
    int GetOrphanAssetCheckRecMap(ProgressQueue* progress) override
    {
        return Maintenance().GetOrphanAssetCheckRecMap(nullptr, progress);
    }
    int OptimizeDB(std::int32_t options, ProgressQueue* progress) override
    {
        return Maintenance().OptimizeDB(static_cast<unsigned>(options), progress);
    }
    int RemoveOrphans(const std::int64_t* assetIds, std::int32_t assetCount, const std::int64_t* folderIds,
                      std::int32_t folderCount) override
    {
        return Maintenance().RemoveOrphans(folderIds, folderCount, assetIds, assetCount);
    }
    // The id is that of the folder's own asset, as the orphan check lists it.
    int RemoveFolderContents(std::int64_t folderId) override { return Maintenance().RemoveFolderContents(&folderId, 1); }
    int UpgradeDatabase() override { return Maintenance().UpgradeDatabase(); }
    int RebindSpecialFolder(const char* oldPath, const char* newPath) override
    {
        return Maintenance().RebindSpecialFolder(newPath, oldPath);
    }
    int ReplaceCatalogFolder(const char* restoredFolder) override
    {
        return Maintenance().RestoreCatalog(restoredFolder);
    }
    int RemoveBackupUnit(std::int64_t unitId) override { return Maintenance().RemoveBackupUnit(unitId); }
    int GetBackupAssets(std::int64_t unitId, CollectionClass<CDBBackupAssetRec>* assets) override
    {
        if (!assets)
            return DB_STATUS_BAD_ARGUMENT;
        std::vector<CDBBackupAssetRec> list;
        const int status = Maintenance().GetBackupAssets(unitId, &list);
        for (const CDBBackupAssetRec& record : list) {
            auto copy = std::make_unique<CDBBackupAssetRec>(record);
            if (assets->Add(record.assetId, copy.get()))
                copy.release();
        }
        return status;
    }
    int AddBackupAssetInfo(std::int64_t unitId, CDBBackupAssetRec* asset) override
    {
        if (!asset)
            return DB_STATUS_BAD_ARGUMENT;
        const std::vector<CDBBackupAssetRec> one{*asset};
        return Maintenance().AddBackupAssetInfo(unitId, &one);
    }
    int AddBackupSpanDiscID(std::int64_t unitId, std::int64_t discId) override
    {
        return Maintenance().AddBackupSpanDiscID(unitId, discId);
    }

private:
    int Export(const char* file, std::int32_t number, std::int32_t format, const std::int64_t* ids, std::int32_t count,
               const char* text2, const char* text3, ProgressReporter* reporter)
    {
        if (!file || count < 0 || (count > 0 && !ids))
            return DB_STATUS_BAD_ARGUMENT;
        if (connection_.GetConnectionMode() != DB_MODE_EXCLUSIVE)
            return DB_STATUS_NEEDS_EXCLUSIVE;
        if (format == 0)
            return DB_STATUS_NOT_SUPPORTED;
        if (format != 1)
            return DB_STATUS_BAD_ARGUMENT;
        Int64IdList list;
        list.AddRange(ids, count);
        return connection_.GetCore().GetCatalog()->ExportCatalogToFolder(number, file, count > 0 ? &list : nullptr,
                                                                         count > 0 ? 1 : 0, text2, text3, reporter);
    }
    CDBMaintenanceInterface& Maintenance() { return *connection_.GetMaintenanceInterface(); }

    CDBConnection& connection_;
};

class BusinessConnection : public ServiceConnection {
public:
    int Connect(const char* path, int connectType) override
    {
        path_ = path ? path : "";
        connectType_ = connectType;
        return connection_.Connect(path_.c_str(), connectType);
    }
    int CreateCatalog(const char* path, int unused, int initialise) override
    {
        return connection_.CreateCatalog(path, 0, 0);
    }
    int DeleteCatalog(const char* path) override { return connection_.DeleteCatalog(path); }
    void Disconnect() override { connection_.Disconnect(); }
    bool IsConnected() override { return connection_.IsConnected() != 0; }
    const std::string& GetDBPath() const override { return path_; }
    int GetConnectType() override { return connectType_; }

    void StartOptimization(std::uint32_t flags) override { connection_.StartOptimization(static_cast<int>(flags)); }
    int EndOptimization() override { return connection_.EndOptimization(); }
    int IsOptimizing() override { return connection_.IsOptimizationOn(); }

    AssetCalls* GetAssetInterface() override { return connection_.GetAssetInterface() ? &assets_ : nullptr; }
    QueryCalls* GetQueryInterface() override { return connection_.IsConnected() ? &queries_ : nullptr; }
    FieldSetCalls* GetFieldSetInterface() override
    {
        return connection_.GetFieldSetInterface() ? &fieldSets_ : nullptr;
    }
    ThumbnailCalls* GetThumbnailInterface() override
    {
        return connection_.GetThumbnailInterface() ? &thumbnails_ : nullptr;
    }
    FolderCalls* GetFolderInterface() override { return connection_.GetFolderInterface() ? &folders_ : nullptr; }
    FileTypeCalls* GetFileTypeInterface() override
    {
        return connection_.GetFileTypeInterface() ? &fileTypes_ : nullptr;
    }
    CategoryCalls* GetCategoryInterface() override
    {
        return connection_.GetCategoryInterface() ? &categories_ : nullptr;
    }
    LookupListCalls* GetLookupListInterface() override
    {
        return connection_.GetLookupListInterface() ? &lookupLists_ : nullptr;
    }
    MaintenanceCalls* GetMaintenanceInterface() override { return connection_.IsConnected() ? &maintenance_ : nullptr; }
    SyncDeviceCalls* GetSyncDeviceInterface() override
    {
        return connection_.GetSyncDeviceInterface() ? &syncDevices_ : nullptr;
    }
    PhotoShareCalls* GetPhotoShareInterface() override
    {
        return connection_.GetPhotoShareInterface() ? &photoShares_ : nullptr;
    }

private:
    CDBConnection connection_;
    std::string path_;
    int connectType_ = 0;
    AssetAdapter assets_{connection_};
    QueryAdapter queries_{connection_};
    FieldSetAdapter fieldSets_{connection_};
    ThumbnailAdapter thumbnails_{connection_};
    FolderAdapter folders_{connection_};
    FileTypeAdapter fileTypes_{connection_};
    CategoryAdapter categories_{connection_};
    LookupListAdapter lookupLists_{connection_};
    SyncDeviceAdapter syncDevices_{connection_};
    PhotoShareAdapter photoShares_{connection_};
    MaintenanceAdapter maintenance_{connection_};
};

} // namespace

ConnectionFactory BusinessConnectionFactory()
{
    return []() -> std::unique_ptr<ServiceConnection> { return std::make_unique<BusinessConnection>(); };
}
