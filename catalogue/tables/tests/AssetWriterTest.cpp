// The writers of asset rows: add, edit and update, with their checks, their failures and what
// they leave behind.

#include "catalogue/tables/tests/AssetFixture.h"

namespace tabletest {
namespace {

class AssetWriterTest : public AssetTest {
protected:
    // Whether another engine instance can lock the asset's row (the writer let it go).
    bool RowIsFree(std::int64_t assetId)
    {
        int found = 0;
        asset().FindByID(assetId, found, 1);
        const long recNo = d4recNo(asset().GetDataHandle());
        OtherOpener other(connection.Path("Asset.dbf"));
        const bool free = other.data && d4lock(other.data, recNo) == r4success;
        if (other.data)
            d4unlock(other.data);
        return free;
    }
};

TEST_F(AssetWriterTest, AddChecksIdsAndNameWhateverTheMask)
{
    Add("taken.jpg");
    struct Case {
        const char* label;
        std::int64_t folder, fileType;
        const char* name;
        int expected;
    };
    for (Case k : {Case{"unknown folder", 99, 1, "new.jpg", DB_STATUS_REFERENCE_MISSING},
                   Case{"unknown file type", 1, 99, "new.jpg", DB_STATUS_REFERENCE_MISSING},
                   Case{"name held", 1, 1, "taken.jpg", DB_STATUS_ALREADY_EXISTS},
                   Case{"fresh", 1, 1, "new.jpg", DB_STATUS_SUCCESS}}) {
        CDBAssetRec r;
        r.folderId = k.folder;
        r.fileTypeId = k.fileType;
        r.name = k.name;
        r.modifiedMask = 0;
        EXPECT_EQ(asset().AddRecord(r), k.expected) << k.label;
        if (k.expected != DB_STATUS_SUCCESS) {
            EXPECT_EQ(r.assetId, 0) << k.label;
        }
    }
    EXPECT_EQ(LiveRows(), 2);
    // The fresh row has its number, its creation date and its stamp, and no name (not asked).
    CDBAssetRec stored = Read(2);
    EXPECT_EQ(stored.assetId, 2);
    EXPECT_EQ(stored.name, "");
    DBFileTime now;
    now.SetToNow();
    EXPECT_LT(now.value - stored.recordCreated.value, 600000000ULL); // within a minute
    EXPECT_FALSE(stored.TS.IsFileTimeZero());
}

TEST_F(AssetWriterTest, TwoNamesThatDifferInCaseAreTwoAssets)
{
    const std::int64_t upper = Add("A.jpg");
    const std::int64_t lower = Add("a.jpg");
    EXPECT_NE(upper, lower);
    std::int64_t id = 0;
    ASSERT_EQ(asset().FindAssetByName(1, "A.jpg", id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, upper);
    ASSERT_EQ(asset().FindAssetByName(1, "a.jpg", id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, lower);
    CDBAssetRec again = Picture("a.jpg");
    EXPECT_EQ(asset().AddRecord(again), DB_STATUS_ALREADY_EXISTS);
}

TEST_F(AssetWriterTest, TheMaskEmptiesOnSuccessAndStaysOnFailure)
{
    CDBAssetRec r = Picture("m.jpg");
    const std::uint32_t mask = r.modifiedMask;
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    EXPECT_EQ(r.modifiedMask, 0u);
    EXPECT_EQ(connection.changes.back(), DB_CHANGED_CREATED | DB_CHANGED_MODIFIED);
    EXPECT_EQ(Read(r.assetId).TS, r.TS);

    struct Case {
        const char* label;
        void (*spoil)(CDBAssetRec&);
        int (CDBAssetTable::*write)(CDBAssetRec&);
        int expected;
    };
    const Case cases[] = {
        {"add of a held name", [](CDBAssetRec&) {}, &CDBAssetTable::AddRecord, DB_STATUS_ALREADY_EXISTS},
        {"edit to an unknown folder", [](CDBAssetRec& c) { c.folderId = 77; }, &CDBAssetTable::EditRecord,
         DB_STATUS_REFERENCE_MISSING},
        {"edit of a stale row", [](CDBAssetRec& c) { c.TS.value -= 10000; }, &CDBAssetTable::EditRecord,
         DB_STATUS_ROW_CHANGED},
        {"edit without a time stamp", [](CDBAssetRec& c) { c.TS.SetZero(); }, &CDBAssetTable::EditRecord,
         DB_STATUS_ROW_CHANGED},
        {"update of an unknown id", [](CDBAssetRec& c) { c.assetId = 555; }, &CDBAssetTable::UpdateRecord,
         DB_STATUS_NOT_FOUND},
        {"update by an unknown name", [](CDBAssetRec& c) { c.assetId = 0, c.name = "none.jpg"; },
         &CDBAssetTable::UpdateRecord, DB_STATUS_NOT_FOUND},
        {"update to an unknown file type", [](CDBAssetRec& c) { c.fileTypeId = 9; }, &CDBAssetTable::UpdateRecord,
         DB_STATUS_REFERENCE_MISSING},
    };
    for (const Case& k : cases) {
        CDBAssetRec c = r;
        c.modifiedMask = mask | ASSET_FIELD_CAPTION;
        c.caption = "must not be written";
        k.spoil(c);
        EXPECT_EQ((asset().*k.write)(c), k.expected) << k.label;
        EXPECT_EQ(c.modifiedMask, mask | ASSET_FIELD_CAPTION) << k.label;
        EXPECT_EQ(Read(r.assetId).caption, "") << k.label;
        EXPECT_TRUE(RowIsFree(r.assetId)) << k.label;
    }
    EXPECT_EQ(LiveRows(), 1);
}

TEST_F(AssetWriterTest, EditMovesBetweenFoldersAndUpdateNever)
{
    CDBAssetRec r = Picture("move.jpg");
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    CDBAssetRec edit = r;
    edit.folderId = 2;
    edit.rating = 3;
    edit.modifiedMask = ASSET_FIELD_FOLDER_ID | ASSET_FIELD_RATING;
    ASSERT_EQ(asset().EditRecord(edit), DB_STATUS_SUCCESS);
    EXPECT_EQ(edit.folderId, 2);
    EXPECT_EQ(Read(r.assetId).folderId, 2);
    EXPECT_EQ(Read(r.assetId).TS, edit.TS);
    EXPECT_TRUE(RowIsFree(r.assetId));

    CDBAssetRec update = edit;
    update.folderId = 3;
    update.rating = 5;
    update.modifiedMask = ASSET_FIELD_FOLDER_ID | ASSET_FIELD_RATING;
    ASSERT_EQ(asset().UpdateRecord(update), DB_STATUS_SUCCESS);
    EXPECT_EQ(Read(r.assetId).folderId, 2);
    EXPECT_EQ(Read(r.assetId).rating, 5);
    EXPECT_EQ(update.folderId, 3); // nothing is read back
    EXPECT_TRUE(RowIsFree(r.assetId));
}

TEST_F(AssetWriterTest, ADateTheColumnCannotHoldLeavesItAsItWas)
{
    CDBAssetRec r = Picture("late.jpg");
    r.databaseDate = DBFileTime(TimeOf(2010, 1, 2));
    r.modifiedMask |= ASSET_FIELD_DATABASE_DATE;
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    EXPECT_EQ(connection.changes.back(), DB_CHANGED_CREATED | DB_CHANGED_MODIFIED | DB_CHANGED_DATABASE_DATE);
    r.databaseDate = DBFileTime(TimeOf(3001, 1, 1));
    r.caption = "written";
    r.exifDate = DBFileTime(TimeOf(2011, 1, 1));
    r.modifiedMask = ASSET_FIELD_DATABASE_DATE | ASSET_FIELD_CAPTION | ASSET_FIELD_EXIF_DATE;
    ASSERT_EQ(asset().EditRecord(r), DB_STATUS_SUCCESS);
    EXPECT_EQ(r.modifiedMask, 0u);
    const CDBAssetRec stored = Read(r.assetId);
    EXPECT_EQ(stored.databaseDate, DBFileTime(TimeOf(2010, 1, 2)));
    EXPECT_EQ(stored.caption, "written");
    EXPECT_EQ(stored.exifDate, DBFileTime(TimeOf(2011, 1, 1)));
    EXPECT_EQ(connection.changes.back(), DB_CHANGED_EXIF_DATE); // the database date was not written
}

TEST_F(AssetWriterTest, UpdateByNameWritesValuesUnderTheFoundRow)
{
    const std::int64_t id = Add("byname.jpg", 2);
    CDBAssetRec r = Picture("byname.jpg", 2);
    r.assetId = 0;
    r.modifiedMask = ASSET_FIELD_WIDTH;
    r.width = 1024;
    ValueOf(r, Field(kClientMake, "AssetExif")).SetString("Maker");
    DBTypedValue& keywords = ValueOf(r, Field(kClientKeywords));
    Int64IdList items;
    items.Add(4);
    keywords.CopyIdListFrom(items);
    ASSERT_EQ(asset().UpdateRecord(r), DB_STATUS_SUCCESS);
    EXPECT_EQ(r.assetId, 0);
    EXPECT_EQ(Read(id).width, 1024);
    EXPECT_TRUE(asset().HasSideRow(id, 1));
    EXPECT_FALSE(asset().HasSideRow(0, 1));
    EXPECT_EQ(neighbours.values.Items(id, Field(kClientKeywords).fieldId), (std::vector<std::int64_t>{4}));
    EXPECT_TRUE(neighbours.values.Items(0, Field(kClientKeywords).fieldId).empty());
}

TEST_F(AssetWriterTest, AKeywordFailureRemovesTheNewAssetWhole)
{
    CDBAssetRec r = Picture("kw.jpg");
    r.caption = "annotated";
    r.modifiedMask |= ASSET_FIELD_CAPTION;
    const std::uint32_t mask = r.modifiedMask;
    DBTypedValue& make = ValueOf(r, Field(kClientMake, "AssetExif"));
    make.SetString("Maker");
    DBTypedValue& keywords = ValueOf(r, Field(kClientKeywords));
    Int64IdList items;
    for (std::int64_t item : {1, 2, 3})
        items.Add(item);
    keywords.CopyIdListFrom(items);
    neighbours.values.failAddAt = 2;

    EXPECT_EQ(asset().AddRecord(r), DB_STATUS_LOCKED);
    EXPECT_EQ(LiveRows(), 0);
    EXPECT_FALSE(asset().HasSideRow(1, 1));
    EXPECT_EQ(neighbours.values.LiveRows(), 0);
    EXPECT_EQ(r.modifiedMask, mask);
    EXPECT_EQ(r.assetId, 0);
    EXPECT_TRUE(r.TS.IsFileTimeZero()); // the removed row's stamp is no one's
    EXPECT_TRUE(make.IsModified());
    EXPECT_TRUE(keywords.IsModified());

    // The retry finds no half-written asset in its way and stores everything.
    neighbours.values.failAddAt = 0;
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    EXPECT_EQ(LiveRows(), 1);
    EXPECT_TRUE(asset().HasSideRow(r.assetId, 1));
    EXPECT_EQ(neighbours.values.Items(r.assetId, Field(kClientKeywords).fieldId).size(), 3u);
}

TEST_F(AssetWriterTest, ATypedValueFailureRemovesTheNewAssetWhole)
{
    CDBAssetRec r = Picture("tv.jpg");
    ValueOf(r, Field(kClientMake, "AssetExif")).SetString("Maker");
    r.GetOrCreateFieldValues()->AddValue(DBTypedValue::MakeOfType(DBTV_INT32, 9999));
    r.fieldValues->Find(9999)->SetInt32(1);
    EXPECT_EQ(asset().AddRecord(r), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(LiveRows(), 0);
    EXPECT_FALSE(asset().HasSideRow(1, 1));
    EXPECT_TRUE(r.fieldValues->Find(Field(kClientMake, "AssetExif").fieldId)->IsModified());

    delete r.fieldValues.release();
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
}

TEST_F(AssetWriterTest, AnEditAfterAnAddWithAssetColumnValuesFindsItsStamp)
{
    CDBFieldSetFieldRec note;
    note.dataType = DBTV_CHAR_TEXT;
    note.size = 10;
    ASSERT_EQ(neighbours.fields.AddRecord(note, 1), DB_STATUS_SUCCESS);
    FieldSetFieldRecCollection added;
    added.Add(note.fieldId, new CDBFieldSetFieldRec(note));
    ASSERT_EQ(asset().AddFieldSetFields(&added), DB_STATUS_SUCCESS);

    for (int i = 0; i < 20; ++i) {
        CDBAssetRec r = Picture("stamp" + std::to_string(i) + ".jpg");
        ValueOf(r, note).SetString("note");
        ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
        r.rating = 2;
        r.modifiedMask = ASSET_FIELD_RATING;
        ASSERT_EQ(asset().EditRecord(r), DB_STATUS_SUCCESS) << i;
    }
}

TEST_F(AssetWriterTest, WithNumberingOffTheRowTakesTheRecordsId)
{
    ASSERT_EQ(asset().DisableAutoNumbering(), DB_STATUS_SUCCESS);
    CDBAssetRec r = Picture("given.jpg");
    r.assetId = 500;
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    EXPECT_EQ(r.assetId, 500);
    EXPECT_EQ(Read(500).name, "given.jpg");
}

TEST_F(AssetWriterTest, WritersNeedTheirTables)
{
    CDBAssetRec r = Picture("t.jpg");
    connection.SetTable(DBTableKind::FileType, nullptr);
    EXPECT_EQ(asset().AddRecord(r), DB_STATUS_TABLE_MISSING);
    CDBAssetTable closed(&connection, &neighbours);
    EXPECT_EQ(closed.AddRecord(r), DB_STATUS_TABLE_MISSING);
    EXPECT_EQ(closed.EditRecord(r), DB_STATUS_TABLE_MISSING);
}

} // namespace
} // namespace tabletest
