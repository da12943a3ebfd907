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

private:
    CDBCatalog& Catalog() const;
    bool ReadOnly() const;
    int AddTopCategory(const CDBCategoryRootRec& root, std::int64_t categoryId, std::int64_t& topId);
    int RootForMove(const CDBCategoryRec& category, std::int64_t& newRootId);

    CDBConnectionCore* core_;
};
