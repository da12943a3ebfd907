// The catalogue object: tables repaired on connect, batches and their notices, packing and
// reindexing every table, copies and exports into another folder.

#include "catalogue/operations/tests/CatalogueFixture.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/SyncDeviceTables.h"
#include "catalogue/tables/ThumbTable.h"

#include "testsupport/Tools.h"

#include <algorithm>
#include <thread>

namespace cataloguetest {
namespace {

// What a fresh engine instance finds in a table's files: its tags and its record count.
struct TableFacts {
    std::vector<std::string> tags;
    long records = -1;
};

TableFacts FactsOf(const std::string& path)
{
    CODE4 engine;
    code4init(&engine);
    engine.errOpen = 0;
    TableFacts facts;
    if (DATA4* data = d4open(&engine, path.c_str())) {
        for (TAG4* tag = d4tagNext(data, nullptr); tag; tag = d4tagNext(data, tag))
            facts.tags.push_back(t4alias(tag));
        std::sort(facts.tags.begin(), facts.tags.end());
        facts.records = d4recCount(data);
        d4close(data);
    }
    code4initUndo(&engine);
    return facts;
}

TEST_F(CatalogueTest, AMissingThumbnailTableIsMadeAnewWithAWarning)
{
    std::filesystem::remove(File("Thumb2.dbf"));
    auto connection = Connect(DB_MODE_SHARED);
    ASSERT_TRUE(connection->IsConnected());
    EXPECT_EQ(FactsOf(File("Thumb2.dbf")).records, 0);
    const std::string log = NewLogText();
    EXPECT_NE(log.find("Error Type: 1055; Error Severity: Warning"), std::string::npos) << log;
    EXPECT_NE(log.find("Thumbnail Table Thumb2 is missing; it has been recreated as an empty table."),
              std::string::npos)
        << log;
    // The catalogue's creation made both tables without a word: nothing was lost then.
    EXPECT_EQ(log.find("Thumb1 is missing"), std::string::npos) << log;
    EXPECT_EQ(log.find("Thumb2 is missing"), log.rfind("Thumb2 is missing")) << log;
}

TEST_F(CatalogueTest, ADamagedThumbnailTableIsMadeAnewAndItsFilesAreKeptAside)
{
    const std::string damaged = ReadFile(File("Thumb1.dbf"));
    std::filesystem::remove(File("Thumb1.fpt")); // the table cannot be opened, nor its index made
    auto connection = Connect(DB_MODE_SHARED);
    ASSERT_TRUE(connection->IsConnected());
    EXPECT_EQ(FactsOf(File("Thumb1.dbf")).records, 0);
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Thumb1-damaged-", 0) == 0)
            kept.push_back(entry.path().filename().string());
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].substr(kept[1].size() - 4), ".dbf");
    EXPECT_EQ(ReadFile(folder + kept[1]), damaged);
    const std::string log = NewLogText();
    EXPECT_NE(log.find("Thumbnail Table Thumb1 is corrupted; it has been recreated as an empty table."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(kept[1]), std::string::npos) << log;
}

TEST_F(CatalogueTest, EveryTablesIndexIsMadeAgainWithItsTags)
{
    for (const std::string& name : CatalogueTables()) {
        const TableFacts before = FactsOf(File(name + ".dbf"));
        ASSERT_FALSE(before.tags.empty()) << name;
        std::filesystem::remove(File(name + ".cdx"));
        auto connection = Connect(DB_MODE_SHARED);
        EXPECT_TRUE(connection->IsConnected()) << name;
        connection.reset();
        EXPECT_EQ(FactsOf(File(name + ".dbf")).tags, before.tags) << name;
    }
}

TEST_F(CatalogueTest, BatchesOpenOnceAndOnlyOnSharedConnections)
{
    auto shared = Connect(DB_MODE_SHARED);
    EXPECT_EQ(shared->StartOptimization(0x100), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(shared->StartOptimization(DB_BATCH_ASSETS), DB_STATUS_SUCCESS);
    EXPECT_EQ(shared->IsOptimizationOn(), 1);
    EXPECT_EQ(shared->StartOptimization(DB_BATCH_FOLDERS), DB_STATUS_BATCH_OPEN);
    EXPECT_EQ(shared->EndOptimization(), DB_STATUS_SUCCESS);
    EXPECT_EQ(shared->IsOptimizationOn(), 0);
    shared.reset();
    for (int mode : {DB_MODE_READ_ONLY, DB_MODE_EXCLUSIVE}) {
        auto connection = Connect(mode);
        EXPECT_EQ(connection->StartOptimization(DB_BATCH_ASSETS), DB_STATUS_SUCCESS) << mode;
        EXPECT_EQ(connection->IsOptimizationOn(), 0) << mode;
        EXPECT_EQ(connection->EndOptimization(), DB_STATUS_SUCCESS) << mode;
    }
}

TEST_F(CatalogueTest, ABatchPostsOneNoticeOfItsWritesAtItsEnd)
{
    auto connection = Connect(DB_MODE_SHARED);
    CDBConnectionCore& core = connection->GetCore();
    ASSERT_EQ(connection->StartOptimization(DB_BATCH_ASSETS | DB_BATCH_CATEGORIES), DB_STATUS_SUCCESS);
    for (std::uint32_t mask : {1u, 2u, 32u})
        core.MarkChanged(mask);
    EXPECT_EQ(notices.TakeNext(), nullptr);
    ASSERT_EQ(connection->EndOptimization(), DB_STATUS_SUCCESS);
    std::unique_ptr<CDBChangeNotice> notice = notices.TakeNext();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetMask(), 35u);
    EXPECT_EQ(notice->GetPath(), folder);
    EXPECT_EQ(notices.TakeNext(), nullptr);

    ASSERT_EQ(connection->StartOptimization(DB_BATCH_FOLDERS), DB_STATUS_SUCCESS);
    ASSERT_EQ(connection->EndOptimization(), DB_STATUS_SUCCESS);
    EXPECT_EQ(notices.TakeNext(), nullptr) << "a batch without writes";

    core.SetNoticeSuppression(1);
    core.MarkChanged(255);
    EXPECT_EQ(notices.TakeNext(), nullptr) << "suppressed";
    core.SetNoticeSuppression(0);
    core.MarkChanged(16);
    notice = notices.TakeNext();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetMask(), 16u);
}

