// The folder interface over a real catalogue: roots and folders found or made by path, deleted
// with their assets, excluded, moved and rebound.

#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/FolderTable.h"

namespace cataloguetest {
namespace {

class FolderInterfaceTest : public InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        root = AddRoot("/media/photos", &top);
    }

    std::string PathOf(std::int64_t folderId)
    {
        std::string path;
        EXPECT_EQ(folders().GetFolderPath(folderId, &path), DB_STATUS_SUCCESS);
        return path;
    }

    BYTE ExclusionOf(std::int64_t folderId)
    {
        CDBFolderRec record;
        EXPECT_EQ(folders().GetFolderInfo(folderId, &record), DB_STATUS_SUCCESS);
        return record.isExclude;
    }

    std::int64_t root = 0;
    std::int64_t top = 0;
};

TEST_F(FolderInterfaceTest, ChildFormUnderParentZeroOnlyNamesTheTopFolder)
{
    struct Case {
        const char* name;
        int status;
    };
    for (const Case& c : {Case{"\\", DB_STATUS_SUCCESS}, Case{"A", DB_STATUS_BAD_ARGUMENT},
                          Case{"/", DB_STATUS_BAD_ARGUMENT}}) {
        int created = -1;
        std::int64_t id = 0;
        EXPECT_EQ(folders().GetFolderID(root, 0, c.name, 1, 0, &created, &id), c.status) << c.name;
        if (c.status == DB_STATUS_SUCCESS) {
            EXPECT_EQ(id, top);
            EXPECT_EQ(created, 0);
        }
    }
}

TEST_F(FolderInterfaceTest, PathsResolveToFoldersWhosePathIsTheMountPointAndThePath)
{
    const std::int64_t b = Folder(root, "/A/B");
    int created = 0;
    std::int64_t again = 0;
    ASSERT_EQ(folders().GetFolderID(root, "/A/B", 0, 0, &created, &again), DB_STATUS_SUCCESS);
    EXPECT_EQ(again, b);
    EXPECT_EQ(PathOf(b), "/media/photos/A/B/");
    EXPECT_EQ(folders().GetFolderID(root, "/A/C", 0, 0, &created, &again), DB_STATUS_NOT_FOUND);

    std::int64_t a = 0;
    ASSERT_EQ(folders().GetFolderID(root, top, "A", 0, 0, &created, &a), DB_STATUS_SUCCESS);
    CDBFolderRec child;
    ASSERT_EQ(folders().GetFolderInfo(root, a, "B", 0, 0, &created, &child), DB_STATUS_SUCCESS);
    EXPECT_EQ(child.folderId, b);
    EXPECT_EQ(child.name, "B");
}

