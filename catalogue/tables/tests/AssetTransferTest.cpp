// Moving asset rows between catalogues: the table-dump export of a selection with its keyword
// rows, category joins and folders, and the merge of another catalogue's assets with their
// folder, file type and image type ids translated.

#include "catalogue/tables/AssetMoveTable.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/ShareDefinitionTable.h"
#include "catalogue/tables/SyncDeviceTables.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/tests/AssetFolderFixture.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace tabletest {
namespace {

// A Folder or FileType table whose merge remap a test sets.
template <class Base> struct Remapped : Base {
    using Base::Base;
    void Map(std::int64_t from, std::int64_t to) { this->idRemap_[from] = to; }
};

// Appends a keyword row of the asset as it stands: the test's assets are not all in the catalogue,
// so AddRecord would refuse them.
void AddKeywordRow(CDBLookupValueItemTable& keywords, std::int64_t assetId)
{
    DATA4* d = keywords.GetDataHandle();
    ASSERT_EQ(d4appendStart(d, 0), r4success);
    d4blank(d);
    keywords.SetFieldInt64(keywords.FindColumn("ASSET_ID"), assetId);
    ASSERT_EQ(d4append(d), r4success);
    d4unlock(d);
}

class AssetExportTest : public AssetFolderTest {
protected:
    void SetUp() override
    {
        AssetFolderTest::SetUp();
        connection.SetTable(DBTableKind::JoinCategoryAsset, &joins);
        connection.SetTable(DBTableKind::JoinSyncDeviceAsset, &sync);
        for (CDBTableBase* t : std::initializer_list<CDBTableBase*>{&joins, &sync}) {
            ASSERT_EQ(t->Create(), DB_STATUS_SUCCESS);
            ASSERT_EQ(t->Open(0), DB_STATUS_SUCCESS);
        }
    }
    // The record count of each Table element, by name.
    static std::map<std::string, int> Counts(const xmlCatalog& document)
    {
        std::map<std::string, int> counts;
        for (std::int32_t i = 0; i < document.GetTableCount(); ++i)
            counts[document.GetTable(i)->GetName()] = document.GetTable(i)->GetRecordCount();
        return counts;
    }

