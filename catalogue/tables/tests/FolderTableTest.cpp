// The Folder table: paths in both forms resolving to one folder per name (names with exact
// case), paths built back from ids, and trees moved, deleted and searched for exclusions.

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/testing/AssetCatalogueDouble.h"
#include "catalogue/tables/tests/FolderFixture.h"
#include "catalogue/tables/tests/LockedElsewhere.h"

#include <barrier>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace tabletest {
namespace {

TEST_F(FolderTest, PathsInEitherFormResolveToOneFolderPerName)
{
    const std::int64_t root = tables.AddRoot("/mnt/photos");
    struct Case {
        const char* path;
        const char* relative; // the folder's path below the root
    } cases[] = {
        {"/Photos/2004", "\\Photos\\2004\\"},
        {"\\Photos\\2004\\", "\\Photos\\2004\\"},
        {"C:\\Photos\\2004", "\\Photos\\2004\\"}, // a drive is passed over
        {"/Photos//2004/", "\\Photos\\2004\\"},
        {"//server/share/x", "\\share\\x\\"}, // a server too: the root stands for it
        {"\\\\server\\share\\x", "\\share\\x\\"},
        {"/photos", "\\photos\\"}, // beside Photos, a folder of its own
        {"/Photos", "\\Photos\\"},
        {"/", "\\"},
        {"", "\\"},
        // A backslash in a POSIX name is kept as '/', in both forms of the path.
        {"/Music/AC\\DC", "\\Music\\AC/DC\\"},
        {"\\Music\\AC/DC\\", "\\Music\\AC/DC\\"},
    };
    std::map<std::string, std::int64_t> byPath;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::int64_t id = Make(root, c.path);
        ASSERT_NE(id, 0);
        EXPECT_EQ(tables.RelativePath(id), c.relative);
        auto [it, added] = byPath.emplace(c.relative, id);
        EXPECT_EQ(it->second, id);
        EXPECT_EQ(Find(root, c.path), id);
    }
    // The top folder, Photos, 2004, share, x, photos, Music and AC\DC.
    EXPECT_EQ(tables.LiveFolders(), 8);
    // The top folder is the root's.
    std::int64_t top = 0;
    ASSERT_EQ(tables.folders.FindRootFolder(root, top), DB_STATUS_SUCCESS);
    EXPECT_EQ(byPath["\\"], top);

    int created = 1;
    std::int64_t id = 7;
    EXPECT_EQ(tables.folders.ResolvePath(root, "/Photos/2005", false, false, created, id, nullptr),
              DB_STATUS_NOT_FOUND);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(tables.folders.ResolvePath(root + 100, "/Photos", true, false, created, id, nullptr),
              DB_STATUS_NOT_FOUND);
}

TEST(FolderPaths, PosixAndCatalogueFormsTurnIntoEachOther)
{
    std::string relative;
    EXPECT_EQ(CDBFolderTable::CataloguePathFromPosix("/A/B", relative), DB_STATUS_SUCCESS);
    EXPECT_EQ(relative, "\\A\\B\\");
    EXPECT_EQ(CDBFolderTable::PosixPathFromCatalogue(relative), "/A/B/");
    EXPECT_EQ(CDBFolderTable::CataloguePathFromPosix("/", relative), DB_STATUS_SUCCESS);
    EXPECT_EQ(relative, "\\");
    EXPECT_EQ(CDBFolderTable::CataloguePathFromPosix("/A/x\\y", relative), DB_STATUS_SUCCESS);
    EXPECT_EQ(relative, "\\A\\x/y\\");
    EXPECT_EQ(CDBFolderTable::PosixPathFromCatalogue(relative), "/A/x\\y/");
}

