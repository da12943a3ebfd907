// Two connections of one process on one catalogue, each on its own thread, adding the same names
// at the same moment: each name is added once.

#include "catalogue/tables/tests/AssetFixture.h"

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

} // namespace
} // namespace tabletest
