// The request protocol and the facade over scripted connections: every operation of the table
// with a null handle and with an engine error, creating and deleting a catalogue, tickets that
// name nothing, list results and their copies, and the maintenance operations' connections.

#include "catalogue/service/CommunicationLayer.h"

#include "catalogue/service/testing/ScriptedConnection.h"
#include "core/DBStatus.h"
#include "core/DBTypedValue.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace protocol_test {

namespace {

const std::string kPath = "/catalogues/Main";
const std::string kKey = kPath + "/";

class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.SetConnectionFactory(script.Factory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager.SetTiming(timing);
        ASSERT_EQ(layer.Start(nullptr), 1);
    }
    void TearDown() override { layer.Shutdown(); }

    ChangeNoticeQueue queue;
    scripted::Script script{&queue};
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};
    CLocalDatabase db{kPath, &layer.GetProtocols()};
};

// Calls an operation with value-initialised arguments after the handle.
template <class Owner, class... Args> int CallWith(Owner& owner, int (Owner::*operation)(CLocalDatabase*, Args...),
                                                   CLocalDatabase* db)
{
    return (owner.*operation)(db, Args{}...);
}

} // namespace

TEST_F(ProtocolTest, EveryFacadeOperationAnswers512ForANullHandleAndCallsNothing)
{
    int count = 0;
#define LUMVEX_NULL_HANDLE_CASE(position, name, form, area, call, facade, params, args)                                \
    LUMVEX_IF_FACADE_##facade({                                                                                        \
        ++count;                                                                                                       \
        EXPECT_EQ(CallWith(layer, &CDBCommunicationLayer::name, nullptr), 512) << #name;                               \
    })
    LUMVEX_PROTOCOL_OPERATIONS(LUMVEX_NULL_HANDLE_CASE)
#undef LUMVEX_NULL_HANDLE_CASE
    EXPECT_EQ(layer.RestoreCatalog(nullptr, "/restored"), 512);
    EXPECT_GT(count, 100);
    EXPECT_EQ(script.Made(), 0);
    EXPECT_TRUE(script.Calls().empty());
}

TEST_F(ProtocolTest, AnEngineErrorDisconnectsAndDestroysThePooledConnectionOfEveryRequest)
{
    script.SetStatusOfEveryCall(DB_STATUS_ENGINE_ERROR);
#define LUMVEX_ENGINE_ERROR_CASE(position, name, form, area, businessCall, facade, params, args)                               \
    LUMVEX_IF_REQUEST_##form({                                                                                         \
        const int destroyed = script.Destroyed();                                                                      \
        EXPECT_EQ(CallWith(layer.GetProtocols(), &CLocalProtocols::name, &db), DB_STATUS_ENGINE_ERROR) << #name;       \
        EXPECT_EQ(script.Destroyed(), destroyed + 1) << #name;                                                         \
        EXPECT_EQ(script.Calls().back().call, "Disconnect") << #name;                                                  \
    })
    LUMVEX_PROTOCOL_OPERATIONS(LUMVEX_ENGINE_ERROR_CASE)
#undef LUMVEX_ENGINE_ERROR_CASE
    EXPECT_EQ(manager.GetPoolCount(), 0u);
}

TEST_F(ProtocolTest, RequestsAnswer513ForSuccessAndPassOtherStatusesThrough)
{
    EXPECT_EQ(layer.DeleteAsset(&db, 7), 513);
    script.SetStatus("DeleteAsset", DB_STATUS_NOT_FOUND);
    EXPECT_EQ(layer.DeleteAsset(&db, 7), DB_STATUS_NOT_FOUND);
    // Still one connection, parked between the requests.
    EXPECT_EQ(script.Made(), 1);
    EXPECT_EQ(manager.GetIdleCount(), 1);
}

TEST_F(ProtocolTest, ArgumentsReachTheBusinessCallUnchanged)
{
    std::int64_t seenFolder = 0;
    std::string seenName;
    script.hooks.GetAssetID = [&](std::int64_t folderId, const char* name, std::int64_t* assetId) {
        seenFolder = folderId;
        seenName = name;
        *assetId = 99;
        return 1013;
    };
    std::int64_t assetId = 0;
    EXPECT_EQ(layer.GetAssetID(&db, 12, "IMG_0001.JPG", &assetId), 513);
    EXPECT_EQ(seenFolder, 12);
    EXPECT_EQ(seenName, "IMG_0001.JPG");
    EXPECT_EQ(assetId, 99);
}

