// Finding asset rows by name, id and folder, reading them into records, and the Asset table's
// small questions.

#include "catalogue/tables/tests/AssetFixture.h"

namespace tabletest {
namespace {

TEST_F(AssetTest, FindingByNameComparesTheWholeNameExactly)
{
    const std::string long241 = std::string(240, 'p') + "x";
    const std::int64_t a = Add("IMG_0001.JPG");
    const std::int64_t b = Add(long241);
    const std::int64_t inOther = Add("IMG_0001.JPG", 2);
    // Multibyte characters cut at the column's 261 bytes on a character boundary.
    std::string wide;
    while (wide.size() < 300)
        wide += "相片";
    const std::int64_t c = Add(wide);

    struct Case {
        std::int64_t folder;
        std::string name;
        std::int64_t expected; // 0: not found
    };
    const Case cases[] = {
        {1, "IMG_0001.JPG", a},
        {2, "IMG_0001.JPG", inOther},
        {3, "IMG_0001.JPG", 0},
        {1, "img_0001.jpg", 0}, // another file on this system
        {1, "IMG_0001", 0},
        {1, long241, b},
        {1, std::string(240, 'p') + "y", 0}, // same key, another name
        {1, std::string(240, 'P') + "x", 0},
        {1, std::string(240, 'p'), 0},
        {1, wide, c},
    };
    for (const Case& k : cases) {
        std::int64_t found = -1;
        const int status = asset().FindAssetByName(k.folder, k.name.c_str(), found);
        EXPECT_EQ(status, k.expected ? DB_STATUS_SUCCESS : DB_STATUS_NOT_FOUND) << k.folder << " " << k.name;
        EXPECT_EQ(found, k.expected) << k.name;
    }
    std::int64_t none = 0;
    EXPECT_EQ(asset().FindAssetByName(1, nullptr, none), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(AssetTest, ADeletedRowIsNeverFound)
{
    const std::int64_t gone = Add("gone.jpg");
    Add("kept.jpg");
    ASSERT_EQ(asset().DeleteByID(gone), DB_STATUS_SUCCESS);
    std::int64_t id = 0;
    EXPECT_EQ(asset().FindAssetByName(1, "gone.jpg", id), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(asset().IsAssetPresent(gone), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(asset().SetAssetFolder(gone, 2), DB_STATUS_NOT_FOUND);
    long count = -1;
    EXPECT_EQ(asset().CountAssetsInFolder(1, count), DB_STATUS_SUCCESS);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(asset().DeleteByID(gone), DB_STATUS_NOT_FOUND);
    // And the name can be added again.
    EXPECT_NE(Add("gone.jpg"), 0);
}

TEST_F(AssetTest, CountingAndMovingBetweenFolders)
{
    const std::int64_t a = Add("a.jpg");
    Add("b.jpg");
    Add("c.jpg", 2);
    long count = 0;
    ASSERT_EQ(asset().CountAssetsInFolder(1, count), DB_STATUS_SUCCESS);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(asset().SetAssetFolder(a, 2), DB_STATUS_SUCCESS);
    ASSERT_EQ(asset().CountAssetsInFolder(2, count), DB_STATUS_SUCCESS);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(asset().CountAssetsInFolder(3, count), DB_STATUS_SUCCESS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Read(a).folderId, 2);
    EXPECT_EQ(asset().SetAssetFolder(a, 99), DB_STATUS_REFERENCE_MISSING);
    EXPECT_EQ(asset().SetAssetFolder(999, 1), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(asset().IsAssetPresent(a), DB_STATUS_SUCCESS);
}

TEST_F(AssetTest, ReadingAsTheMaskAsks)
{
    CDBAssetRec r = Picture("big.tif");
    r.size = 6.0 * 1024 * 1024 * 1024 + 3; // above 4 GB
    r.caption = "At the lake";
    r.rating = 4;
    r.isHidden = 1;
    r.modifiedMask |= ASSET_FIELD_CAPTION | ASSET_FIELD_RATING | ASSET_FIELD_HIDDEN;
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);

    CDBAssetRec all = Read(r.assetId);
    EXPECT_EQ(all.size, 6.0 * 1024 * 1024 * 1024 + 3);
    EXPECT_EQ(all.name, "big.tif");
    EXPECT_EQ(all.caption, "At the lake");
    EXPECT_EQ(all.rating, 4);
    EXPECT_EQ(all.isHidden, 1);
    EXPECT_EQ(all.modified, r.modified);
    EXPECT_EQ(all.hasText, 1);
    EXPECT_EQ(all.TS, r.TS);

    CDBAssetRec bare;
    bare.name = "untouched";
    ASSERT_EQ(asset().ReadAssetRecord(bare, 0, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(bare.assetId, r.assetId);
    EXPECT_EQ(bare.TS, r.TS);
    EXPECT_EQ(bare.name, "untouched");
    EXPECT_EQ(bare.loadedMask, 0u);
    ASSERT_EQ(asset().ReadAssetRecord(bare, ASSET_FIELD_FROM_PATH | ASSET_FIELD_SIZE, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(bare.loadedMask, static_cast<std::uint32_t>(ASSET_FIELD_SIZE));

    CDBAssetRec basic;
    ASSERT_EQ(asset().ReadBasicFields(basic), DB_STATUS_SUCCESS);
    EXPECT_EQ(basic.name, "big.tif");
    EXPECT_EQ(basic.fileTypeId, 2);
}

TEST_F(AssetTest, CategoriesAndAnnotations)
{
    const std::int64_t plain = Add("plain.jpg");
    const std::int64_t tagged = Add("tagged.jpg");
    neighbours.categories.rows = {{tagged, 7}, {tagged, 9}};
    ASSERT_EQ(neighbours.values.AddRecord(tagged, Field(kClientKeywords).fieldId, 3), DB_STATUS_SUCCESS);

    for (auto [id, categories, text] : {std::tuple{plain, 0, 0}, std::tuple{tagged, 2, 1}}) {
        CDBAssetRec r;
        int found = 0;
        ASSERT_EQ(asset().FindByID(id, found, 1), DB_STATUS_SUCCESS);
        ASSERT_EQ(asset().ReadAssetRecord(r, ASSET_FIELD_CATEGORISED | ASSET_FIELD_HAS_TEXT, 5), DB_STATUS_SUCCESS);
        EXPECT_EQ(r.categoryIds.Count(), categories) << id;
        EXPECT_EQ(r.categorised, categories ? 1 : 0) << id;
        EXPECT_EQ(r.hasText, text) << id;
    }
    EXPECT_EQ(neighbours.categories.lastFlag, 5);

    // Without the join table the read ends before the mask changes.
    neighbours.joinCategoryAsset = nullptr;
    CDBAssetRec r;
    EXPECT_EQ(asset().ReadAssetRecord(r, ASSET_FIELD_CATEGORISED | ASSET_FIELD_NAME, 0), DB_STATUS_TABLE_MISSING);
    EXPECT_EQ(r.loadedMask, 0u);
}

// The keywords field is found in each catalogue's own field rows, whatever its id there.
TEST(AssetKeywords, EachCatalogueFindsItsOwnKeywordsField)
{
    TestConnection firstConnection, secondConnection;
    AssetCatalogueDouble first{&firstConnection}, second{&secondConnection};
    ASSERT_EQ(MakeNeighbours(secondConnection, second), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec earlier;
    earlier.displayName = "a field made before the Asset table";
    ASSERT_EQ(second.fields.AddRecord(earlier, 1), DB_STATUS_SUCCESS);
    CatalogueTables one(firstConnection, first), two(secondConnection, second);
    one.CreateNew();
    two.CreateNew();
    const std::int64_t firstKeywords = first.fields.FindByClient(kClientKeywords, 0)->fieldId;
    const std::int64_t secondKeywords = second.fields.FindByClient(kClientKeywords, 0)->fieldId;
    ASSERT_NE(firstKeywords, secondKeywords);

    for (auto* c : {&one, &two}) {
        CDBAssetRec r;
        r.name = "k.jpg";
        r.folderId = 1;
        r.fileTypeId = 1;
        ASSERT_EQ(c->asset.AddRecord(r), DB_STATUS_SUCCESS);
    }
    ASSERT_EQ(first.values.AddRecord(1, firstKeywords, 11), DB_STATUS_SUCCESS);
    ASSERT_EQ(second.values.AddRecord(1, secondKeywords, 12), DB_STATUS_SUCCESS);
    for (auto* c : {&one, &two}) {
        CDBAssetRec r;
        ASSERT_EQ(c->asset.ReadAssetRecord(r, ASSET_FIELD_HAS_TEXT, 0), DB_STATUS_SUCCESS);
        EXPECT_EQ(r.hasText, 1);
    }
}

TEST_F(AssetTest, ImageTypesOfFileNames)
{
    std::int64_t id = -1;
    EXPECT_EQ(asset().GetImageTypeIDForFile("x.jpg", id), DB_STATUS_SUCCESS); // no map yet
    EXPECT_EQ(id, 0);
    const std::int64_t jpeg = neighbours.listItems.AddItem(1, "3", "JPEG");
    // The service hands over upper-case extensions; a file's extension may be in any case.
    const ImageTypeMap map = {{"jpg", 3}, {"raw", 0}, {"gif", 4}, {"TIF", 3}};
    EXPECT_EQ(asset().SetImageTypeMap(&map), DB_STATUS_SUCCESS);
    struct Case {
        const char* name;
        std::int64_t expected;
    };
    for (Case k : {Case{"photo.jpg", jpeg}, Case{"photo", 0}, Case{"photo.", 0}, Case{"photo.png", 0},
                   Case{"photo.raw", 0}, Case{"photo.gif", 0}, Case{"a.b.jpg", jpeg}, Case{"scan.tif", jpeg},
                   Case{"scan.Tif", jpeg}, Case{"scan.TIF", jpeg}}) {
        id = -1;
        EXPECT_EQ(asset().GetImageTypeIDForFile(k.name, id), DB_STATUS_SUCCESS) << k.name;
        EXPECT_EQ(id, k.expected) << k.name;
    }
    neighbours.lookupListItem = nullptr;
    EXPECT_EQ(asset().GetImageTypeIDForFile("photo.jpg", id), DB_STATUS_TABLE_MISSING);
}

TEST(AssetDates, CompareDatesByGranularity)
{
    const FILETIME morning = TimeOf(2020, 3, 14, 9), evening = TimeOf(2020, 3, 14, 21);
    const FILETIME nextMonth = TimeOf(2020, 4, 1, 9), nextYear = TimeOf(2021, 1, 1);
    struct Case {
        FILETIME a, b;
        int granularity, expected;
    };
    for (Case k : {Case{morning, evening, 2, 0}, Case{morning, evening, 3, -1}, Case{evening, morning, 3, 1},
                   Case{morning, nextMonth, 0, 0}, Case{morning, nextMonth, 1, -1}, Case{nextYear, morning, 0, 1},
                   Case{morning, morning, 7, -1}, Case{morning, morning, -1, -1}}) {
        EXPECT_EQ(CDBAssetTable::CompareDates(k.a, k.b, k.granularity), k.expected) << k.granularity;
    }
}

TEST_F(AssetTest, SmallQuestions)
{
    CDBAssetRec r = Picture("ro.jpg");
    r.isReadOnly = 1;
    r.modifiedMask |= ASSET_FIELD_READ_ONLY;
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    EXPECT_TRUE(asset().MatchesBoolColumn("ISREADONLY", true));
    EXPECT_FALSE(asset().MatchesBoolColumn("ISREADONLY", false));
    EXPECT_TRUE(asset().MatchesBoolColumn("ISHIDDEN", false));
    EXPECT_FALSE(asset().MatchesBoolColumn("", false));
    EXPECT_FALSE(asset().MatchesBoolColumn(nullptr, false));

    EXPECT_FALSE(asset().HasSideRow(r.assetId, 1));
    ValueOf(r, Field(kClientMake, "AssetExif")).SetString("Maker");
    r.modifiedMask = 0;
    ASSERT_EQ(asset().UpdateRecord(r), DB_STATUS_SUCCESS);
    EXPECT_TRUE(asset().HasSideRow(r.assetId, 1));
    EXPECT_FALSE(asset().HasSideRow(r.assetId, 2));
    EXPECT_FALSE(asset().HasSideRow(r.assetId, 42));

    CollectionClass<CDBAssetRec> found;
    EXPECT_EQ(asset().GetAssetsInFolder(3, &found), DB_STATUS_SUCCESS);
    EXPECT_EQ(neighbours.searchMode, DB_SEARCH_BY_FOLDER);
    EXPECT_EQ(neighbours.searchId, 3);
    neighbours.searchStatus = DB_STATUS_LOCKED;
    EXPECT_EQ(asset().GetAssetsInCategory(8, &found), DB_STATUS_LOCKED);
    EXPECT_EQ(neighbours.searchMode, DB_SEARCH_BY_CATEGORY);
    EXPECT_EQ(asset().TakeReScanList(), nullptr);
}

} // namespace
} // namespace tabletest
