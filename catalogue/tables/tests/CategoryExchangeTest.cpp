// Categories between catalogues: the merge of another catalogue's trees onto the mapped roots,
// the copy without one root, and the category trees of the exchange document.

#include "catalogue/tables/ExchangeDocument.h"
#include "catalogue/tables/tests/CategoryFixture.h"
#include "testsupport/TempDir.h"

#include <map>

namespace tabletest {
namespace {

// Another catalogue's category tables.
struct TheirCategories {
    TheirCategories() : roots(&connection), categories(&connection), joins(&connection)
    {
        connection.SetTable(DBTableKind::CategoryRoot, &roots);
        connection.SetTable(DBTableKind::Category, &categories);
        connection.SetTable(DBTableKind::JoinCategoryAsset, &joins);
        for (CDBTableBase* t : std::initializer_list<CDBTableBase*>{&roots, &categories, &joins}) {
            EXPECT_EQ(t->Create(), DB_STATUS_SUCCESS);
            EXPECT_EQ(t->Open(0), DB_STATUS_SUCCESS);
        }
    }
    std::int64_t Make(const std::string& path)
    {
        int created = 0;
        std::int64_t id = 0;
        EXPECT_EQ(categories.ResolveCategoryPath(path, true, 0, created, id), DB_STATUS_SUCCESS);
        return id;
    }
    // An assignment row written straight into the join table.
    void Use(std::int64_t categoryId)
    {
        DATA4* d = joins.GetDataHandle();
        ASSERT_EQ(d4appendStart(d, 0), 0);
        d4blank(d);
        joins.SetFieldInt64(joins.FindColumn("CAT_ID"), categoryId);
        joins.SetFieldInt64(joins.FindColumn("ASSET_ID"), 1);
        ASSERT_EQ(d4append(d), 0);
    }

