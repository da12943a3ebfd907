// The thumbnail interface over a real catalogue: thumbnails stored per definition, replaced,
// read one at a time, by folder and name and in batches, tested and deleted per folder, counted.

#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/ThumbTable.h"

namespace cataloguetest {
namespace {

std::string Image(const CDBThumbRec& thumb)
{
    return thumb.GetData() ? std::string(reinterpret_cast<const char*>(thumb.GetData()), thumb.GetLength()) : "";
}

class ThumbnailInterfaceTest : public InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        root = AddRoot("/media/photos");
        folder = Folder(root, "/A");
        sub = Folder(root, "/A/B");
    }

    std::int64_t root = 0;
    std::int64_t folder = 0;
    std::int64_t sub = 0;
};

TEST_F(ThumbnailInterfaceTest, SetTwiceLeavesOneRowWithTheSecondImage)
{
    const CDBAssetRec asset = Asset(folder, "a.jpg");
    CDBThumbRec first = Thumb(kSmallThumbs, asset.assetId, "first");
    ASSERT_EQ(thumbs().SetThumbnailInfo(&first), DB_STATUS_SUCCESS);
    CDBThumbRec second = Thumb(kSmallThumbs, asset.assetId, "second image");
    ASSERT_EQ(thumbs().SetThumbnailInfo(&second), DB_STATUS_SUCCESS);
    std::int64_t all = 0;
    ASSERT_EQ(thumbs().GetThumbnailCount(&all, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(all, 1);
    CDBThumbRec read;
    ASSERT_EQ(thumbs().GetThumbnailInfo(kSmallThumbs, asset.assetId, &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(Image(read), "second image");
    CDBThumbRec again = Thumb(kSmallThumbs, asset.assetId, "third");
    EXPECT_EQ(thumbs().AddThumbnail(&again), DB_STATUS_ALREADY_EXISTS);
}

// Assets are added with their thumbnails: an asset batch leaves the thumbnail tables to others
// until it adds to one, holds that one whole from then to its end, and its rows are there after.
TEST_F(ThumbnailInterfaceTest, AnAssetBatchHoldsAThumbnailTableFromItsFirstAddToItsEnd)
{
    const CDBAssetRec a = Asset(folder, "a.jpg");
    const CDBAssetRec b = Asset(folder, "b.jpg");
    auto other = Connect(DB_MODE_SHARED);
    CDBCatalog& theirs = *other->GetCore().GetCatalog();
    const auto heldByUs = [&](CDBThumbTable* table) {
        const int status = table->StartOptimizationIfFree();
        table->EndOptimization();
        if (status == DB_STATUS_SUCCESS)
            table->UnlockRecord(DB_STATUS_SUCCESS);
        return status == DB_STATUS_LOCKED;
    };
    ASSERT_GT(theirs.GetThumbTables().size(), 1u);
    ASSERT_EQ(connection->StartOptimization(DB_BATCH_ASSETS), DB_STATUS_SUCCESS);
    for (CDBThumbTable* table : theirs.GetThumbTables())
        EXPECT_FALSE(heldByUs(table)) << table->GetDefinitionId();
    CDBThumbRec first = Thumb(kSmallThumbs, a.assetId, "first");
    CDBThumbRec second = Thumb(kSmallThumbs, b.assetId, "second");
    ASSERT_EQ(thumbs().AddThumbnail(&first), DB_STATUS_SUCCESS);
    ASSERT_EQ(thumbs().AddThumbnail(&second), DB_STATUS_SUCCESS);
    for (CDBThumbTable* table : theirs.GetThumbTables())
        EXPECT_EQ(heldByUs(table), table->GetDefinitionId() == kSmallThumbs) << table->GetDefinitionId();
    ASSERT_EQ(connection->EndOptimization(), DB_STATUS_SUCCESS);
    EXPECT_FALSE(heldByUs(theirs.FindThumbTable(kSmallThumbs)));
    CDBThumbRec read;
    ASSERT_EQ(other->GetThumbnailInterface()->GetThumbnailInfo(kSmallThumbs, b.assetId, &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(Image(read), "second");
    std::int64_t all = 0;
    ASSERT_EQ(other->GetThumbnailInterface()->GetThumbnailCount(&all, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(all, 2);
}

TEST_F(ThumbnailInterfaceTest, ReadOnlyConnectionWritesNoThumbnail)
{
    const CDBAssetRec asset = Asset(folder, "a.jpg");
    auto reader = Connect(DB_MODE_READ_ONLY);
    CDBThumbnailInterface& readOnly = *reader->GetThumbnailInterface();
    CDBThumbRec thumb = Thumb(kSmallThumbs, asset.assetId, "image");
    EXPECT_EQ(readOnly.SetThumbnailInfo(&thumb), DB_STATUS_READ_ONLY);
    EXPECT_EQ(readOnly.AddThumbnail(&thumb), DB_STATUS_READ_ONLY);
    EXPECT_EQ(readOnly.DeleteThumbnail(kSmallThumbs, 1), DB_STATUS_READ_ONLY);
    std::int64_t all = -1;
    ASSERT_EQ(thumbs().GetThumbnailCount(&all, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(all, 0);
    EXPECT_EQ(reader->IsConnected(), 1);
}

TEST_F(ThumbnailInterfaceTest, ReadsByFolderAndNameAndInBatches)
{
    const CDBAssetRec a = Asset(folder, "a.jpg");
    const CDBAssetRec b = Asset(folder, "b.jpg");
    AddThumb(kLargeThumbs, a.assetId, "large a");
    CDBThumbRec read;
    ASSERT_EQ(thumbs().GetThumbnailInfo(kLargeThumbs, folder, "a.jpg", &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(Image(read), "large a");
    EXPECT_EQ(thumbs().GetThumbnailInfo(kLargeThumbs, folder, "missing.jpg", &read), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(thumbs().GetThumbnailInfo(kLargeThumbs, folder, "b.jpg", &read), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(thumbs().GetThumbnailInfo(99, a.assetId, &read), DB_STATUS_NOT_FOUND);

    CDBThumbRec batch[2];
    batch[0].assetId = b.assetId;
    batch[0].SetData(reinterpret_cast<const BYTE*>("stale"), 5);
    batch[1].assetId = a.assetId;
    ASSERT_EQ(thumbs().GetThumbnailBatch(kLargeThumbs, batch, 2), DB_STATUS_SUCCESS);
    EXPECT_EQ(batch[0].GetData(), nullptr);
    EXPECT_EQ(Image(batch[1]), "large a");
}

TEST_F(ThumbnailInterfaceTest, DefinitionChangesAreNotSupported)
{
    ThumbDefnRecCollection definitions(true);
    ASSERT_EQ(thumbs().GetThumbDefnList(&definitions), DB_STATUS_SUCCESS);
    EXPECT_EQ(definitions.GetCount(), 2);
    CDBThumbDefnRec definition;
    EXPECT_EQ(thumbs().AddThumbDefn(&definition), DB_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(thumbs().EditThumbDefn(&definition), DB_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(thumbs().DeleteThumbDefn(1), DB_STATUS_NOT_SUPPORTED);
    CDBThumbRec thumb;
    EXPECT_EQ(thumbs().GetThumbnailInfo(std::int64_t{1}, &thumb), DB_STATUS_NOT_SUPPORTED);
}

TEST_F(ThumbnailInterfaceTest, FolderTestIgnoresFolderEntriesAndFolderDeletionDoesNot)
{
    const CDBAssetRec entry = Asset(folder, "B", kFolderEntryType);
    AddThumb(kSmallThumbs, entry.assetId, "entry");
    struct Case {
        std::int64_t folderId;
        int subfolders;
        int exists;
    };
    auto check = [&](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            int exists = -1;
            ASSERT_EQ(thumbs().DoAnyThumbnailsExistInFolder(c.folderId, &exists, c.subfolders), DB_STATUS_SUCCESS);
            EXPECT_EQ(exists, c.exists) << c.folderId << "/" << c.subfolders;
        }
    };
    check({{folder, 0, 0}, {folder, 1, 0}});
    const CDBAssetRec inSub = Asset(sub, "s.jpg");
    AddThumb(kLargeThumbs, inSub.assetId, "sub");
    check({{folder, 0, 0}, {folder, 1, 1}, {sub, 0, 1}});

    ASSERT_EQ(thumbs().DeleteThumbnailsInFolder(folder, 0), DB_STATUS_SUCCESS);
    int exists = 1;
    ASSERT_EQ(thumbs().DoesThumbnailExist(kSmallThumbs, entry.assetId, &exists), DB_STATUS_SUCCESS);
    EXPECT_EQ(exists, 0);
    check({{sub, 0, 1}});
    ASSERT_EQ(thumbs().DeleteThumbnailsInFolder(folder, 1), DB_STATUS_SUCCESS);
    check({{folder, 1, 0}});
}

TEST_F(ThumbnailInterfaceTest, CountAllIncludesDeletedRowsNotYetPacked)
{
    const CDBAssetRec a = Asset(folder, "a.jpg");
    const CDBAssetRec b = Asset(folder, "b.jpg");
    AddThumb(kLargeThumbs, a.assetId, "a");
    AddThumb(kSmallThumbs, a.assetId, "a");
    AddThumb(kSmallThumbs, b.assetId, "b");
    CDBThumbRec read;
    ASSERT_EQ(thumbs().GetThumbnailInfo(kSmallThumbs, b.assetId, &read), DB_STATUS_SUCCESS);
    ASSERT_EQ(thumbs().DeleteThumbnail(kSmallThumbs, read.thumbId), DB_STATUS_SUCCESS);
    EXPECT_EQ(thumbs().DeleteThumbnail(kSmallThumbs, read.thumbId), DB_STATUS_NOT_FOUND);
    std::int64_t live = 0, all = 0;
    ASSERT_EQ(thumbs().GetThumbnailCount(&live, 0), DB_STATUS_SUCCESS);
    ASSERT_EQ(thumbs().GetThumbnailCount(&all, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(live, 2);
    EXPECT_EQ(all, 3);
}

TEST_F(ThumbnailInterfaceTest, FolderQueriesAreAnsweredFromTags)
{
    const CDBAssetRec a = Asset(folder, "a.jpg");
    AddThumb(kLargeThumbs, a.assetId, "a");
    TakeRecordedQueries();
    int exists = 0;
    ASSERT_EQ(thumbs().DoAnyThumbnailsExistInFolder(folder, &exists, 1), DB_STATUS_SUCCESS);
    ASSERT_EQ(folders().DeleteFolder(folder, 1), DB_STATUS_SUCCESS);
    std::int64_t count = 0;
    ASSERT_EQ(thumbs().GetThumbnailCount(&count, 0), DB_STATUS_SUCCESS);
    int equalities = 0;
    for (const RecordedQuery& query : TakeRecordedQueries()) {
        if (query.query.find(" = ") == std::string::npos)
            continue;
        ++equalities;
        EXPECT_EQ(query.optimizeable, 1) << query.table << ": " << query.query;
    }
    EXPECT_GT(equalities, 0);
}

} // namespace
} // namespace cataloguetest