TEST_F(ProtocolTest, ANullHandleProtocolAnswers512AndTheSparesKeepTheirAnswers)
{
    CDBProtocolInterface base;
    EXPECT_EQ(base.DeleteAsset(&db, 1), 512);
    EXPECT_EQ(layer.GetProtocols().SpareEntry2(&db), 512);
    EXPECT_EQ(layer.GetProtocols().SpareEntry190(&db, "text"), 0);
    EXPECT_EQ(layer.GetProtocols().SpareEntry191(&db, "text"), 0);
    EXPECT_EQ(layer.GetProtocols().NoOperation18(&db), 513);
    EXPECT_EQ(layer.GetProtocols().NoOperation195(&db), 513);
    EXPECT_EQ(script.Made(), 0);
}

TEST_F(ProtocolTest, AConnectionWithoutTheInterfaceAnswers512)
{
    script.withoutInterfaces = true;
    CDBCategoryRec category;
    EXPECT_EQ(layer.GetCategoryInfo(&db, 3, &category), 512);
    EXPECT_TRUE(script.Calls().size() == 1 && script.Calls()[0].call == "Connect");
}

TEST_F(ProtocolTest, ATicketThatNamesNoConnectionAnswers617AndTouchesNoInterface)
{
    db.SetConnectionMode(12345);
    EXPECT_EQ(layer.DeleteAsset(&db, 1), 617);
    EXPECT_EQ(layer.CloseExclusiveConnection(&db), 613);
    EXPECT_EQ(script.Made(), 0);
}

TEST_F(ProtocolTest, CreateCatalogMakesANewCatalogueOrFindsTheExistingOne)
{
    script.RemoveCatalogue(kKey);
    EXPECT_EQ(layer.CreateCatalog(&db), 513);
    EXPECT_EQ(script.CountCalls("CreateCatalog"), 1);
    EXPECT_EQ(manager.GetPoolCount(), 0u);
    EXPECT_EQ(script.Destroyed(), 1);

    EXPECT_EQ(layer.CreateCatalog(&db), 622);
    EXPECT_EQ(script.CountCalls("CreateCatalog"), 1);
    // The connection used to look is not parked.
    EXPECT_EQ(manager.GetPoolCount(), 0u);
    EXPECT_EQ(script.Destroyed(), 2);

    CLocalDatabase other("/catalogues/Other", &layer.GetProtocols());
    script.RemoveCatalogue("/catalogues/Other/");
    script.SetStatus("CreateCatalog", DB_STATUS_FILE_ERROR);
    EXPECT_EQ(layer.CreateCatalog(&other), DB_STATUS_FILE_ERROR);
    EXPECT_EQ(manager.GetPoolCount(), 0u);
}

TEST_F(ProtocolTest, DeleteCatalogRunsOnAPooledConnection)
{
    EXPECT_EQ(layer.DeleteCatalog(&db), 513);
    EXPECT_FALSE(script.HasCatalogue(kKey));
    EXPECT_EQ(layer.DeleteCatalog(&db), DB_STATUS_NO_CATALOGUE);
}

TEST_F(ProtocolTest, ExclusiveWorkThroughASecondHandle)
{
    int ticket = 0;
    ASSERT_EQ(layer.OpenExclusiveConnection(&db, &ticket), 513);
    CLocalDatabase exclusive(kPath, &layer.GetProtocols());
    exclusive.SetConnectionMode(ticket);
    EXPECT_EQ(layer.DeleteAsset(&exclusive, 1), 513);
    EXPECT_EQ(layer.CloseExclusiveConnection(&exclusive), 513);
    EXPECT_EQ(exclusive.GetTicket(), ticket); // the close leaves the handle as it is
    EXPECT_EQ(layer.DeleteAsset(&exclusive, 1), 617);
}

TEST_F(ProtocolTest, ReleaseIdleConnectionsDestroysTheCataloguesParkedConnections)
{
    EXPECT_EQ(layer.DeleteAsset(&db, 1), 513);
    EXPECT_EQ(layer.ReleaseIdleConnections(&db), 513);
    EXPECT_EQ(manager.GetPoolCount(), 0u);
}