    TestConnection connection;
    CDBCategoryRootTable roots;
    CDBCategoryTable categories;
    CDBJoinCategoryAssetTable joins;
};

class CategoryExchangeTest : public CategoryTest {
protected:
    std::int64_t Top(std::int64_t rootId)
    {
        CDBCategoryRec top;
        EXPECT_EQ(categories.GetRootCategory(rootId, top), DB_STATUS_SUCCESS);
        return top.categoryId;
    }
    std::int64_t Child(std::int64_t parentId, const std::string& name)
    {
        std::int64_t id = 0;
        categories.FindChildIDByName(parentId, name, id);
        return id;
    }
};

TEST_F(CategoryExchangeTest, AMergeTakesUsedTreesOntoTheMappedRootsOwnTop)
{
    // A root whose top category is also named Family comes first: the merge must not land there.
    CDBCategoryRootRec archive;
    archive.name = "Archive";
    ASSERT_EQ(roots.AddRootRecord(archive), DB_STATUS_SUCCESS);
    CDBCategoryRec lookalike;
    lookalike.name = "Family";
    lookalike.categoryRootId = archive.categoryRootId;
    ASSERT_EQ(categories.AddCategoryRecord(0, lookalike, false), DB_STATUS_SUCCESS);
    const std::int64_t ourKids = Make("Family\\kids");
    const std::int64_t ourFamily = Category(ourKids).parentId;

    TheirCategories their;
    const std::int64_t anna = their.Make("Family\\Kids\\Anna");
    const std::int64_t unused = their.Make("Family\\Unused");
    const std::int64_t trips = their.Make("Trips\\2020");
    their.Make("Empty\\Nothing");
    their.Use(anna);
    their.Use(trips);
    const std::int64_t theirKids = their.Make("Family\\Kids");
    const std::int64_t theirFamily = their.Make("Family");

    ASSERT_EQ(roots.MergeFromTable(&their.roots, 0, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(categories.MergeFromTable(&their.categories, 0, nullptr), DB_STATUS_SUCCESS);
    const auto& remap = categories.GetIdRemap();
    EXPECT_EQ(remap.at(theirFamily), ourFamily);
    EXPECT_EQ(remap.at(theirKids), ourKids); // "Kids" onto "kids", nothing added
    const std::int64_t newAnna = remap.at(anna);
    EXPECT_EQ(PathOf(newAnna), "Family\\kids\\Anna");
    EXPECT_EQ(remap.count(unused), 0u); // a sub-tree without assets stays out
    EXPECT_EQ(Child(ourFamily, "Unused"), 0);
    EXPECT_EQ(PathOf(remap.at(trips)), "Trips\\2020");
    EXPECT_EQ(Child(lookalike.categoryId, "Kids"), 0);
    CDBCategoryRootRec empty;
    EXPECT_EQ(roots.FindRootByName("Empty", empty), DB_STATUS_NOT_FOUND);

    // Every root and category with option 2; matched ones map again, nothing twice.
    ASSERT_EQ(roots.MergeFromTable(&their.roots, DB_MERGE_ALL_ROOTS, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(categories.MergeFromTable(&their.categories, DB_MERGE_ALL_ROOTS, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(categories.GetIdRemap().at(anna), newAnna);
    EXPECT_NE(categories.GetIdRemap().at(unused), 0);
    EXPECT_EQ(PathOf(categories.GetIdRemap().at(unused)), "Family\\Unused");
    ASSERT_EQ(roots.FindRootByName("Empty", empty), DB_STATUS_SUCCESS);
    EXPECT_NE(Child(Top(empty.categoryRootId), "Nothing"), 0);
}

TEST_F(CategoryExchangeTest, ExportedTreesComeBackInAnEmptyCatalogue)
{
    const std::int64_t anna = Make("Family\\Kids\\Anna");
    Make("Family\\Kids\\Ben");
    Make("Trips");
    Make("Private\\Secret");
    for (auto [path, attributes] : {std::pair{"Family", 1}, {"Family\\Kids", 8}, {"Private", 4}}) {
        CDBCategoryRec r = Category(Make(path));
        r.attributes = attributes;
        ASSERT_EQ(categories.EditCategoryRecord(r), DB_STATUS_SUCCESS);
    }
    CDBCategoryRootRec family;
    ASSERT_EQ(roots.FindRootByName("Family", family), DB_STATUS_SUCCESS);
    family.iconId = 7;
    ASSERT_EQ(roots.EditRootRecord(family), DB_STATUS_SUCCESS);
    (void)anna;

    xmlQORDB written;
    ASSERT_EQ(categories.ExportCategoriesToXml(&written), DB_STATUS_SUCCESS);
    std::unique_ptr<xmlQORDB> read = xmlQORDB::Read(written.Write().c_str());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetCategoryCount(), 2); // Private is not exported
    EXPECT_EQ(read->GetCategory(0)->iconId, 7);

    TheirCategories empty;
    ASSERT_EQ(empty.categories.ImportCategoriesFromXml(nullptr, read.get(), 0), DB_STATUS_SUCCESS);
    std::int64_t id = 0;
    ASSERT_EQ(empty.categories.FindChildIDByName(0, "Family", id), DB_STATUS_SUCCESS);
    CDBCategoryRec top;
    top.categoryId = id;
    ASSERT_EQ(empty.categories.GetCategoryRecord(top), DB_STATUS_SUCCESS);
    EXPECT_EQ(top.attributes, 1);
    CDBCategoryRootRec root;
    root.categoryRootId = top.categoryRootId;
    ASSERT_EQ(empty.roots.GetRootRecord(root), DB_STATUS_SUCCESS);
    EXPECT_EQ(root.name, "Family");
    EXPECT_EQ(root.iconId, 7);
    std::int64_t kids = 0, ben = 0;
    empty.categories.FindChildIDByName(id, "Kids", kids);
    ASSERT_NE(kids, 0);
    CDBCategoryRec kidsRec;
    kidsRec.categoryId = kids;
    ASSERT_EQ(empty.categories.GetCategoryRecord(kidsRec), DB_STATUS_SUCCESS);
    EXPECT_EQ(kidsRec.attributes, 0); // below the top only names travel
    empty.categories.FindChildIDByName(kids, "Ben", ben);
    EXPECT_NE(ben, 0);
    CategoryRecCollection all;
    ASSERT_EQ(empty.categories.GetChildList(0, all), DB_STATUS_SUCCESS);
    EXPECT_EQ(all.GetCount(), 2);
}

TEST_F(CategoryExchangeTest, ImportOptionsNewNamesAndSkippedElements)
{
    const std::int64_t kids = Make("Family\\Kids");
    Make("Holidays");
    CDBCategoryRec kidsRec = Category(kids);
    kidsRec.attributes = 2;
    ASSERT_EQ(categories.EditCategoryRecord(kidsRec), DB_STATUS_SUCCESS);

    auto document = std::make_unique<xmlQORDB>();
    auto* family = new xmlCategory;
    family->name = "Family";
    family->attributes = 1;
    family->iconId = 5;
    family->newName = "Clan";
    auto* kidsElement = new xmlCategory;
    kidsElement->name = "Kids";
    auto* hidden = new xmlCategory;
    hidden->name = "Hidden";
    hidden->attributes = DB_CATEGORY_NOT_EXPORTED;
    auto* below = new xmlCategory;
    below->name = "Below";
    hidden->AppendChild(below);
    auto* fresh = new xmlCategory;
    fresh->name = "Fresh";
    family->AppendChild(kidsElement);
    family->AppendChild(hidden);
    family->AppendChild(fresh);
    document->AddCategory(family);
    auto* holidays = new xmlCategory;
    holidays->name = "Trips";
    holidays->newName = "Holidays"; // names an existing top: dropped
    document->AddCategory(holidays);

    // Keeping existing records: nothing changes, missing ones are added.
    ASSERT_EQ(categories.ImportCategoriesFromXml(nullptr, document.get(), DB_MERGE_KEEP_EXISTING),
              DB_STATUS_SUCCESS);
    const std::int64_t familyId = Category(kids).parentId;
    EXPECT_EQ(Category(familyId).name, "Family");
    EXPECT_EQ(Category(kids).attributes, 2);
    EXPECT_NE(Child(familyId, "Fresh"), 0);
    EXPECT_EQ(Child(familyId, "Hidden"), 0);
    const std::int64_t trips = Child(0, "Trips");
    ASSERT_NE(trips, 0);
    CDBCategoryRootRec tripsRoot;
    tripsRoot.categoryRootId = Category(trips).categoryRootId;
    ASSERT_EQ(roots.GetRootRecord(tripsRoot), DB_STATUS_SUCCESS);
    EXPECT_EQ(tripsRoot.name, "Trips");

    // Without the option the top is renamed with its root and takes the icon in the same run.
    ASSERT_EQ(categories.ImportCategoriesFromXml(nullptr, document.get(), 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(Category(familyId).name, "Clan");
    EXPECT_EQ(Category(familyId).attributes, 1);
    EXPECT_EQ(Category(kids).attributes, 0);
    CDBCategoryRootRec clan;
    clan.categoryRootId = Category(familyId).categoryRootId;
    ASSERT_EQ(roots.GetRootRecord(clan), DB_STATUS_SUCCESS);
    EXPECT_EQ(clan.name, "Clan");
    EXPECT_EQ(clan.iconId, 5);
}

TEST_F(CategoryExchangeTest, ADocumentNestedBeyondTheLimitIsRefused)
{
    xmlQORDB document;
    auto* top = new xmlCategory;
    top->name = "Deep";
    document.AddCategory(top);
    xmlCategory* level = top;
    for (int i = 0; i < kCategoryDepthLimit + 5; ++i) {
        auto* child = new xmlCategory;
        child->name = "L" + std::to_string(i);
        level->AppendChild(child);
        level = child;
    }
    EXPECT_EQ(categories.ImportCategoriesFromXml(nullptr, &document, 0), DB_STATUS_BAD_ARGUMENT);
    // The text of such a tree does not read back as a document.
    std::string text = "<QORDB><CategoryList>";
    for (int i = 0; i <= kCategoryDepthLimit; ++i)
        text += "<Category><Name>x</Name><CategoryList>";
    for (int i = 0; i <= kCategoryDepthLimit; ++i)
        text += "</CategoryList></Category>";
    text += "</CategoryList></QORDB>";
    EXPECT_EQ(xmlQORDB::Read(text.c_str()), nullptr);
}

TEST_F(CategoryExchangeTest, ACopyWithoutARootKeepsTheOtherCategoriesIds)
{
    const std::int64_t anna = Make("Family\\Kids\\Anna");
    const std::int64_t trips = Make("Trips\\2020");
    const std::int64_t familyRoot = Category(anna).categoryRootId;
    testsupport::TempDir out("lumvex-category-copy");
    const std::string folder = out.path() + "/";
    ASSERT_EQ(categories.CopyTableWithoutRoot(folder.c_str(), DB_COPY_WITHOUT_ROOT, familyRoot, "Part", nullptr),
              DB_STATUS_SUCCESS);
    ASSERT_EQ(categories.CopyTableWithoutRoot(folder.c_str(), 0, familyRoot, "Whole", nullptr), DB_STATUS_SUCCESS);
    TestConnection reader(DB_MODE_SHARED, folder);
    for (auto [name, count] : {std::pair{"Part", 2}, {"Whole", 5}}) {
        SCOPED_TRACE(name);
        CDBCategoryTable copy(&reader);
        ASSERT_EQ(copy.OpenTable(name, 0), DB_STATUS_SUCCESS);
        int n = 0;
        ASSERT_EQ(copy.ForEachLiveRecord([&] { return ++n, DB_STATUS_SUCCESS; }), DB_STATUS_SUCCESS);
        EXPECT_EQ(n, count);
        CDBCategoryRec r;
        r.categoryId = trips;
        ASSERT_EQ(copy.GetCategoryRecord(r), DB_STATUS_SUCCESS);
        EXPECT_EQ(r.name, "2020");
    }
}

} // namespace
} // namespace tabletest
