// The Asset table's walks over folders: widening a selection by the folders among it, re-typing,
// lists by folder, category and file type, browse rows, counts per period, the scanner's check,
// and the folder path and removable-medium caches.

#include "catalogue/tables/FolderPathCache.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/ThumbTable.h"
#include "catalogue/tables/tests/AssetFolderFixture.h"

#include <algorithm>
#include <vector>

namespace tabletest {
namespace {

std::vector<std::int64_t> Sorted(const Int64IdList& list)
{
    std::vector<std::int64_t> ids(list.Data(), list.Data() + list.Count());
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::int64_t> IdsOf(CollectionClass<CDBAssetRec>& list)
{
    std::vector<std::int64_t> ids;
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        ids.push_back(list.GetAt(i)->assetId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

using AssetExpandTest = AssetFolderTest;

TEST_F(AssetExpandTest, FolderEntryBringsItsSubtreesAssets)
{
    const std::int64_t trips = Folder("/trips"), rome = Folder("/trips/rome"), other = Folder("/other");
    const std::int64_t a = Add("a.jpg", trips), b = Add("b.jpg", rome), c = Add("c.jpg", other);
    const std::int64_t entry = EntryOf(trips), romeEntry = EntryOf(rome);

    Int64IdList given, expanded;
    given.Add(entry);
    given.Add(c);
    ASSERT_EQ(asset.ExpandAssetIDs(given, expanded), DB_STATUS_SUCCESS);
    // The given ids first, then the subtree's assets (its own folder entries among them).
    ASSERT_GE(expanded.Count(), 2);
    EXPECT_EQ(std::vector<std::int64_t>(expanded.Data(), expanded.Data() + 2), (std::vector<std::int64_t>{entry, c}));
    std::vector<std::int64_t> wanted{a, b, c, entry, romeEntry};
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(Sorted(expanded), wanted);

    // The array form; an unknown id is passed over.
    const std::int64_t array[] = {a, 999};
    Int64IdList plain;
    ASSERT_EQ(asset.ExpandAssetIDArray(array, 2, plain), DB_STATUS_SUCCESS);
    EXPECT_EQ(Sorted(plain), (std::vector<std::int64_t>{a}));
}

TEST_F(AssetExpandTest, RetypingChangesTheImageTypeAndTheFileTypeWhenItDiffers)
{
    const std::int64_t f = Folder("/f");
    const std::int64_t a = Add("a.jpg", f), b = Add("b.raw", f);
    const std::int64_t entry = EntryOf(f);
    CollectionClass<CDBUpdateFileAndImageTypeRec> changes;
    auto* change = new CDBUpdateFileAndImageTypeRec;
    change->oldFileTypeId = 2;
    change->newFileTypeId = 2;
    change->imageType = 7;
    changes.Add(2, change);
    ASSERT_EQ(asset.UpdateFileAndImageTypes(&changes), DB_STATUS_SUCCESS);
    change->newFileTypeId = 1;
    change->imageType = 8;
    ASSERT_EQ(asset.UpdateFileAndImageTypes(&changes), DB_STATUS_SUCCESS);

    for (std::int64_t id : {a, b}) {
        CDBAssetRec r;
        std::uint32_t mask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_IMAGE_TYPE;
        ASSERT_EQ(asset.ReadAssetWithValues(id, mask, Int64IdList(), r, 1), DB_STATUS_SUCCESS);
        EXPECT_EQ(r.fileTypeId, 1);
        EXPECT_EQ(r.imageType, 8);
    }
    CDBAssetRec r;
    std::uint32_t mask = ASSET_FIELD_IMAGE_TYPE;
    ASSERT_EQ(asset.ReadAssetWithValues(entry, mask, Int64IdList(), r, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(r.imageType, 0); // another file type: untouched
}

using AssetListsTest = AssetFolderTest;

TEST_F(AssetListsTest, FolderListsTwoFilesOrThreeWithTheSubfolder)
{
    const std::int64_t f = Folder("/f");
    Folder("/f/sub");
    const std::int64_t a = Add("a.jpg", f), b = Add("b.jpg", f);
    Add("elsewhere.jpg", top);
    const std::int64_t gone = Add("gone.jpg", f);
    ASSERT_EQ(asset.DeleteByID(gone), DB_STATUS_SUCCESS);

    CollectionClass<CDBAssetRec> files, all;
    ASSERT_EQ(asset.ListFolderAssets(f, 0, files), DB_STATUS_SUCCESS);
    EXPECT_EQ(IdsOf(files), (std::vector<std::int64_t>{a, b}));
    ASSERT_EQ(asset.ListFolderAssets(f, 1, all), DB_STATUS_SUCCESS);
    EXPECT_EQ(all.GetCount(), 3);
    EXPECT_EQ(files.GetAt(0)->name, "a.jpg");
    EXPECT_EQ(files.GetAt(0)->folderId, f);

    CollectionClass<CDBAssetRec> pictures;
    ASSERT_EQ(asset.ListFileTypeAssets(2, pictures), DB_STATUS_SUCCESS);
    EXPECT_EQ(pictures.GetCount(), 3);
}

TEST_F(AssetListsTest, CategoryJoinedTwiceListsTheAssetOnce)
{
    IdTable categories{&connection, "Category", "CAT_ID"};
    CDBJoinCategoryAssetTable joins{&connection};
    connection.SetTable(DBTableKind::Category, &categories);
    connection.SetTable(DBTableKind::JoinCategoryAsset, &joins);
    ASSERT_EQ(categories.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(categories.Open(0), DB_STATUS_SUCCESS);
    categories.Append();
    categories.Append();
    ASSERT_EQ(joins.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.Open(0), DB_STATUS_SUCCESS);
    const std::int64_t f = Folder("/f");
    const std::int64_t a = Add("a.jpg", f), b = Add("b.jpg", f);
    Add("c.jpg", f);
    for (auto [category, id] : {std::pair{1, a}, {1, b}, {2, a}}) {
        CDBJoinCategoryAssetRec r;
        r.categoryId = category;
        r.assetId = id;
        ASSERT_EQ(joins.AddRecord(r, false), DB_STATUS_SUCCESS);
    }
    // A second row of one pair, as an old catalogue may hold.
    DATA4* data = joins.GetDataHandle();
    ASSERT_EQ(d4appendStart(data, 0), r4success);
    d4blank(data);
    joins.SetFieldInt64(joins.FindColumn("CAT_ID"), 1);
    joins.SetFieldInt64(joins.FindColumn("ASSET_ID"), a);
    ASSERT_EQ(d4append(data), r4success);

    CollectionClass<CDBAssetRec> list;
    ASSERT_EQ(asset.GetCategoryAssets(1, 0, list), DB_STATUS_SUCCESS);
    EXPECT_EQ(IdsOf(list), (std::vector<std::int64_t>{a, b}));
}

TEST_F(AssetListsTest, BrowseRowReadsTheNamedColumnsAndTheHasValuesFlag)
{
    const std::int64_t f = Folder("/f");
    const std::int64_t a = Add("a.jpg", f, [](CDBAssetRec& r) {
        r.size = 1234.6;
        r.width = 640;
        r.rating = 3;
        r.notes = "seen";
        r.modified = DBFileTime(TimeOf(2021, 5, 1, 10));
        r.modifiedMask |= ASSET_FIELD_SIZE | ASSET_FIELD_WIDTH | ASSET_FIELD_RATING | ASSET_FIELD_NOTES |
                          ASSET_FIELD_MODIFIED;
    });
    const std::vector<std::string> columns{"SIZE", "FTMODIFIED", "", "NOTES", "WIDTH", "RATING", "", "", "", "", ""};
    CDBAssetBasicInfoRec row;
    ASSERT_EQ(asset.FillBrowseRowByID(a, columns, 0, row), DB_STATUS_SUCCESS);
    EXPECT_EQ(row.name, "a.jpg");
    EXPECT_EQ(row.extraNumber, 1235);
    EXPECT_EQ(row.extraTimes[0].value, DBFileTime(TimeOf(2021, 5, 1, 10)).value);
    EXPECT_EQ(row.extraTimes[1].value, 0u);
    EXPECT_EQ(row.extraText, "seen");
    EXPECT_EQ(row.extraValues[0], 640);
    EXPECT_EQ(row.extraValues[1], 3);
    EXPECT_EQ(row.extraFlags[0], 0);
    EXPECT_EQ(asset.FillBrowseRowByID(999, columns, 0, row), DB_STATUS_NOT_FOUND);

    // The has-values flag: the first field that holds a value for the row.
    auto field = [](const char* column, std::int32_t type) {
        auto* r = new CDBFieldSetFieldRec;
        r->columnName = column;
        r->dataType = type;
        return r;
    };
    struct Case {
        const char* column;
        std::int32_t type;
        int flag;
    } const cases[] = {
        {"RATING", DBTV_INT32, 1}, {"CRC", DBTV_INT32, 0},          {"FTMODIFIED", DBTV_DATE, 1},
        {"FTCREATED", DBTV_DATE, 0}, {"NOTES", DBTV_MEMO_TEXT, 1}, {"CAPTION", DBTV_MEMO_TEXT, 0},
        {"SIZE", DBTV_DOUBLE, 1},  {"RATING", DBTV_BINARY, 0},
    };
    int found = 0;
    ASSERT_EQ(asset.FindByID(a, found, 1), DB_STATUS_SUCCESS);
    for (const Case& c : cases) {
        FieldSetFieldRecCollection fields;
        fields.Add(1, field(c.column, c.type));
        CDBAssetBasicInfoRec r;
        asset.FillBrowseRow(r, columns, &fields, 0);
        EXPECT_EQ(r.extraFlags[0], c.flag) << c.column << " " << c.type;
    }
}

class AssetPeriodTest : public AssetFolderTest {
protected:
    std::int64_t AddOn(const std::string& name, const FILETIME& when, std::int64_t type = 2)
    {
        CDBAssetRec r;
        r.name = name;
        r.folderId = top;
        r.fileTypeId = type;
        r.modified = DBFileTime(when);
        r.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME | ASSET_FIELD_MODIFIED;
        EXPECT_EQ(asset.AddRecord(r), DB_STATUS_SUCCESS) << name;
        return r.assetId;
    }
    std::vector<std::pair<int, int>> Buckets(int granularity, const FILETIME& from = {}, const FILETIME& to = {})
    {
        CollectionClass<CDBDateCountRec> result;
        EXPECT_EQ(asset.CountAssetsByPeriod("FTMODIFIED", "", 0, from, to, granularity, result, nullptr, 0),
                  DB_STATUS_SUCCESS);
        std::vector<std::pair<int, int>> out;
        for (std::int32_t i = 0; i < result.GetCount(); ++i) {
            SYSTEMTIME st{};
            FILETIME ft = result.GetAt(i)->periodStart.ToFileTime();
            FileTimeToSystemTime(&ft, &st);
            out.emplace_back(granularity == 2 ? st.wDay : st.wMonth, result.GetAt(i)->count);
        }
        return out;
    }
};

TEST_F(AssetPeriodTest, DayBucketsCountQualifyingRows)
{
    AddOn("a.jpg", TimeOf(2021, 5, 1, 10));
    AddOn("b.jpg", TimeOf(2021, 5, 1, 18));
    AddOn("c.jpg", TimeOf(2021, 5, 3, 9));
    AddOn("entry", TimeOf(2021, 5, 2, 9), 1); // a folder entry never counts
    AddOn("d.jpg", TimeOf(2021, 6, 7, 9));

    EXPECT_EQ(Buckets(2, {}, TimeOf(2021, 5, 31)), (std::vector<std::pair<int, int>>{{1, 2}, {3, 1}}));
    EXPECT_EQ(Buckets(2, TimeOf(2021, 5, 1, 12)), (std::vector<std::pair<int, int>>{{1, 1}, {3, 1}, {7, 1}}));
    EXPECT_EQ(Buckets(1), (std::vector<std::pair<int, int>>{{5, 3}, {6, 1}}));

    CollectionClass<CDBDateCountRec> result;
    EXPECT_EQ(asset.CountAssetsByPeriod("FTMODIFIED", "", 0, {}, TimeOf(3001, 1, 1), 2, result, nullptr, 0),
              DB_STATUS_DATE_OUT_OF_RANGE);
    EXPECT_EQ(asset.CountAssetsByPeriod("FTMODIFIED", "", 0, TimeOf(2022, 1, 1), {}, 2, result, nullptr, 0),
              DB_STATUS_NOT_FOUND);
    EXPECT_EQ(result.GetCount(), 0);
}

class AssetCheckTest : public AssetFolderTest {
protected:
    void SetUp() override
    {
        AssetFolderTest::SetUp();
        for (std::int64_t definition : {1, 2}) {
            CDBThumbTable& table = definition == 1 ? small : large;
            connection.SetThumbTable(definition, &table);
            ASSERT_EQ(table.CreateForDefinition(definition), DB_STATUS_SUCCESS);
            ASSERT_EQ(table.OpenForDefinition(definition, 0), DB_STATUS_SUCCESS);
        }
    }
    // A catalogued 1600x1200 picture last scanned at the given time.
    std::int64_t AddScanned(const std::string& name, const FILETIME& scanned)
    {
        CDBAssetRec r;
        r.name = name;
        r.folderId = top;
        r.fileTypeId = 2;
        r.width = 1600;
        r.height = 1200;
        r.lastScanComplete = DBFileTime(scanned);
        r.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME |
                         ASSET_FIELD_LAST_SCAN_COMPLETE | ASSET_FIELD_WIDTH | ASSET_FIELD_HEIGHT;
        EXPECT_EQ(asset.AddRecord(r), DB_STATUS_SUCCESS) << name;
        return r.assetId;
    }
    void Thumb(CDBThumbTable& table, std::int64_t assetId, int width, int height)
    {
        CDBThumbRec t;
        t.assetId = assetId;
        t.width = width;
        t.height = height;
        const BYTE bytes[4] = {1, 2, 3, 4};
        t.SetData(bytes, 4);
        ASSERT_EQ(table.AddRecord(t), DB_STATUS_SUCCESS);
    }
    static CDBAssetRec File(std::int64_t folder, const std::string& name, const FILETIME& modified)
    {
        CDBAssetRec r;
        r.folderId = folder;
        r.name = name;
        r.modified = DBFileTime(modified);
        return r;
    }

    CDBThumbTable small{&connection};
    CDBThumbTable large{&connection};
};

TEST_F(AssetCheckTest, StatesOfFilesAgainstTheCatalogueAndItsThumbnails)
{
    const FILETIME scanned = TimeOf(2021, 5, 1, 10);
    const std::int64_t current = AddScanned("current.jpg", scanned);
    AddScanned("changed.jpg", scanned);
    AddScanned("nothumb.jpg", scanned);
    const std::int64_t wrongSize = AddScanned("wrongsize.jpg", scanned);
    const std::int64_t tooSmall = AddScanned("toosmall.jpg", scanned);
    Thumb(small, current, 640, 480);
    Thumb(large, current, 640, 480);
    Thumb(small, wrongSize, 640, 480);
    Thumb(large, wrongSize, 320, 240);
    Thumb(small, tooSmall, 160, 120);
    Thumb(large, tooSmall, 640, 480);

    CDBAssetRec files[] = {
        File(top, "current.jpg", scanned),    File(top, "changed.jpg", TimeOf(2021, 5, 2)),
        File(top, "unknown.jpg", scanned),    File(0, "nofolder.jpg", scanned),
        File(top, "", scanned),               File(top, "nothumb.jpg", scanned),
        File(top, "wrongsize.jpg", scanned), File(top, "toosmall.jpg", scanned),
    };
    ASSERT_EQ(asset.CheckAssetList(files, 8, ASSET_FIELD_NAME, Int64IdList(), 1, 1, 640, 480), DB_STATUS_SUCCESS);
    const BYTE expected[] = {1, 2, 3, 4, 4, 2, 6, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(files[i].lookupStatus, expected[i]) << files[i].name;

    EXPECT_EQ(files[0].assetId, current);

    // Without the size check the small thumbnail is not asked.
    CDBAssetRec again[] = {File(top, "toosmall.jpg", scanned)};
    ASSERT_EQ(asset.CheckAssetList(again, 1, 0, Int64IdList(), 1, 0, 640, 480), DB_STATUS_SUCCESS);
    EXPECT_EQ(again[0].lookupStatus, ASSET_CHECK_CURRENT);

    // Without the thumbnail check the scan time alone decides.
    CDBAssetRec plain[] = {File(top, "nothumb.jpg", scanned)};
    ASSERT_EQ(asset.CheckAssetList(plain, 1, 0, Int64IdList(), 0, 0, 640, 480), DB_STATUS_SUCCESS);
    EXPECT_EQ(plain[0].lookupStatus, ASSET_CHECK_CURRENT);
}

using FolderPathCacheTest = AssetFolderTest;

TEST_F(FolderPathCacheTest, EachFolderIsReadOncePerCache)
{
    const std::int64_t f = Folder("/trips/rome");
    CDBAssetRec first, second;
    first.folderId = second.folderId = f;
    FolderPathCache paths(&connection);
    ASSERT_EQ(paths.FillAssetPath(first), DB_STATUS_SUCCESS);
    EXPECT_EQ(first.folderPath, "/photos/trips/rome/");
    EXPECT_TRUE(first.loadedMask & ASSET_LOADED_FOLDER_PATH);

    // Renamed under the cache: the second asset still gets the first answer, with no read.
    CDBFolderRec row = folderTables.Folder(f);
    row.name = "roma";
    ASSERT_EQ(folderTables.folders.EditFolderRecord(row), DB_STATUS_SUCCESS);
    ASSERT_EQ(paths.FillAssetPath(second), DB_STATUS_SUCCESS);
    EXPECT_EQ(second.folderPath, "/photos/trips/rome/");
    std::string fresh;
    ASSERT_EQ(FolderPathCache(&connection).GetFolderPath(f, fresh), DB_STATUS_SUCCESS);
    EXPECT_EQ(fresh, "/photos/trips/roma/");

    CDBAssetRec lost;
    lost.folderId = 999;
    EXPECT_EQ(paths.FillAssetPath(lost), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(lost.folderPath, "");
    EXPECT_FALSE(lost.loadedMask & ASSET_LOADED_FOLDER_PATH);
}

TEST_F(FolderPathCacheTest, RemovableAndOfflineRootsCountInAnyCase)
{
    struct Case {
        const char* type;
        BYTE flag;
    } const cases[] = {{"REMOVABLE", 1}, {"Ambryx", 1}, {"Local", 0}, {"Remote", 0}};
    RemovableRootCache removable(&connection);
    int n = 0;
    for (const Case& c : cases) {
        const std::string number = std::to_string(++n);
        const std::int64_t rootId = folderTables.AddRoot("/media/disc" + number, c.type, "0000000" + number);
        std::int64_t folder = 0;
        ASSERT_EQ(folderTables.folders.FindRootFolder(rootId, folder), DB_STATUS_SUCCESS);
        CDBAssetRec r;
        r.folderId = folder;
        ASSERT_EQ(removable.FillAssetRemovable(r), DB_STATUS_SUCCESS) << c.type;
        EXPECT_EQ(r.removable, c.flag) << c.type;
        EXPECT_TRUE(r.loadedMask & ASSET_LOADED_REMOVABLE);
    }
    BYTE flag = 9;
    EXPECT_EQ(removable.IsOnRemovableRoot(999, flag), DB_STATUS_NOT_FOUND);
}

} // namespace
} // namespace tabletest
