// The service's asset, query, field-set, thumbnail and folder calls over the business layer's
// interface objects.
#include "catalogue/service/BusinessAdapters.h"

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/QueryInterface.h"
#include "catalogue/operations/ThumbnailInterface.h"
#include "catalogue/tables/AssetMoveTable.h"
#include "catalogue/tables/AssetTable.h"
#include "core/DBStatus.h"

#include <algorithm>
#include <vector>

namespace {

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
        return Queries().GetDateRange(dateFieldId, boolFieldId, flag, start, end, assetTypeIds, typeCount, first, last);
    }
    int GetNextDate(std::int64_t dateFieldId, std::int64_t boolFieldId, int flag, const std::int64_t* assetTypeIds,
                    std::int32_t typeCount, FILETIME from, FILETIME* next, std::int32_t, std::int32_t) override
    {
        return Queries().GetNextDate(dateFieldId, boolFieldId, flag, assetTypeIds, typeCount, from, next);
    }
    int GetPreviousDate(std::int64_t dateFieldId, std::int64_t boolFieldId, int flag, const std::int64_t* assetTypeIds,
                        std::int32_t typeCount, FILETIME from, FILETIME* previous, std::int32_t, std::int32_t) override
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
    int GetAmbryxVersion(int* version, const char* path) override { return Queries().GetAmbryxVersion(version, path); }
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
    // The caller's records get the ids and column names the new fields were given.
    int AddFieldSetFields(CollectionClass<CDBFieldSetFieldRec>* fields) override
    {
        if (!fields)
            return DB_STATUS_BAD_ARGUMENT;
        std::vector<CDBFieldSetFieldRec> records;
        for (std::int32_t i = 0; i < fields->GetCount(); ++i)
            records.push_back(*fields->GetAt(i));
        const int status =
            FieldSets().AddFieldSetFields(records.data(), static_cast<int>(records.size()), nullptr, 0);
        if (status == DB_STATUS_SUCCESS)
            for (std::int32_t i = 0; i < fields->GetCount(); ++i)
                *fields->GetAt(i) = records[static_cast<std::size_t>(i)];
        return status;
    }
    int DeleteFieldSetFields(CollectionClass<CDBFieldSetFieldRec>* fields) override
    {
        if (!fields)
            return DB_STATUS_BAD_ARGUMENT;
        std::vector<std::int64_t> ids;
        for (std::int32_t i = 0; i < fields->GetCount(); ++i)
            ids.push_back(fields->GetAt(i)->fieldId);
        return FieldSets().DeleteFieldSetFields(ids.data(), static_cast<int>(ids.size()));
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

} // namespace

std::unique_ptr<AssetCalls> MakeAssetAdapter(CDBConnection& connection)
{
    return std::make_unique<AssetAdapter>(connection);
}

std::unique_ptr<QueryCalls> MakeQueryAdapter(CDBConnection& connection)
{
    return std::make_unique<QueryAdapter>(connection);
}

std::unique_ptr<FieldSetCalls> MakeFieldSetAdapter(CDBConnection& connection)
{
    return std::make_unique<FieldSetAdapter>(connection);
}

std::unique_ptr<ThumbnailCalls> MakeThumbnailAdapter(CDBConnection& connection)
{
    return std::make_unique<ThumbnailAdapter>(connection);
}

std::unique_ptr<FolderCalls> MakeFolderAdapter(CDBConnection& connection)
{
    return std::make_unique<FolderAdapter>(connection);
}
