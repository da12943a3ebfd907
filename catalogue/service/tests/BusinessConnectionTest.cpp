// The service over the business layer's real connections: a first start creates the catalogue
// and the next opens it, other readers of the format read the files it made, and requests reach
// the tables through the facade.

#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/CommunicationLayer.h"

#include "catalogue/operations/LegacyCatalogConverter.h"
#include "catalogue/tables/ProgressQueue.h"

#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace business_connection_test {

namespace {

class BusinessConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(ThreadLib::Initialize(), 0u);
        manager.SetConnectionFactory(BusinessConnectionFactory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager.SetTiming(timing);
        ASSERT_EQ(layer.Start(nullptr), 1);
    }
    void TearDown() override
    {
        layer.Shutdown();
        ThreadLib::Shutdown();
    }

    // The named columns of every row of the table in the catalogue folder, as dbf_dump prints
    // them.
    std::string Dump(const std::string& table, const std::string& fields, const std::string& catalogue = "Main")
    {
        return testsupport::RunTool({"/usr/bin/perl", "/usr/bin/dbf_dump", "--fs", "|", "--fields", fields,
                                     folder.file(catalogue + "/" + table + ".dbf")},
                                    "", folder.file("dump.txt"));
    }

    // A new catalogue with count assets in one folder, written in one batch; the asset ids.
    std::vector<std::int64_t> CatalogueOf(int count)
    {
        EXPECT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
        CDBFolderRootRec root;
        root.name = "/media";
        root.systemPath = "/media";
        root.rootType = "Local";
        std::int64_t top = 0;
        EXPECT_EQ(layer.AddFolderRoot(&db, &root, &top), DB_SERVICE_SUCCESS);
        int created = 0;
        std::int64_t folderId = 0;
        EXPECT_EQ(layer.GetFolderID(&db, root.folderRootId, "/media/trips", 1, 0, &created, &folderId),
                  DB_SERVICE_SUCCESS);
        int ticket = 0;
        EXPECT_EQ(layer.OpenOptimizedConnection(&db, 1, &ticket), DB_SERVICE_SUCCESS);
        db.SetConnectionMode(ticket);
        std::vector<std::int64_t> ids;
        for (int i = 0; i < count; ++i) {
            CDBAssetRec asset;
            asset.folderId = folderId;
            asset.name = "P" + std::to_string(1000 + i) + ".jpg";
            asset.fileTypeId = 2;
            EXPECT_EQ(layer.AddAsset(&db, &asset), DB_SERVICE_SUCCESS);
            ids.push_back(asset.assetId);
        }
        EXPECT_EQ(layer.CloseOptimizedConnection(&db), DB_SERVICE_SUCCESS);
        db.SetConnectionMode(0);
        return ids;
    }

    static std::size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

    testsupport::TempDir folder{"lumvex-service-business"};
    ChangeNoticeQueue queue;
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};
    CLocalDatabase db{folder.file("Main"), &layer.GetProtocols()};
};

// What a job's callback was told: each call's status, progress and done flag.
struct ProgressRecord {
    struct Call {
        int status;
        int progress;
        int done;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Call> calls;

    static int Text(void* user, const AsyncStatusRecord* status, const char*, int done)
    {
        auto* self = static_cast<ProgressRecord*>(user);
        std::lock_guard hold(self->lock);
        self->calls.push_back({status->status, status->progress, done});
        self->changed.notify_all();
        return 0;
    }
    bool Done()
    {
        std::lock_guard hold(lock);
        return !calls.empty() && calls.back().done;
    }
};

bool WaitFor(ProgressRecord& record)
{
    std::unique_lock hold(record.lock);
    return record.changed.wait_for(hold, std::chrono::seconds(60),
                                   [&] { return !record.calls.empty() && record.calls.back().done; });
}

} // namespace

TEST_F(BusinessConnectionTest, TheFirstStartCreatesTheCatalogueAndTheSecondOpensIt)
{
    EXPECT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
    for (const char* table : {"Config", "Asset", "Folder", "FolderRoot", "ThumbDefn"})
        EXPECT_TRUE(std::filesystem::exists(folder.file(std::string("Main/") + table + ".dbf"))) << table;
    EXPECT_TRUE(std::filesystem::exists(folder.file("Main/ver.bin")));
    EXPECT_EQ(manager.GetPoolCount(), 0u) << "the creating connection is not parked";

    EXPECT_EQ(layer.CreateCatalog(&db), 622);
    layer.ReleaseIdleConnections(&db);
    EXPECT_EQ(manager.GetPoolCount(), 0u);

    // The default records the creation wrote, read by another reader of the format.
    EXPECT_EQ(Dump("ThumbDefn", "WIDTH,HEIGHT"), "240|240\n120|120\n");
}

