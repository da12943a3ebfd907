// Removing a folder's contents: folder entries kept on request, other folders untouched, and the
// keyword rows, thumbnails and category joins of the removed assets gone with a full delete and
// their sync-device rows marked.

#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/SyncDeviceTables.h"
#include "catalogue/tables/ThumbDefnTable.h"
#include "catalogue/tables/ThumbTable.h"
#include "catalogue/tables/tests/AssetFixture.h"

namespace tabletest {
namespace {

class AssetRemoveFolderContentsTest : public AssetTest {
protected:
    std::int64_t AddEntry(const std::string& name, std::int64_t folder, std::int64_t type)
    {
        CDBAssetRec r = Picture(name, folder);
        r.fileTypeId = type;
        EXPECT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS) << name;
        return r.assetId;
    }
    bool Present(std::int64_t id) { return asset().IsAssetPresent(id) == DB_STATUS_SUCCESS; }
};

TEST_F(AssetRemoveFolderContentsTest, SkipFlagKeepsFolderEntries)
{
    const std::int64_t a = AddEntry("a.jpg", 1, 2), b = AddEntry("b.jpg", 1, 2);
    const std::int64_t sub = AddEntry("sub", 1, 1);
    const std::int64_t other = AddEntry("c.jpg", 2, 2);

    EXPECT_EQ(asset().RemoveFolderContents(1, 1, 0), DB_STATUS_SUCCESS);
    EXPECT_FALSE(Present(a));
    EXPECT_FALSE(Present(b));
    EXPECT_TRUE(Present(sub));
    EXPECT_TRUE(Present(other));

    EXPECT_EQ(asset().RemoveFolderContents(1, 0, 0), DB_STATUS_SUCCESS);
    EXPECT_FALSE(Present(sub));
    EXPECT_TRUE(Present(other));
    EXPECT_EQ(LiveRows(), 1);
    // An empty folder is no failure.
    EXPECT_EQ(asset().RemoveFolderContents(3, 0, 1), DB_STATUS_SUCCESS);
}

TEST_F(AssetRemoveFolderContentsTest, FullDeleteTakesTheKeywordRows)
{
    const std::int64_t a = AddEntry("a.jpg", 1, 2), other = AddEntry("c.jpg", 2, 2);
    ASSERT_EQ(neighbours.values.AddRecord(a, 5, 9), DB_STATUS_SUCCESS);
    ASSERT_EQ(neighbours.values.AddRecord(other, 5, 9), DB_STATUS_SUCCESS);

    EXPECT_EQ(asset().RemoveFolderContents(1, 0, 1), DB_STATUS_SUCCESS);
    EXPECT_FALSE(Present(a));
    int has = 0;
    EXPECT_EQ(neighbours.values.HasValue(a, 5, has), DB_STATUS_SUCCESS);
    EXPECT_FALSE(has);
    EXPECT_EQ(neighbours.values.HasValue(other, 5, has), DB_STATUS_SUCCESS);
    EXPECT_TRUE(has);
}

TEST_F(AssetRemoveFolderContentsTest, FullDeleteTakesThumbnailsAndCategoryJoinsAndMarksSyncRows)
{
    CDBThumbDefnTable definitions{&connection};
    CDBThumbTable large{&connection}, small{&connection};
    IdTable categories{&connection, "Category", "CAT_ID"}, devices{&connection, "SyncDevice", "SYNCDEV_ID"};
    CDBJoinCategoryAssetTable joins{&connection};
    CDBJoinSyncDeviceAssetTable sync{&connection};
    connection.SetTable(DBTableKind::ThumbDefn, &definitions);
    connection.SetTable(DBTableKind::Category, &categories);
    connection.SetTable(DBTableKind::SyncDevice, &devices);
    connection.SetTable(DBTableKind::JoinCategoryAsset, &joins);
    connection.SetTable(DBTableKind::JoinSyncDeviceAsset, &sync);
    for (CDBTableBase* t : std::initializer_list<CDBTableBase*>{&definitions, &categories, &devices, &joins, &sync}) {
        ASSERT_EQ(t->Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(t->Open(0), DB_STATUS_SUCCESS);
    }
    ASSERT_EQ(definitions.AddDefaultRecords(), DB_STATUS_SUCCESS);
    categories.Append();
    devices.Append();
    int n = 0;
    for (CDBThumbTable* t : {&large, &small}) {
        connection.SetThumbTable(++n, t);
        ASSERT_EQ(t->CreateForDefinition(n), DB_STATUS_SUCCESS);
        ASSERT_EQ(t->OpenForDefinition(n, 0), DB_STATUS_SUCCESS);
    }
    const std::int64_t a = AddEntry("a.jpg", 1, 2), other = AddEntry("c.jpg", 2, 2);
    for (std::int64_t id : {a, other}) {
        for (CDBThumbTable* t : {&large, &small}) {
            CDBThumbRec thumb;
            thumb.assetId = id;
            const BYTE bytes[2] = {1, 2};
            thumb.SetData(bytes, 2);
            ASSERT_EQ(t->AddRecord(thumb), DB_STATUS_SUCCESS);
        }
        CDBJoinCategoryAssetRec join;
        join.categoryId = 1;
        join.assetId = id;
        ASSERT_EQ(joins.AddRecord(join, false), DB_STATUS_SUCCESS);
        CDBJoinSyncDeviceAssetRec row;
        row.deviceId = 1;
        row.assetId = id;
        row.isDeleted = 0;
        ASSERT_EQ(sync.AddRecord(row), DB_STATUS_SUCCESS);
    }

    EXPECT_EQ(asset().RemoveFolderContents(1, 0, 1), DB_STATUS_SUCCESS);
    EXPECT_FALSE(Present(a));
    for (CDBThumbTable* t : {&large, &small}) {
        int exists = 1;
        EXPECT_EQ(t->DoesThumbnailExist(a, exists), DB_STATUS_SUCCESS);
        EXPECT_FALSE(exists);
        EXPECT_EQ(t->DoesThumbnailExist(other, exists), DB_STATUS_SUCCESS);
        EXPECT_TRUE(exists);
    }
    int categorized = 1;
    EXPECT_EQ(joins.IsAssetCategorized(a, categorized, true), DB_STATUS_SUCCESS);
    EXPECT_FALSE(categorized);
    EXPECT_EQ(joins.IsAssetCategorized(other, categorized, true), DB_STATUS_SUCCESS);
    EXPECT_TRUE(categorized);
    JoinSyncDeviceAssetRecCollection marked;
    ASSERT_EQ(sync.GetRecordList(1, 1, marked), DB_STATUS_SUCCESS);
    ASSERT_EQ(marked.GetCount(), 1);
    EXPECT_EQ(marked.GetAt(0)->assetId, a);
}

} // namespace
} // namespace tabletest