TEST_F(ProtocolTest, AnEmptyAssetIdListTouchesNoCatalogue)
{
    EXPECT_EQ(layer.GetProtocols().GetAssetIDList(&db, nullptr, 3, 1), 513);
    CDBAssetRec records[2];
    EXPECT_EQ(layer.GetProtocols().GetAssetIDList(&db, records, 0, 1), 513);
    EXPECT_EQ(script.Made(), 0);
}

TEST_F(ProtocolTest, SortOrdersGoThroughUpdateAssetsWithoutAddingMissingRecords)
{
    std::vector<std::pair<std::int64_t, std::int32_t>> seen;
    script.hooks.UpdateAssets = [&](CDBAssetRec* records, std::int32_t count, std::int32_t*, std::int32_t,
                                    int addMissing) {
        EXPECT_EQ(addMissing, 0);
        for (std::int32_t i = 0; i < count; ++i)
            seen.emplace_back(records[i].assetId, records[i].sortOrder);
        return 1013;
    };
    const std::int64_t ids[] = {4, 9};
    const std::int32_t orders[] = {2, 1};
    EXPECT_EQ(layer.GetProtocols().UpdateAssetSortOrders(&db, ids, orders, 2), 513);
    EXPECT_EQ(seen, (std::vector<std::pair<std::int64_t, std::int32_t>>{{4, 2}, {9, 1}}));
}

TEST_F(ProtocolTest, FireUpdateAssetsNotificationGivesEveryAssetEveryValueAndNoticesOnce)
{
    std::vector<std::int64_t> updated;
    script.hooks.UpdateAssets = [&](CDBAssetRec* records, std::int32_t, std::int32_t*, std::int32_t, int) {
        EXPECT_EQ(records->modifiedMask, ASSET_FIELD_RATING);
        records->modifiedMask = 0; // a write clears what it wrote
        updated.push_back(records->assetId);
        return updated.size() == 2 ? int(DB_STATUS_NOT_FOUND) : 1013;
    };
    CDBAssetRec values;
    values.rating = 5;
    values.modifiedMask = ASSET_FIELD_RATING;
    const std::int64_t ids[] = {1, 2, 3};
    EXPECT_EQ(layer.GetProtocols().FireUpdateAssetsNotification(&db, ids, 3, &values), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(updated, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(script.CountCalls("FireUpdateAssetsNotification"), 1);
    EXPECT_EQ(layer.GetProtocols().FireUpdateAssetsNotification(&db, ids, 0, &values), 513);
}

// List results -----------------------------------------------------------------------------------

TEST_F(ProtocolTest, ZeroResultsAnswer513WithNoArray)
{
    ResultArray<CDBCategoryRootRec> roots;
    EXPECT_EQ(layer.GetCategoryRootList(&db, &roots), 513);
    EXPECT_EQ(roots.Count(), 0);
    EXPECT_EQ(roots.Data(), nullptr);
}

TEST_F(ProtocolTest, AResultArrayThatCannotBeAllocatedAnswers615AfterTheConnectionWentBack)
{
    script.hooks.GetCategoryRootList = [](CollectionClass<CDBCategoryRootRec>* roots) {
        for (std::int64_t id : {1, 2}) {
            auto* root = new CDBCategoryRootRec;
            root->categoryRootId = id;
            roots->Add(id, root);
        }
        return 1013;
    };
    ResultArray<CDBCategoryRootRec> roots;
    resultarrays::FailNextAllocations(1);
    EXPECT_EQ(layer.GetCategoryRootList(&db, &roots), 615);
    EXPECT_EQ(roots.Count(), 0);
    EXPECT_EQ(roots.Data(), nullptr);
    EXPECT_EQ(manager.GetIdleCount(), 1);
    EXPECT_EQ(layer.GetCategoryRootList(&db, &roots), 513);
    ASSERT_EQ(roots.Count(), 2);
    EXPECT_EQ(roots[1].categoryRootId, 2);
}

TEST_F(ProtocolTest, CategoryStatusesComeInAscendingIdOrder)
{
    const std::int64_t kA = 10, kB = 20;
    script.hooks.GetCategoryStatusList = [&](std::int32_t, std::int32_t, std::int32_t count,
                                             const std::int64_t* assetIds, Int64Map<std::int32_t>* statuses) {
        EXPECT_EQ(count, 2);
        EXPECT_EQ(assetIds[1], 8);
        (*statuses)[kB] = 2; // both assets
        (*statuses)[kA] = 1; // one of them
        return 1013;
    };
    const std::int64_t assets[] = {7, 8};
    ResultArray<CategoryStatusEntry> statuses;
    EXPECT_EQ(layer.GetCategoryStatusList(&db, 0, 0, assets, 2, &statuses), 513);
    ASSERT_EQ(statuses.Count(), 2);
    EXPECT_EQ(statuses[0].categoryId, kA);
    EXPECT_EQ(statuses[0].status, 1);
    EXPECT_EQ(statuses[1].categoryId, kB);
    EXPECT_EQ(statuses[1].status, 2);
}

TEST_F(ProtocolTest, AssetArraysOwnCopiesOfTheFieldValues)
{
    script.hooks.GetAssetInfoList = [](const std::int64_t* ids, std::int32_t count, const std::int64_t*,
                                       std::int32_t, const std::uint32_t* mask, CollectionClass<CDBAssetRec>* out) {
        EXPECT_EQ(*mask, 0x87FFFFFFu);
        for (std::int32_t i = 0; i < count; ++i) {
            auto* record = new CDBAssetRec;
            record->assetId = ids[i];
            record->name = "picture" + std::to_string(i);
            record->sortOrder = 3;
            record->width = 640; // not among the fields a folder list copies
            auto* value = new DBInt32Value(61, 0);
            value->SetInt32(42);
            record->GetOrCreateFieldValues()->AddValue(value);
            out->Add(ids[i], record);
        }
        return 1013;
    };
    const std::int64_t ids[] = {5, 6};
    ResultArray<CDBAssetRec> records;
    EXPECT_EQ(layer.GetAssetListByFolder(&db, ids, 2, nullptr, 0, &records, 0), 513);
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records[1].assetId, 6);
    EXPECT_EQ(records[1].name, "picture1");
    EXPECT_EQ(records[1].sortOrder, 3);
    EXPECT_EQ(records[1].width, 0);
    ASSERT_TRUE(records[1].fieldValues);
    const DBTypedValue* value = records[1].fieldValues->Find(61);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetInt32(), 42);
}

