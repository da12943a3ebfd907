#include "catalogue/operations/CategoryInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TempTable.h"

#include <vector>

CDBCategoryInterface::CDBCategoryInterface(CDBConnectionCore* core) : core_(core) {}

CDBCategoryInterface::~CDBCategoryInterface()
{
    ReleaseStatusList();
}

void CDBCategoryInterface::ReleaseStatusList()
{
    statusRelation_.reset();
    statusIds_.reset();
}

CDBCatalog& CDBCategoryInterface::Catalog() const
{
    return *core_->GetCatalog();
}

bool CDBCategoryInterface::ReadOnly() const
{
    return core_->GetConnectionMode() == DB_MODE_READ_ONLY;
}

// ---- roots and the tree

int CDBCategoryInterface::GetCategoryInfo(std::int64_t categoryId, CDBCategoryRec* category)
{
    if (!category)
        return DB_STATUS_BAD_ARGUMENT;
    category->categoryId = categoryId;
    return Catalog().Category().GetCategoryRecord(*category);
}

int CDBCategoryInterface::GetCategoryTree(std::int64_t categoryId, CategoryRecCollection* categories)
{
    if (!categories)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().Category().GetCategoryTree(categoryId, *categories);
}

int CDBCategoryInterface::GetCategoryRootList(CategoryRootRecCollection* roots)
{
    if (!roots)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().CategoryRoot().GetRootList(roots);
}

int CDBCategoryInterface::GetCategoryIDByRootID(std::int64_t rootId, std::int64_t* categoryId)
{
    if (!categoryId)
        return DB_STATUS_BAD_ARGUMENT;
    CDBCategoryRec top;
    int status = Catalog().Category().GetRootCategory(rootId, top);
    if (status == DB_STATUS_SUCCESS)
        *categoryId = top.categoryId;
    return status;
}

int CDBCategoryInterface::AddTopCategory(const CDBCategoryRootRec& root, std::int64_t categoryId, std::int64_t& topId)
{
    CDBCategoryRec top;
    top.categoryId = categoryId;
    top.categoryRootId = root.categoryRootId;
    top.name = root.name;
    int status = Catalog().Category().AddCategoryRecord(0, top, true);
    if (status == DB_STATUS_SUCCESS)
        topId = top.categoryId;
    return status;
}

int CDBCategoryInterface::AddCategoryRoot(CDBCategoryRootRec* root, std::int64_t* topCategoryId, int addTop)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    if (!root || !topCategoryId)
        return DB_STATUS_BAD_ARGUMENT;
    int status = Catalog().CategoryRoot().AddRootRecord(*root);
    std::int64_t topId = 0;
    if (status == DB_STATUS_SUCCESS && addTop)
        status = AddTopCategory(*root, 0, topId);
    if (status == DB_STATUS_SUCCESS)
        *topCategoryId = topId;
    return status;
}

int CDBCategoryInterface::AddCategoryRootDirect(CDBCategoryRootRec* root)
{
    if (!root)
        return DB_STATUS_BAD_ARGUMENT;
    int status = Catalog().CategoryRoot().AddRootRecord(*root);
    std::int64_t topId = 0;
    if (status == DB_STATUS_SUCCESS)
        status = AddTopCategory(*root, root->categoryRootId, topId);
    return status;
}

int CDBCategoryInterface::EditCategoryRoot(CDBCategoryRootRec* root)
{
    if (!root)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = Catalog();
    int status = catalog.CategoryRoot().EditRootRecord(*root);
    CDBCategoryRec top;
    if (status == DB_STATUS_SUCCESS)
        status = catalog.Category().GetRootCategory(root->categoryRootId, top);
    if (status == DB_STATUS_SUCCESS) {
        top.name = root->name;
        status = catalog.Category().EditCategoryRecord(top);
    }
    return status;
}

int CDBCategoryInterface::DeleteCategoryRoot(std::int64_t rootId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = Catalog();
    CDBCategoryRec top;
    int status = catalog.Category().GetRootCategory(rootId, top);
    if (status == DB_STATUS_SUCCESS)
        status = catalog.Category().DeleteByID(top.categoryId);
    if (status == DB_STATUS_SUCCESS)
        status = catalog.CategoryRoot().DeleteByID(rootId);
    return status;
}

int CDBCategoryInterface::AddCategory(std::int64_t parentId, CDBCategoryRec* category)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    if (!category || parentId <= 0 || category->categoryRootId <= 0)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().Category().AddCategoryRecord(parentId, *category, true);
}

int CDBCategoryInterface::EditCategory(CDBCategoryRec* category)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    if (!category)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().Category().EditCategoryRecord(*category);
}

int CDBCategoryInterface::DeleteCategory(std::int64_t categoryId, int recursive)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCategoryTable& categories = Catalog().Category();
    int hasChildren = 0;
    int status = categories.HasChildren(categoryId, hasChildren);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (hasChildren && !recursive)
        return DB_STATUS_IN_USE;
    return categories.DeleteByID(categoryId);
}

