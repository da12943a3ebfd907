// The service over the business layer's real connections: a first start creates the catalogue
// and the next opens it, other readers of the format read the files it made, and requests reach
// the tables through the facade.

#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/CommunicationLayer.h"

#include "core/DBStatus.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class BusinessConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.SetConnectionFactory(BusinessConnectionFactory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager.SetTiming(timing);
        ASSERT_EQ(layer.Start(nullptr), 1);
    }
    void TearDown() override { layer.Shutdown(); }

    // The named columns of every row of the table, as dbf_dump prints them.
    std::string Dump(const std::string& table, const std::string& fields)
    {
        return testsupport::RunTool({"/usr/bin/perl", "/usr/bin/dbf_dump", "--fs", "|", "--fields", fields,
                                     folder.file("Main/" + table + ".dbf")},
                                    "", folder.file("dump.txt"));
    }

    testsupport::TempDir folder{"lumvex-service-business"};
    ChangeNoticeQueue queue;
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};
    CLocalDatabase db{folder.file("Main"), &layer.GetProtocols()};
};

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

TEST_F(BusinessConnectionTest, RequestsReachTheTablesAndOperationsNotBuiltSayWhy)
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

    // An area the business layer does not offer yet has no interface; a call it does not offer
    // in an area it does offer says so.
    ResultArray<CDBCategoryRootRec> categoryRoots;
    EXPECT_EQ(layer.GetCategoryRootList(&db, &categoryRoots), 512);
    EXPECT_EQ(layer.GetProtocols().RemoveFieldFromDefn(&db, 1, 2), DB_STATUS_NOT_SUPPORTED);
}