TEST_F(ProtocolTest, TheFolderRootListHandsOverWhatAFailingCallFound)
{
    script.hooks.GetFolderRootList = [](CollectionClass<CDBFolderRootRec>* roots) {
        auto* root = new CDBFolderRootRec;
        root->folderRootId = 4;
        root->systemPath = "/media/disc";
        roots->Add(4, root);
        return int(DB_STATUS_FILE_ERROR);
    };
    ResultArray<CDBFolderRootRec> roots;
    EXPECT_EQ(layer.GetFolderRootList(&db, &roots), DB_STATUS_FILE_ERROR);
    ASSERT_EQ(roots.Count(), 1);
    EXPECT_EQ(roots[0].systemPath, "/media/disc");
}

TEST_F(ProtocolTest, FieldSetDefinitionIdsComeAsAPlainArray)
{
    script.hooks.GetFieldSetDefnListForFileType = [](std::int64_t fileType, Int64IdList* ids) {
        ids->Add(fileType * 10);
        ids->Add(fileType * 10 + 1);
        return 1013;
    };
    ResultArray<std::int64_t> ids;
    EXPECT_EQ(layer.GetFieldSetDefnListForFileType(&db, 3, &ids), 513);
    ASSERT_EQ(ids.Count(), 2);
    EXPECT_EQ(ids[0], 30);
    EXPECT_EQ(ids[1], 31);
}

// Maintenance connections --------------------------------------------------------------------------

TEST_F(ProtocolTest, AMaintenanceRequestOpensAndClosesItsExclusiveConnectionAndGivesTheHandleItsTicketBack)
{
    int connectType = -1;
    script.hooks.OptimizeDB = [&](std::int32_t, ProgressQueue* progress) {
        EXPECT_EQ(progress, nullptr);
        connectType = manager.GetRecordFlags(kPath);
        return 1013;
    };
    EXPECT_EQ(layer.GetProtocols().OptimizeDB(&db, 1), 513);
    EXPECT_EQ(connectType, 2);
    EXPECT_EQ(manager.GetRecordFlags(kPath), 0);
    // The closed connection's ticket does not stay in the handle: the next request runs.
    EXPECT_EQ(db.GetTicket(), 0);
    EXPECT_EQ(layer.GetBackupList(&db, nullptr), 513);
}