// For a move to a new root (newRootId 0): a root of the category's name with its present root's
// icon, whose id newRootId becomes.
int CDBCategoryInterface::RootForMove(const CDBCategoryRec& category, std::int64_t& newRootId)
{
    CDBCategoryRootRec root;
    root.categoryRootId = category.categoryRootId;
    int status = Catalog().CategoryRoot().GetRootRecord(root);
    if (status != DB_STATUS_SUCCESS)
        return status;
    root.name = category.name;
    if ((status = Catalog().CategoryRoot().AddRootRecord(root)) == DB_STATUS_SUCCESS)
        newRootId = root.categoryRootId;
    return status;
}

int CDBCategoryInterface::MoveCategoryTree(std::int64_t categoryId, std::int64_t newRootId, std::int64_t newParentId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBCatalog& catalog = Catalog();
    CDBCategoryRec category;
    category.categoryId = categoryId;
    int status = catalog.Category().GetCategoryRecord(category);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (newRootId == 0) {
        if (newParentId != 0)
            return DB_STATUS_BAD_ARGUMENT;
        if ((status = RootForMove(category, newRootId)) != DB_STATUS_SUCCESS)
            return status;
    }
    // The table refuses a parent inside the moved tree, a top category's own descendants too.
    if ((status = catalog.Category().MoveCategoryTree(categoryId, newRootId, newParentId)) != DB_STATUS_SUCCESS)
        return status;
    // A top category that left its root takes the root's place; one that stays keeps it.
    if (category.parentId == 0 && category.categoryRootId != newRootId)
        status = catalog.CategoryRoot().DeleteByID(category.categoryRootId);
    return status;
}

int CDBCategoryInterface::DeleteAllCatRoots()
{
    return Catalog().CategoryRoot().DeleteAllRecords();
}

int CDBCategoryInterface::DeleteAllCategories()
{
    return Catalog().Category().DeleteAllRecords();
}

// ---- assets in categories

namespace {

bool ListIds(const std::int64_t* ids, std::int32_t count, Int64IdList& list)
{
    if (!ids && count > 0)
        return false;
    if (count > 0)
        list.AddRange(ids, count);
    return true;
}

} // namespace

int CDBCategoryInterface::AddAssetsToCategory(std::int64_t categoryId, const std::int64_t* assetIds,
                                              std::int32_t count)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    Int64IdList ids;
    if (!ListIds(assetIds, count, ids))
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().JoinCategoryAsset().AddAssets(categoryId, ids);
}

int CDBCategoryInterface::RemoveAssetsFromCategory(std::int64_t categoryId, const std::int64_t* assetIds,
                                                   std::int32_t count)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    Int64IdList ids;
    if (!ListIds(assetIds, count, ids))
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().JoinCategoryAsset().RemoveAssets(categoryId, ids);
}

int CDBCategoryInterface::UncategorizeAssets(const std::int64_t* assetIds, std::int32_t count)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    Int64IdList ids;
    if (!ListIds(assetIds, count, ids))
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().JoinCategoryAsset().UncategorizeAssets(ids);
}

int CDBCategoryInterface::GetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t* sortOrder)
{
    if (!sortOrder)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().JoinCategoryAsset().GetSortOrder(categoryId, assetId, *sortOrder);
}

int CDBCategoryInterface::SetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t sortOrder)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    return Catalog().JoinCategoryAsset().SetSortOrder(categoryId, assetId, sortOrder);
}

int CDBCategoryInterface::IsAssetCategorized(const std::int64_t* assetIds, std::int32_t* flags, std::int32_t count)
{
    if (!assetIds || !flags)
        return DB_STATUS_BAD_ARGUMENT;
    CDBJoinCategoryAssetTable& joins = Catalog().JoinCategoryAsset();
    for (std::int32_t i = 0; i < count; ++i) {
        int categorized = 0;
        const int status = joins.IsAssetCategorized(assetIds[i], categorized, true);
        if (status != DB_STATUS_SUCCESS)
            return status;
        flags[i] = categorized ? 1 : 0;
    }
    return DB_STATUS_SUCCESS;
}

int CDBCategoryInterface::AddCategoryJoinRecord(CDBJoinCategoryAssetRec* join)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    if (!join)
        return DB_STATUS_BAD_ARGUMENT;
    return Catalog().JoinCategoryAsset().AddRecord(*join, true);
}

int CDBCategoryInterface::MergeCategories(std::int64_t sourceId, std::int64_t targetId)
{
    if (sourceId <= 0 || targetId <= 0)
        return DB_STATUS_BAD_ARGUMENT;
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    CDBJoinCategoryAssetTable& joins = Catalog().JoinCategoryAsset();
    // Only assets that still exist are collected, so a stale assignment files nothing.
    CollectionClass<CDBAssetRec> assets(true);
    int status = joins.GetCategoryAssets(sourceId, assets);
    if (status != DB_STATUS_SUCCESS)
        return status;
    Int64IdList ids;
    for (std::int32_t i = 0; i < assets.GetCount(); ++i)
        ids.Add(assets.GetAt(i)->assetId);
    return joins.AddAssets(targetId, ids);
}

