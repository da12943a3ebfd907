// The category tables: roots by exact name, trees of categories with their path texts, moves
// (never under themselves) and deletes with assignments and shares.

#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/tests/CategoryFixture.h"

namespace tabletest {
namespace {

TEST_F(CategoryTest, PathTextsResolveAndBuildBack)
{
    const std::int64_t kids = Make("Family\\Kids");
    const std::int64_t family = Category(kids).parentId;
    struct Case {
        const char* path;
        bool sameAsKids;   // resolves to Kids
        const char* built; // the path text of what it resolves to
        bool newRoot;      // a root was made for it
    } cases[] = {
        {"Family\\Kids", true, "Family\\Kids", false},
        {"Family\\kids", true, "Family\\Kids", false},      // children compare in any case
        {"family\\Kids", false, "family\\Kids", true},      // roots compare exactly
        {"Family\\Kids\\", false, "Family\\Kids\\", false}, // an empty-named child
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int created = 0;
        std::int64_t id = 0;
        ASSERT_EQ(categories.ResolveCategoryPath(c.path, true, 7, created, id), DB_STATUS_SUCCESS);
        EXPECT_EQ(id == kids, c.sameAsKids);
        EXPECT_EQ(created != 0, !c.sameAsKids);
        EXPECT_EQ(PathOf(id), c.built);
        CDBCategoryRootRec root;
        EXPECT_EQ(roots.FindRootByName(c.newRoot ? "family" : "Family", root), DB_STATUS_SUCCESS);
    }
    EXPECT_EQ(PathOf(family), "Family");
    // A UTF-8 name matches in any case beyond ASCII.
    const std::int64_t accented = Make("Family\\Émile");
    EXPECT_EQ(Make("Family\\émile"), accented);
    // An ancestor named "\" is left out of the text.
    CDBCategoryRec slash;
    slash.categoryRootId = Category(family).categoryRootId;
    slash.name = "\\";
    ASSERT_EQ(categories.AddCategoryRecord(family, slash, false), DB_STATUS_SUCCESS);
    CDBCategoryRec below;
    below.categoryRootId = slash.categoryRootId;
    below.name = "Pets";
    ASSERT_EQ(categories.AddCategoryRecord(slash.categoryId, below, false), DB_STATUS_SUCCESS);
    EXPECT_EQ(PathOf(below.categoryId), "Family\\Pets");
    // Without creation a missing root is not found and a missing level passed over.
    int created = 0;
    std::int64_t id = 0;
    EXPECT_EQ(categories.ResolveCategoryPath("Nobody\\x", false, 0, created, id), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(categories.ResolveCategoryPath("Family\\Gone\\Kids", false, 0, created, id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, kids);
    EXPECT_EQ(created, 0);
    std::string path = "kept";
    EXPECT_EQ(categories.GetCategoryPath(9999, path), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(path, "");
}

// A name holding the separator comes back from its path text as itself, not as new nested
// categories; names without one keep their text, a name starting with a quote is quoted too, and
// a text written before names were quoted still resolves.
TEST_F(CategoryTest, NamesHoldingTheSeparatorGoThroughTheirPathTextWhole)
{
    const std::int64_t music = Make("Music");
    struct Case {
        const char* name;
        const char* text; // the path text of the category under Music
    } cases[] = {
        {"AC\\DC", "Music\\\"AC\\DC\""},
        {"\\", "Music\\\"\\\""},
        {"\"Best\" of", "Music\\\"\"\"Best\"\" of\""},
        {"Say \"hi\"", "Music\\Say \"hi\""},
        {"2004/05", "Music\\2004/05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDBCategoryRec record;
        record.categoryRootId = Category(music).categoryRootId;
        record.name = c.name;
        ASSERT_EQ(categories.AddCategoryRecord(music, record, false), DB_STATUS_SUCCESS);
        EXPECT_EQ(PathOf(record.categoryId), c.text);
        int created = 0;
        std::int64_t id = 0;
        ASSERT_EQ(categories.ResolveCategoryPath(std::string(c.text) + "\\Live", true, 0, created, id),
                  DB_STATUS_SUCCESS);
        EXPECT_EQ(Category(id).parentId, record.categoryId) << "one new level below the category, no more";
        EXPECT_EQ(Category(id).name, "Live");
    }
    int created = 0;
    std::int64_t id = 0;
    ASSERT_EQ(categories.ResolveCategoryPath("Music\\\"Best\" of", true, 0, created, id), DB_STATUS_SUCCESS);
    EXPECT_EQ(Category(id).name, "\"Best\" of") << "an unquoted text of an older document";
}

TEST_F(CategoryTest, RootNamesAreQuotedAndComparedWhole)
{
    for (const char* name : {"Family", "Fam\"ily", "It's", "A]B"}) {
        SCOPED_TRACE(name);
        CDBCategoryRootRec root;
        root.name = name;
        ASSERT_EQ(roots.AddRootRecord(root), DB_STATUS_SUCCESS);
        CDBCategoryRootRec found;
        ASSERT_EQ(roots.FindRootByName(name, found), DB_STATUS_SUCCESS);
        EXPECT_EQ(found.categoryRootId, root.categoryRootId);
        EXPECT_EQ(found.name, name);
    }
    CDBCategoryRootRec found;
    EXPECT_EQ(roots.FindRootByName("Fam", found), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(roots.FindRootByName("family", found), DB_STATUS_NOT_FOUND);
    // Edits check the time stamp and keep no lock.
    ASSERT_EQ(roots.FindRootByName("Family", found), DB_STATUS_SUCCESS);
    CDBCategoryRootRec stale = found;
    found.iconId = 3;
    ASSERT_EQ(roots.EditRootRecord(found), DB_STATUS_SUCCESS);
    stale.TS = DBFileTime(TimeOf(2001, 1, 1));
    EXPECT_EQ(roots.EditRootRecord(stale), DB_STATUS_ROW_CHANGED);
    EXPECT_EQ(roots.DeleteByID(found.categoryRootId), DB_STATUS_SUCCESS);
    EXPECT_EQ(roots.DeleteByID(found.categoryRootId), DB_STATUS_NOT_FOUND);
    CategoryRootRecCollection list;
    EXPECT_EQ(roots.GetRootList(&list), DB_STATUS_SUCCESS);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(roots.GetRootList(nullptr), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(CategoryTest, AddThenEditWithoutRereadingIsARowChange)
{
    CDBCategoryRec record;
    record.categoryRootId = 1;
    record.name = std::string(300, 'x');
    ASSERT_EQ(categories.AddCategoryRecord(0, record, true), DB_STATUS_SUCCESS);
    EXPECT_EQ(connection.changes.back(), DB_CHANGE_CATEGORIES);
    record.name = "y";
    EXPECT_EQ(categories.EditCategoryRecord(record), DB_STATUS_ROW_CHANGED);
    CDBCategoryRec read = Category(record.categoryId);
    EXPECT_EQ(read.name.size(), 255u);
    read.name = "y";
    read.attributes = 4;
    EXPECT_EQ(categories.EditCategoryRecord(read), DB_STATUS_SUCCESS);
    EXPECT_EQ(Category(record.categoryId).attributes, 4);
}

TEST_F(CategoryTest, DeleteTakesDescendantsAssignmentsAndShares)
{
    const std::int64_t kids = Make("Family\\Kids\\Anna");
    const std::int64_t anna = kids;
    const std::int64_t kidsId = Category(anna).parentId;
    const std::int64_t other = Make("Family\\Other");
    CDBShareDefinitionRec share;
    share.name = "web";
    ASSERT_EQ(shares.AddShareDefinition(share), DB_STATUS_SUCCESS);
    CDBCategoryRec annaRec = Category(anna);
    annaRec.shareDefinitionId = share.shareDefinitionId;
    ASSERT_EQ(categories.EditCategoryRecord(annaRec), DB_STATUS_SUCCESS);
    const std::int64_t picture = Add("a.jpg");
    ASSERT_EQ(joins.AddAssets(anna, Ids({picture})), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.AddAssets(other, Ids({picture})), DB_STATUS_SUCCESS);

    int used = 0;
    ASSERT_EQ(categories.IsTreeInUse(kidsId, used), DB_STATUS_SUCCESS);
    EXPECT_EQ(used, 1);
    ASSERT_EQ(categories.DeleteByID(kidsId), DB_STATUS_SUCCESS);
    EXPECT_FALSE(Live(kidsId));
    EXPECT_FALSE(Live(anna));
    EXPECT_TRUE(Live(other));
    int found = 1;
    joins.FindRecord(anna, picture, found);
    EXPECT_EQ(found, 0);
    joins.FindRecord(other, picture, found);
    EXPECT_EQ(found, 1);
    CDBShareDefinitionRec gone;
    EXPECT_EQ(shares.GetShareDefinition(share.shareDefinitionId, gone), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(categories.DeleteByID(kidsId), DB_STATUS_NOT_FOUND);
}

TEST_F(CategoryTest, MovesRewriteTheRootOfTheTreeAndNeverMakeALoop)
{
    const std::int64_t b = Make("A\\B\\C");
    const std::int64_t c = b;
    const std::int64_t bId = Category(c).parentId;
    const std::int64_t top = Category(bId).parentId;
    const std::int64_t other = Make("Other");
    const std::int64_t oldRoot = Category(top).categoryRootId;
    const std::int64_t newRoot = Category(other).categoryRootId;

    // Within the root only the moved row changes.
    ASSERT_EQ(categories.MoveCategoryTree(bId, oldRoot, top), DB_STATUS_SUCCESS);
    // Under itself or its descendant: refused, nothing changed.
    for (std::int64_t parent : {bId, c}) {
        EXPECT_EQ(categories.MoveCategoryTree(bId, newRoot, parent), DB_STATUS_BAD_ARGUMENT);
        EXPECT_EQ(Category(bId).parentId, top);
        EXPECT_EQ(Category(c).categoryRootId, oldRoot);
    }
    ASSERT_EQ(categories.MoveCategoryTree(bId, newRoot, other), DB_STATUS_SUCCESS);
    EXPECT_EQ(Category(bId).parentId, other);
    EXPECT_EQ(Category(bId).categoryRootId, newRoot);
    EXPECT_EQ(Category(c).categoryRootId, newRoot);
    EXPECT_EQ(Category(c).parentId, bId);
    EXPECT_EQ(PathOf(c), "Other\\B\\C");
    Int64IdList ids;
    ASSERT_EQ(categories.CollectSubtreeIDs(other, ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(ids.Count(), 3);
    CategoryRecCollection tree;
    ASSERT_EQ(categories.GetCategoryTree(other, tree), DB_STATUS_SUCCESS);
    EXPECT_EQ(tree.GetCount(), 3);
    CategoryRecCollection children;
    ASSERT_EQ(categories.GetChildList(other, children), DB_STATUS_SUCCESS);
    ASSERT_EQ(children.GetCount(), 1);
    EXPECT_EQ(children.GetAt(0)->name, "B");
    int found = 1;
    std::int64_t id = 5;
    EXPECT_EQ(categories.FindChildByName(c, "x", found, id), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(id, 0);
}

TEST_F(CategoryTest, CopyWithoutARootKeepsTheOtherIds)
{
    CDBCategoryRootRec a, b, c;
    a.name = "A";
    b.name = "B";
    c.name = "C";
    for (CDBCategoryRootRec* r : {&a, &b, &c})
        ASSERT_EQ(roots.AddRootRecord(*r), DB_STATUS_SUCCESS);
    ASSERT_EQ(roots.DeleteByID(a.categoryRootId), DB_STATUS_SUCCESS);
    testsupport::TempDir out("lumvex-catcopy");
    const std::string folder = out.path() + "/";
    ASSERT_EQ(roots.CopyTableWithoutRoot(folder.c_str(), DB_COPY_WITHOUT_ROOT, b.categoryRootId, "Roots", nullptr),
              DB_STATUS_SUCCESS);
    ASSERT_EQ(roots.CopyTableWithoutRoot(folder.c_str(), 0, b.categoryRootId, "Whole", nullptr), DB_STATUS_SUCCESS);
    TestConnection reader(DB_MODE_SHARED, folder);
    CDBCategoryRootTable copy(&reader);
    ASSERT_EQ(copy.OpenTable("Roots", 0), DB_STATUS_SUCCESS);
    CategoryRootRecCollection list;
    ASSERT_EQ(copy.GetRootList(&list), DB_STATUS_SUCCESS);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->categoryRootId, c.categoryRootId);
    EXPECT_EQ(list.GetAt(0)->name, "C");
    CDBCategoryRootTable whole(&reader);
    ASSERT_EQ(whole.OpenTable("Whole", 0), DB_STATUS_SUCCESS);
    CategoryRootRecCollection all;
    ASSERT_EQ(whole.GetRootList(&all), DB_STATUS_SUCCESS);
    EXPECT_EQ(all.GetCount(), 2);
}

TEST_F(CategoryTest, MergeMapsRootsByWholeNameAndTakesUsedOnes)
{
    CDBCategoryRootRec mine;
    mine.name = "Family";
    ASSERT_EQ(roots.AddRootRecord(mine), DB_STATUS_SUCCESS);

    TestConnection other;
    CDBCategoryRootTable theirRoots(&other);
    CDBCategoryTable theirCategories(&other);
    CDBJoinCategoryAssetTable theirJoins(&other);
    other.SetTable(DBTableKind::CategoryRoot, &theirRoots);
    other.SetTable(DBTableKind::Category, &theirCategories);
    other.SetTable(DBTableKind::JoinCategoryAsset, &theirJoins);
    for (CDBTableBase* t : std::initializer_list<CDBTableBase*>{&theirRoots, &theirCategories, &theirJoins}) {
        ASSERT_EQ(t->Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(t->Open(0), DB_STATUS_SUCCESS);
    }
    std::map<std::string, std::int64_t> top;
    for (const char* name : {"Family", "Fam", "Unused"}) {
        int created = 0;
        ASSERT_EQ(theirCategories.ResolveCategoryPath(name, true, 0, created, top[name]), DB_STATUS_SUCCESS);
    }
    // A used tree: an assignment row written straight into their join table.
    for (const char* name : {"Family", "Fam"}) {
        DATA4* d = theirJoins.GetDataHandle();
        ASSERT_EQ(d4appendStart(d, 0), 0);
        d4blank(d);
        theirJoins.SetFieldInt64(theirJoins.FindColumn("CAT_ID"), top[name]);
        theirJoins.SetFieldInt64(theirJoins.FindColumn("ASSET_ID"), 1);
        ASSERT_EQ(d4append(d), 0);
    }
    ASSERT_EQ(roots.MergeFromTable(&theirRoots, 0, nullptr), DB_STATUS_SUCCESS);
    CategoryRootRecCollection list;
    ASSERT_EQ(roots.GetRootList(&list), DB_STATUS_SUCCESS);
    ASSERT_EQ(list.GetCount(), 2); // Family matched, Fam added (not merged into Family), Unused left out
    EXPECT_EQ(list.GetAt(1)->name, "Fam");
    const auto& remap = roots.GetIdRemap();
    EXPECT_EQ(remap.at(1), mine.categoryRootId);
    EXPECT_EQ(remap.count(3), 0u);

    ASSERT_EQ(roots.MergeFromTable(&theirRoots, DB_MERGE_ALL_ROOTS, nullptr), DB_STATUS_SUCCESS);
    list.RemoveAll();
    ASSERT_EQ(roots.GetRootList(&list), DB_STATUS_SUCCESS);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(CategoryTest, IdQueriesAreAnsweredFromTags)
{
    const std::int64_t kids = Make("Family\\Kids");
    const std::int64_t picture = Add("a.jpg");
    ASSERT_EQ(joins.AddAssets(kids, Ids({picture})), DB_STATUS_SUCCESS);
    TakeRecordedQueries();
    JoinCategoryAssetRecCollection links;
    ASSERT_EQ(joins.GetAssetLinks(picture, links), DB_STATUS_SUCCESS);
    CollectionClass<CDBAssetRec> assets;
    ASSERT_EQ(joins.GetCategoryAssets(kids, assets), DB_STATUS_SUCCESS);
    const auto queries = TakeRecordedQueries();
    ASSERT_EQ(queries.size(), 2u);
    for (const RecordedQuery& q : queries)
        EXPECT_NE(q.optimizeable, 0) << q.query;
}

} // namespace
} // namespace tabletest