TEST_F(BusinessConnectionTest, RequestsReachTheTablesAndCallsNotOfferedSaySo)
{
    ASSERT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);

    CDBFolderRootRec root;
    root.name = "/media";
    root.systemPath = "/media";
    root.rootType = "Local";
    std::int64_t top = 0;
    ASSERT_EQ(layer.AddFolderRoot(&db, &root, &top), DB_SERVICE_SUCCESS);
    int created = 0;
    std::int64_t folderId = 0;
    ASSERT_EQ(layer.GetFolderID(&db, root.folderRootId, "/media/trips", 1, 0, &created, &folderId), DB_SERVICE_SUCCESS);
    EXPECT_EQ(created, 1);

    CDBAssetRec asset;
    asset.folderId = folderId;
    asset.name = "Beach.jpg";
    asset.fileTypeId = 2;
    ASSERT_EQ(layer.AddAsset(&db, &asset), DB_SERVICE_SUCCESS);
    std::int64_t found = 0;
    EXPECT_EQ(layer.GetAssetID(&db, folderId, "Beach.jpg", &found), DB_SERVICE_SUCCESS);
    EXPECT_EQ(found, asset.assetId);
    EXPECT_EQ(layer.GetAssetID(&db, folderId, "beach.jpg", &found), DB_STATUS_NOT_FOUND) << "names are exact";

    ResultArray<CDBFolderRootRec> roots;
    ASSERT_EQ(layer.GetFolderRootList(&db, &roots), DB_SERVICE_SUCCESS);
    ASSERT_EQ(roots.Count(), 1);
    EXPECT_EQ(roots[0].name, "/media");
    EXPECT_EQ(Dump("Asset", "NAME"), "Beach.jpg\n");
    // Nothing merged: no re-scan list is pending.
    std::unique_ptr<Int64IdList> reScan = std::make_unique<Int64IdList>();
    EXPECT_EQ(layer.GetReScanVector(&db, &reScan), DB_SERVICE_SUCCESS);
    EXPECT_EQ(reScan, nullptr);

    // A call the business layer does not offer says so.
    EXPECT_EQ(layer.GetProtocols().RemoveFieldFromDefn(&db, 1, 2), DB_STATUS_NOT_SUPPORTED);
}

// A user field is a column of the Asset file, as another reader of the format sees it, from its
// adding to its deleting.
TEST_F(BusinessConnectionTest, UserFieldsAddAndDropTheirAssetColumnsThroughTheRequests)
{
    CatalogueOf(1);
    CollectionClass<CDBFieldSetFieldRec> fields(true);
    auto* place = new CDBFieldSetFieldRec;
    place->displayName = "Place";
    place->dataType = 5;
    place->size = 20;
    place->isIndexed = 1;
    ASSERT_TRUE(fields.Add(1, place));
    auto* copies = new CDBFieldSetFieldRec;
    copies->displayName = "Copies";
    copies->dataType = 0;
    copies->size = 4;
    ASSERT_TRUE(fields.Add(2, copies));

    ASSERT_EQ(layer.GetProtocols().AddFieldSetFields(&db, &fields), DB_SERVICE_SUCCESS);
    ASSERT_NE(place->fieldId, 0);
    EXPECT_EQ(place->columnName.rfind("COL", 0), 0u) << place->columnName;
    ResultArray<CDBFieldSetFieldRec> listed;
    ASSERT_EQ(layer.GetProtocols().GetFieldSetFieldList(&db, 0, &listed), DB_SERVICE_SUCCESS);
    bool found = false;
    for (int i = 0; i < listed.Count(); ++i)
        found = found || listed[i].fieldId == place->fieldId;
    EXPECT_TRUE(found);
    const std::string columns = place->columnName + "," + copies->columnName;
    EXPECT_EQ(Dump("Asset", "NAME," + columns), "P1000.jpg||0\n");

    ASSERT_EQ(layer.GetProtocols().DeleteFieldSetFields(&db, &fields), DB_SERVICE_SUCCESS);
    EXPECT_EQ(Dump("Asset", "NAME"), "P1000.jpg\n");
    EXPECT_EQ(Dump("Asset", columns), "") << "the columns went with their fields";
}