TEST_F(CatalogueTest, ABatchTableLockedByAnotherConnectionIsRefused)
{
    auto first = Connect(DB_MODE_SHARED);
    auto second = Connect(DB_MODE_SHARED);
    ASSERT_EQ(first->StartOptimization(DB_BATCH_FOLDERS), DB_STATUS_SUCCESS);
    EXPECT_EQ(second->StartOptimization(DB_BATCH_FOLDERS | DB_BATCH_ASSETS), DB_STATUS_LOCKED);
    EXPECT_EQ(second->IsOptimizationOn(), 0);
    // Record locks only: the batch does not lock the table whole.
    EXPECT_EQ(second->StartOptimization(DB_BATCH_FOLDERS | DB_BATCH_KEEP_RECORD_LOCKS), DB_STATUS_SUCCESS);
    EXPECT_EQ(second->EndOptimization(), DB_STATUS_SUCCESS);
    ASSERT_EQ(first->EndOptimization(), DB_STATUS_SUCCESS);
    EXPECT_EQ(second->StartOptimization(DB_BATCH_FOLDERS), DB_STATUS_SUCCESS);
}

TEST_F(CatalogueTest, PackingAndReindexingWalkEveryTable)
{
    auto connection = Connect(DB_MODE_EXCLUSIVE);
    CDBCatalog& catalog = *connection->GetCore().GetCatalog();
    CDBFileTypeRec gone;
    gone.name = "gone";
    ASSERT_EQ(catalog.FileType().AddRecord(gone), DB_STATUS_SUCCESS);
    ASSERT_EQ(catalog.FileType().DeleteByID(gone.fileTypeId), DB_STATUS_SUCCESS);
    const long before = d4recCount(catalog.FileType().GetDataHandle());

    // The client's side: every text until the job's final message.
    ProgressQueue queue(3);
    std::vector<std::string> texts;
    std::thread client([&] {
        while (std::unique_ptr<ProgressMessage> message = queue.Take()) {
            if (message->payload)
                texts.push_back(*static_cast<std::string*>(message->payload));
            queue.DisposePayload(*message);
        }
    });
    {
        CDBProgressStepper sink(&queue);
        EXPECT_EQ(catalog.PackAllTables(3, &sink), DB_STATUS_SUCCESS);
        EXPECT_EQ(catalog.PackAllMemos(4, &sink), DB_STATUS_SUCCESS);
        EXPECT_EQ(catalog.ReindexAllTables(5, &sink), DB_STATUS_SUCCESS);
        EXPECT_EQ(catalog.PackThumbnails(6, &sink), DB_STATUS_SUCCESS);
    }
    client.join();
    EXPECT_EQ(d4recCount(catalog.FileType().GetDataHandle()), before - 1);
    auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(has("3, Asset 表單打包中")) << texts.size();
    EXPECT_TRUE(has("3,完成"));
    EXPECT_TRUE(has("4,打包 SyncDevice 表單的備忘錄"));
    EXPECT_TRUE(has("5,重新索引 Thumb2 表單"));
    EXPECT_TRUE(has("5, JoinBackupAsset 表單打包中"));
    EXPECT_TRUE(has("6,打包縮圖資訊中 (這可能要花幾分鐘時間)"));
    connection.reset();
    for (const std::string& name : CatalogueTables())
        EXPECT_FALSE(FactsOf(File(name + ".dbf")).tags.empty()) << name;
}