namespace {

// How a maintenance operation treats the exclusive connection.
enum class Rule { Plain, Exclusive, AlwaysOpen, TicketRequired };

struct MaintenanceCase {
    const char* name;
    Rule rule;
    std::function<int(CDBCommunicationLayer&, CLocalDatabase*)> call;
};

std::vector<MaintenanceCase> MaintenanceCases()
{
    static CDBCatalogInfoRec info;
    static CDBBackupAssetRec record;
    return {
        {"SetImageTypeMap", Rule::Plain, [](auto& l, auto* d) { return l.SetImageTypeMap(d, nullptr); }},
        {"BackupUninit", Rule::TicketRequired, [](auto& l, auto* d) { return l.BackupUninit(d, 0); }},
        {"CopyCatalogFiles", Rule::AlwaysOpen,
         [](auto& l, auto* d) { return l.GetProtocols().CopyCatalogFiles(d, 1, "/backup", 2); }},
        {"BackupCatalog", Rule::TicketRequired, [](auto& l, auto* d) { return l.BackupCatalog(d, "/b", 1, 0, 0); }},
        {"ExportCatalog", Rule::Exclusive,
         [](auto& l, auto* d) { return l.GetProtocols().ExportCatalog(d, "/e", 0, 0, "", nullptr, 0, "", ""); }},
        {"BackupAddAssetBackupRecs", Rule::TicketRequired,
         [](auto& l, auto* d) { return l.BackupAddAssetBackupRecs(d, &record, 1); }},
        {"BackupGenerateBackupRecs", Rule::TicketRequired,
         [](auto& l, auto* d) {
             ResultArray<CDBBackupAssetRec> records;
             return l.GetProtocols().BackupGenerateBackupRecs(d, &records);
         }},
        {"GetLastFullBackupInfo", Rule::Plain,
         [](auto& l, auto* d) { return l.GetProtocols().GetLastFullBackupInfo(d, nullptr, nullptr); }},
        {"GetLastIncrementalBackupInfo", Rule::Plain,
         [](auto& l, auto* d) { return l.GetProtocols().GetLastIncrementalBackupInfo(d, nullptr, nullptr); }},
        {"OptimizeDB", Rule::Exclusive, [](auto& l, auto* d) { return l.GetProtocols().OptimizeDB(d, 1); }},
        {"RemoveOrphans", Rule::Exclusive, [](auto& l, auto* d) { return l.RemoveOrphans(d, nullptr, 0, nullptr, 0); }},
        {"ReplaceCatalogFolder", Rule::Exclusive,
         [](auto& l, auto* d) { return l.GetProtocols().ReplaceCatalogFolder(d, "/restored"); }},
        {"RestoreCatalog", Rule::Exclusive,
         [](auto& l, auto* d) { return l.GetProtocols().RestoreCatalog(d, "/r", 1); }},
        {"ImportCatalog", Rule::Exclusive,
         [](auto& l, auto* d) { return l.GetProtocols().ImportCatalog(d, "/i", "", 0, 0, "", ""); }},
        {"ConvertDatabaseExclusive", Rule::Exclusive,
         [](auto& l, auto* d) { return l.GetProtocols().ConvertDatabaseExclusive(d, 5, &info, "/old", nullptr); }},
        {"ImportCatalogFromCD", Rule::Exclusive, [](auto& l, auto* d) { return l.ImportCatalogFromCD(d, "/cd", nullptr, 0); }},
        {"RemoveFolderContents", Rule::Exclusive,
         [](auto& l, auto* d) { return l.GetProtocols().RemoveFolderContents(d, 7); }},
        {"UpgradeDatabase", Rule::Exclusive, [](auto& l, auto* d) { return l.GetProtocols().UpgradeDatabase(d); }},
        {"GetBackupSize", Rule::AlwaysOpen,
         [](auto& l, auto* d) { return l.GetBackupSize(d, 0, nullptr, nullptr, nullptr, nullptr); }},
        {"GetBackupList", Rule::Plain, [](auto& l, auto* d) { return l.GetBackupList(d, nullptr); }},
        {"AddBackupUnit", Rule::AlwaysOpen, [](auto& l, auto* d) { return l.AddBackupUnit(d, 1, nullptr); }},
        {"RemoveBackupUnit", Rule::AlwaysOpen, [](auto& l, auto* d) { return l.RemoveBackupUnit(d, 1); }},
        {"GetBackupAssets", Rule::AlwaysOpen, [](auto& l, auto* d) { return l.GetBackupAssets(d, 1, nullptr); }},
        {"AddBackupAssetInfo", Rule::AlwaysOpen, [](auto& l, auto* d) { return l.AddBackupAssetInfo(d, 1, nullptr); }},
        {"GetRestoreAssets", Rule::Plain, [](auto& l, auto* d) { return l.GetRestoreAssets(d, nullptr, nullptr); }},
        {"AddBackupSpanDiscID", Rule::AlwaysOpen, [](auto& l, auto* d) { return l.AddBackupSpanDiscID(d, 1, 2); }},
        {"RebindSpecialFolder", Rule::Plain, [](auto& l, auto* d) { return l.RebindSpecialFolder(d, "/a", "/b"); }},
    };
}

} // namespace