TEST_F(BusinessConnectionTest, ExportAndBackupOfAThousandAssetsAreReadBackByDbfDump)
{
    const std::vector<std::int64_t> ids = CatalogueOf(1000);
    ASSERT_EQ(ids.size(), 1000u);
    ASSERT_EQ(Lines(Dump("Asset", "NAME")), 1000u);

    // The export into a catalogue folder, in the background, reports its steps and then 513.
    ProgressRecord exported;
    const std::string exportFolder = folder.file("Export");
    ASSERT_EQ(layer.AsyncExportCatalog(new CLocalDatabase(folder.file("Main"), &layer.GetProtocols()),
                                       &ProgressRecord::Text, &exported, exportFolder.c_str(), 0, 1, "", nullptr, 0,
                                       "/home/u/Documents", "/home/u/Desktop"),
              DB_SERVICE_SUCCESS);
    ASSERT_TRUE(WaitFor(exported));
    ASSERT_GE(exported.calls.size(), 2u);
    EXPECT_EQ(exported.calls.back().status, DB_SERVICE_SUCCESS);
    EXPECT_EQ(exported.calls.back().progress, 100);
    EXPECT_EQ(exported.calls.front().done, 0);
    const std::string names = Dump("Asset", "NAME", "Export");
    EXPECT_EQ(Lines(names), 1000u);
    EXPECT_NE(names.find("P1999.jpg\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder.file("Export/ExportInfo.ini")));

    // The table backup of the listed assets on the backup's own exclusive connection.
    int ticket = 0;
    ASSERT_EQ(layer.BackupInit(&db, &ticket), DB_SERVICE_SUCCESS);
    EXPECT_NE(ticket, 0);
    std::vector<CDBBackupAssetRec> records(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        records[i].assetId = ids[i];
        records[i].sourcePath = "/media/trips/P" + std::to_string(1000 + i) + ".jpg";
        records[i].targetPath = "/backup/P" + std::to_string(1000 + i) + ".jpg";
    }
    ASSERT_EQ(layer.BackupAddAssetBackupRecs(&db, records.data(), static_cast<std::int32_t>(records.size())),
              DB_SERVICE_SUCCESS);
    ASSERT_EQ(layer.BackupCatalog(&db, folder.file("Backup").c_str(), 1, 0, 0), DB_SERVICE_SUCCESS);
    EXPECT_EQ(layer.BackupUninit(&db, 1), DB_SERVICE_SUCCESS);
    db.SetConnectionMode(0);
    EXPECT_EQ(Lines(Dump("Asset", "NAME", "Backup")), 1000u);
    EXPECT_TRUE(std::filesystem::exists(folder.file("Backup/ver.bin")));

    // The catalogue goes on serving normal requests.
    std::int64_t found = 0;
    EXPECT_EQ(layer.GetAssetID(&db, 0, "P1000.jpg", &found), DB_STATUS_NOT_FOUND);
}

TEST_F(BusinessConnectionTest, MaintenanceJobsReachTheMaintenanceInterface)
{
    // More pictures than one batch of the orphan check holds.
    ASSERT_EQ(CatalogueOf(120).size(), 120u);

    // The orphan check lists every local picture with its full path.
    struct Orphans {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::string> paths;
        int finalStatus = 0;
        bool done = false;
        static int Callback(void* user, const AsyncStatusRecord* status, ResultArray<CDBOrphanAssetCheckRec>* records,
                            int count, int done)
        {
            auto* self = static_cast<Orphans*>(user);
            std::lock_guard hold(self->lock);
            for (int i = 0; records && i < count; ++i)
                self->paths.push_back((*records)[i].fullPath);
            if (done) {
                self->finalStatus = status->status;
                self->done = true;
                self->changed.notify_all();
            }
            return 0;
        }
    } orphans;
    ASSERT_EQ(layer.AsyncGetOrphanAssetCheckRecMap(new CLocalDatabase(folder.file("Main"), &layer.GetProtocols()),
                                                   &Orphans::Callback, &orphans),
              DB_SERVICE_SUCCESS);
    std::unique_lock hold(orphans.lock);
    orphans.changed.wait_for(hold, std::chrono::seconds(60), [&] { return orphans.done; });
    EXPECT_EQ(orphans.finalStatus, DB_SERVICE_SUCCESS);
    EXPECT_EQ(orphans.paths.size(), 120u);
    // The folder "/media/trips" was made below the root "/media".
    EXPECT_NE(std::find(orphans.paths.begin(), orphans.paths.end(), "/media/media/trips/P1000.jpg"),
              orphans.paths.end())
        << (orphans.paths.empty() ? "" : orphans.paths[0]);

    // The optimisation packs and reports its steps and then 513.
    ProgressRecord optimized;
    ASSERT_EQ(layer.AsyncOptimizeDB(new CLocalDatabase(folder.file("Main"), &layer.GetProtocols()),
                                    &ProgressRecord::Text, &optimized, 2),
              DB_SERVICE_SUCCESS);
    ASSERT_TRUE(WaitFor(optimized));
    EXPECT_EQ(optimized.calls.back().status, DB_SERVICE_SUCCESS);
    EXPECT_EQ(optimized.calls.back().progress, 100);
}

TEST_F(BusinessConnectionTest, ConversionsReachTheInstalledConverterWithTheirSourceFolders)
{
    ASSERT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
    // A converter that records what it was given and succeeds, reporting as converters do.
    struct Seen {
        int kind = 0;
        std::string source, second, third;
    };
    struct Recording : LegacyCatalogConverter {
        explicit Recording(ProgressQueue* queue) : queue(queue) {}
        int Run() override
        {
            if (queue)
                queue->Post(nullptr, DB_SERVICE_SUCCESS, 100);
            return DB_STATUS_SUCCESS;
        }
        int RunDisc(const char*, const char*, int) override { return DB_STATUS_NOT_SUPPORTED; }
        ProgressQueue* queue;
    };
    std::mutex lock;
    std::vector<Seen> seen;
    SetLegacyConverterFactory([&](const LegacyConverterArguments& a) -> std::unique_ptr<LegacyCatalogConverter> {
        std::lock_guard hold(lock);
        seen.push_back({a.kind, a.sourcePath ? a.sourcePath : "", a.secondPath ? a.secondPath : "",
                        a.third ? a.third : ""});
        return std::make_unique<Recording>(a.queue);
    });
    struct Conversion {
        ProgressRecord record;
        static int Callback(void* user, const AsyncStatusRecord* status, ResultArray<std::string>*, int,
                            const char* text, int done)
        {
            return ProgressRecord::Text(&static_cast<Conversion*>(user)->record, status, text, done);
        }
    };
    const struct {
        int kind;
        const char* source;
        const char* second;
        Seen expected;
    } cases[] = {
        {1, "/old/ImageDB.ddf", nullptr, {1, "/old/ImageDB.ddf", "", ""}},
        {2, "/old/ImageDB.ddf", "/old/ExtendedDB", {2, "/old/ImageDB.ddf", "/old/ExtendedDB", ""}},
        {3, "/old/Catalog6", nullptr, {3, "/old/Catalog6", "", "/old/Catalog6"}},
    };
    CDBCatalogInfoRec info;
    for (const auto& c : cases) {
        Conversion conversion;
        ASSERT_EQ(layer.AsyncConvertDatabase(new CLocalDatabase(folder.file("Main"), &layer.GetProtocols()),
                                             &Conversion::Callback, &conversion, c.kind, c.source, &info, c.second),
                  DB_SERVICE_SUCCESS);
        ASSERT_TRUE(WaitFor(conversion.record)) << c.kind;
        EXPECT_EQ(conversion.record.calls.back().status, DB_SERVICE_SUCCESS) << c.kind;
        std::lock_guard hold(lock);
        ASSERT_FALSE(seen.empty()) << c.kind;
        EXPECT_EQ(seen.back().kind, c.expected.kind);
        EXPECT_EQ(seen.back().source, c.expected.source) << c.kind;
        EXPECT_EQ(seen.back().second, c.expected.second) << c.kind;
        EXPECT_EQ(seen.back().third, c.expected.third) << c.kind;
    }
    SetLegacyConverterFactory({});
}

TEST_F(BusinessConnectionTest, TheImageTypeMapReachesTheAssetInterfaceAndIsTakenBackWithNone)
{
    ASSERT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
    const ImageTypeMap map{{"JPG", 0x4A504547}};
    EXPECT_EQ(layer.SetImageTypeMap(&db, &map), DB_SERVICE_SUCCESS);
    EXPECT_EQ(layer.SetImageTypeMap(&db, nullptr), DB_SERVICE_SUCCESS);
}

TEST_F(BusinessConnectionTest, TheBackgroundBackupCopiesTheCatalogueFilesOfARun)
{
    ASSERT_EQ(CatalogueOf(12).size(), 12u);
    // A backup set of the catalogue with every thumbnail and no pictures, as the backup wizard
    // makes it, listed and sized.
    CDBBackupUnitRec unit;
    unit.name = "Set";
    unit.typeFlags = 0x002 | 0x008;
    unit.location = folder.file("Runs");
    unit.folder = "/media";
    ASSERT_EQ(layer.AddBackupUnit(&db, 0, &unit), DB_SERVICE_SUCCESS);
    EXPECT_NE(unit.unitId, 0);
    std::vector<CDBBackupUnitRec> units;
    ASSERT_EQ(layer.GetBackupList(&db, &units), DB_SERVICE_SUCCESS);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].unitId, unit.unitId);
    double databaseBytes = 0, thumbnailBytes = 0, pictureBytes = 0;
    std::int32_t pictures = -1;
    ASSERT_EQ(layer.GetBackupSize(&db, &unit, &databaseBytes, &thumbnailBytes, &pictureBytes, &pictures),
              DB_SERVICE_SUCCESS);
    EXPECT_GT(databaseBytes, 0);
    EXPECT_GT(thumbnailBytes, 0);

    // The caller's number is the leave-out-thumbnails flag.
    for (const int leaveOutThumbnails : {0, 1}) {
        SCOPED_TRACE(leaveOutThumbnails);
        const std::string target = folder.file("Copy" + std::to_string(leaveOutThumbnails));
        ProgressRecord copied;
        ASSERT_EQ(layer.AsyncBackupCatalog(new CLocalDatabase(folder.file("Main"), &layer.GetProtocols()),
                                           &ProgressRecord::Text, &copied, unit.unitId, target.c_str(),
                                           leaveOutThumbnails),
                  DB_SERVICE_SUCCESS);
        ASSERT_TRUE(WaitFor(copied));
        // The job's exclusive connection is closed just after its final call, which tells
        // nobody.
        testsupport::WaitUntil([&] { return manager.GetRecordFlags(folder.file("Main")) == 0; },
                               std::chrono::seconds(30));
        EXPECT_EQ(copied.calls.back().status, DB_SERVICE_SUCCESS);
        EXPECT_EQ(copied.calls.back().progress, 100);
        EXPECT_EQ(Lines(Dump("Asset", "NAME", "Copy" + std::to_string(leaveOutThumbnails))), 12u);
        EXPECT_TRUE(std::filesystem::exists(target + "/ver.bin"));
        EXPECT_EQ(std::filesystem::exists(target + "/Thumb1.dbf"), leaveOutThumbnails == 0);
    }

    // A run the catalogue does not hold backs nothing up and says so.
    ProgressRecord missing;
    ASSERT_EQ(layer.AsyncBackupCatalog(new CLocalDatabase(folder.file("Main"), &layer.GetProtocols()),
                                       &ProgressRecord::Text, &missing, unit.unitId + 100,
                                       folder.file("Nowhere").c_str(), 0),
              DB_SERVICE_SUCCESS);
    ASSERT_TRUE(WaitFor(missing));
    EXPECT_NE(missing.calls.back().status, DB_SERVICE_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(folder.file("Nowhere")));
}

