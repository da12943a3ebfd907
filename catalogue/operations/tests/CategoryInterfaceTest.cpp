#include "catalogue/operations/CategoryInterface.h"
#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/CategoryRootTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/RelationQuery.h"

#include <sqlite3.h>

#include <functional>
#include <random>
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
        pictures = Folder(AddRoot("/media/pictures"), "/A");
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

    std::int64_t pictures = 0;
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
    const CDBAssetRec a = Asset(pictures, "a.jpg");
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
    const CDBAssetRec a = Asset(pictures, "a.jpg");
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

// ---- assets in categories

class CategoryAssetsTest : public CategoryInterfaceTest {
protected:
    void SetUp() override
    {
        CategoryInterfaceTest::SetUp();
        rootId = AddCategoryRoot("Family", &top);
    }

    Int64Map<std::int32_t> StatusList(std::vector<std::int64_t> ids)
    {
        Int64Map<std::int32_t> statuses;
        EXPECT_EQ(categories().GetCategoryStatusList(static_cast<std::int32_t>(ids.size()), ids.data(), &statuses),
                  DB_STATUS_SUCCESS);
        return statuses;
    }

    std::int64_t rootId = 0;
    std::int64_t top = 0;
};

TEST_F(CategoryAssetsTest, StatusListTellsWhichCategoriesHoldAllOrSome)
{
    const std::int64_t five = AddCategory(top, "Five");
    const std::int64_t seven = AddCategory(top, "Seven");
    const std::int64_t a = Asset(pictures, "a.jpg").assetId;
    const std::int64_t b = Asset(pictures, "b.jpg").assetId;
    const std::int64_t loose = Asset(pictures, "loose.jpg").assetId;
    File(five, {a});
    File(seven, {a, b});

    using Statuses = Int64Map<std::int32_t>;
    // One interface answers them all: its scratch table is emptied and reused between lists.
    EXPECT_EQ(StatusList({a, b}), (Statuses{{seven, DB_CATEGORY_HOLDS_ALL}, {five, DB_CATEGORY_HOLDS_SOME}}));
    EXPECT_EQ(StatusList({loose}), Statuses{});
    EXPECT_EQ(StatusList({}), Statuses{});
    EXPECT_EQ(StatusList({b}), (Statuses{{seven, DB_CATEGORY_HOLDS_ALL}}));
    // A repeated id is listed once but counted twice: no category holds "all".
    EXPECT_EQ(StatusList({b, b}), (Statuses{{seven, DB_CATEGORY_HOLDS_SOME}}));

    const std::int64_t removed[] = {a};
    ASSERT_EQ(categories().RemoveAssetsFromCategory(five, removed, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(StatusList({a, b}), (Statuses{{seven, DB_CATEGORY_HOLDS_ALL}}));

    // Entries of the map stay; the list's are set over them.
    Statuses statuses{{999, 5}, {seven, 7}};
    const std::int64_t ids[] = {a};
    ASSERT_EQ(categories().GetCategoryStatusList(1, ids, &statuses), DB_STATUS_SUCCESS);
    EXPECT_EQ(statuses, (Statuses{{999, 5}, {seven, DB_CATEGORY_HOLDS_ALL}}));
    EXPECT_EQ(categories().GetCategoryStatusList(1, ids, nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(categories().GetCategoryStatusList(1, nullptr, &statuses), DB_STATUS_BAD_ARGUMENT);
}

// The status list over random assignments and selections equals a GROUP BY over the same live
// assignments in SQLite.
TEST_F(CategoryAssetsTest, StatusListAgreesWithSqlGroupBy)
{
    std::mt19937 random(72);
    std::vector<std::int64_t> cats, assets;
    for (int i = 0; i < 6; ++i)
        cats.push_back(AddCategory(top, "C" + std::to_string(i)));
    for (int i = 0; i < 14; ++i)
        assets.push_back(Asset(pictures, "p" + std::to_string(i) + ".jpg").assetId);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    auto exec = [&](const std::string& sql) {
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    };
    exec("CREATE TABLE links(cat INTEGER, asset INTEGER, PRIMARY KEY(cat, asset))");
    for (std::int64_t cat : cats) {
        for (std::int64_t asset : assets) {
            const unsigned roll = random() % 4;
            if (roll == 0)
                continue;
            File(cat, {asset});
            if (roll == 1) { // filed, then removed again: a deleted row the walk meets
                ASSERT_EQ(categories().RemoveAssetsFromCategory(cat, &asset, 1), DB_STATUS_SUCCESS);
                continue;
            }
            exec("INSERT INTO links VALUES(" + std::to_string(cat) + "," + std::to_string(asset) + ")");
        }
    }

    for (int round = 0; round < 12; ++round) {
        std::vector<std::int64_t> listed;
        const int size = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < size; ++i)
            listed.push_back(assets[random() % assets.size()]);
        exec("DROP TABLE IF EXISTS listed");
        exec("CREATE TABLE listed(asset INTEGER)");
        for (std::int64_t id : listed)
            exec("INSERT INTO listed VALUES(" + std::to_string(id) + ")");
        const std::string sql = "SELECT cat, CASE WHEN COUNT(*) = " + std::to_string(listed.size()) +
                                " THEN 2 ELSE 1 END FROM links WHERE asset IN (SELECT DISTINCT asset FROM listed)"
                                " GROUP BY cat";
        Int64Map<std::int32_t> expected;
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW)
            expected[sqlite3_column_int64(statement, 0)] = sqlite3_column_int(statement, 1);
        sqlite3_finalize(statement);
        EXPECT_EQ(StatusList(listed), expected) << "round " << round;
    }
    sqlite3_close(db);
}

TEST_F(CategoryAssetsTest, FilingSortOrderAndCategorizedFlags)
{
    const std::int64_t kids = AddCategory(top, "Kids");
    const std::int64_t a = Asset(pictures, "a.jpg").assetId;
    const std::int64_t b = Asset(pictures, "b.jpg").assetId;
    const std::int64_t ids[] = {a, b, a};
    ASSERT_EQ(categories().AddAssetsToCategory(kids, ids, 3), DB_STATUS_SUCCESS);
    EXPECT_EQ(categories().AddAssetsToCategory(kids, nullptr, 1), DB_STATUS_BAD_ARGUMENT);
    std::int32_t order = -1;
    ASSERT_EQ(categories().GetSortOrder(kids, a, &order), DB_STATUS_SUCCESS);
    EXPECT_EQ(order, 0);
    ASSERT_EQ(categories().SetSortOrder(kids, a, 4), DB_STATUS_SUCCESS);
    ASSERT_EQ(categories().GetSortOrder(kids, a, &order), DB_STATUS_SUCCESS);
    EXPECT_EQ(order, 4);
    EXPECT_EQ(categories().SetSortOrder(top, a, 4), DB_STATUS_NOT_FOUND);

    std::int32_t flags[2] = {-1, -1};
    ASSERT_EQ(categories().IsAssetCategorized(ids, flags, 2), DB_STATUS_SUCCESS);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    ASSERT_EQ(categories().UncategorizeAssets(&b, 1), DB_STATUS_SUCCESS);
    ASSERT_EQ(categories().IsAssetCategorized(ids, flags, 2), DB_STATUS_SUCCESS);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(categories().IsAssetCategorized(nullptr, flags, 2), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(categories().IsAssetCategorized(ids, nullptr, 2), DB_STATUS_BAD_ARGUMENT);

    CDBJoinCategoryAssetRec join;
    join.categoryId = kids;
    join.assetId = b;
    ASSERT_EQ(categories().AddCategoryJoinRecord(&join), DB_STATUS_SUCCESS);
    EXPECT_GT(join.joinId, 0);
    EXPECT_EQ(categories().AddCategoryJoinRecord(&join), DB_STATUS_ALREADY_EXISTS);
    join.assetId = 0;
    EXPECT_EQ(categories().AddCategoryJoinRecord(&join), DB_STATUS_REFERENCE_MISSING);
    EXPECT_TRUE(PostsNotice([&] { categories().RemoveAssetsFromCategory(kids, &b, 1); }));
}

TEST_F(CategoryAssetsTest, MergeFilesTheSourcesMissingAssetsInTheTarget)
{
    const std::int64_t source = AddCategory(top, "Source");
    const std::int64_t target = AddCategory(top, "Target");
    const std::int64_t a = Asset(pictures, "a.jpg").assetId;
    const std::int64_t b = Asset(pictures, "b.jpg").assetId;
    const std::int64_t gone = Asset(pictures, "gone.jpg").assetId;
    File(source, {a, b, gone});
    File(target, {b});
    ASSERT_EQ(categories().SetSortOrder(target, b, 3), DB_STATUS_SUCCESS);
    // An assignment whose asset row went without it.
    ASSERT_EQ(catalog().Asset().CDBTableBase::DeleteByID(gone), DB_STATUS_SUCCESS);

    EXPECT_EQ(categories().MergeCategories(0, target), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(categories().MergeCategories(source, -1), DB_STATUS_BAD_ARGUMENT);
    TakeRecordedQueries();
    ASSERT_EQ(categories().MergeCategories(source, target), DB_STATUS_SUCCESS);
    EXPECT_GT(ExpectQueriesFromTags(), 0);
    EXPECT_TRUE(Filed(target, a));
    EXPECT_TRUE(Filed(target, b));
    EXPECT_FALSE(Filed(target, gone));
    std::int32_t order = 0;
    ASSERT_EQ(categories().GetSortOrder(target, b, &order), DB_STATUS_SUCCESS);
    EXPECT_EQ(order, 3);
    EXPECT_TRUE(CategoryExists(source));
    EXPECT_TRUE(Filed(source, a));
    EXPECT_TRUE(Filed(source, b));
}

TEST_F(CategoryAssetsTest, CopyMakesTheTreeWithItsAssetsInTheTargetRoot)
{
    const std::int64_t kids = AddCategory(top, "Kids");
    const std::int64_t anna = AddCategory(kids, "Anna");
    const std::int64_t ben = AddCategory(kids, "Ben");
    const std::int64_t a = Asset(pictures, "a.jpg").assetId;
    const std::int64_t b = Asset(pictures, "b.jpg").assetId;
    File(kids, {a});
    File(anna, {a, b});
    File(ben, {b});
    ASSERT_EQ(categories().SetSortOrder(anna, b, 9), DB_STATUS_SUCCESS);
    std::int64_t placesTop = 0;
    const std::int64_t places = AddCategoryRoot("Places", &placesTop);

    std::int64_t copy = 0;
    TakeRecordedQueries();
    ASSERT_EQ(categories().CopyCategoryTree(kids, places, placesTop, &copy), DB_STATUS_SUCCESS);
    EXPECT_GT(ExpectQueriesFromTags(), 0);
    ASSERT_GT(copy, 0);
    EXPECT_NE(copy, kids);
    CategoryRecCollection tree;
    ASSERT_EQ(categories().GetCategoryTree(copy, &tree), DB_STATUS_SUCCESS);
    ASSERT_EQ(tree.GetCount(), 3);
    const CDBCategoryRec& copiedKids = *tree.GetAt(0);
    EXPECT_EQ(copiedKids.name, "Kids");
    EXPECT_EQ(copiedKids.parentId, placesTop);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < tree.GetCount(); ++i) {
        EXPECT_EQ(tree.GetAt(i)->categoryRootId, places);
        if (i > 0) {
            EXPECT_EQ(tree.GetAt(i)->parentId, copy);
            names.push_back(tree.GetAt(i)->name);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Ben"}));
    const std::int64_t copiedAnna = tree.GetAt(1)->categoryId;
    const std::int64_t copiedBen = tree.GetAt(2)->categoryId;
    EXPECT_TRUE(Filed(copy, a));
    EXPECT_FALSE(Filed(copy, b));
    EXPECT_TRUE(Filed(copiedAnna, a));
    EXPECT_TRUE(Filed(copiedAnna, b));
    EXPECT_TRUE(Filed(copiedBen, b));
    std::int32_t order = -1;
    ASSERT_EQ(categories().GetSortOrder(copiedAnna, b, &order), DB_STATUS_SUCCESS);
    EXPECT_EQ(order, 0);
    // The source stays as it was.
    EXPECT_EQ(Category(kids).categoryRootId, rootId);
    EXPECT_TRUE(Filed(anna, b));

    EXPECT_EQ(categories().CopyCategoryTree(424242, places, placesTop, &copy), DB_STATUS_NOT_FOUND);
}

TEST_F(CategoryAssetsTest, ReadOnlyConnectionListsButFilesNothing)
{
    const std::int64_t kids = AddCategory(top, "Kids");
    const std::int64_t other = AddCategory(top, "Other");
    const std::int64_t a = Asset(pictures, "a.jpg").assetId;
    File(kids, {a});
    auto reader = Connect(DB_MODE_READ_ONLY);
    CDBCategoryInterface& readOnly = *reader->GetCategoryInterface();

    Int64Map<std::int32_t> statuses;
    ASSERT_EQ(readOnly.GetCategoryStatusList(1, &a, &statuses), DB_STATUS_SUCCESS);
    EXPECT_EQ(statuses, (Int64Map<std::int32_t>{{kids, DB_CATEGORY_HOLDS_ALL}}));
    std::int32_t order = -1;
    EXPECT_EQ(readOnly.GetSortOrder(kids, a, &order), DB_STATUS_SUCCESS);
    std::int32_t flag = 0;
    EXPECT_EQ(readOnly.IsAssetCategorized(&a, &flag, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(flag, 1);

    CDBJoinCategoryAssetRec join;
    join.categoryId = other;
    join.assetId = a;
    std::int64_t copy = 0;
    const std::vector<std::function<int()>> writes = {
        [&] { return readOnly.AddAssetsToCategory(other, &a, 1); },
        [&] { return readOnly.RemoveAssetsFromCategory(kids, &a, 1); },
        [&] { return readOnly.UncategorizeAssets(&a, 1); },
        [&] { return readOnly.SetSortOrder(kids, a, 2); },
        [&] { return readOnly.AddCategoryJoinRecord(&join); },
        [&] { return readOnly.MergeCategories(kids, other); },
        [&] { return readOnly.CopyCategoryTree(kids, rootId, top, &copy); },
    };
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i](), DB_STATUS_READ_ONLY) << "write " << i;
    // The ids are tested first.
    EXPECT_EQ(readOnly.MergeCategories(0, other), DB_STATUS_BAD_ARGUMENT);
    EXPECT_FALSE(Filed(other, a));
    EXPECT_TRUE(Filed(kids, a));
    CategoryRecCollection tree;
    ASSERT_EQ(categories().GetCategoryTree(top, &tree), DB_STATUS_SUCCESS);
    EXPECT_EQ(tree.GetCount(), 3);
}

TEST_F(CategoryAssetsTest, StatusListSurvivesADisconnectThatKeepsTheInterfaces)
{
    const std::int64_t kids = AddCategory(top, "Kids");
    const std::int64_t a = Asset(pictures, "a.jpg").assetId;
    File(kids, {a});
    EXPECT_EQ(StatusList({a}), (Int64Map<std::int32_t>{{kids, DB_CATEGORY_HOLDS_ALL}}));
    CDBCategoryInterface* kept = connection->GetCategoryInterface();
    ASSERT_EQ(connection->GetCore().Disconnect(0), DB_STATUS_SUCCESS);
    ASSERT_EQ(connection->GetCore().Connect(folder.c_str(), DB_MODE_SHARED, 0), DB_STATUS_SUCCESS);
    catalog().SetNoticeQueue(&notices);
    ASSERT_EQ(connection->GetCategoryInterface(), kept);
    EXPECT_EQ(StatusList({a}), (Int64Map<std::int32_t>{{kids, DB_CATEGORY_HOLDS_ALL}}));
}

} // namespace
} // namespace cataloguetest
