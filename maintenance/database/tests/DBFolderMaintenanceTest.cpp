// The maintenance dialog over real catalogues: the tree marks renamed folders as orphans and
// shows removable roots without folders, the summary measures the catalogue folder, a relink
// keeps the folder's pictures but refuses a place catalogued already, the removals touch
// records only, and closing during the fill ends it.
#include "maintenance/database/DBFolderMaintenance.h"

#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "testsupport/TempDir.h"

#include "platform/ui/TestHarness.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DBFolderMaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(ThreadLib::Initialize(), 0u);
        manager.SetConnectionFactory(BusinessConnectionFactory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager.SetTiming(timing);
        ASSERT_EQ(layer.Start(nullptr), 1);
        ASSERT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
    }
    void TearDown() override
    {
        layer.Shutdown();
        ThreadLib::Shutdown();
    }

    std::int64_t AddRoot(const std::string& path, const char* type)
    {
        CDBFolderRootRec root;
        root.name = path;
        root.systemPath = path;
        root.rootType = type;
        std::int64_t top = 0;
        EXPECT_EQ(layer.AddFolderRoot(&db, &root, &top), DB_SERVICE_SUCCESS);
        return root.folderRootId;
    }
    // A picture on disk and in the catalogue; its folder's id.
    std::int64_t AddPicture(std::int64_t rootId, const std::string& below, const std::string& name)
    {
        fs::create_directories(photos + below);
        std::ofstream(photos + below + "/" + name) << "picture";
        int created = 0;
        std::int64_t folderId = 0;
        EXPECT_EQ(layer.GetFolderID(&db, rootId, below.c_str(), 1, 0, &created, &folderId), DB_SERVICE_SUCCESS);
        CDBAssetRec asset;
        asset.folderId = folderId;
        asset.name = name;
        asset.fileTypeId = 2;
        EXPECT_EQ(layer.AddAsset(&db, &asset), DB_SERVICE_SUCCESS);
        return folderId;
    }
    static const DBMaintNode* Find(const DBMaintNode& node, const std::string& name)
    {
        if (node.IsFolder() && node.folder.name == name)
            return &node;
        for (const auto& child : node.children)
            if (const DBMaintNode* found = Find(*child, name))
                return found;
        return nullptr;
    }
    std::unique_ptr<DBMaintNode> Fill()
    {
        std::atomic<bool> closing{false};
        return FillMaintenanceTree(layer, db, closing);
    }

    testsupport::TempDir folder{"lumvex-dbmaint"};
    std::string photos = folder.file("photos");
    ChangeNoticeQueue queue;
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};
    CLocalDatabase db{folder.file("Main") + "/", &layer.GetProtocols()};
};

TEST_F(DBFolderMaintenanceTest, TreeMarksRenamedFoldersAsOrphansAndShowsRemovableRootsBare)
{
    const std::int64_t root = AddRoot(photos, "Local");
    AddPicture(root, "/Trip", "a.jpg");
    AddPicture(root, "/Home", "b.jpg");
    AddRoot(folder.file("card"), "Removable");
    fs::rename(photos + "/Trip", photos + "/Trip 2026");

    const auto top = Fill();
    ASSERT_TRUE(top);
    ASSERT_EQ(top->children.size(), 2u);
    EXPECT_EQ(top->children[0]->image, kMaintLocalGroup);
    EXPECT_EQ(top->children[1]->image, kMaintRemovableGroup);
    ASSERT_EQ(top->children[1]->children.size(), 1u);
    EXPECT_TRUE(top->children[1]->children[0]->children.empty());
    ASSERT_TRUE(Find(*top, "Trip"));
    EXPECT_EQ(Find(*top, "Trip")->image, kMaintOrphan);
    EXPECT_EQ(Find(*top, "Home")->image, kMaintFolder);
    // Two groups, two roots, two folders.
    EXPECT_EQ(top->CountBelow(), 6);
}

TEST_F(DBFolderMaintenanceTest, RelinkKeepsThePicturesAndRefusesACataloguedPlace)
{
    const std::int64_t root = AddRoot(photos, "Local");
    const std::int64_t trip = AddPicture(root, "/Trip", "a.jpg");
    AddPicture(root, "/Home", "b.jpg");
    fs::rename(photos + "/Trip", photos + "/Trip 2026");
    CDBFolderRec orphan;
    ASSERT_EQ(layer.GetFolderInfoById(&db, trip, &orphan), DB_SERVICE_SUCCESS);

    // Another catalogued folder, or a place that does not exist, is refused and changes nothing.
    EXPECT_FALSE(RebindFolderChecked(layer, db, orphan, photos + "/Home"));
    EXPECT_FALSE(RebindFolderChecked(layer, db, orphan, photos + "/Nowhere"));
    std::int64_t asset = 0;
    int created = 0;
    std::int64_t home = 0;
    ASSERT_EQ(layer.GetFolderID(&db, root, "/Home", 0, 0, &created, &home), DB_SERVICE_SUCCESS);
    EXPECT_EQ(layer.GetAssetID(&db, home, "b.jpg", &asset), DB_SERVICE_SUCCESS);

    ASSERT_TRUE(RebindFolderChecked(layer, db, orphan, photos + "/Trip 2026"));
    asset = 0;
    EXPECT_EQ(layer.GetAssetID(&db, trip, "a.jpg", &asset), DB_SERVICE_SUCCESS);
    EXPECT_NE(asset, 0);
    const auto top = Fill();
    ASSERT_TRUE(Find(*top, "Trip 2026"));
    EXPECT_EQ(Find(*top, "Trip 2026")->image, kMaintFolder);
}