TEST_F(FolderInterfaceTest, ReadOnlyConnectionFindsButMakesNothing)
{
    const std::int64_t a = Folder(root, "/A");
    auto reader = Connect(DB_MODE_READ_ONLY);
    CDBFolderInterface& readOnly = *reader->GetFolderInterface();
    int created = 0;
    std::int64_t id = 0;
    EXPECT_EQ(readOnly.GetFolderID(root, "/A", 0, 0, &created, &id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, a);
    EXPECT_EQ(readOnly.GetFolderID(root, "/A", 1, 0, &created, &id), DB_STATUS_READ_ONLY);
    EXPECT_EQ(readOnly.GetFolderID(root, "/New", 1, 0, &created, &id), DB_STATUS_READ_ONLY);
    CDBFolderRec folder;
    folder.folderRootId = root;
    folder.name = "X";
    EXPECT_EQ(readOnly.AddFolder(a, &folder), DB_STATUS_READ_ONLY);
    EXPECT_EQ(readOnly.DeleteFolder(a, 1), DB_STATUS_READ_ONLY);
    EXPECT_EQ(folders().GetFolderID(root, "/New", 0, 0, &created, &id), DB_STATUS_NOT_FOUND);
}

TEST_F(FolderInterfaceTest, RootIsDeletedOnlyWhenItsTopFolderIsEmpty)
{
    const std::int64_t a = Folder(root, "/A");
    EXPECT_EQ(folders().DeleteFolderRoot(root), DB_STATUS_IN_USE);
    EXPECT_TRUE(FolderExists(top));
    EXPECT_TRUE(FolderExists(a));

    std::int64_t otherTop = 0;
    const std::int64_t other = AddRoot("/media/other", &otherTop);
    Asset(otherTop, "top.jpg");
    EXPECT_EQ(folders().DeleteFolderRoot(other), DB_STATUS_IN_USE);

    std::int64_t emptyTop = 0;
    const std::int64_t empty = AddRoot("/media/empty", &emptyTop);
    EXPECT_EQ(folders().DeleteFolderRoot(empty), DB_STATUS_SUCCESS);
    FolderRootRecCollection roots(true);
    ASSERT_EQ(folders().GetFolderRootList(&roots), DB_STATUS_SUCCESS);
    EXPECT_EQ(roots.GetCount(), 2);
    EXPECT_FALSE(FolderExists(emptyTop));
}

TEST_F(FolderInterfaceTest, FolderWithAssetsNeedsForceAndThenGoesWithItsSubtreeAndTheirAssets)
{
    const std::int64_t a = Folder(root, "/A");
    const std::int64_t b = Folder(root, "/A/B");
    const CDBAssetRec inA = Asset(a, "a.jpg");
    const CDBAssetRec inB = Asset(b, "b.jpg");
    AddThumb(kLargeThumbs, inB.assetId, "thumb of b");
    // The folder's own entry among its parent's rows, with its folder thumbnail, and one beside it.
    const CDBAssetRec entryOfA = Asset(top, "A", 1);
    AddThumb(kLargeThumbs, entryOfA.assetId, "folder thumb of A");
    const CDBAssetRec beside = Asset(top, "AB", 1);

    EXPECT_EQ(folders().DeleteFolder(a, 0), DB_STATUS_IN_USE);
    EXPECT_TRUE(FolderExists(a));
    EXPECT_TRUE(AssetExists(inA.assetId));

    ASSERT_EQ(folders().DeleteFolder(a, 1), DB_STATUS_SUCCESS);
    EXPECT_FALSE(FolderExists(a));
    EXPECT_FALSE(FolderExists(b));
    EXPECT_FALSE(AssetExists(inA.assetId));
    EXPECT_FALSE(AssetExists(inB.assetId));
    for (const std::int64_t gone : {inB.assetId, entryOfA.assetId}) {
        int exists = 1;
        ASSERT_EQ(thumbs().DoesThumbnailExist(kLargeThumbs, gone, &exists), DB_STATUS_SUCCESS);
        EXPECT_EQ(exists, 0) << gone;
    }
    EXPECT_FALSE(AssetExists(entryOfA.assetId)) << "the folder's entry goes with the folder";
    EXPECT_TRUE(AssetExists(beside.assetId));
}

TEST_F(FolderInterfaceTest, FolderWithSubFoldersOnlyNeedsForce)
{
    const std::int64_t a = Folder(root, "/A");
    const std::int64_t b = Folder(root, "/A/B");
    EXPECT_EQ(folders().DeleteFolder(a, 0), DB_STATUS_IN_USE);
    EXPECT_TRUE(FolderExists(b));
    EXPECT_EQ(folders().DeleteFolder(b, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(folders().DeleteFolder(a, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(folders().DeleteFolder(a, 0), DB_STATUS_NOT_FOUND);
}

TEST_F(FolderInterfaceTest, TopFolderDeletedWithForceEmptiesTheRootAndKeepsItsRow)
{
    const std::int64_t a = Folder(root, "/A");
    const CDBAssetRec onTop = Asset(top, "top.jpg");
    const CDBAssetRec inA = Asset(a, "a.jpg");
    ASSERT_EQ(folders().DeleteFolder(top, 1), DB_STATUS_SUCCESS);
    EXPECT_TRUE(FolderExists(top));
    EXPECT_FALSE(FolderExists(a));
    EXPECT_FALSE(AssetExists(onTop.assetId));
    EXPECT_FALSE(AssetExists(inA.assetId));
    int created = 0;
    std::int64_t id = 0;
    EXPECT_EQ(folders().GetFolderID(root, 0, "\\", 0, 0, &created, &id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, top);
}

TEST_F(FolderInterfaceTest, ExcludingMarksTheSubtreeDeletesItsAssetsAndIncludingUnmarks)
{
    const std::int64_t a = Folder(root, "/A");
    const std::int64_t b = Folder(root, "/A/B");
    const std::int64_t c = Folder(root, "/A/B/C");
    const std::int64_t beside = Folder(root, "/AB");
    const CDBAssetRec inA = Asset(a, "a.jpg");
    const CDBAssetRec inB = Asset(b, "b.jpg");
    const CDBAssetRec inC = Asset(c, "c.jpg");
    const CDBAssetRec besideA = Asset(beside, "d.jpg");
    // Folders made by path start in state 255; a state-0 folder is processed whatever is asked.
    CDBFolderRec record;
    ASSERT_EQ(folders().GetFolderInfo(a, &record), DB_STATUS_SUCCESS);
    record.isExclude = 0;
    ASSERT_EQ(folders().EditFolder(&record), DB_STATUS_SUCCESS);

    EXPECT_TRUE(PostsNotice([&] { ASSERT_EQ(folders().SetFolderExclusionState(a, 1), DB_STATUS_SUCCESS); }));
    EXPECT_EQ(ExclusionOf(a), DB_FOLDER_EXCLUDED);
    EXPECT_EQ(ExclusionOf(b), DB_FOLDER_EXCLUDED);
    EXPECT_FALSE(AssetExists(inA.assetId));
    EXPECT_FALSE(AssetExists(inB.assetId)) << "a subfolder's pictures go with the tree";
    EXPECT_FALSE(AssetExists(inC.assetId));
    EXPECT_TRUE(AssetExists(besideA.assetId)) << "a folder beside the tree keeps its pictures";

    std::vector<std::string> paths;
    ASSERT_EQ(folders().GetExclusionPaths(root, &paths), DB_STATUS_SUCCESS);
    EXPECT_EQ(paths, std::vector<std::string>{"/media/photos/A/"});

    EXPECT_FALSE(PostsNotice([&] { EXPECT_EQ(folders().SetFolderExclusionState(a, 1), DB_STATUS_SUCCESS); }));
    ASSERT_EQ(folders().SetFolderExclusionState(a, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(ExclusionOf(b), DB_FOLDER_NOT_EXCLUDED);
}

TEST_F(FolderInterfaceTest, RebindingToANewPathMakesItsParentsAndTakesItsName)
{
    const std::int64_t a = Folder(root, "/A");
    const std::int64_t sub = Folder(root, "/A/Sub");
    const CDBAssetRec inA = Asset(a, "a.jpg");
    const std::int64_t other = AddRoot("/media/other");

    ASSERT_EQ(folders().RebindFolder(a, other, "/X/Y/Renamed"), DB_STATUS_SUCCESS);
    EXPECT_EQ(PathOf(a), "/media/other/X/Y/Renamed/");
    EXPECT_EQ(PathOf(sub), "/media/other/X/Y/Renamed/Sub/");
    CDBAssetRec kept;
    ASSERT_EQ(assets().GetAssetInfo(inA.assetId, kAllAssetColumns, nullptr, &kept), DB_STATUS_SUCCESS);
    EXPECT_EQ(kept.folderId, a);
}

TEST_F(FolderInterfaceTest, RebindingReplacesTheFolderStandingAtThePath)
{
    const std::int64_t a = Folder(root, "/A");
    const std::int64_t target = Folder(root, "/T");
    const CDBAssetRec inTarget = Asset(target, "t.jpg");
    ASSERT_EQ(folders().RebindFolder(a, root, "/T"), DB_STATUS_SUCCESS);
    EXPECT_FALSE(FolderExists(target));
    EXPECT_FALSE(AssetExists(inTarget.assetId));
    EXPECT_EQ(PathOf(a), "/media/photos/T/");
}

TEST_F(FolderInterfaceTest, RebindingOntoItselfOrInsideItselfChangesNothing)
{
    const std::int64_t a = Folder(root, "/A");
    const std::int64_t b = Folder(root, "/A/B");
    const CDBAssetRec inA = Asset(a, "a.jpg");
    const CDBAssetRec inB = Asset(b, "b.jpg");
    struct Case {
        std::int64_t folder;
        const char* path;
        int status;
    };
    for (const Case& c : {Case{a, "/A", DB_STATUS_SUCCESS}, Case{a, "/A/B", DB_STATUS_BAD_ARGUMENT},
                          Case{a, "/A/B/New", DB_STATUS_BAD_ARGUMENT}, Case{b, "/", DB_STATUS_BAD_ARGUMENT},
                          Case{top, "/Z", DB_STATUS_BAD_ARGUMENT}}) {
        EXPECT_EQ(folders().RebindFolder(c.folder, root, c.path), c.status) << c.path;
        EXPECT_EQ(PathOf(a), "/media/photos/A/");
        EXPECT_EQ(PathOf(b), "/media/photos/A/B/");
        EXPECT_TRUE(AssetExists(inA.assetId));
        EXPECT_TRUE(AssetExists(inB.assetId));
    }
    int created = 0;
    std::int64_t id = 0;
    EXPECT_EQ(folders().GetFolderID(root, "/A/B/New", 0, 0, &created, &id), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(folders().GetFolderID(root, "/Z", 0, 0, &created, &id), DB_STATUS_NOT_FOUND);
}

TEST_F(FolderInterfaceTest, MovedTreeAndChildListFollowTheMove)
{
    const std::int64_t a = Folder(root, "/A");
    const std::int64_t b = Folder(root, "/B");
    const std::int64_t c = Folder(root, "/A/C");
    ASSERT_EQ(folders().MoveFolderTree(c, root, b), DB_STATUS_SUCCESS);
    FolderRecCollection children(true);
    ASSERT_EQ(folders().GetChildList(b, &children), DB_STATUS_SUCCESS);
    ASSERT_EQ(children.GetCount(), 1);
    EXPECT_EQ(children.GetAt(0)->folderId, c);
    EXPECT_EQ(folders().MoveFolderTree(b, root, c), DB_STATUS_BAD_ARGUMENT);
    FolderRecCollection tree(true);
    ASSERT_EQ(folders().GetFolderTree(root, 0, 0, &tree), DB_STATUS_SUCCESS);
    EXPECT_EQ(tree.GetCount(), 4);
    EXPECT_NE(tree.Find(a), nullptr);
}

} // namespace
} // namespace cataloguetest