TEST_F(ProtocolTest, EveryMaintenanceOperationFollowsItsConnectionRule)
{
    // Warm the pool so that a plain request makes no connection.
    ASSERT_EQ(layer.GetBackupList(&db, nullptr), 513);
    for (const MaintenanceCase& c : MaintenanceCases()) {
        SCOPED_TRACE(c.name);
        // Without a ticket.
        int made = script.Made();
        const int withoutTicket = c.call(layer, &db);
        EXPECT_EQ(withoutTicket, c.rule == Rule::TicketRequired ? 617 : 513);
        const bool opensItsOwn = c.rule == Rule::Exclusive || c.rule == Rule::AlwaysOpen;
        if (opensItsOwn) {
            EXPECT_EQ(script.Made() - made, 1);
        }
        EXPECT_EQ(manager.GetRecordFlags(kPath), 0);
        EXPECT_EQ(db.GetTicket(), 0);

        // With the ticket of an exclusive connection that the caller opened.
        int ticket = 0;
        ASSERT_EQ(layer.OpenExclusiveConnection(&db, &ticket), 513);
        db.SetConnectionMode(ticket);
        made = script.Made();
        EXPECT_EQ(c.call(layer, &db), c.rule == Rule::AlwaysOpen ? 618 : 513);
        EXPECT_EQ(script.Made(), made) << "runs on the caller's connection or opens none";
        EXPECT_EQ(db.GetTicket(), ticket);
        EXPECT_EQ(manager.GetRecordFlags(kPath), 2);
        EXPECT_EQ(layer.CloseExclusiveConnection(&db), 513);

        // With the ticket of an optimized connection: a plain operation runs on it, an exclusive
        // or ticket-required one answers 1033 (one that opens its own: the next test).
        ASSERT_EQ(layer.OpenOptimizedConnection(&db, 0, &ticket), 513);
        db.SetConnectionMode(ticket);
        if (c.rule != Rule::AlwaysOpen) {
            EXPECT_EQ(c.call(layer, &db), c.rule == Rule::Plain ? 513 : 1033);
        }
        EXPECT_EQ(manager.GetRecordFlags(kPath), 1);
        EXPECT_EQ(layer.CloseOptimizedConnection(&db), 513);
        db.SetConnectionMode(0);
    }
}

