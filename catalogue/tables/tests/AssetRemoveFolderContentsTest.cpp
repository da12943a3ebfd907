// Removing a folder's contents: folder entries kept on request, other folders untouched, and the
// keyword rows of the removed assets gone with a full delete.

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

} // namespace
} // namespace tabletest
