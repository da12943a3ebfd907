#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/RelationQuery.h"

#include <functional>
#include <string>
#include <vector>

namespace cataloguetest {
namespace {

class CategoryInterfaceTest : public InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        ASSERT_NE(connection->GetCategoryInterface(), nullptr);
        folder = Folder(AddRoot("/media/pictures"), "/A");
    }

    CDBCategoryInterface& categories() { return *connection->GetCategoryInterface(); }

    // A root with its top category; the top's id in top.
    std::int64_t AddCategoryRoot(const std::string& name, std::int64_t* top = nullptr, std::int32_t icon = 0)
    {
        CDBCategoryRootRec root;
        root.name = name;
        root.iconId = icon;
        std::int64_t topId = 0;
        EXPECT_EQ(categories().AddCategoryRoot(&root, &topId, 1), DB_STATUS_SUCCESS) << name;
        if (top)
            *top = topId;
        return root.categoryRootId;
    }

    std::int64_t AddCategory(std::int64_t parentId, const std::string& name)
    {
        CDBCategoryRec parent;
        EXPECT_EQ(categories().GetCategoryInfo(parentId, &parent), DB_STATUS_SUCCESS);
        CDBCategoryRec category;
        category.categoryRootId = parent.categoryRootId;
        category.name = name;
        EXPECT_EQ(categories().AddCategory(parentId, &category), DB_STATUS_SUCCESS) << name;
        return category.categoryId;
    }

    CDBCategoryRec Category(std::int64_t id)
    {
        CDBCategoryRec record;
        EXPECT_EQ(categories().GetCategoryInfo(id, &record), DB_STATUS_SUCCESS) << id;
        return record;
    }

    bool CategoryExists(std::int64_t id)
    {
        CDBCategoryRec record;
        return categories().GetCategoryInfo(id, &record) == DB_STATUS_SUCCESS;
    }

    std::vector<std::string> RootNames()
    {
        CategoryRootRecCollection roots;
        EXPECT_EQ(categories().GetCategoryRootList(&roots), DB_STATUS_SUCCESS);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < roots.GetCount(); ++i)
            names.push_back(roots.GetAt(i)->name);
        return names;
    }

    void File(std::int64_t categoryId, std::vector<std::int64_t> assetIds)
    {
        Int64IdList ids;
        ids.AddRange(assetIds.data(), static_cast<std::int32_t>(assetIds.size()));
        ASSERT_EQ(catalog().JoinCategoryAsset().AddAssets(categoryId, ids), DB_STATUS_SUCCESS);
    }

    bool Filed(std::int64_t categoryId, std::int64_t assetId)
    {
        int found = 0;
        EXPECT_EQ(catalog().JoinCategoryAsset().FindRecord(categoryId, assetId, found), DB_STATUS_SUCCESS);
        return found != 0;
    }

    std::int64_t folder = 0;
};

