// The service's category, file-type, lookup-list, sync-device and photo-share calls over the
// business layer's interface objects.
#include "catalogue/service/BusinessAdapters.h"

#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FileTypeInterface.h"
#include "catalogue/operations/LookupListInterface.h"
#include "catalogue/operations/PhotoShareInterface.h"
#include "catalogue/operations/SyncDeviceInterface.h"
#include "core/DBStatus.h"

#include <algorithm>
#include <vector>

namespace {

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

    int GetLookupListList(CollectionClass<CDBLookupListRec>* lists) override
    {
        return Lists().GetLookupListList(lists);
    }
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

} // namespace

std::unique_ptr<CategoryCalls> MakeCategoryAdapter(CDBConnection& connection)
{
    return std::make_unique<CategoryAdapter>(connection);
}

std::unique_ptr<FileTypeCalls> MakeFileTypeAdapter(CDBConnection& connection)
{
    return std::make_unique<FileTypeAdapter>(connection);
}

std::unique_ptr<LookupListCalls> MakeLookupListAdapter(CDBConnection& connection)
{
    return std::make_unique<LookupListAdapter>(connection);
}

std::unique_ptr<SyncDeviceCalls> MakeSyncDeviceAdapter(CDBConnection& connection)
{
    return std::make_unique<SyncDeviceAdapter>(connection);
}

std::unique_ptr<PhotoShareCalls> MakePhotoShareAdapter(CDBConnection& connection)
{
    return std::make_unique<PhotoShareAdapter>(connection);
}