    LookupValueItemRows& keywords = neighbours.values;
    CDBJoinCategoryAssetTable joins{&connection};
    CDBJoinSyncDeviceAssetTable sync{&connection};
};

TEST_F(AssetExportTest, SelectionsByAssetFolderAndRoot)
{
    const std::int64_t trips = Folder("/trips"), rome = Folder("/trips/rome");
    const std::int64_t a = Add("a.jpg", trips);
    Add("b.jpg", rome);
    Add("c.jpg", top);
    AddKeywordRow(keywords, a);
    AddKeywordRow(keywords, a);
    AddKeywordRow(keywords, 999);

    struct Case {
        int kind;
        std::vector<std::int64_t> ids;
        int assets, keywordRows, folders;
    } const cases[] = {
        {2, {}, 5, 2, 3},          // no ids: every asset (three files, two folder entries)
        {2, {trips}, 2, 2, 1},     // a.jpg and the entry of rome
        {1, {EntryOf(trips)}, 4, 2, 3}, // the entry, a.jpg, rome's entry and b.jpg
        {3, {root}, 5, 2, 3},
        {3, {root + 1}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        xmlCatalog document;
        ASSERT_EQ(asset.ExportAssetsToXml(&document, c.kind, c.ids.data(), static_cast<int>(c.ids.size()), 1, nullptr),
                  DB_STATUS_SUCCESS)
            << c.kind;
        auto counts = Counts(document);
        EXPECT_EQ(counts["Asset"], c.assets) << c.kind << " " << c.ids.size();
        EXPECT_EQ(counts["LookupValueItem"], c.keywordRows) << c.kind << " " << c.ids.size();
        EXPECT_EQ(counts["Folder"], c.folders) << c.kind << " " << c.ids.size();
    }

    connection.SetTable(DBTableKind::JoinSyncDeviceAsset, nullptr);
    xmlCatalog document;
    EXPECT_EQ(asset.ExportAssetsToXml(&document, 2, nullptr, 0, 1, nullptr), DB_STATUS_TABLE_MISSING);
    EXPECT_EQ(document.GetTableCount(), 0);
}

TEST_F(AssetExportTest, EachTableIsAnnouncedInTurnAndARefusedPostCancels)
{
    const std::int64_t a = Add("a.jpg", Folder("/trips"));
    AddKeywordRow(keywords, a);
    // The client takes the texts of the job's messages until the job ends, or, with closeAfter,
    // closes the queue (cancels) after that many.
    auto exportWith = [&](std::size_t closeAfter, xmlCatalog& document,
                          std::vector<std::pair<std::string, int>>& posts) {
        ProgressQueue queue(4);
        std::thread client([&] {
            void* payload = nullptr;
            int status = 0, progress = 0;
            while (queue.Receive(payload, status, progress) && status == 0) {
                std::unique_ptr<std::string> text(static_cast<std::string*>(payload));
                posts.emplace_back(text ? *text : "", progress);
                if (posts.size() == closeAfter) {
                    queue.Close();
                    return;
                }
            }
        });
        const int status = asset.ExportAssetsToXml(&document, 1, &a, 1, 10, &queue);
        queue.Post(nullptr, DB_SERVICE_SUCCESS, 100);
        client.join();
        return status;
    };
    auto announced = [](const std::string& alias) { return "匯出 " + alias + " 表單至文字檔"; };

    xmlCatalog document;
    std::vector<std::pair<std::string, int>> posts;
    ASSERT_EQ(exportWith(0, document, posts), DB_STATUS_SUCCESS);
    EXPECT_EQ(posts, (std::vector<std::pair<std::string, int>>{{announced(asset.GetAlias()), 10},
                                                               {announced(keywords.GetAlias()), 11},
                                                               {announced(joins.GetAlias()), 12},
                                                               {announced("Folder"), 13}}));
    EXPECT_EQ(document.GetTableCount(), 4);

    // Cancelled after the first message: the job stops at its next refused post.
    xmlCatalog cancelled;
    posts.clear();
    EXPECT_EQ(exportWith(1, cancelled, posts), DB_STATUS_CANCELLED);
    EXPECT_LT(cancelled.GetTableCount(), 4);
}

TEST_F(AssetExportTest, ImportNeedsTheFolderTableBesideTheImportedFile)
{
    const std::int64_t trips = Folder("/trips");
    Add("a.jpg", trips);
    xmlCatalog document;
    ASSERT_EQ(asset.ExportAssetsToXml(&document, 2, nullptr, 0, 1, nullptr), DB_STATUS_SUCCESS);
    xmlTable* assets = document.GetTable(0);
    ASSERT_STREQ(assets->GetName(), "Asset");

    // Beside the catalogue's own Folder table: the rows come in with their folders (no merge
    // remapped them).
    const std::string path = connection.Path("Imported");
    ASSERT_EQ(asset.ImportTableFromXml(path.c_str(), assets, 0, nullptr), DB_STATUS_SUCCESS)
        << connection.lastEngineError << " " << connection.lastEngineText;
    DATA4* imported = d4open(connection.GetCodeBase(), path.c_str());
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(d4recCount(imported), 2);
    ASSERT_EQ(d4go(imported, 2), r4success);
    EXPECT_EQ(f4double(d4field(imported, "FOLDER_ID")), static_cast<double>(trips));
    d4close(imported);

    const std::string elsewhere = connection.Path("nowhere/Imported");
    EXPECT_NE(asset.ImportTableFromXml(elsewhere.c_str(), assets, 0, nullptr), DB_STATUS_SUCCESS);
}

TEST_F(AssetExportTest, PartialCataloguesHoldTheSelectionWithItsFoldersAndRoots)
{
    const std::int64_t trips = Folder("/trips"), rome = Folder("/trips/rome");
    const std::int64_t a = Add("a.jpg", trips), b = Add("b.jpg", rome);
    Add("c.jpg", top);
    AddKeywordRow(keywords, b);
    AddKeywordRow(keywords, a);

    testsupport::TempDir output{"lumvex-partial"};
    // The names of the rows of a written file, as dbf_dump reads them.
    auto names = [&](const std::string& folder, const std::string& table, const char* column) {
        std::string text = testsupport::RunTool(
            {"/usr/bin/perl", "/usr/bin/dbf_dump", "--fs", "|", "--fields", column, folder + table + ".dbf"}, "",
            output.file("dump.txt"));
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const std::string all = output.path() + "/all/", some = output.path() + "/some/";
    std::filesystem::create_directories(all);
    std::filesystem::create_directories(some);

    // Count 0: every asset, with its ids.
    ASSERT_EQ(asset.CopyAssetSubset(all.c_str(), 1, nullptr, 0, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(names(all, "Asset", "NAME"), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "rome", "trips"}));
    EXPECT_EQ(names(all, "Folder", "NAME").size(), 3u);
    EXPECT_EQ(names(all, "LookupValueItem", "ASSET_ID").size(), 2u);

    // The assets of rome: the folder comes with the folders above it and its root.
    const std::int64_t folderIds[] = {rome};
    ASSERT_EQ(asset.CopyAssetSubset(some.c_str(), 2, folderIds, 1, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(names(some, "Asset", "NAME"), (std::vector<std::string>{"b.jpg"}));
    EXPECT_EQ(names(some, "Asset", "ASSET_ID"), (std::vector<std::string>{std::to_string(b)}));
    EXPECT_EQ(names(some, "Folder", "NAME"), (std::vector<std::string>{"\\", "rome", "trips"}));
    EXPECT_EQ(names(some, "FolderRoot", "NAME"), (std::vector<std::string>{"/photos"}));
    EXPECT_EQ(names(some, "LookupValueItem", "ASSET_ID"), (std::vector<std::string>{std::to_string(b)}));

    connection.SetTable(DBTableKind::LookupValueItem, nullptr);
    EXPECT_EQ(asset.CopyAssetSubset(some.c_str(), 1, nullptr, 0, nullptr), DB_STATUS_TABLE_MISSING);
}

TEST_F(AssetExportTest, MovedAssetsAreWrittenAtTheirTargetsWithNewIds)
{
    IdTable categories{&connection, "Category", "CAT_ID"};
    CDBAssetMoveTable moves{&connection};
    connection.SetTable(DBTableKind::Category, &categories);
    connection.SetTable(DBTableKind::AssetMoveWork, &moves);
    ASSERT_EQ(categories.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(categories.Open(0), DB_STATUS_SUCCESS);
    ASSERT_EQ(moves.Create(), DB_STATUS_SUCCESS);
    const std::int64_t trips = Folder("/trips");
    const std::int64_t a = Add("DSC_0001.JPG", trips);
    Add("stays.jpg", trips);
    AddKeywordRow(keywords, a);
    AssetMoveEntry entry;
    entry.assetId = a;
    entry.sourceLocation = "/photos/trips/DSC_0001.JPG";
    entry.targetLocation = "/photos/trips/img_001.jpg";
    ASSERT_EQ(moves.AddEntries(&entry, 1), DB_STATUS_SUCCESS);

    testsupport::TempDir output{"lumvex-moved"};
    const std::string folder = output.path() + "/";
    ASSERT_EQ(asset.WriteMovedAssets(folder.c_str(), 0, 0, 0, nullptr, nullptr), DB_STATUS_SUCCESS)
        << connection.lastEngineError << " " << connection.lastEngineText;

    // The written catalogue: the asset numbered anew under its target name, in the target's
    // folder of the written Folder table, below the same root.
    DATA4* written = d4open(connection.GetCodeBase(), (folder + "Asset").c_str());
    ASSERT_NE(written, nullptr);
    ASSERT_EQ(d4recCount(written), 1);
    ASSERT_EQ(d4go(written, 1), r4success);
    const auto newId = static_cast<std::int64_t>(f4double(d4field(written, "ASSET_ID")));
    const auto folderId = static_cast<std::int64_t>(f4double(d4field(written, "FOLDER_ID")));
    EXPECT_EQ(std::string(f4str(d4field(written, "NAME"))).substr(0, 12), "img_001.jpg ");
    EXPECT_NE(newId, a);
    d4close(written);
    DATA4* writtenFolders = d4open(connection.GetCodeBase(), (folder + "Folder").c_str());
    ASSERT_NE(writtenFolders, nullptr);
    EXPECT_EQ(d4recCount(writtenFolders), 2); // the root's top folder and trips
    ASSERT_EQ(d4go(writtenFolders, 2), r4success);
    EXPECT_EQ(static_cast<std::int64_t>(f4double(d4field(writtenFolders, "FOLDER_ID"))), folderId);
    d4close(writtenFolders);
    DATA4* writtenKeywords = d4open(connection.GetCodeBase(), (folder + "LookupValueItem").c_str());
    ASSERT_NE(writtenKeywords, nullptr);
    ASSERT_EQ(d4recCount(writtenKeywords), 1);
    ASSERT_EQ(d4go(writtenKeywords, 1), r4success);
    EXPECT_EQ(static_cast<std::int64_t>(f4double(d4field(writtenKeywords, "ASSET_ID"))), newId);
    d4close(writtenKeywords);
    // The move row knows the new id and the target folder.
    ASSERT_EQ(d4top(moves.GetDataHandle()), r4success);
    EXPECT_EQ(moves.GetFieldInt64(moves.FindColumn("NWASSET_ID")), newId);
    EXPECT_EQ(moves.GetFieldInt64(moves.FindColumn("FOLDER_ID")), folderId);

    // A target that is not an absolute path names no folder.
    ASSERT_EQ(moves.CloseTable(), DB_STATUS_SUCCESS);
    ASSERT_EQ(moves.Create(), DB_STATUS_SUCCESS);
    entry.targetLocation = "trips/img_001.jpg";
    ASSERT_EQ(moves.AddEntries(&entry, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(asset.WriteMovedAssets(folder.c_str(), 0, 0, 0, nullptr, nullptr), DB_STATUS_BAD_LOCATION);
    connection.SetTable(DBTableKind::AssetMoveWork, nullptr);
    EXPECT_EQ(asset.WriteMovedAssets(folder.c_str(), 0, 0, 0, nullptr, nullptr), DB_STATUS_NO_MOVE_TABLE);
}

// One catalogue of the merge: roots, folders (with a settable remap), two file types and the
// Asset family, with one local root "/photos".
struct MergeCatalogue {
    MergeCatalogue()
    {
        EXPECT_EQ(MakeNeighbours(connection, neighbours), DB_STATUS_SUCCESS);
        connection.SetTable(DBTableKind::Asset, &asset);
        connection.SetTable(DBTableKind::FileType, &fileTypes);
        connection.SetTable(DBTableKind::Folder, &folders);
        connection.SetTable(DBTableKind::FolderRoot, &roots);
        connection.SetTable(DBTableKind::ShareDefinition, &shares);
        connection.SetTable(DBTableKind::JoinCategoryAsset, &joins);
        for (CDBTableBase* t :
             std::initializer_list<CDBTableBase*>{&roots, &folders, &shares, &fileTypes, &joins, &asset}) {
            EXPECT_EQ(t->Create(), DB_STATUS_SUCCESS);
            EXPECT_EQ(t->Open(0), DB_STATUS_SUCCESS);
        }
        fileTypes.Append();
        fileTypes.Append();
        CDBFolderRootRec r;
        r.name = r.systemPath = "/photos";
        r.rootType = "Local";
        std::int64_t topId = 0;
        EXPECT_EQ(roots.AddFolderRoot(&folders, &r, topId), DB_STATUS_SUCCESS);
        int created = 0;
        EXPECT_EQ(folders.ResolvePath(r.folderRootId, "/trips", true, false, created, trips, &asset),
                  DB_STATUS_SUCCESS);
        top = topId;
    }
    std::int64_t Add(const std::string& name, const std::string& caption)
    {
        CDBAssetRec r;
        r.name = name;
        r.folderId = trips;
        r.fileTypeId = 2;
        r.caption = caption;
        r.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME | ASSET_FIELD_CAPTION;
        EXPECT_EQ(asset.AddRecord(r), DB_STATUS_SUCCESS);
        return r.assetId;
    }
    CDBAssetRec Read(const std::string& name)
    {
        CDBAssetRec r;
        std::int64_t id = 0;
        EXPECT_EQ(asset.FindAssetByName(trips, name.c_str(), id), DB_STATUS_SUCCESS) << name;
        EXPECT_EQ(asset.ReadAssetRecord(r, ASSET_FIELD_CAPTION | ASSET_FIELD_IMAGE_TYPE | ASSET_FIELD_NAME, 0),
                  DB_STATUS_SUCCESS);
        return r;
    }

    TestConnection connection;
    AssetCatalogueDouble neighbours{&connection};
    CDBFolderRootTable roots{&connection};
    Remapped<CDBFolderTable> folders{&connection};
    CDBShareDefinitionTable shares{&connection};
    CDBJoinCategoryAssetTable joins{&connection};
    Remapped<IdTable> fileTypes{&connection, "FileType", "FILE_TP_ID"};
    CDBAssetTable asset{&connection, &neighbours};
    std::int64_t top = 0;
    std::int64_t trips = 0;
};

class AssetMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.Add("b.jpg", "from the source");
        source.Add("a.jpg", "new");
        target.Add("b.jpg", "mine");
        target.folders.Map(source.top, target.top);
        target.folders.Map(source.trips, target.trips);
        for (int type : {1, 2})
            target.fileTypes.Map(type, type);
        jpeg = target.neighbours.listItems.AddItem(1, "3", "JPEG");
        ASSERT_EQ(target.asset.SetImageTypeMap(&imageTypes), DB_STATUS_SUCCESS);
    }

    MergeCatalogue source;
    MergeCatalogue target;
    const ImageTypeMap imageTypes{{"jpg", 3}};
    std::int64_t jpeg = 0;
};

TEST_F(AssetMergeTest, NewAssetsAreAddedAndExistingOnesUpdatedWithTranslatedIds)
{
    ASSERT_EQ(target.asset.MergeFromTable(&source.asset, 0x4, nullptr), DB_STATUS_SUCCESS);
    const CDBAssetRec added = target.Read("a.jpg"), updated = target.Read("b.jpg");
    EXPECT_EQ(added.caption, "new");
    EXPECT_EQ(added.imageType, jpeg); // image type 0 takes its extension's
    EXPECT_EQ(updated.caption, "from the source");
    EXPECT_EQ(updated.name, "b.jpg");
    // Both lie on a local root with an image type: a new scan for each.
    std::unique_ptr<Int64IdList> reScan = target.asset.TakeReScanList();
    ASSERT_TRUE(reScan);
    std::vector<std::int64_t> ids(reScan->Data(), reScan->Data() + reScan->Count());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{updated.assetId, added.assetId}));
    EXPECT_EQ(target.asset.GetIdRemap().size(), 3u); // the trips entry too
}

TEST_F(AssetMergeTest, KeywordItemsAreTranslatedThroughTheListItemMerge)
{
    // The target's list items as their merge left them, beside the catalogue's own.
    Remapped<IdTable> items{&target.connection, "MergedItems", "LLITEM_ID"};
    ASSERT_EQ(items.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(items.Open(0), DB_STATUS_SUCCESS);
    for (int i = 0; i < 42; ++i)
        items.Append();
    target.connection.SetTable(DBTableKind::LookupListItem, &items);
    items.Map(9, 42); // item 11 was not merged: it becomes 0, which names no keyword row
    const CDBFieldSetFieldRec* keywords = source.neighbours.fields.FindByClient(kClientKeywords, 0);
    ASSERT_NE(keywords, nullptr);
    std::int64_t sourceA = 0;
    ASSERT_EQ(source.asset.FindAssetByName(source.trips, "a.jpg", sourceA), DB_STATUS_SUCCESS);
    ASSERT_EQ(source.neighbours.values.AddRecord(sourceA, keywords->fieldId, 9), DB_STATUS_SUCCESS);
    ASSERT_EQ(source.neighbours.values.AddRecord(sourceA, keywords->fieldId, 11), DB_STATUS_SUCCESS);

    ASSERT_EQ(target.asset.MergeFromTable(&source.asset, 0, nullptr), DB_STATUS_SUCCESS);
    const CDBAssetRec added = target.Read("a.jpg");
    EXPECT_EQ(target.neighbours.values.Items(added.assetId, keywords->fieldId), (std::vector<std::int64_t>{42}));
    // Image type 0 still takes its extension's: the record's own columns travel in the record.
    EXPECT_EQ(added.imageType, jpeg);
}

TEST_F(AssetMergeTest, LookupItemValuesAreTranslatedAndOtherValuesCopied)
{
    Remapped<IdTable> items{&target.connection, "MergedItems", "LLITEM_ID"};
    ASSERT_EQ(items.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(items.Open(0), DB_STATUS_SUCCESS);
    for (int i = 0; i < 42; ++i)
        items.Append();
    target.connection.SetTable(DBTableKind::LookupListItem, &items);
    items.Map(9, 42);
    std::int64_t tableId = 0;
    ASSERT_EQ(source.neighbours.tables.FindByName("AssetExif", tableId), DB_STATUS_SUCCESS);
    const CDBFieldSetFieldRec* orientation = source.neighbours.fields.FindByClient(kClientOrientation, tableId);
    const CDBFieldSetFieldRec* make = source.neighbours.fields.FindByClient(kClientMake, tableId);
    ASSERT_TRUE(orientation && make);
    ASSERT_NE(orientation->lookupListId, 0);

    // The source's c.jpg with an orientation item and a camera make.
    CDBAssetRec r;
    r.name = "c.jpg";
    r.folderId = source.trips;
    r.fileTypeId = 2;
    r.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME;
    DBTypedValue* item = DBTypedValue::MakeOfType(orientation->dataType, orientation->fieldId);
    DBTypedValue* text = DBTypedValue::MakeOfType(make->dataType, make->fieldId);
    r.GetOrCreateFieldValues()->AddValue(item);
    r.GetOrCreateFieldValues()->AddValue(text);
    item->SetQword(9);
    text->SetString("Canon");
    ASSERT_EQ(source.asset.AddRecord(r), DB_STATUS_SUCCESS);

    ASSERT_EQ(target.asset.MergeFromTable(&source.asset, 0, nullptr), DB_STATUS_SUCCESS);
    const CDBAssetRec merged = target.Read("c.jpg");
    DBTypedValueSet values;
    values.AddValue(DBTypedValue::MakeOfType(orientation->dataType, orientation->fieldId));
    values.AddValue(DBTypedValue::MakeOfType(make->dataType, make->fieldId));
    Int64IdList fieldIds;
    fieldIds.Add(orientation->fieldId);
    fieldIds.Add(make->fieldId);
    ASSERT_EQ(target.asset.ReadTypedValues(&values, fieldIds, merged.assetId), DB_STATUS_SUCCESS);
    EXPECT_EQ(values.Find(orientation->fieldId)->GetInt64(), 42);
    EXPECT_STREQ(values.Find(make->fieldId)->GetStringPtr(), "Canon");
}

TEST_F(AssetMergeTest, KeepExistingLeavesTheirColumnsAndUnmappedFoldersFail)
{
    ASSERT_EQ(target.asset.MergeFromTable(&source.asset, DB_MERGE_KEEP_EXISTING, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(target.Read("b.jpg").caption, "mine");
    EXPECT_EQ(target.Read("a.jpg").caption, "new");
    EXPECT_FALSE(target.asset.TakeReScanList()); // no re-scan asked

    // A source folder that the folder merge did not map: no row has id 0.
    MergeCatalogue fresh;
    fresh.fileTypes.Map(1, 1);
    fresh.fileTypes.Map(2, 2);
    EXPECT_EQ(fresh.asset.MergeFromTable(&source.asset, 0, nullptr), DB_STATUS_REFERENCE_MISSING);
}

} // namespace
} // namespace tabletest
