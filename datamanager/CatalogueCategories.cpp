#include "datamanager/CatalogueCategories.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "datamanager/DBFSAccess.h"

#include <algorithm>

namespace DataManager {
namespace {

// Only the assets filed in the category itself (no sub-tree flag), folder entries left out; the
// asset ids are all that is read.
constexpr std::uint16_t kSkipFolderEntries = 0x400;
constexpr std::uint32_t kIdsMask = 0x40000017;

class CatalogueCategories : public CategoryDatabase {
public:
    CatalogueCategories(const std::string& path, CDBProtocolInterface* protocols)
        : db_(MakeCatalogueHandle(path, protocols))
    {
    }

    int GetCategoryRootList(std::vector<CDBCategoryRootRec>* roots) override
    {
        ResultArray<CDBCategoryRootRec> found;
        const int status = Facade().GetCategoryRootList(db_.get(), &found);
        if (status == DB_SERVICE_SUCCESS && roots)
            for (std::int32_t i = 0; i < found.Count(); ++i)
                roots->push_back(found[i]);
        return status;
    }
    int AddCategoryRoot(CDBCategoryRootRec* root, std::int64_t* topCategoryId, bool createTop) override
    {
        return Facade().AddCategoryRoot(db_.get(), root, topCategoryId, createTop ? 1 : 0);
    }
    int EditCategoryRoot(const CDBCategoryRootRec& root) override
    {
        CDBCategoryRootRec copy = root;
        return Facade().EditCategoryRoot(db_.get(), &copy);
    }
    int DeleteCategoryRoot(std::int64_t rootId) override { return Facade().DeleteCategoryRoot(db_.get(), rootId); }
    int GetCategoryIDByRootID(std::int64_t rootId, std::int64_t* categoryId) override
    {
        return Facade().GetCategoryIDByRootID(db_.get(), rootId, categoryId);
    }
    int GetCategoryTree(std::int64_t, std::int64_t categoryId, std::int32_t,
                        CollectionClass<CDBCategoryRec>* categories) override
    {
        return Facade().GetCategoryTree(db_.get(), 0, 0, categoryId, -1, categories);
    }
    int GetCategoryInfo(std::int64_t categoryId, CDBCategoryRec* record) override
    {
        return Facade().GetCategoryInfo(db_.get(), categoryId, record);
    }
    int AddCategory(std::int64_t parentId, std::int64_t, CDBCategoryRec* record) override
    {
        return Facade().AddCategory(db_.get(), parentId, 0, 0, record);
    }
    int EditCategory(const CDBCategoryRec& record) override
    {
        CDBCategoryRec copy = record;
        return Facade().EditCategory(db_.get(), &copy);
    }
    int DeleteCategory(std::int64_t categoryId, bool force) override
    {
        return Facade().DeleteCategory(db_.get(), categoryId, force ? 1 : 0);
    }
    int MergeCategories(std::int64_t categoryId, std::int64_t intoCategoryId) override
    {
        return Facade().MergeCategories(db_.get(), categoryId, intoCategoryId);
    }
    // The new root, when there is one, was made without a top category: the moved category
    // becomes it.
    int MoveCategoryTree(std::int64_t categoryId, std::int64_t targetRootId, std::int64_t targetParentId,
                         std::int64_t) override
    {
        return Facade().MoveCategoryTree(db_.get(), categoryId, targetRootId, targetParentId, 0, 0);
    }
    int CopyCategoryTree(std::int64_t categoryId, std::int64_t targetRootId, std::int64_t targetParentId,
                         std::int64_t, std::int64_t* newCategoryId) override
    {
        return Facade().CopyCategoryTree(db_.get(), categoryId, targetRootId, targetParentId, 0, newCategoryId);
    }
    int AddAssetsToCategory(std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count) override
    {
        return Facade().AddAssetsToCategory(db_.get(), categoryId, assetIds, count);
    }
    int RemoveAssetsFromCategory(std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count) override
    {
        return Facade().RemoveAssetsFromCategory(db_.get(), categoryId, assetIds, count);
    }
    int IsAssetCategorized(const std::int64_t* assetIds, std::int32_t* statuses, std::int32_t count) override
    {
        return Facade().IsAssetCategorized(db_.get(), assetIds, statuses, count);
    }
    int GetCategoryStatusList(std::int64_t, const std::int64_t* assetIds, std::int32_t count,
                              std::vector<CategoryStatus>* statuses) override
    {
        ResultArray<CategoryStatusEntry> found;
        const int status = Facade().GetCategoryStatusList(db_.get(), 0, 0, assetIds, count, &found);
        if (status == DB_SERVICE_SUCCESS && statuses)
            for (std::int32_t i = 0; i < found.Count(); ++i)
                statuses->push_back({found[i].categoryId, found[i].status, found[i].spare});
        return status;
    }
    int UncategorizeAssets(const std::int64_t* assetIds, std::int32_t count) override
    {
        return Facade().UncategorizeAssets(db_.get(), assetIds, count);
    }
    int GetCategoryAssetIDs(std::int64_t categoryId, std::vector<std::int64_t>* assetIds) override
    {
        AssetListArguments arguments;
        arguments.categoryIds = {categoryId};
        arguments.queryFlags = kSkipFolderEntries;
        arguments.fieldMask = kIdsMask;
        arguments.hasFieldMask = true;
        const AssetListCriteria criteria = arguments.View();
        CollectionClass<CDBAssetRec> records(true);
        const int status = Facade().GetAssetList(db_.get(), &criteria, &records);
        if (status != DB_SERVICE_SUCCESS || !assetIds)
            return status;
        for (std::int32_t i = 0; i < records.GetCount(); ++i)
            assetIds->push_back(records.GetAt(i)->assetId);
        std::sort(assetIds->begin(), assetIds->end());
        return status;
    }

private:
    static CDBCommunicationLayer& Facade() { return CDBCommunicationLayer::Instance(); }
    std::unique_ptr<CLocalDatabase> db_;
};

} // namespace

std::unique_ptr<CategoryDatabase> OpenCatalogueCategories(const std::string& cataloguePath,
                                                          CDBProtocolInterface* protocols)
{
    return std::make_unique<CatalogueCategories>(cataloguePath, protocols);
}

} // namespace DataManager
