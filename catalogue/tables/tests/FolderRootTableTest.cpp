// The FolderRoot and ShareDefinition tables: roots by exact name, lists, imported removable
// roots, stale edits, the merge of another catalogue's roots, and share definitions with their
// password kept only as a hash and out of the table dump.

#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/SharePassword.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/tests/FolderFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tabletest {
namespace {

using FolderRootTest = FolderTest;

TEST_F(FolderRootTest, RootNamesAreUniqueWithExactCase)
{
    const std::int64_t card = tables.AddRoot("/media/Card", "Removable");
    CDBFolderRootRec same;
    same.name = "/media/Card";
    EXPECT_EQ(tables.roots.AddRootRecord(same), DB_STATUS_ALREADY_EXISTS);
    const std::int64_t lower = tables.AddRoot("/media/card", "Removable");
    EXPECT_NE(lower, card);
    std::int64_t id = 0;
    ASSERT_EQ(tables.roots.FindRootByName("/media/Card", id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, card);
    EXPECT_EQ(tables.roots.FindRootByName("/media/CARD", id), DB_STATUS_NOT_FOUND);
    // A name is compared whole, not as a prefix, and quotes in it stay text.
    EXPECT_EQ(tables.roots.FindRootByName("/media", id), DB_STATUS_NOT_FOUND);
    const std::int64_t quoted = tables.AddRoot("/mnt/say \"cheese\"");
    ASSERT_EQ(tables.roots.FindRootByName("/mnt/say \"cheese\"", id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, quoted);

    CDBFolderRootRec read;
    read.folderRootId = card;
    ASSERT_EQ(tables.roots.GetRootRecord(read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.name, "/media/Card");
    EXPECT_EQ(read.rootType, "Removable");
    read.folderRootId = 999;
    EXPECT_EQ(tables.roots.GetRootRecord(read), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(tables.roots.AddFolderRoot(nullptr, &read, id), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(FolderRootTest, ListsAndTheLocalTest)
{
    const struct {
        const char* name;
        const char* type;
        bool removable;
    } roots[] = {{"/", "Local", false},           {"//server", "Remote", false}, {"/media/a", "Removable", true},
                 {"/media/b", "removable", true}, {"Disc 1", "Ambryx", true},    {"/home", "local", false}};
    std::vector<std::int64_t> ids;
    for (const auto& r : roots)
        ids.push_back(tables.AddRoot(r.name, r.type));
    FolderRootRecCollection all, removable;
    ASSERT_EQ(tables.roots.GetRootList(&all, false), DB_STATUS_SUCCESS);
    ASSERT_EQ(tables.roots.GetRootList(&removable, true), DB_STATUS_SUCCESS);
    EXPECT_EQ(all.GetCount(), 6);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(removable.Find(ids[i]) != nullptr, roots[i].removable) << roots[i].name;
    EXPECT_EQ(tables.roots.GetRootList(nullptr, false), DB_STATUS_BAD_ARGUMENT);
    // "Local" exactly.
    EXPECT_TRUE(tables.roots.IsLocalRoot(ids[0]));
    EXPECT_FALSE(tables.roots.IsLocalRoot(ids[5]));
    EXPECT_FALSE(tables.roots.IsLocalRoot(ids[2]));
    EXPECT_FALSE(tables.roots.IsLocalRoot(999));
    const std::int64_t folder = Make(ids[0], "/x");
    EXPECT_TRUE(tables.folders.IsOnLocalRoot(folder));
    EXPECT_FALSE(tables.folders.IsOnLocalRoot(Make(ids[2], "/x")));
}

// Answers every step, counting them.
struct CountingProgress : MaintenanceProgress {
    int AddMessage(const char*, int) override { return 1; }
    int Step(int) override { return ++steps < cancelAt; }
    int steps = 0;
    int cancelAt = 1000;
};

TEST_F(FolderRootTest, ImportedRemovableRootsMapToTheirDiscOrAFreeName)
{
    const std::int64_t card = tables.AddRoot("Card", "Removable", "AAAA0001");
    const std::vector<RemovableRootEntry> entries = {
        {"Card", "BBBB0002", "Removable", "Card", "Removable\\BBBB0002"},
        {"Card", "CCCC0003", "Removable", "Card", "Removable\\CCCC0003"},
        {"Card", "aaaa0001", "REMOVABLE", "Card", "Removable\\AAAA0001"},
    };
    std::vector<std::string> names;
    for (const RemovableRootEntry& entry : entries) {
        std::map<std::string, std::int64_t> map;
        CountingProgress progress;
        ASSERT_EQ(tables.roots.ImportRemovableRoots(&progress, {entry}, map), DB_STATUS_SUCCESS);
        ASSERT_EQ(map.count("Card"), 1u);
        CDBFolderRootRec root;
        root.folderRootId = map["Card"];
        ASSERT_EQ(tables.roots.GetRootRecord(root), DB_STATUS_SUCCESS);
        names.push_back(root.name);
        std::int64_t top = 0;
        EXPECT_EQ(tables.folders.FindRootFolder(root.folderRootId, top), DB_STATUS_SUCCESS);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Card (1)", "Card (2)", "Card"}));
    FolderRootRecCollection all;
    ASSERT_EQ(tables.roots.GetRootList(&all, false), DB_STATUS_SUCCESS);
    EXPECT_EQ(all.GetCount(), 3);
    EXPECT_NE(all.Find(card), nullptr);

    std::map<std::string, std::int64_t> map;
    CountingProgress cancelling;
    cancelling.cancelAt = 1;
    EXPECT_EQ(tables.roots.ImportRemovableRoots(&cancelling, entries, map), DB_STATUS_CANCELLED);
    EXPECT_TRUE(map.empty());
}

TEST_F(FolderRootTest, EditingARootChangedByAnotherConnectionGives1031AndKeepsNoLock)
{
    const std::int64_t id = tables.AddRoot("/media/card", "Removable", "0001");
    CDBFolderRootRec mine;
    mine.folderRootId = id;
    ASSERT_EQ(tables.roots.GetRootRecord(mine), DB_STATUS_SUCCESS);

    TestConnection otherConnection(DB_MODE_SHARED, connection.GetDBPath());
    FolderTables other(otherConnection);
    other.Open();
    CDBFolderRootRec theirs = mine;
    theirs.discId = "0002";
    theirs.TS = DBFileTime(mine.TS.value); // as read
    ASSERT_EQ(other.roots.EditRootRecord(theirs), DB_STATUS_SUCCESS);

    mine.TS = DBFileTime(mine.TS.value - 20'000'000);
    mine.discId = "0003";
    EXPECT_EQ(tables.roots.EditRootRecord(mine), DB_STATUS_ROW_CHANGED);
    // No lock was left: the other connection edits again.
    theirs.discId = "0004";
    EXPECT_EQ(other.roots.EditRootRecord(theirs), DB_STATUS_SUCCESS);
    CDBFolderRootRec now;
    now.folderRootId = id;
    ASSERT_EQ(tables.roots.GetRootRecord(now), DB_STATUS_SUCCESS);
    EXPECT_EQ(now.discId, "0004");
    mine.folderRootId = 999;
    EXPECT_EQ(tables.roots.EditRootRecord(mine), DB_STATUS_NOT_FOUND);
}

TEST_F(FolderRootTest, ExportAndCopyOfListedRoots)
{
    const std::int64_t a = tables.AddRoot("/a");
    tables.AddRoot("/b");
    const std::int64_t c = tables.AddRoot("/c");
    xmlCatalog catalog;
    Int64IdList none;
    EXPECT_EQ(tables.roots.ExportRootsToXml(&catalog, none, 0, nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(catalog.GetTableCount(), 0);

    Int64IdList ids;
    ids.Add(c);
    ids.Add(a);
    ids.Add(c);
    ASSERT_EQ(tables.roots.ExportRootsToXml(&catalog, ids, 0, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(catalog.GetTableCount(), 1);
    xmlTable* table = catalog.GetTable(0);
    EXPECT_STREQ(table->GetName(), "FolderRoot");
    ASSERT_EQ(table->GetRecordCount(), 2);
    EXPECT_STREQ(table->GetRecord(0)->GetField(0)->GetText(), "/c");
    ids.Add(77);
    xmlCatalog second;
    EXPECT_EQ(tables.roots.ExportRootsToXml(&second, ids, 0, nullptr), DB_STATUS_TERMINATED);
    EXPECT_EQ(second.GetTableCount(), 0);

    testsupport::TempDir target("lumvex-roots-copy");
    ASSERT_EQ(tables.roots.CopyRootsToFolder((target.path() + "/").c_str(), ids, nullptr), DB_STATUS_SUCCESS);
    TestConnection copyConnection(DB_MODE_SHARED, target.path() + "/");
    CDBFolderRootTable copy(&copyConnection);
    ASSERT_EQ(copy.Open(0), DB_STATUS_SUCCESS);
    FolderRootRecCollection copied;
    ASSERT_EQ(copy.GetRootList(&copied, false), DB_STATUS_SUCCESS);
    ASSERT_EQ(copied.GetCount(), 2);
    EXPECT_EQ(copied.Find(c)->name, "/c"); // with their ids
    EXPECT_EQ(copied.Find(a)->name, "/a");
}

TEST_F(FolderRootTest, MergingRootsMatchesByNameAndTypeWithQuotesInTheName)
{
    TestConnection sourceConnection;
    FolderTables source(sourceConnection);
    source.CreateNew();
    const std::int64_t quoted = source.AddRoot("/mnt/a\"b", "Local");
    const std::int64_t fresh = source.AddRoot("/mnt/new", "Removable", "0001");
    CDBFolderRootRec bare; // without a top folder: left out
    bare.name = "/mnt/bare";
    ASSERT_EQ(source.roots.AddRootRecord(bare), DB_STATUS_SUCCESS);

    const std::int64_t mine = tables.AddRoot("/mnt/a\"b", "Local");
    TakeRecordedQueries();
    ASSERT_EQ(tables.roots.MergeFromTable(&source.roots, 0, nullptr), DB_STATUS_SUCCESS);
    const auto& remap = tables.roots.GetIdRemap();
    ASSERT_EQ(remap.size(), 2u);
    EXPECT_EQ(remap.at(quoted), mine);
    std::int64_t added = 0;
    ASSERT_EQ(tables.roots.FindRootByName("/mnt/new", added), DB_STATUS_SUCCESS);
    EXPECT_EQ(remap.at(fresh), added);
    EXPECT_EQ(tables.roots.FindRootByName("/mnt/bare", added), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(connection.lastEngineError, 0);
    for (const RecordedQuery& q : TakeRecordedQueries())
        EXPECT_NE(q.query.find("PADR("), std::string::npos) << q.query;

    // With a merge root, the root of a catalogue of one disc that this catalogue lacks comes in
    // as that root.
    TestConnection discConnection;
    FolderTables discCatalogue(discConnection);
    discCatalogue.CreateNew();
    const std::int64_t discRoot = discCatalogue.AddRoot("/media/cdrom", "Removable", "0042");
    CDBFolderRootRec disc;
    disc.name = "Disc 7";
    disc.rootType = "Ambryx";
    ASSERT_EQ(tables.roots.MergeWithRoot(&discCatalogue.roots, 0, &disc, nullptr), DB_STATUS_SUCCESS);
    EXPECT_GT(disc.folderRootId, 0);
    EXPECT_EQ(tables.roots.GetIdRemap().at(discRoot), disc.folderRootId);
}

TEST_F(FolderRootTest, ImportingTheDumpMakesEachRootWithItsTopFolder)
{
    const std::int64_t a = tables.AddRoot("/media/a", "Removable", "0001");
    const std::int64_t b = tables.AddRoot("//server", "Remote");
    xmlCatalog catalog;
    ASSERT_EQ(tables.roots.ExportTableToXml(&catalog, 0, nullptr), DB_STATUS_SUCCESS);
    std::unique_ptr<xmlCatalog> read = xmlCatalog::Read(catalog.Write().c_str());
    ASSERT_NE(read, nullptr);

    testsupport::TempDir target("lumvex-roots-import");
    const std::string folder = target.path() + "/";
    TestConnection importing(DB_MODE_SHARED, folder);
    FolderTables imported(importing);
    ASSERT_EQ(imported.roots.Create(), DB_STATUS_SUCCESS); // its old roots are replaced
    ASSERT_EQ(imported.roots.ImportTableFromXml((folder + "FolderRoot").c_str(), read->GetTable(0), 0, nullptr),
              DB_STATUS_SUCCESS);
    ASSERT_EQ(imported.shares.Create(), DB_STATUS_SUCCESS);
    imported.Open();
    const auto& remap = imported.roots.GetIdRemap();
    ASSERT_EQ(remap.size(), 2u);
    for (const std::int64_t old : {a, b}) {
        CDBFolderRootRec root;
        root.folderRootId = remap.at(old);
        ASSERT_EQ(imported.roots.GetRootRecord(root), DB_STATUS_SUCCESS);
        CDBFolderRootRec original;
        original.folderRootId = old;
        ASSERT_EQ(tables.roots.GetRootRecord(original), DB_STATUS_SUCCESS);
        EXPECT_EQ(root.name, original.name);
        EXPECT_EQ(root.catalogueRootPath, original.catalogueRootPath);
        std::int64_t top = 0;
        EXPECT_EQ(imported.folders.FindRootFolder(root.folderRootId, top), DB_STATUS_SUCCESS);
    }
}

TEST_F(FolderRootTest, ShareDefinitions)
{
    ShareDefinitionRecCollection empty;
    ASSERT_EQ(tables.shares.GetShareDefinitionList(empty), DB_STATUS_SUCCESS);
    EXPECT_EQ(empty.GetCount(), 0);

    CDBShareDefinitionRec share;
    share.name = std::string(100, 'n');
    share.password = "s3cret";
    share.shareType = 2;
    share.enableFreshDownload = 1;
    share.isRecursive = 1;
    share.pageTitle = "Holiday";
    ASSERT_EQ(tables.shares.AddShareDefinition(share), DB_STATUS_SUCCESS);
    CDBShareDefinitionRec read;
    ASSERT_EQ(tables.shares.GetShareDefinition(share.shareDefinitionId, read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.name, std::string(80, 'n'));
    EXPECT_TRUE(IsSharePasswordHash(read.password));
    EXPECT_EQ(read.password, share.password);
    EXPECT_TRUE(VerifySharePassword(read.password, "s3cret"));
    EXPECT_EQ(read.shareType, 2);
    EXPECT_EQ(read.enableFreshDownload, 1);
    EXPECT_EQ(read.isRecursive, 1);
    EXPECT_EQ(read.pageTitle, "Holiday");
    EXPECT_EQ(read.TS, share.TS);

    CDBShareDefinitionRec second;
    second.name = "second";
    ASSERT_EQ(tables.shares.AddShareDefinition(second), DB_STATUS_SUCCESS);
    ShareDefinitionRecCollection list;
    ASSERT_EQ(tables.shares.GetShareDefinitionList(list), DB_STATUS_SUCCESS);
    EXPECT_EQ(list.GetCount(), 2);
    ShareDefinitionRecCollection holding;
    holding.Add(second.shareDefinitionId, new CDBShareDefinitionRec);
    EXPECT_EQ(tables.shares.GetShareDefinitionList(holding), DB_STATUS_DUPLICATE_KEY);
    EXPECT_EQ(holding.GetCount(), 2);

    // A record never stored has no row to rewrite; a copy of a read record passes the time
    // stamp test and keeps the stored hash as it is.
    CDBShareDefinitionRec fresh;
    EXPECT_EQ(tables.shares.EditShareDefinition(fresh), DB_STATUS_NOT_FOUND);
    CDBShareDefinitionRec copy = read;
    copy.pageTitle = "Copied";
    ASSERT_EQ(tables.shares.EditShareDefinition(copy), DB_STATUS_SUCCESS);
    EXPECT_EQ(copy.password, read.password);
    ASSERT_EQ(tables.shares.GetShareDefinition(share.shareDefinitionId, read), DB_STATUS_SUCCESS);
    EXPECT_TRUE(VerifySharePassword(read.password, "s3cret"));

    // Another connection edits it first: the stale edit changes nothing and keeps no lock.
    TestConnection otherConnection(DB_MODE_SHARED, connection.GetDBPath());
    FolderTables other(otherConnection);
    other.Open();
    CDBShareDefinitionRec theirs = read;
    theirs.pageTitle = "Theirs";
    ASSERT_EQ(other.shares.EditShareDefinition(theirs), DB_STATUS_SUCCESS);
    read.TS = DBFileTime(read.TS.value - 20'000'000);
    read.pageTitle = "Mine";
    EXPECT_EQ(tables.shares.EditShareDefinition(read), DB_STATUS_ROW_CHANGED);
    theirs.pageTitle = "Theirs again";
    EXPECT_EQ(other.shares.EditShareDefinition(theirs), DB_STATUS_SUCCESS);

    // The dump leaves the password out.
    xmlCatalog catalog;
    ASSERT_EQ(tables.shares.ExportTableToXml(&catalog, 0, nullptr), DB_STATUS_SUCCESS);
    const std::string dump = catalog.Write();
    EXPECT_EQ(dump.find("s3cret"), std::string::npos);
    EXPECT_NE(dump.find("Theirs again"), std::string::npos);

    ASSERT_EQ(tables.shares.DeleteByID(second.shareDefinitionId), DB_STATUS_SUCCESS);
    EXPECT_EQ(tables.shares.GetShareDefinition(second.shareDefinitionId, read), DB_STATUS_NOT_FOUND);

    // Nor do the catalogue's files hold it.
    ASSERT_EQ(tables.shares.CloseTable(), DB_STATUS_SUCCESS);
    ASSERT_EQ(other.shares.CloseTable(), DB_STATUS_SUCCESS);
    for (const auto& file : std::filesystem::directory_iterator(connection.GetDBPath())) {
        std::ifstream in(file.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes.find("s3cret"), std::string::npos) << file.path();
    }
}

TEST(SharePasswordTest, SaltedHashFitsTheColumnAndVerifies)
{
    std::string first, second, kept, none;
    ASSERT_TRUE(StoredSharePassword("s3cret", &first));
    ASSERT_TRUE(StoredSharePassword("s3cret", &second));
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(VerifySharePassword(first, "s3cret"));
    EXPECT_TRUE(VerifySharePassword(second, "s3cret"));
    EXPECT_FALSE(VerifySharePassword(first, "S3cret"));
    EXPECT_FALSE(VerifySharePassword(first, ""));
    EXPECT_FALSE(VerifySharePassword(first, "s3cret "));
    ASSERT_TRUE(StoredSharePassword(first, &kept));
    EXPECT_EQ(kept, first);
    ASSERT_TRUE(StoredSharePassword("", &none));
    EXPECT_EQ(none, "");
    EXPECT_TRUE(VerifySharePassword("", "anything"));
    // A column of an older catalogue still holds the typed text.
    EXPECT_TRUE(VerifySharePassword("plain", "plain"));
    EXPECT_FALSE(VerifySharePassword("plain", "plai"));
    // Only the whole form counts as a hash.
    for (const std::string& text : {first.substr(0, 31), "$s1$" + std::string(28, '*'), "x" + first.substr(1)})
        EXPECT_FALSE(IsSharePasswordHash(text)) << text;
}

} // namespace
} // namespace tabletest