TEST_F(FolderTest, CreatedIsSetOnlyWhenTheLastFolderWasMadeNow)
{
    const std::int64_t root = tables.AddRoot("/");
    int created = 0;
    std::int64_t id = 0;
    ASSERT_EQ(tables.folders.ResolvePath(root, "/a/b", true, false, created, id, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(created, 1);
    ASSERT_EQ(tables.folders.ResolvePath(root, "/a/b", true, false, created, id, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(created, 0);
    ASSERT_EQ(tables.folders.ResolveChild(root, id, "c", true, false, created, id), DB_STATUS_SUCCESS);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(tables.RelativePath(id), "\\a\\b\\c\\");
}

// The folder creation lock of the process is held while the engine takes the new folder's append
// locks: with another connection keeping the table locked, making a folder on a connection whose
// engine would wait until the lock is free answers DB_STATUS_LOCKED after a finite number of
// tries, by either way of making it; once the other connection lets go, it is made.
TEST_F(FolderTest, MakingAFolderWhileAnotherConnectionKeepsTheTableLockedAnswersLocked)
{
    const std::int64_t root = tables.AddRoot("/");
    const std::int64_t a = Make(root, "/a");
    TestConnection otherConnection(DB_MODE_SHARED, connection.GetDBPath());
    FolderTables other{otherConnection};
    other.Open();
    connection.GetCodeBase()->lockAttempts = -1;
    int created = 0;
    std::int64_t id = 0;
    const std::function<int()> ways[] = {
        [&] { return tables.folders.ResolvePath(root, "/a/b", true, false, created, id, nullptr); },
        [&] { return tables.folders.ResolveChild(root, a, "b", true, false, created, id); },
    };
    for (const auto& make : ways) {
        const LockedElsewhereAnswer answer = AddWhileLockedElsewhere(other.folders, make);
        ASSERT_TRUE(answer.inTime) << "waited for the table's lock while holding the folder creation lock";
        EXPECT_EQ(answer.status, DB_STATUS_LOCKED);
        EXPECT_EQ(connection.GetCodeBase()->lockAttempts, -1);
        EXPECT_EQ(Find(root, "/a/b"), 0);
    }
    EXPECT_EQ(ways[1](), DB_STATUS_SUCCESS);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(Find(root, "/a/b"), id);
}

TEST_F(FolderTest, FoldersMadeBelowAnExcludedFolderAreExcluded)
{
    const std::int64_t root = tables.AddRoot("/");
    const std::int64_t b = Make(root, "/A/B");
    CDBFolderRec record = tables.Folder(b);
    record.isExclude = DB_FOLDER_EXCLUDED;
    ASSERT_EQ(tables.folders.EditFolderRecord(record), DB_STATUS_SUCCESS);

    const std::int64_t d = Make(root, "/A/B/C/D");
    EXPECT_EQ(tables.Folder(d).isExclude, DB_FOLDER_EXCLUDED);
    EXPECT_EQ(tables.Folder(Find(root, "/A/B/C")).isExclude, DB_FOLDER_EXCLUDED);
    EXPECT_EQ(tables.Folder(Find(root, "/A")).isExclude, DB_FOLDER_NOT_EXCLUDED);
    EXPECT_EQ(tables.Folder(Make(root, "/A/E")).isExclude, DB_FOLDER_NOT_EXCLUDED);
    EXPECT_TRUE(tables.folders.IsExcluded(d));
    EXPECT_FALSE(tables.folders.IsExcluded(Find(root, "/A")));
}

TEST_F(FolderTest, NamesUnderOneParentAreUniqueWithExactCase)
{
    const std::int64_t root = tables.AddRoot("/");
    const std::int64_t parent = Make(root, "/P");
    CDBFolderRec photos;
    photos.folderRootId = root;
    photos.name = "Photos";
    ASSERT_EQ(tables.folders.AddFolderRecord(parent, photos), DB_STATUS_SUCCESS);
    EXPECT_EQ(photos.parentId, parent);
    EXPECT_GT(photos.folderId, 0);
    CDBFolderRec again = photos;
    EXPECT_EQ(tables.folders.AddFolderRecord(parent, again), DB_STATUS_ALREADY_EXISTS);
    CDBFolderRec lower = photos;
    lower.name = "photos";
    EXPECT_EQ(tables.folders.AddFolderRecord(parent, lower), DB_STATUS_SUCCESS);
    EXPECT_NE(lower.folderId, photos.folderId);
    CDBFolderRec orphan = photos;
    EXPECT_EQ(tables.folders.AddFolderRecord(0, orphan), DB_STATUS_BAD_ARGUMENT);
    orphan.folderRootId = 0;
    EXPECT_EQ(tables.folders.AddFolderRecord(parent, orphan), DB_STATUS_BAD_ARGUMENT);

    std::int64_t found = 0;
    ASSERT_EQ(tables.folders.FindChildByName(parent, "photos", found), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, lower.folderId);
    ASSERT_EQ(tables.folders.FindChildByName(parent, "PHOTOS", found), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 0);
}

TEST_F(FolderTest, RelativePathsAndParents)
{
    const std::int64_t root = tables.AddRoot("/");
    const std::int64_t c = Make(root, "/A/B/C");
    std::int64_t top = 0;
    ASSERT_EQ(tables.folders.FindRootFolder(root, top), DB_STATUS_SUCCESS);
    EXPECT_EQ(tables.RelativePath(top), "\\");
    std::string path = "prefix";
    ASSERT_EQ(tables.folders.GetRelativePath(c, path), DB_STATUS_SUCCESS);
    EXPECT_EQ(path, "prefix\\A\\B\\C\\");
    EXPECT_EQ(tables.folders.GetRelativePath(c + 100, path), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(path, "");

    CDBFolderRec parent;
    ASSERT_EQ(tables.folders.GetParentRecord(c, parent), DB_STATUS_SUCCESS);
    EXPECT_EQ(parent.name, "B");
    ASSERT_EQ(tables.folders.GetParentRecord(top, parent), DB_STATUS_SUCCESS);
    EXPECT_EQ(parent.folderId, 0);

    Int64IdList ids;
    ASSERT_EQ(tables.folders.CollectSubtreeIDs(Find(root, "/A"), ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(ids.Count(), 3);
    FolderRecCollection tree;
    ASSERT_EQ(tables.folders.GetFolderTree(top, tree), DB_STATUS_SUCCESS);
    ASSERT_EQ(tree.GetCount(), 4);
    EXPECT_EQ(tree.GetAt(0)->folderId, top); // parents first
    EXPECT_EQ(tree.GetAt(3)->folderId, c);
}

// Each folder before its children, siblings in the order they were made, deleted folders and
// other trees left out.
TEST_F(FolderTest, ASubtreeComesDepthFirst)
{
    const std::int64_t root = tables.AddRoot("/");
    const std::int64_t a = Make(root, "/A"), b = Make(root, "/A/B");
    Make(root, "/C");
    const std::int64_t d = Make(root, "/A/B/D"), e = Make(root, "/A/E"), f = Make(root, "/A/B/F");
    const std::int64_t g = Make(root, "/A/E/G"), gone = Make(root, "/A/B/F/gone");
    ASSERT_EQ(tables.folders.DeleteFolderTree(gone, false), DB_STATUS_SUCCESS);
    const struct {
        std::int64_t top;
        std::vector<std::int64_t> ids;
    } cases[] = {{a, {a, b, d, f, e, g}}, {b, {b, d, f}}, {g, {g}}};
    for (const auto& c : cases) {
        Int64IdList ids;
        ASSERT_EQ(tables.folders.CollectSubtreeIDs(c.top, ids), DB_STATUS_SUCCESS);
        EXPECT_EQ(std::vector<std::int64_t>(ids.Data(), ids.Data() + ids.Count()), c.ids) << c.top;
    }
    Int64IdList none;
    EXPECT_EQ(tables.folders.CollectSubtreeIDs(gone, none), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(FolderTest, DeletingATree)
{
    const std::int64_t root = tables.AddRoot("/");
    const std::int64_t a = Make(root, "/A");
    const std::int64_t b = Make(root, "/A/B");
    const std::int64_t c = Make(root, "/A/B/C");
    const long before = tables.LiveFolders();
    EXPECT_EQ(tables.folders.DeleteFolderTree(a, false), DB_STATUS_IN_USE);
    EXPECT_EQ(tables.LiveFolders(), before);

    // B is shared; C's share definition is already gone.
    CDBShareDefinitionRec share;
    share.name = "B";
    ASSERT_EQ(tables.shares.AddShareDefinition(share), DB_STATUS_SUCCESS);
    CDBFolderRec record = tables.Folder(b);
    record.shareDefinitionId = share.shareDefinitionId;
    ASSERT_EQ(tables.folders.EditFolderRecord(record), DB_STATUS_SUCCESS);
    record = tables.Folder(c);
    record.shareDefinitionId = 99;
    ASSERT_EQ(tables.folders.EditFolderRecord(record), DB_STATUS_SUCCESS);

    ASSERT_EQ(tables.folders.DeleteFolderTree(a, true), DB_STATUS_SUCCESS);
    EXPECT_EQ(tables.LiveFolders(), before - 3);
    CDBShareDefinitionRec gone;
    EXPECT_EQ(tables.shares.GetShareDefinition(share.shareDefinitionId, gone), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(Find(root, "/A"), 0);
    EXPECT_EQ(tables.folders.DeleteFolderTree(a, true), DB_STATUS_NOT_FOUND);
}

TEST_F(FolderTest, MovingATree)
{
    const std::int64_t root = tables.AddRoot("/");
    const std::int64_t other = tables.AddRoot("/media/card", "Removable", "0000ABCD");
    const std::int64_t a = Make(root, "/A");
    const std::int64_t b = Make(root, "/A/B");
    const std::int64_t c = Make(root, "/A/B/C");
    const std::int64_t x = Make(root, "/X");

    // Under itself or its own child: the tree would hang in a loop.
    EXPECT_EQ(tables.folders.MoveFolderTree(a, root, c), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(tables.folders.MoveFolderTree(a, root, a), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(tables.RelativePath(c), "\\A\\B\\C\\");

    const DBFileTime cStamp = tables.Folder(c).TS;
    ASSERT_EQ(tables.folders.MoveFolderTree(b, root, x), DB_STATUS_SUCCESS);
    EXPECT_EQ(tables.RelativePath(c), "\\X\\B\\C\\");
    EXPECT_EQ(tables.Folder(c).TS, cStamp); // only B's row changed

    std::int64_t cardTop = 0;
    ASSERT_EQ(tables.folders.FindRootFolder(other, cardTop), DB_STATUS_SUCCESS);
    ASSERT_EQ(tables.folders.MoveFolderTree(b, other, cardTop), DB_STATUS_SUCCESS);
    EXPECT_EQ(tables.Folder(b).folderRootId, other);
    EXPECT_EQ(tables.Folder(c).folderRootId, other);
    EXPECT_EQ(Find(other, "/B/C"), c);
}

TEST_F(FolderTest, ExclusionPathsListOnlyTheTopmostExcludedFolders)
{
    const std::int64_t root = tables.AddRoot("/media/card", "Removable");
    for (const char* path : {"/A/B/C", "/D/E", "/F"})
        Make(root, path);
    for (const char* path : {"/A", "/A/B", "/D/E"}) {
        CDBFolderRec record = tables.Folder(Find(root, path));
        record.isExclude = DB_FOLDER_EXCLUDED;
        ASSERT_EQ(tables.folders.EditFolderRecord(record), DB_STATUS_SUCCESS);
    }
    std::int64_t top = 0;
    ASSERT_EQ(tables.folders.FindRootFolder(root, top), DB_STATUS_SUCCESS);
    std::vector<std::string> paths;
    ASSERT_EQ(tables.folders.CollectExclusionPaths(top, "/media/card/", paths), DB_STATUS_SUCCESS);
    EXPECT_EQ(paths, (std::vector<std::string>{"/media/card/A/", "/media/card/D/E/"}));
}

TEST_F(FolderTest, EditingAFolderChangedSinceReadingGives1031)
{
    const std::int64_t root = tables.AddRoot("/");
    CDBFolderRec record = tables.Folder(Make(root, "/A"));
    CDBFolderRec stale = record;
    record.attributes = 5;
    record.lastScan = DBFileTime(FileTimeToU64(FILETIME{0x2A000000, 0x01D5}));
    ASSERT_EQ(tables.folders.EditFolderRecord(record), DB_STATUS_SUCCESS);
    stale.TS = DBFileTime(stale.TS.value - 10'000'000); // a second earlier
    stale.name = "Renamed";
    EXPECT_EQ(tables.folders.EditFolderRecord(stale), DB_STATUS_ROW_CHANGED);
    const CDBFolderRec now = tables.Folder(record.folderId);
    EXPECT_EQ(now.name, "A");
    EXPECT_EQ(now.attributes, 5);
    EXPECT_EQ(now.lastScan, record.lastScan);
}

TEST_F(FolderTest, AFullPathFindsTheRootOfTheLongestMountPointAboveIt)
{
    const std::int64_t system = tables.AddRoot("/");
    const std::int64_t card = tables.AddRoot("/media/card", "Removable", "1234ABCD");
    const std::int64_t server = tables.AddRoot("//server", "Remote");
    struct Case {
        const char* path;
        std::int64_t root;
        const char* relative;
    } cases[] = {
        {"/media/card/DCIM/100", card, "\\DCIM\\100\\"},   {"/media/card", card, "\\"},
        {"/media/cards/x", system, "\\media\\cards\\x\\"}, {"/home/me/Pictures", system, "\\home\\me\\Pictures\\"},
        {"//server/share/x", server, "\\share\\x\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int created = 0;
        std::int64_t id = 0;
        ASSERT_EQ(tables.folders.ResolveFullPath(c.path, true, false, created, id, nullptr), DB_STATUS_SUCCESS);
        EXPECT_EQ(tables.Folder(id).folderRootId, c.root);
        EXPECT_EQ(tables.RelativePath(id), c.relative);
    }
    int created = 0;
    std::int64_t id = 0;
    EXPECT_EQ(tables.folders.ResolveFullPath("", true, false, created, id, nullptr), DB_STATUS_BAD_ARGUMENT);
}

TEST(FolderAssets, FoldersMadeWithTheAssetTableGetAnAssetRowEach)
{
    TestConnection connection;
    FolderTables tables(connection);
    tables.CreateNew();
    AssetCatalogueDouble neighbours(&connection);
    ASSERT_EQ(neighbours.MakeTables([&](DBTableKind kind, CDBTableBase* table) { connection.SetTable(kind, table); }),
              DB_STATUS_SUCCESS);
    CDBAssetTable assets(&connection, &neighbours);
    IdTable fileTypes(&connection, "FileType", "FILE_TP_ID");
    connection.SetTable(DBTableKind::Asset, &assets);
    connection.SetTable(DBTableKind::FileType, &fileTypes);
    ASSERT_EQ(fileTypes.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(fileTypes.Open(0), DB_STATUS_SUCCESS);
    fileTypes.Append();
    ASSERT_EQ(assets.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(assets.Open(0), DB_STATUS_SUCCESS);

    const std::int64_t root = tables.AddRoot("/");
    int created = 0;
    std::int64_t b = 0;
    ASSERT_EQ(tables.folders.ResolvePath(root, "/A/B", true, false, created, b, &assets), DB_STATUS_SUCCESS);
    const std::int64_t a = tables.Folder(b).parentId;
    std::int64_t top = 0, assetId = 0;
    ASSERT_EQ(tables.folders.FindRootFolder(root, top), DB_STATUS_SUCCESS);
    EXPECT_EQ(assets.FindAssetByName(top, "A", assetId), DB_STATUS_SUCCESS);
    EXPECT_EQ(assets.FindAssetByName(a, "B", assetId), DB_STATUS_SUCCESS);

    // A folder that cannot be added takes its Asset row away again.
    ASSERT_EQ(tables.folders.ResolvePath(root, "/C", true, false, created, b, nullptr), DB_STATUS_SUCCESS);
    CDBFolderRec again;
    again.folderRootId = root;
    again.name = "C";
    EXPECT_EQ(tables.folders.AddFolderWithAsset(&assets, top, again), DB_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(assets.FindAssetByName(top, "C", assetId), DB_STATUS_NOT_FOUND);
}

TEST(FolderSharing, TwoConnectionsMakingOneNewPathLeaveOneRowPerLevel)
{
    constexpr int kRounds = 8;
    TestConnection firstConnection;
    FolderTables first(firstConnection);
    first.CreateNew();
    const std::int64_t root = first.AddRoot("/");
    TestConnection secondConnection(DB_MODE_SHARED, firstConnection.GetDBPath());
    FolderTables second(secondConnection);
    second.Open();

    std::barrier start(2);
    int created[2][kRounds] = {};
    int answers[2][kRounds] = {};
    std::int64_t ids[2][kRounds] = {};
    auto run = [&](FolderTables& tables, int who) {
        for (int i = 0; i < kRounds; ++i) {
            const std::string path = "/r" + std::to_string(i) + "/b/c/d/e";
            start.arrive_and_wait();
            answers[who][i] =
                tables.folders.ResolvePath(root, path, true, false, created[who][i], ids[who][i], nullptr);
        }
    };
    std::thread other(run, std::ref(second), 1);
    run(first, 0);
    other.join();

    for (int i = 0; i < kRounds; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[0][i], DB_STATUS_SUCCESS);
        EXPECT_EQ(answers[1][i], DB_STATUS_SUCCESS);
        EXPECT_EQ(ids[0][i], ids[1][i]);
        EXPECT_EQ(created[0][i] + created[1][i], 1);
    }
    EXPECT_EQ(first.LiveFolders(), 1 + 5 * kRounds);
}

} // namespace
} // namespace tabletest