TEST_F(BusinessConnectionTest, TheUpgradeOpensTheCatalogueInItsOwnModeAndWritesTheVersionFile)
{
    ASSERT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
    layer.ReleaseIdleConnections(&db);
    std::filesystem::remove(folder.file("Main/ver.bin"));

    EXPECT_EQ(layer.GetProtocols().UpgradeDatabase(&db), DB_SERVICE_SUCCESS);
    EXPECT_EQ(std::filesystem::file_size(folder.file("Main/ver.bin")), 12u);
    EXPECT_EQ(db.GetTicket(), 0);

    // On the caller's own exclusive connection, whose tables are open, the upgrade refuses.
    int ticket = 0;
    ASSERT_EQ(layer.OpenExclusiveConnection(&db, &ticket), DB_SERVICE_SUCCESS);
    db.SetConnectionMode(ticket);
    EXPECT_EQ(layer.GetProtocols().UpgradeDatabase(&db), DB_STATUS_NEEDS_UPGRADE_MODE);
    EXPECT_EQ(layer.CloseExclusiveConnection(&db), DB_SERVICE_SUCCESS);
    db.SetConnectionMode(0);
}

TEST_F(BusinessConnectionTest, CategoryTreesAndTheirPicturesReachTheCategoryInterface)
{
    const std::vector<std::int64_t> ids = CatalogueOf(3);
    CDBCategoryRootRec root;
    root.name = "People";
    std::int64_t top = 0;
    ASSERT_EQ(layer.AddCategoryRoot(&db, &root, &top, 1), DB_SERVICE_SUCCESS);
    EXPECT_GT(top, 0);
    CDBCategoryRec family;
    family.name = "Family";
    family.categoryRootId = root.categoryRootId;
    ASSERT_EQ(layer.AddCategory(&db, top, 0, 0, &family), DB_SERVICE_SUCCESS);
    CDBCategoryRec kids;
    kids.name = "Kids";
    kids.categoryRootId = root.categoryRootId;
    ASSERT_EQ(layer.AddCategory(&db, family.categoryId, 0, 0, &kids), DB_SERVICE_SUCCESS);

    ResultArray<CDBCategoryRootRec> roots;
    ASSERT_EQ(layer.GetCategoryRootList(&db, &roots), DB_SERVICE_SUCCESS);
    bool listed = false;
    for (std::int32_t i = 0; i < roots.Count(); ++i)
        listed = listed || roots[i].name == "People";
    EXPECT_TRUE(listed);
    CollectionClass<CDBCategoryRec> tree;
    ASSERT_EQ(layer.GetCategoryTree(&db, 0, 0, top, 0, &tree), DB_SERVICE_SUCCESS);
    EXPECT_EQ(tree.GetCount(), 3) << "the top, its child and its grandchild";

    // Two of the three pictures filed in Kids: Kids holds all of them, the third is not filed.
    ASSERT_EQ(layer.AddAssetsToCategory(&db, kids.categoryId, ids.data(), 2), DB_SERVICE_SUCCESS);
    std::int32_t flags[3] = {-1, -1, -1};
    ASSERT_EQ(layer.IsAssetCategorized(&db, ids.data(), flags, 3), DB_SERVICE_SUCCESS);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 0);
    ResultArray<CategoryStatusEntry> statuses;
    ASSERT_EQ(layer.GetCategoryStatusList(&db, 0, 0, ids.data(), 3, &statuses), DB_SERVICE_SUCCESS);
    ASSERT_GE(statuses.Count(), 1);

    // A category with children goes only when that is allowed.
    EXPECT_EQ(layer.DeleteCategory(&db, family.categoryId, 0), DB_STATUS_IN_USE);
    EXPECT_EQ(layer.DeleteCategory(&db, family.categoryId, 1), DB_SERVICE_SUCCESS);
    ASSERT_EQ(layer.IsAssetCategorized(&db, ids.data(), flags, 3), DB_SERVICE_SUCCESS);
    EXPECT_EQ(flags[0], 0) << "the filing went with the category";
    // The per-category order of pictures is not offered over this catalogue.
    Int64IdList order;
    EXPECT_EQ(layer.GetProtocols().GetSortOrder(&db, top, &order), DB_STATUS_NOT_SUPPORTED);
}