// Adds the copy of one category below the copy of its parent (the map gives it) and files the
// source's assets in it, in their sort order.
int CDBCategoryInterface::CopyCategory(const CDBCategoryRec& source, std::int64_t targetRootId,
                                       Int64Map<std::int64_t>& copies)
{
    CDBCategoryRec copy;
    copy.categoryRootId = targetRootId;
    copy.name = source.name;
    copy.attributes = source.attributes;
    const auto parent = copies.find(source.parentId);
    int status = Catalog().Category().AddCategoryRecord(parent == copies.end() ? 0 : parent->second, copy, false);
    if (status != DB_STATUS_SUCCESS)
        return status;
    copies[source.categoryId] = copy.categoryId;
    CollectionClass<CDBAssetRec> assets(true);
    if ((status = Catalog().Asset().ListCategoryAssets(source.categoryId, assets)) != DB_STATUS_SUCCESS)
        return status;
    std::vector<std::int64_t> ids;
    for (std::int32_t i = 0; i < assets.GetCount(); ++i)
        ids.push_back(assets.GetAt(i)->assetId);
    AddAssetsToCategory(copy.categoryId, ids.data(), static_cast<std::int32_t>(ids.size()));
    return DB_STATUS_SUCCESS;
}

int CDBCategoryInterface::CopyCategoryTree(std::int64_t sourceId, std::int64_t targetRootId,
                                           std::int64_t targetParentId, std::int64_t* copyId)
{
    if (ReadOnly())
        return DB_STATUS_READ_ONLY;
    if (!copyId)
        return DB_STATUS_BAD_ARGUMENT;
    CDBCategoryTable& categories = Catalog().Category();
    CDBCategoryRec source;
    source.categoryId = sourceId;
    int status = categories.GetCategoryRecord(source);
    CategoryRecCollection tree(true);
    if (status == DB_STATUS_SUCCESS)
        status = categories.GetCategoryTree(sourceId, tree);
    if (status != DB_STATUS_SUCCESS)
        return status;
    Int64Map<std::int64_t> copies;
    copies[source.parentId] = targetParentId;
    for (std::int32_t i = 0; i < tree.GetCount(); ++i)
        if ((status = CopyCategory(*tree.GetAt(i), targetRootId, copies)) != DB_STATUS_SUCCESS)
            return status;
    *copyId = copies[sourceId];
    return DB_STATUS_SUCCESS;
}

// The first status list makes the scratch table of the listed ids and relates each id to every
// assignment row of that asset, sorted by category; later ones empty the table and reuse both.
int CDBCategoryInterface::PrepareStatusList()
{
    if (statusRelation_)
        return statusIds_->Clear();
    CDBJoinCategoryAssetTable& joins = Catalog().JoinCategoryAsset();
    auto ids = std::make_unique<CDBTempTable>(core_);
    int status = ids->Create();
    if (status != DB_STATUS_SUCCESS)
        return status;
    auto relation = std::make_unique<RelationQuery>(*ids);
    status = relation->AddSlave(joins, "TEMPID", "ASS_ID_TAG", relate4skipRec, relate4scan);
    if (status == DB_STATUS_SUCCESS)
        status = relation->SetSort((joins.GetAlias() + "->CAT_ID").c_str());
    if (status != DB_STATUS_SUCCESS)
        return status;
    statusIds_ = std::move(ids);
    statusRelation_ = std::move(relation);
    return DB_STATUS_SUCCESS;
}

int CDBCategoryInterface::GetCategoryStatusList(std::int32_t count, const std::int64_t* assetIds,
                                                Int64Map<std::int32_t>* statuses)
{
    if (!statuses || (!assetIds && count > 0))
        return DB_STATUS_BAD_ARGUMENT;
    int status = PrepareStatusList();
    if (status == DB_STATUS_SUCCESS)
        status = statusIds_->AddIDArray(assetIds, count);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBJoinCategoryAssetTable& joins = Catalog().JoinCategoryAsset();
    FIELD4* categoryColumn = joins.FindColumn("CAT_ID");
    std::int64_t current = 0;
    std::int32_t run = 0;
    auto finishRun = [&] {
        if (current != 0)
            (*statuses)[current] = run == count ? DB_CATEGORY_HOLDS_ALL : DB_CATEGORY_HOLDS_SOME;
    };
    status = statusRelation_->ForEach([&] {
        if (d4deleted(joins.GetDataHandle()))
            return DB_STATUS_SUCCESS;
        const std::int64_t categoryId = joins.GetFieldInt64(categoryColumn);
        if (categoryId != current) {
            finishRun();
            current = categoryId;
            run = 0;
        }
        ++run;
        return DB_STATUS_SUCCESS;
    });
    if (status == DB_STATUS_SUCCESS)
        finishRun();
    return status;
}