// An operation that always opens an exclusive connection of its own answers 618 at once while the
// catalogue has an optimized connection, whether the handle names that connection (its holder
// asks) or not: it would wait until the optimized connection is closed, which its holder, waiting
// in the call, never gets to. The optimized connection stays open and serves its holder; once it
// is closed the operation runs.
TEST_F(ProtocolTest, AnOperationOpeningItsOwnExclusiveConnectionAnswers618WhileAnOptimizedOneIsOpen)
{
    for (const MaintenanceCase& c : MaintenanceCases()) {
        if (c.rule != Rule::AlwaysOpen)
            continue;
        for (bool named : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (named ? ", by the optimized connection's holder" : ", by another"));
            int ticket = 0;
            ASSERT_EQ(layer.OpenOptimizedConnection(&db, 0, &ticket), 513);
            db.SetConnectionMode(ticket);
            CLocalDatabase caller{kPath, &layer.GetProtocols()};
            caller.SetConnectionMode(named ? ticket : 0);
            const int made = script.Made();
            int answer = -1;
            testsupport::Gate answered;
            std::thread call([&] {
                answer = c.call(layer, &caller);
                answered.Open();
            });
            const bool inTime = answered.Wait();
            if (!inTime)
                manager.CloseOptimizedConnection(kPath, ticket); // lets the waiting call go on
            call.join();
            ASSERT_TRUE(inTime) << "waited behind the optimized connection";
            EXPECT_EQ(answer, 618);
            EXPECT_EQ(script.Made(), made);
            EXPECT_EQ(caller.GetTicket(), named ? ticket : 0);
            EXPECT_EQ(manager.GetRecordFlags(kPath), 1);
            EXPECT_EQ(layer.GetBackupList(&db, nullptr), 513);
            EXPECT_EQ(layer.CloseOptimizedConnection(&db), 513);
            db.SetConnectionMode(0);
            caller.SetConnectionMode(0);
            EXPECT_EQ(c.call(layer, &caller), 513);
            EXPECT_EQ(manager.GetRecordFlags(kPath), 0);
        }
    }
}

TEST_F(ProtocolTest, ThumbnailDefinitionsOfACatalogueWithoutAnyGiveNoArray)
{
    ResultArray<CDBThumbDefnRec> definitions;
    EXPECT_EQ(layer.GetProtocols().GetThumbDefnList(&db, &definitions), 513);
    EXPECT_EQ(definitions.Count(), 0);
    EXPECT_EQ(definitions.Data(), nullptr);
}

TEST_F(ProtocolTest, AMaintenanceRequestOnAnOptimizedTicketAnswers1033AndLeavesItOpen)
{
    int ticket = 0;
    ASSERT_EQ(layer.OpenOptimizedConnection(&db, 0, &ticket), 513);
    db.SetConnectionMode(ticket);
    EXPECT_EQ(layer.GetProtocols().OptimizeDB(&db, 1), DB_STATUS_NEEDS_EXCLUSIVE);
    EXPECT_EQ(script.CountCalls("OptimizeDB"), 0);
    EXPECT_EQ(manager.GetRecordFlags(kPath), 1);
    EXPECT_EQ(layer.CloseOptimizedConnection(&db), 513);
}

TEST_F(ProtocolTest, TicketRequiredAndAlwaysOpenRules)
{
    CDBBackupAssetRec records[1];
    EXPECT_EQ(layer.BackupAddAssetBackupRecs(&db, records, 1), 617);
    int ticket = 0;
    ASSERT_EQ(layer.OpenExclusiveConnection(&db, &ticket), 513);
    EXPECT_EQ(layer.AddBackupUnit(&db, 1, nullptr), 618);
    db.SetConnectionMode(ticket);
    EXPECT_EQ(layer.BackupAddAssetBackupRecs(&db, records, 1), 513);
    EXPECT_EQ(layer.CloseExclusiveConnection(&db), 513);
    db.SetConnectionMode(0);
    EXPECT_EQ(layer.AddBackupUnit(&db, 1, nullptr), 513);
    EXPECT_EQ(manager.GetRecordFlags(kPath), 0);
}

TEST_F(ProtocolTest, TheBackupRunsOnTheExclusiveConnectionFromInitToUninit)
{
    int ticket = 0;
    ASSERT_EQ(layer.BackupInit(&db, &ticket), 513);
    ASSERT_NE(ticket, 0);
    EXPECT_EQ(manager.GetRecordFlags(kPath), 2);
    EXPECT_EQ(layer.BackupCatalog(&db, "/backup", 1, 0, 0), 513);
    EXPECT_EQ(layer.BackupUninit(&db, 1), 513);
    EXPECT_EQ(manager.GetRecordFlags(kPath), 0);
}

TEST_F(ProtocolTest, AConversionWithoutItsRecordAnswers621)
{
    ResultArray<std::string> texts;
    EXPECT_EQ(layer.GetProtocols().ConvertDatabaseExclusive(&db, 5, nullptr, "/old", &texts), 621);
    EXPECT_EQ(script.Made(), 0);
}

} // namespace protocol_test