TEST_F(BusinessConnectionTest, TheKeywordListAndItsItemsReachTheLookupListInterface)
{
    ASSERT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
    // The keyword list is one of the catalogue's own lists.
    constexpr std::int64_t kKeywords = 3;
    CDBLookupListItemRec newYork;
    newYork.listId = kKeywords;
    newYork.key = newYork.value = "New York";
    ASSERT_EQ(layer.AddLookupListItem(&db, &newYork), DB_SERVICE_SUCCESS);
    EXPECT_GT(newYork.itemId, 0);
    CollectionClass<CDBLookupListItemRec> items;
    ASSERT_EQ(layer.GetLookupListItemCollection(&db, kKeywords, &items), DB_SERVICE_SUCCESS);
    ASSERT_EQ(items.GetCount(), 1);
    EXPECT_EQ(items.GetAt(0)->value, "New York");

    // A rename edits the item as it was read.
    CDBLookupListItemRec read;
    ASSERT_EQ(layer.GetLookupListItemInfo(&db, newYork.itemId, &read), DB_SERVICE_SUCCESS);
    read.value = "New York City";
    ASSERT_EQ(layer.EditLookupListItem(&db, &read), DB_SERVICE_SUCCESS);
    ASSERT_EQ(layer.GetLookupListItemInfo(&db, newYork.itemId, &read), DB_SERVICE_SUCCESS);
    EXPECT_EQ(read.value, "New York City");
    ASSERT_EQ(layer.DeleteLookupListItem(&db, newYork.itemId), DB_SERVICE_SUCCESS);
    CollectionClass<CDBLookupListItemRec> none;
    ASSERT_EQ(layer.GetLookupListItemCollection(&db, kKeywords, &none), DB_SERVICE_SUCCESS);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(BusinessConnectionTest, FileTypesAndAssetTypesReachTheFileTypeInterface)
{
    ASSERT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
    CDBFileTypeRec raw;
    raw.name = "Camera raw";
    raw.extensionList = "XYZRAW";
    ASSERT_EQ(layer.AddFileType(&db, &raw), DB_SERVICE_SUCCESS);
    EXPECT_GT(raw.fileTypeId, 0);
    ResultArray<CDBFileTypeRec> found;
    ASSERT_EQ(layer.GetFileTypeList(&db, "XYZRAW", &found), DB_SERVICE_SUCCESS);
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found[0].fileTypeId, raw.fileTypeId);

    ResultArray<CDBAssetTypeRec> assetTypes;
    ASSERT_EQ(layer.GetAssetTypeList(&db, &assetTypes), DB_SERVICE_SUCCESS);
    ASSERT_GT(assetTypes.Count(), 0);
    const std::int64_t assetType = assetTypes[0].assetTypeId;
    ASSERT_EQ(layer.AddFileTypeToAssetType(&db, raw.fileTypeId, assetType), DB_SERVICE_SUCCESS);
    // A type an asset type takes still goes, with its joins.
    EXPECT_EQ(layer.DeleteFileType(&db, raw.fileTypeId), DB_SERVICE_SUCCESS);
    ResultArray<CDBFileTypeRec> gone;
    ASSERT_EQ(layer.GetFileTypeList(&db, "XYZRAW", &gone), DB_SERVICE_SUCCESS);
    EXPECT_EQ(gone.Count(), 0);
}

