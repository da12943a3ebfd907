#include "catalogue/operations/CategoryInterface.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TempTable.h"

CDBCategoryInterface::CDBCategoryInterface(CDBConnectionCore* core) : core_(core) {}

CDBCategoryInterface::~CDBCategoryInterface() = default;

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
