// Two connections of one process on one catalogue, each on its own thread, adding the same names
// at the same moment: each name is added once; an add whose table another connection keeps locked.

#include "catalogue/tables/tests/AssetFixture.h"
#include "catalogue/tables/tests/LockedElsewhere.h"

#include <barrier>
#include <thread>

namespace tabletest {
namespace {

TEST(AssetSharing, TwoConnectionsAddingOneNameAtOnceLeaveOneRow)
{
    constexpr int kNames = 40;
    TestConnection firstConnection;
    AssetCatalogueDouble firstNeighbours{&firstConnection};
    CatalogueTables first(firstConnection, firstNeighbours);
    first.CreateNew();
    TestConnection secondConnection(DB_MODE_SHARED, firstConnection.GetDBPath());
    AssetCatalogueDouble secondNeighbours{&secondConnection};
    CatalogueTables second(secondConnection, secondNeighbours);
    second.Open();

    std::barrier start(2);
    std::vector<int> answers[2];
    auto run = [&](CatalogueTables& tables, std::vector<int>& out) {
        for (int i = 0; i < kNames; ++i) {
            CDBAssetRec r;
            r.name = "same" + std::to_string(i) + ".jpg";
            r.folderId = 1 + i % 3;
            r.fileTypeId = 2;
            r.modifiedMask = ASSET_FIELD_NAME | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_FILE_TYPE_ID;
            start.arrive_and_wait();
            out.push_back(tables.asset.AddRecord(r));
        }
    };
    std::thread other(run, std::ref(second), std::ref(answers[1]));
    run(first, answers[0]);
    other.join();

    for (int i = 0; i < kNames; ++i) {
        const int a = answers[0][static_cast<std::size_t>(i)], b = answers[1][static_cast<std::size_t>(i)];
        EXPECT_TRUE((a == DB_STATUS_SUCCESS && b == DB_STATUS_ALREADY_EXISTS) ||
                    (b == DB_STATUS_SUCCESS && a == DB_STATUS_ALREADY_EXISTS))
            << i << ": " << a << ", " << b;
        for (CatalogueTables* tables : {&first, &second}) {
            std::int64_t id = 0;
            EXPECT_EQ(tables->asset.FindAssetByName(1 + i % 3, ("same" + std::to_string(i) + ".jpg").c_str(), id),
                      DB_STATUS_SUCCESS);
        }
    }
    EXPECT_EQ(d4recCount(first.asset.GetDataHandle()), kNames);
}

// The process-wide add lock is held while the engine takes the table's header and record locks
// for the append. With another connection keeping the table locked (as an optimized connection
// does), an add on a connection whose engine would wait for a lock until it is free answers
// DB_STATUS_LOCKED after a finite number of tries instead of waiting there, its engine's setting
// as it was; once the other connection lets go, adds of either connection go through.
TEST(AssetSharing, AnAddWhileAnotherConnectionKeepsTheTableLockedAnswersLockedAndLetsTheNextAddIn)
{
    TestConnection firstConnection;
    AssetCatalogueDouble firstNeighbours{&firstConnection};
    CatalogueTables first(firstConnection, firstNeighbours);
    first.CreateNew();
    TestConnection secondConnection(DB_MODE_SHARED, firstConnection.GetDBPath());
    AssetCatalogueDouble secondNeighbours{&secondConnection};
    CatalogueTables second(secondConnection, secondNeighbours);
    second.Open();
    firstConnection.GetCodeBase()->lockAttempts = -1;
    auto record = [](const char* name) {
        CDBAssetRec r;
        r.name = name;
        r.folderId = 1;
        r.fileTypeId = 2;
        r.modifiedMask = ASSET_FIELD_NAME | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_FILE_TYPE_ID;
        return r;
    };

    CDBAssetRec refused = record("refused.jpg");
    const LockedElsewhereAnswer answer =
        AddWhileLockedElsewhere(second.asset, [&] { return first.asset.AddRecord(refused); });
    ASSERT_TRUE(answer.inTime) << "the add waited for the table's lock while holding the process-wide add lock";
    EXPECT_EQ(answer.status, DB_STATUS_LOCKED);
    EXPECT_EQ(refused.assetId, 0);
    EXPECT_EQ(firstConnection.GetCodeBase()->lockAttempts, -1);

    CDBAssetRec byFirst = record("first.jpg"), bySecond = record("second.jpg");
    EXPECT_EQ(second.asset.AddRecord(bySecond), DB_STATUS_SUCCESS);
    EXPECT_EQ(first.asset.AddRecord(byFirst), DB_STATUS_SUCCESS);
    EXPECT_EQ(first.asset.AddRecord(refused), DB_STATUS_SUCCESS);
    std::int64_t id = 0;
    for (const CDBAssetRec* r : {&byFirst, &bySecond, &refused}) {
        EXPECT_EQ(first.asset.FindAssetByName(1, r->name.c_str(), id), DB_STATUS_SUCCESS) << r->name;
        EXPECT_EQ(id, r->assetId) << r->name;
    }
}

} // namespace
} // namespace tabletest