TEST_F(BusinessConnectionTest, SyncDevicesAndShareDefinitionsReachTheirInterfaces)
{
    ASSERT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
    CDBSyncDeviceRec card;
    card.name = "Camera card";
    card.deviceIdentity = "3000000001";
    card.isPush = 1;
    card.isPull = 0;
    ASSERT_EQ(layer.AddSyncDevice(&db, &card), DB_SERVICE_SUCCESS);
    CollectionClass<CDBSyncDeviceRec> devices;
    ASSERT_EQ(layer.GetSyncDeviceList(&db, &devices), DB_SERVICE_SUCCESS);
    ASSERT_EQ(devices.GetCount(), 1);
    EXPECT_EQ(devices.GetAt(0)->deviceIdentity, "3000000001");
    ASSERT_EQ(layer.DeleteSyncDevice(&db, card.deviceId), DB_SERVICE_SUCCESS);
    CollectionClass<CDBSyncDeviceRec> none;
    ASSERT_EQ(layer.GetSyncDeviceList(&db, &none), DB_SERVICE_SUCCESS);
    EXPECT_EQ(none.GetCount(), 0);

    CDBShareDefinitionRec album;
    album.name = "Holiday";
    album.shareType = 1;
    ASSERT_EQ(layer.AddShareDefinition(&db, &album), DB_SERVICE_SUCCESS);
    CollectionClass<CDBShareDefinitionRec> shares;
    ASSERT_EQ(layer.GetShareDefinitionList(&db, &shares), DB_SERVICE_SUCCESS);
    ASSERT_EQ(shares.GetCount(), 1);
    EXPECT_EQ(shares.GetAt(0)->name, "Holiday");
}

} // namespace business_connection_test
