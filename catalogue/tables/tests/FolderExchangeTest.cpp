// Folders between catalogues: the table dump re-created by path (and paths that would lead out
// of their root refused), the merge with the special folders moved onto this user's, the copy of
// chosen folders with their ancestors, and the move targets' root descriptions.

#include "catalogue/tables/AssetMoveTable.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/tests/FolderFixture.h"
#include "platform/files/Profile.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <filesystem>

namespace tabletest {
namespace {

// A second catalogue in a folder of its own.
struct OtherCatalogue {
    OtherCatalogue() : connection(DB_MODE_SHARED, dir.path() + "/"), tables(connection) { tables.CreateNew(); }
    std::int64_t Make(std::int64_t root, const std::string& path)
    {
        int created = 0;
        std::int64_t id = 0;
        EXPECT_EQ(tables.folders.ResolvePath(root, path, true, false, created, id, nullptr), DB_STATUS_SUCCESS);
        return id;
    }

    testsupport::TempDir dir{"lumvex-folder-other"};
    TestConnection connection;
    FolderTables tables;
};

// The dump of the folders, read back as another machine would.
std::unique_ptr<xmlCatalog> Dump(FolderTables& tables, const Int64IdList& ids)
{
    xmlCatalog catalog;
    EXPECT_EQ(tables.folders.ExportFoldersToXml(&catalog, ids, 0, nullptr), DB_STATUS_SUCCESS);
    return xmlCatalog::Read(catalog.Write().c_str());
}

// Imports the dump's FolderRoot then Folder section into a new catalogue in target.
int Import(xmlCatalog& dump, OtherCatalogue& target)
{
    const std::string folder = target.dir.path() + "/";
    int status = target.tables.roots.ImportTableFromXml((folder + "FolderRoot").c_str(), dump.GetTable(1), 0, nullptr);
    if (status == DB_STATUS_SUCCESS)
        status = target.tables.folders.ImportTableFromXml((folder + "Folder").c_str(), dump.GetTable(0), 0, nullptr);
    return status;
}

// The PATH field of the dump's first record set to path.
void SetPath(xmlCatalog& dump, const char* path)
{
    xmlRecord* record = dump.GetTable(0)->GetRecord(0);
    for (std::int32_t i = 0; i < record->GetFieldCount(); ++i)
        if (std::string(record->GetField(i)->GetName()) == "PATH")
            record->GetField(i)->SetText(path);
}

TEST_F(FolderTest, TheDumpRecreatesFoldersByPathUnderTheirRoot)
{
    const std::int64_t root = tables.AddRoot("/mnt/photos");
    const std::int64_t c = Make(root, "\\A\\B\\C\\");
    Int64IdList ids;
    ids.Add(c);
    std::unique_ptr<xmlCatalog> dump = Dump(tables, ids);
    ASSERT_NE(dump, nullptr);
    ASSERT_EQ(dump->GetTableCount(), 2); // Folder, then FolderRoot
    EXPECT_STREQ(dump->GetTable(0)->GetName(), "Folder");
    EXPECT_STREQ(dump->GetTable(1)->GetName(), "FolderRoot");

    OtherCatalogue target;
    ASSERT_EQ(target.tables.folders.CloseTable(), DB_STATUS_SUCCESS);
    ASSERT_EQ(target.tables.roots.CloseTable(), DB_STATUS_SUCCESS);
    ASSERT_EQ(Import(*dump, target), DB_STATUS_SUCCESS);
    target.tables.Open();
    const std::int64_t newRoot = target.tables.roots.GetIdRemap().at(root);
    const std::int64_t newC = target.tables.folders.GetIdRemap().at(c);
    EXPECT_EQ(target.tables.RelativePath(newC), "\\A\\B\\C\\");
    EXPECT_EQ(target.tables.Folder(newC).folderRootId, newRoot);
    EXPECT_EQ(target.tables.LiveFolders(), 4); // the top folder, A, B and C

    // An empty list writes nothing.
    xmlCatalog empty;
    EXPECT_EQ(tables.folders.ExportTableToXml(&empty, 0, nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(empty.GetTableCount(), 0);
}

TEST_F(FolderTest, ImportedPathsOutsideTheirRootOrOfAnUnknownRootAreRefused)
{
    const std::int64_t root = tables.AddRoot("/mnt/photos");
    Int64IdList ids;
    ids.Add(Make(root, "\\A\\"));
    struct Case {
        const char* path;
        int status;
    } cases[] = {
        {"\\..\\", DB_STATUS_BAD_LOCATION},
        {"\\A\\..\\..\\etc\\", DB_STATUS_BAD_LOCATION},
        {"\\.\\", DB_STATUS_BAD_LOCATION},
        {"\\a/b\\", DB_STATUS_BAD_LOCATION},
        {"/etc/", DB_STATUS_BAD_LOCATION},
        {"\\\\server\\share\\", DB_STATUS_BAD_LOCATION},
        {"\\C:\\x\\", DB_STATUS_BAD_LOCATION},
        {"A\\", DB_STATUS_BAD_LOCATION},
        {"\\A\\x..y\\", DB_STATUS_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<xmlCatalog> dump = Dump(tables, ids);
        SetPath(*dump, c.path);
        OtherCatalogue target;
        target.tables.folders.CloseTable();
        target.tables.roots.CloseTable();
        EXPECT_EQ(Import(*dump, target), c.status);
        target.tables.Open();
        EXPECT_EQ(target.tables.LiveFolders(), c.status == DB_STATUS_SUCCESS ? 3 : 1);
    }

    // A folder whose root the FolderRoot section did not carry.
    std::unique_ptr<xmlCatalog> dump = Dump(tables, ids);
    OtherCatalogue target;
    target.tables.folders.CloseTable();
    const std::string folder = target.dir.path() + "/";
    EXPECT_EQ(target.tables.folders.ImportTableFromXml((folder + "Folder").c_str(), dump->GetTable(0), 0, nullptr),
              DB_STATUS_NOT_FOUND);
}

TEST_F(FolderTest, AMergeMovesTheSourcesDocumentsOntoThisUsers)
{
    // The source was exported on a machine whose documents were /home/ann/Docs.
    OtherCatalogue source;
    const std::int64_t sourceRoot = source.tables.AddRoot("/home");
    const std::int64_t trip = source.Make(sourceRoot, "/ann/Docs/Trip");
    const std::int64_t kids = source.Make(sourceRoot, "/ann/Pictures/Kids");
    const std::int64_t elsewhere = source.Make(sourceRoot, "/shared");
    ASSERT_TRUE(WritePrivateProfileString("ExportInfo", "MyDocuments", "/home/ann/Docs",
                                          source.dir.file("ExportInfo.ini").c_str()));

    const std::int64_t root = tables.AddRoot("/home");
    const std::int64_t pictures = Make(root, "/ann/Pictures");
    const std::int64_t ownKids = Make(root, "/ann/Pictures/kids"); // names compare with case
    ASSERT_EQ(tables.roots.MergeFromTable(&source.tables.roots, 0, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(tables.roots.GetIdRemap().at(sourceRoot), root);
    ASSERT_EQ(tables.folders.MergeFolders(&source.tables.folders, "/home/bob/Documents", nullptr, nullptr),
              DB_STATUS_SUCCESS);

    const auto& remap = tables.folders.GetIdRemap();
    EXPECT_EQ(tables.RelativePath(remap.at(trip)), "\\bob\\Documents\\Trip\\");
    EXPECT_EQ(remap.at(elsewhere), Find(root, "/shared"));
    EXPECT_NE(remap.at(kids), ownKids);
    EXPECT_EQ(tables.Folder(remap.at(kids)).parentId, pictures); // an existing name maps without adding
    std::int64_t sourcePictures = source.tables.Folder(kids).parentId;
    EXPECT_EQ(remap.at(sourcePictures), pictures);
    // Docs itself went onto Documents; no folder of its name was made.
    EXPECT_EQ(Find(root, "/ann/Docs"), 0);
}

TEST_F(FolderTest, CopyingAFolderWritesItsAncestorsAndRootWithTheirIds)
{
    tables.AddRoot("/mnt/other");
    const std::int64_t root = tables.AddRoot("/mnt/photos");
    const std::int64_t c = Make(root, "/A/B/C");
    Make(root, "/A/B/Other");
    testsupport::TempDir out("lumvex-folder-copy");
    Int64IdList ids;
    ids.Add(c);
    ASSERT_EQ(tables.folders.CopyFoldersToFolder((out.path() + "/").c_str(), ids, nullptr), DB_STATUS_SUCCESS);

    const char* read = R"(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='utf-8', ignore_missing_memofile=True):
    print('%d|%d|%d|%s' % (r[sys.argv[2]], r['FOLD_RT_ID'], r.get('PRNT_ID') or 0, r['NAME'].strip()))
)";
    std::string expected;
    for (std::int64_t id = c; id != 0; id = tables.Folder(id).parentId) {
        const CDBFolderRec f = tables.Folder(id);
        expected = std::to_string(f.folderId) + "|" + std::to_string(root) + "|" + std::to_string(f.parentId) + "|" +
                   f.name + "\n" + expected;
    }
    testsupport::ToolAnswer folders =
        testsupport::RunToolAnswer({"/usr/bin/python3", "-c", read, out.file("Folder.dbf"), "FOLDER_ID"});
    EXPECT_EQ(folders.output, expected);
    testsupport::ToolAnswer roots =
        testsupport::RunToolAnswer({"/usr/bin/python3", "-c", R"(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='utf-8', ignore_missing_memofile=True): print('%d|%s' % (r['FOLD_RT_ID'], r['NAME'].strip()))
)",
                                    out.file("FolderRoot.dbf")});
    EXPECT_EQ(roots.output, std::to_string(root) + "|/mnt/photos\n");
}

TEST_F(FolderTest, MoveTargetsMakeTheirRootsAndFoldersFromTheDescriptions)
{
    CDBAssetMoveTable moves(&connection);
    connection.SetTable(DBTableKind::AssetMoveWork, &moves);
    ASSERT_EQ(moves.CreateTableAs(nullptr, 0), DB_STATUS_SUCCESS);
    AssetMoveEntry entries[3];
    entries[0].assetId = 1;
    entries[0].targetLocation = "<HOLIDAY,0042,Removable,Removable\\0042>:\\Trip\\Day1\\a.jpg";
    entries[1].assetId = 2;
    entries[1].targetLocation = "<HOLIDAY,0042,Removable,Removable\\0042>:\\Trip\\Day1\\b.jpg";
    entries[2].assetId = 3;
    entries[2].targetLocation = "<OTHER,,Removable>:\\Trip\\c.jpg";
    ASSERT_EQ(moves.AddEntries(entries, 3), DB_STATUS_SUCCESS);
    testsupport::TempDir out("lumvex-move-targets");
    const std::string folder = out.path() + "/";
    ASSERT_EQ(tables.folders.ResolveMoveTargets(folder.c_str(), nullptr, nullptr), DB_STATUS_SUCCESS);

    TestConnection written(DB_MODE_SHARED, folder);
    FolderTables targets(written);
    ASSERT_EQ(targets.roots.Open(0), DB_STATUS_SUCCESS);
    ASSERT_EQ(targets.folders.Open(0), DB_STATUS_SUCCESS);
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> rows;
    DATA4* d = moves.GetDataHandle();
    for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
        rows[moves.GetFieldInt64(moves.FindColumn("ASSET_ID"))] = {moves.GetFieldInt64(moves.FindColumn("FOLD_RT_ID")),
                                                                  moves.GetFieldInt64(moves.FindColumn("FOLDER_ID"))};
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], rows[2]);
    EXPECT_EQ(targets.RelativePath(rows[1].second), "\\Trip\\Day1\\");
    EXPECT_EQ(targets.RelativePath(rows[3].second), "\\Trip\\");
    CDBFolderRootRec disc;
    disc.folderRootId = rows[1].first;
    ASSERT_EQ(targets.roots.GetRootRecord(disc), DB_STATUS_SUCCESS);
    EXPECT_EQ(disc.name, "HOLIDAY");
    EXPECT_EQ(disc.discId, "0042");
    EXPECT_EQ(disc.rootType, "Removable");
    CDBFolderRootRec second;
    second.folderRootId = rows[3].first;
    ASSERT_EQ(targets.roots.GetRootRecord(second), DB_STATUS_SUCCESS);
    EXPECT_EQ(second.rootType, ""); // the empty disc id vanished: the parts moved up
    EXPECT_EQ(second.discId, "Removable");
}

TEST_F(FolderTest, MoveTargetsWithoutARootMarkOrLeavingTheRootAreRefused)
{
    for (const char* location : {"/home/ann/a.jpg", "<X,1,Local,Local\\1>:\\..\\..\\a.jpg"}) {
        SCOPED_TRACE(location);
        testsupport::TempDir scratch("lumvex-move-refused");
        TestConnection c(DB_MODE_SHARED, scratch.path() + "/");
        FolderTables t(c);
        t.CreateNew();
        CDBAssetMoveTable moves(&c);
        c.SetTable(DBTableKind::AssetMoveWork, &moves);
        ASSERT_EQ(moves.CreateTableAs(nullptr, 0), DB_STATUS_SUCCESS);
        AssetMoveEntry entry;
        entry.assetId = 1;
        entry.targetLocation = location;
        ASSERT_EQ(moves.AddEntries(&entry, 1), DB_STATUS_SUCCESS);
        testsupport::TempDir out("lumvex-move-out");
        EXPECT_EQ(t.folders.ResolveMoveTargets((out.path() + "/").c_str(), nullptr, nullptr),
                  DB_STATUS_BAD_LOCATION);
        EXPECT_FALSE(std::filesystem::exists(out.file("Folder.dbf")));
    }
}

} // namespace
} // namespace tabletest
