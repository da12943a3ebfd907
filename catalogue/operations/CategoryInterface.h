#pragma once
// CDBCategoryInterface: the business operations on category roots, the category trees below
// them and the assets filed in categories. It works on the connection's CategoryRoot, Category
// and JoinCategoryAsset tables and keeps every root in step with its top category (the category
// without a parent, which bears the root's name): renaming a root renames its top category,
// deleting a root deletes its tree, and a top category moved away takes its emptied root with it.
//
// Writing operations answer DB_STATUS_READ_ONLY, changing nothing, on a read-only connection,
// except the three that only the conversion of older catalogues calls (AddCategoryRootDirect,
// DeleteAllCatRoots, DeleteAllCategories). Null records and outputs answer
// DB_STATUS_BAD_ARGUMENT. Every operation answers the first failing step; the steps done before
// it stay.
//
// Threads: used by the thread that holds the connection. The status list's scratch table and
// relation belong to this object, are made by its first status list and reused (emptied) by
// the later ones.

#include "catalogue/tables/TableRecords.h"
#include "core/Collection.h"
#include "core/DBRecords.h"

#include <cstdint>
#include <memory>

class CDBCatalog;
class CDBConnectionCore;
class CDBTempTable;
class RelationQuery;

// A category's share of a list of assets in the status list.
enum : std::int32_t {
    DB_CATEGORY_HOLDS_SOME = 1,
    DB_CATEGORY_HOLDS_ALL = 2,
};

class CDBCategoryInterface {
public:
    explicit CDBCategoryInterface(CDBConnectionCore* core);
    ~CDBCategoryInterface();
    CDBCategoryInterface(const CDBCategoryInterface&) = delete;
    CDBCategoryInterface& operator=(const CDBCategoryInterface&) = delete;

    // ---- roots and the tree

    int GetCategoryInfo(std::int64_t categoryId, CDBCategoryRec* category);
    // The category and its live descendants, parents first.
    int GetCategoryTree(std::int64_t categoryId, CategoryRecCollection* categories);
    int GetCategoryRootList(CategoryRootRecCollection* roots);
    // The root's top category; DB_STATUS_NOT_FOUND when it has none.
    int GetCategoryIDByRootID(std::int64_t rootId, std::int64_t* categoryId);
    // Adds the root and, with addTop, its top category, whose id comes back (0 without addTop).
    int AddCategoryRoot(CDBCategoryRootRec* root, std::int64_t* topCategoryId, int addTop);
    // The root with its top category, which takes the root's id where the Category table does
    // not number its rows itself.
    int AddCategoryRootDirect(CDBCategoryRootRec* root);
    // Rewrites the root and gives its top category the root's name.
    int EditCategoryRoot(CDBCategoryRootRec* root);
    // The root's whole tree (with the assets' assignments and share definitions), then the root;
    // DB_STATUS_NOT_FOUND, keeping the root, when it has no top category.
    int DeleteCategoryRoot(std::int64_t rootId);
    // Below parentId in the record's root; DB_STATUS_BAD_ARGUMENT for a parent or root id of 0
    // or less (top categories come only with their root).
    int AddCategory(std::int64_t parentId, CDBCategoryRec* category);
    int EditCategory(CDBCategoryRec* category);
    // With its sub-tree and their assignments; DB_STATUS_IN_USE, deleting nothing, when it has
    // children and recursive is off.
    int DeleteCategory(std::int64_t categoryId, int recursive);
    // Under newParentId in newRootId. Root 0 makes a new root of the category's name (with its
    // old root's icon) whose top category it becomes; a parent with root 0, and a parent inside
    // the moved tree, are DB_STATUS_BAD_ARGUMENT. A top category moved into another root leaves
    // its old root, which is deleted.
    int MoveCategoryTree(std::int64_t categoryId, std::int64_t newRootId, std::int64_t newParentId);
    // Delete and pack every row, without change notices.
    int DeleteAllCatRoots();
    int DeleteAllCategories();

    // ---- assets in categories; DB_STATUS_BAD_ARGUMENT for a null id array with a count

    // Files each asset (sort order 0), passing over those filed already.
    int AddAssetsToCategory(std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count);
    // Unfiles each asset, passing over those not filed.
    int RemoveAssetsFromCategory(std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count);
    // Takes each asset out of every category.
    int UncategorizeAssets(const std::int64_t* assetIds, std::int32_t count);
    // DB_STATUS_NOT_FOUND when the asset is not filed in the category.
    int GetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t* sortOrder);
    int SetSortOrder(std::int64_t categoryId, std::int64_t assetId, std::int32_t sortOrder);
    // flags[i] is 1 when assetIds[i] is filed anywhere, else 0.
    int IsAssetCategorized(const std::int64_t* assetIds, std::int32_t* flags, std::int32_t count);
    // DB_STATUS_ALREADY_EXISTS for a filed pair, DB_STATUS_REFERENCE_MISSING when the asset or
    // the category is missing.
    int AddCategoryJoinRecord(CDBJoinCategoryAssetRec* join);
    // Files the source's assets in the target; the source keeps its own. Assignments whose asset
    // is gone are passed over. DB_STATUS_BAD_ARGUMENT for an id of 0 or less.
    int MergeCategories(std::int64_t sourceId, std::int64_t targetId);
    // Copies the category and its descendants below targetParentId in targetRootId, each copy
    // holding its source's assets (sort order 0); the copy of the category in copyId.
    int CopyCategoryTree(std::int64_t sourceId, std::int64_t targetRootId, std::int64_t targetParentId,
                         std::int64_t* copyId);
    // For the listed assets (a repeated id counts each time), sets in statuses each category
    // that holds all of them to DB_CATEGORY_HOLDS_ALL and each that holds only some to
    // DB_CATEGORY_HOLDS_SOME; other entries of the map stay.
    int GetCategoryStatusList(std::int32_t count, const std::int64_t* assetIds, Int64Map<std::int32_t>* statuses);
    // Lets the status list's scratch table and relation go; the connection calls it before its
    // engine closes.
    void ReleaseStatusList();

private:
    CDBCatalog& Catalog() const;
    bool ReadOnly() const;
    int AddTopCategory(const CDBCategoryRootRec& root, std::int64_t categoryId, std::int64_t& topId);
    int RootForMove(const CDBCategoryRec& category, std::int64_t& newRootId);
    int CopyCategory(const CDBCategoryRec& source, std::int64_t targetRootId, Int64Map<std::int64_t>& copies);
    int PrepareStatusList();

    CDBConnectionCore* core_;
    // The status list's asset ids and its relation of them to their assignments, sorted by
    // category. The relation goes first.
    std::unique_ptr<CDBTempTable> statusIds_;
    std::unique_ptr<RelationQuery> statusRelation_;
};