TEST_F(CatalogueTest, ACopyTakesSyncShareAndBackupTablesAsStructureOnly)
{
    auto connection = Connect(DB_MODE_EXCLUSIVE);
    CDBCatalog& catalog = *connection->GetCore().GetCatalog();
    CDBSyncDeviceRec device;
    device.name = "phone";
    auto* devices = static_cast<CDBSyncDeviceTable*>(catalog.GetTable(DBTableKind::SyncDevice));
    ASSERT_EQ(devices->AddRecord(device), DB_STATUS_SUCCESS);

    const std::string target = dir.file("copy/inner");
    ASSERT_EQ(catalog.CopyCatalogToFolder(target.c_str(), 0, 0, 0, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(FactsOf(target + "/SyncDevice.dbf").records, 0);
    EXPECT_EQ(FactsOf(target + "/FileType.dbf").records, 2);
    EXPECT_GT(FactsOf(target + "/FieldSetField.dbf").records, 0);
    for (const char* name : {"JoinSyncDeviceAsset", "ShareDefinition", "BackupRoot", "BackupUnit", "JoinBackupAsset",
                             "Config", "Asset", "AssetExif"})
        EXPECT_FALSE(FactsOf(target + "/" + name + ".dbf").tags.empty()) << name;
    EXPECT_EQ(FactsOf(target + "/Config.dbf").records, 1);
}

TEST_F(CatalogueTest, AnExportWritesItsFolderTextsAlsoWhenItFails)
{
    auto connection = Connect(DB_MODE_EXCLUSIVE);
    CDBCatalog& catalog = *connection->GetCore().GetCatalog();
    const char* kRead = R"(
import configparser, sys
c = configparser.ConfigParser()
c.optionxform = str
c.read(sys.argv[1], encoding='utf-8')
print(c['ExportInfo']['MyDocuments'] + '|' + c['ExportInfo']['Desktop'])
)";
    const std::string good = dir.file("export");
    ASSERT_EQ(catalog.ExportCatalogToFolder(0, good.c_str(), nullptr, 0, "/home/u/文件", "/home/u/Desktop", nullptr),
              DB_STATUS_SUCCESS);
    EXPECT_EQ(testsupport::RunToolAnswer({"/usr/bin/python3", "-c", kRead, good + "/ExportInfo.ini"}).output,
              "/home/u/文件|/home/u/Desktop\n");
    for (const char* name : {"Folder", "FolderRoot", "Thumb1", "Thumb2", "LookupValueItem", "JoinCategoryAsset"})
        EXPECT_FALSE(FactsOf(good + "/" + name + ".dbf").tags.empty()) << name;

    // A folder in the way of a table's file makes the export fail.
    const std::string bad = dir.file("export-bad");
    std::filesystem::create_directories(bad + "/CategoryRoot.dbf");
    EXPECT_NE(catalog.ExportCatalogToFolder(0, bad.c_str(), nullptr, 0, "D", "E", nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(testsupport::RunToolAnswer({"/usr/bin/python3", "-c", kRead, bad + "/ExportInfo.ini"}).output, "D|E\n");
}

TEST_F(CatalogueTest, DiscCataloguesAreToldByTheirFirstRootAndConfig)
{
    EXPECT_EQ(CDBCatalog::IsDiscCatalog(folder.c_str()), 0);
    EXPECT_EQ(CDBCatalog::GetDiscVersion(folder.c_str()), 4);
    EXPECT_EQ(CDBCatalog::GetDiscVersion(dir.file("none").c_str()), 0);
    {
        auto connection = Connect(DB_MODE_EXCLUSIVE);
        CDBFolderRootRec root;
        root.name = "CD_2003";
        root.rootType = "Removable";
        std::int64_t top = 0;
        CDBCatalog& catalog = *connection->GetCore().GetCatalog();
        ASSERT_EQ(catalog.FolderRoot().AddFolderRoot(&catalog.Folder(), &root, top), DB_STATUS_SUCCESS);
    }
    EXPECT_EQ(CDBCatalog::IsDiscCatalog(folder.c_str()), 1);
}

} // namespace
} // namespace cataloguetest