TEST_F(CategoryInterfaceTest, RootWithTopCategoryGivesTheTopsIdAndWithoutItNone)
{
    std::int64_t top = 0;
    const std::int64_t family = AddCategoryRoot("Family", &top);
    ASSERT_GT(top, 0);
    CDBCategoryRec record = Category(top);
    EXPECT_EQ(record.name, "Family");
    EXPECT_EQ(record.parentId, 0);
    EXPECT_EQ(record.categoryRootId, family);
    std::int64_t found = 0;
    EXPECT_EQ(categories().GetCategoryIDByRootID(family, &found), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, top);

    CDBCategoryRootRec bare;
    bare.name = "Bare";
    std::int64_t none = 99;
    ASSERT_EQ(categories().AddCategoryRoot(&bare, &none, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(categories().GetCategoryIDByRootID(bare.categoryRootId, &found), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(categories().DeleteCategoryRoot(bare.categoryRootId), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Family", "Bare"}));

    EXPECT_EQ(categories().AddCategoryRoot(nullptr, &none, 1), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(CategoryInterfaceTest, RenamingARootRenamesItsTopCategory)
{
    std::int64_t top = 0;
    const std::int64_t rootId = AddCategoryRoot("Family", &top);
    CDBCategoryRootRec root;
    root.categoryRootId = rootId;
    ASSERT_EQ(catalog().CategoryRoot().GetRootRecord(root), DB_STATUS_SUCCESS);
    root.name = "Kin";
    ASSERT_EQ(categories().EditCategoryRoot(&root), DB_STATUS_SUCCESS);
    EXPECT_EQ(Category(top).name, "Kin");
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Kin"});
}

TEST_F(CategoryInterfaceTest, DirectRootAddsItsTopCategory)
{
    CDBCategoryRootRec root;
    root.name = "Old";
    ASSERT_EQ(categories().AddCategoryRootDirect(&root), DB_STATUS_SUCCESS);
    std::int64_t top = 0;
    ASSERT_EQ(categories().GetCategoryIDByRootID(root.categoryRootId, &top), DB_STATUS_SUCCESS);
    EXPECT_EQ(Category(top).name, "Old");
    EXPECT_EQ(categories().AddCategoryRootDirect(nullptr), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(CategoryInterfaceTest, CategoriesNeedAParentAndARoot)
{
    std::int64_t top = 0;
    const std::int64_t rootId = AddCategoryRoot("Family", &top);
    CDBCategoryRec category;
    category.categoryRootId = rootId;
    category.name = "Kids";
    EXPECT_EQ(categories().AddCategory(0, &category), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(categories().AddCategory(-1, &category), DB_STATUS_BAD_ARGUMENT);
    category.categoryRootId = 0;
    EXPECT_EQ(categories().AddCategory(top, &category), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(category.categoryId, 0);
    category.categoryRootId = rootId;
    ASSERT_EQ(categories().AddCategory(top, &category), DB_STATUS_SUCCESS);
    EXPECT_EQ(Category(category.categoryId).parentId, top);
}

TEST_F(CategoryInterfaceTest, DeletingACategoryWithChildrenNeedsTheFlag)
{
    std::int64_t top = 0;
    AddCategoryRoot("Family", &top);
    const std::int64_t kids = AddCategory(top, "Kids");
    const std::int64_t anna = AddCategory(kids, "Anna");
    const CDBAssetRec a = Asset(folder, "a.jpg");
    File(kids, {a.assetId});
    File(anna, {a.assetId});

    EXPECT_EQ(categories().DeleteCategory(kids, 0), DB_STATUS_IN_USE);
    EXPECT_TRUE(CategoryExists(kids));
    EXPECT_TRUE(CategoryExists(anna));
    EXPECT_TRUE(Filed(kids, a.assetId));

    ASSERT_EQ(categories().DeleteCategory(kids, 1), DB_STATUS_SUCCESS);
    EXPECT_FALSE(CategoryExists(kids));
    EXPECT_FALSE(CategoryExists(anna));
    EXPECT_FALSE(Filed(kids, a.assetId));
    EXPECT_FALSE(Filed(anna, a.assetId));
    EXPECT_TRUE(CategoryExists(top));
    EXPECT_TRUE(AssetExists(a.assetId));

    // A leaf goes without the flag.
    const std::int64_t leaf = AddCategory(top, "Leaf");
    EXPECT_EQ(categories().DeleteCategory(leaf, 0), DB_STATUS_SUCCESS);
    EXPECT_FALSE(CategoryExists(leaf));
}

TEST_F(CategoryInterfaceTest, DeletingARootDeletesItsTree)
{
    std::int64_t top = 0;
    const std::int64_t rootId = AddCategoryRoot("Family", &top);
    const std::int64_t kids = AddCategory(top, "Kids");
    const CDBAssetRec a = Asset(folder, "a.jpg");
    File(kids, {a.assetId});
    AddCategoryRoot("Places");

    ASSERT_EQ(categories().DeleteCategoryRoot(rootId), DB_STATUS_SUCCESS);
    EXPECT_FALSE(CategoryExists(top));
    EXPECT_FALSE(CategoryExists(kids));
    EXPECT_FALSE(Filed(kids, a.assetId));
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Places"});
}

TEST_F(CategoryInterfaceTest, TopCategoryMovedIntoAnotherRootTakesItsRootAway)
{
    std::int64_t familyTop = 0, placesTop = 0;
    const std::int64_t family = AddCategoryRoot("Family", &familyTop);
    const std::int64_t places = AddCategoryRoot("Places", &placesTop);
    const std::int64_t kids = AddCategory(familyTop, "Kids");

    ASSERT_EQ(categories().MoveCategoryTree(familyTop, places, placesTop), DB_STATUS_SUCCESS);
    CDBCategoryRec moved = Category(familyTop);
    EXPECT_EQ(moved.parentId, placesTop);
    EXPECT_EQ(moved.categoryRootId, places);
    EXPECT_EQ(Category(kids).categoryRootId, places);
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Places"});
    std::int64_t found = 0;
    EXPECT_EQ(categories().GetCategoryIDByRootID(family, &found), DB_STATUS_NOT_FOUND);
}

TEST_F(CategoryInterfaceTest, MoveToANewRootMakesARootOfItsNameWithTheOldIcon)
{
    std::int64_t top = 0;
    AddCategoryRoot("Family", &top, 7);
    const std::int64_t kids = AddCategory(top, "Kids");
    const std::int64_t anna = AddCategory(kids, "Anna");

    // A new root cannot have a parent.
    EXPECT_EQ(categories().MoveCategoryTree(kids, 0, top), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Family"});
    EXPECT_EQ(Category(kids).parentId, top);

    ASSERT_EQ(categories().MoveCategoryTree(kids, 0, 0), DB_STATUS_SUCCESS);
    CategoryRootRecCollection roots;
    ASSERT_EQ(categories().GetCategoryRootList(&roots), DB_STATUS_SUCCESS);
    ASSERT_EQ(roots.GetCount(), 2);
    const CDBCategoryRootRec& made = *roots.GetAt(1);
    EXPECT_EQ(made.name, "Kids");
    EXPECT_EQ(made.iconId, 7);
    std::int64_t newTop = 0;
    ASSERT_EQ(categories().GetCategoryIDByRootID(made.categoryRootId, &newTop), DB_STATUS_SUCCESS);
    EXPECT_EQ(newTop, kids);
    EXPECT_EQ(Category(anna).categoryRootId, made.categoryRootId);
    // The old root keeps its top category.
    std::int64_t oldTop = 0;
    ASSERT_EQ(categories().GetCategoryIDByRootID(roots.GetAt(0)->categoryRootId, &oldTop), DB_STATUS_SUCCESS);
    EXPECT_EQ(oldTop, top);
}

TEST_F(CategoryInterfaceTest, MoveUnderItsOwnDescendantIsRefused)
{
    std::int64_t top = 0;
    const std::int64_t rootId = AddCategoryRoot("Family", &top);
    const std::int64_t kids = AddCategory(top, "Kids");
    const std::int64_t anna = AddCategory(kids, "Anna");

    EXPECT_EQ(categories().MoveCategoryTree(kids, rootId, anna), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(categories().MoveCategoryTree(kids, rootId, kids), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(categories().MoveCategoryTree(top, rootId, anna), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(Category(kids).parentId, top);
    EXPECT_EQ(Category(top).parentId, 0);
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Family"});
}

TEST_F(CategoryInterfaceTest, TopCategoryLeftInItsOwnRootKeepsTheRoot)
{
    std::int64_t top = 0;
    const std::int64_t rootId = AddCategoryRoot("Family", &top);
    ASSERT_EQ(categories().MoveCategoryTree(top, rootId, 0), DB_STATUS_SUCCESS);
    std::int64_t found = 0;
    ASSERT_EQ(categories().GetCategoryIDByRootID(rootId, &found), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, top);
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Family"});
}

TEST_F(CategoryInterfaceTest, ReadOnlyConnectionReadsButWritesNothing)
{
    std::int64_t top = 0;
    const std::int64_t rootId = AddCategoryRoot("Family", &top);
    const std::int64_t kids = AddCategory(top, "Kids");
    auto reader = Connect(DB_MODE_READ_ONLY);
    CDBCategoryInterface& readOnly = *reader->GetCategoryInterface();

    CDBCategoryRec record;
    EXPECT_EQ(readOnly.GetCategoryInfo(kids, &record), DB_STATUS_SUCCESS);
    CategoryRecCollection tree;
    EXPECT_EQ(readOnly.GetCategoryTree(top, &tree), DB_STATUS_SUCCESS);
    EXPECT_EQ(tree.GetCount(), 2);
    std::int64_t found = 0;
    EXPECT_EQ(readOnly.GetCategoryIDByRootID(rootId, &found), DB_STATUS_SUCCESS);

    CDBCategoryRootRec root;
    root.categoryRootId = rootId;
    root.name = "Other";
    const std::vector<std::function<int()>> writes = {
        [&] { return readOnly.AddCategoryRoot(&root, &found, 1); },
        [&] { return readOnly.AddCategoryRoot(nullptr, &found, 1); },
        [&] { return readOnly.EditCategoryRoot(&root); },
        [&] { return readOnly.DeleteCategoryRoot(rootId); },
        [&] { return readOnly.AddCategory(top, &record); },
        [&] { return readOnly.EditCategory(&record); },
        [&] { return readOnly.DeleteCategory(kids, 1); },
        [&] { return readOnly.MoveCategoryTree(kids, 0, 0); },
    };
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i](), DB_STATUS_READ_ONLY) << "write " << i;
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Family"});
    EXPECT_TRUE(CategoryExists(kids));
}

} // namespace
} // namespace cataloguetest