TEST_F(DBFolderMaintenanceTest, RemovalsChangeRecordsOnlyAndOrphanRemovalSparesTheRest)
{
    const std::int64_t root = AddRoot(photos, "Local");
    AddPicture(root, "/Trip", "a.jpg");
    AddPicture(root, "/Home", "b.jpg");
    fs::rename(photos + "/Trip", photos + "/Gone");

    auto top = Fill();
    RemoveOrphanFolders(layer, db, top.get());
    top = Fill();
    EXPECT_FALSE(Find(*top, "Trip"));
    ASSERT_TRUE(Find(*top, "Home"));

    RemoveAllInformation(layer, db, top.get());
    EXPECT_TRUE(top->children.empty());
    EXPECT_TRUE(Fill()->children.empty());
    // The pictures stay on disk.
    EXPECT_TRUE(fs::exists(photos + "/Home/b.jpg"));
    EXPECT_TRUE(fs::exists(photos + "/Gone/a.jpg"));
}

TEST_F(DBFolderMaintenanceTest, SummaryMeasuresTheCatalogueFolder)
{
    const std::string catalogue = folder.file("Sizes");
    fs::create_directories(catalogue + "/sub");
    std::ofstream(catalogue + "/Asset.dbf") << std::string(300, 'a');
    std::ofstream(catalogue + "/thumb0.fpt") << std::string(100, 't');
    std::ofstream(catalogue + "/thumbs.txt") << std::string(600, 'x');
    std::ofstream(catalogue + "/sub/thumb1.fpt") << std::string(50, 't'); // not directly inside
    const DBMaintSummary summary = MeasureCatalogueFolder(catalogue);
    EXPECT_EQ(summary.totalSize, 1000);
    EXPECT_EQ(summary.thumbnailSize, 100);
    EXPECT_EQ(summary.informationSize, 900);
    EXPECT_DOUBLE_EQ(summary.share, 0.1);
}

// The catalogue writes "Thumb1.fpt" and "Thumb2.fpt": they are the thumbnail cache whatever the
// case of their names; other memo files and the thumbnail tables themselves are not.
TEST(DBFolderMaintenanceSummary, ThumbnailFilesAreMatchedWithoutRegardToCase)
{
    testsupport::TempDir catalogue("lumvex-dbmaint-sizes");
    const struct {
        const char* name;
        bool thumbnails;
    } files[] = {{"Thumb2.fpt", true},  {"THUMB1.FPT", true}, {"thumb0.fpt", true},
                 {"Thumb2.dbf", false}, {"Asset.fpt", false}, {"MyThumb.fpt", false}};
    std::int64_t size = 10, expected = 0, total = 0;
    for (const auto& file : files) {
        std::ofstream(catalogue.file(file.name)) << std::string(static_cast<std::size_t>(size), 'x');
        total += size;
        expected += file.thumbnails ? size : 0;
        size *= 2; // each file its own bit of the sums
    }
    const DBMaintSummary summary = MeasureCatalogueFolder(catalogue.path());
    EXPECT_EQ(summary.totalSize, total);
    EXPECT_EQ(summary.thumbnailSize, expected);
    EXPECT_EQ(summary.informationSize, total - expected);
}

TEST(DBFolderMaintenancePie, EndPointWalksTheBoxCounterClockwiseFromTheLeftMiddle)
{
    const QRectF box(0, 0, 80, 40);
    const struct {
        double share;
        QPointF point;
    } cases[] = {{0, {0, 20}},      {0.125, {0, 40}}, {0.25, {40, 40}},  {0.375, {80, 40}},
                 {0.5, {80, 20}},   {0.625, {80, 0}}, {0.75, {40, 0}},   {1, {0, 20}}};
    for (const auto& c : cases)
        EXPECT_EQ(PieEndPoint(box, c.share), c.point) << c.share;
}

TEST_F(DBFolderMaintenanceTest, DialogFillsTheTreeAndClosingDuringTheFillEndsIt)
{
    const std::int64_t root = AddRoot(photos, "Local");
    uitest::TestApplication();
    for (int i = 0; i < 20; ++i)
        AddPicture(root, "/F" + std::to_string(i), "a.jpg");
    {
        CDBFolderMaintenance dialog(folder.file("Main") + "/", layer, "Software\\Lumvex\\Test", nullptr);
        // The fill announces itself with a queued call to the dialog.
        ASSERT_TRUE(uitest::RunUntil([&] { return !dialog.Filling(); }));
        ASSERT_EQ(dialog.Tree()->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.Summary().items, 22);
        EXPECT_GT(dialog.Summary().totalSize, 0);
    }
    CDBFolderMaintenance closing(folder.file("Main") + "/", layer, "Software\\Lumvex\\Test", nullptr);
    closing.accept();
    EXPECT_FALSE(closing.Filling());
    EXPECT_EQ(closing.Tree()->topLevelItemCount(), 0);
}

} // namespace
