// The maintenance jobs: the orphan list in batches, orphan and folder-content removal,
// optimisation, special folders, folder roots and the version upgrade.

#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/ConfigTable.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/TreeWalk.h"

#include <thread>

namespace cataloguetest {
namespace {

class MaintenanceJobsTest : public InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        connection.reset();
        connection = Connect(DB_MODE_EXCLUSIVE);
        ASSERT_NE(connection->GetMaintenanceInterface(), nullptr);
    }

    CDBMaintenanceInterface& maintenance() { return *connection->GetMaintenanceInterface(); }

    std::int64_t AddTypedRoot(const std::string& name, const std::string& type, std::int64_t* top)
    {
        CDBFolderRootRec root;
        root.name = root.systemPath = name;
        root.rootType = type;
        root.discId = "00001234";
        EXPECT_EQ(folders().AddFolderRoot(&root, top), DB_STATUS_SUCCESS) << name;
        return root.folderRootId;
    }

    // A folder with the asset that stands for it in its parent.
    std::int64_t FolderWithAsset(std::int64_t rootId, std::int64_t parentId, const std::string& parentPath,
                                 const std::string& name, std::int64_t* assetId)
    {
        const std::int64_t id = Folder(rootId, parentPath + "/" + name);
        *assetId = Asset(parentId, name, kFolderEntryType).assetId;
        return id;
    }

    // The masks of the notices that came (the queue merges a catalogue's notices).
    std::uint32_t TakeMask()
    {
        std::uint32_t mask = 0;
        while (auto notice = notices.TakeNext())
            mask |= notice->GetMask();
        return mask;
    }
};

struct Batch {
    int count;
    int status;
    int progress;
};

// Runs the orphan list on a worker and drains the queue; closeAfter > 0 closes it after that
// many batches.
std::vector<Batch> DrainOrphans(CDBMaintenanceInterface& maintenance, int& result, int closeAfter = 0)
{
    ProgressQueue queue(1);
    std::thread job([&] { result = maintenance.GetOrphanAssetCheckRecMap(nullptr, &queue); });
    std::vector<Batch> batches;
    void* payload = nullptr;
    int status = 0;
    int progress = 0;
    while (queue.Receive(payload, status, progress)) {
        std::unique_ptr<CDBMaintenanceInterface::OrphanAssetCheckRecCollection> batch(
            static_cast<CDBMaintenanceInterface::OrphanAssetCheckRecCollection*>(payload));
        batches.push_back({batch ? batch->records.GetCount() : -1, status, progress});
        if (status != 0 || (closeAfter > 0 && static_cast<int>(batches.size()) == closeAfter))
            break;
    }
    if (closeAfter > 0)
        queue.Close();
    job.join();
    return batches;
}

TEST_F(MaintenanceJobsTest, OrphanListComesInBatchesOfFiftyWithLocalPicturesOnly)
{
    std::int64_t localTop = 0;
    std::int64_t removableTop = 0;
    std::int64_t offlineTop = 0;
    AddTypedRoot("/data", "Local", &localTop);
    AddTypedRoot("/media/usb", "Removable", &removableTop);
    AddTypedRoot("Disc 1", "Ambryx", &offlineTop);
    for (int i = 0; i < 120; ++i)
        Asset(localTop, "p" + std::to_string(i) + ".jpg");
    Asset(removableTop, "usb.jpg");
    Asset(offlineTop, "disc.jpg");

    int result = 0;
    const std::vector<Batch> batches = DrainOrphans(maintenance(), result);
    EXPECT_EQ(result, DB_STATUS_SUCCESS);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].count, 50);
    EXPECT_EQ(batches[0].status, 0);
    EXPECT_EQ(batches[0].progress, 41);
    EXPECT_EQ(batches[1].count, 50);
    EXPECT_EQ(batches[1].progress, 83);
    EXPECT_EQ(batches[2].count, 20);
    EXPECT_EQ(batches[2].status, DB_SERVICE_SUCCESS);
    EXPECT_EQ(batches[2].progress, 100);
}

TEST_F(MaintenanceJobsTest, OrphanListWithoutQueueGivesFullPathsAndFolderFlags)
{
    std::int64_t top = 0;
    const std::int64_t rootId = AddTypedRoot("/data", "Local", &top);
    std::int64_t folderAsset = 0;
    const std::int64_t album = FolderWithAsset(rootId, top, "", "Album", &folderAsset);
    const std::int64_t picture = Asset(album, "x.jpg").assetId;

    EXPECT_EQ(maintenance().GetOrphanAssetCheckRecMap(nullptr, nullptr), DB_STATUS_BAD_ARGUMENT);
    CDBMaintenanceInterface::OrphanAssetCheckRecCollection records;
    ASSERT_EQ(maintenance().GetOrphanAssetCheckRecMap(&records, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(records.records.GetCount(), 2);
    ASSERT_NE(records.records.Find(picture), nullptr);
    EXPECT_EQ(records.records.Find(picture)->fullPath, "/data/Album/x.jpg");
    EXPECT_EQ(records.records.Find(picture)->folderFlag, 0);
    ASSERT_NE(records.records.Find(folderAsset), nullptr);
    EXPECT_EQ(records.records.Find(folderAsset)->fullPath, "/data/Album");
    EXPECT_EQ(records.records.Find(folderAsset)->folderFlag, 1);
}

TEST_F(MaintenanceJobsTest, OrphanListGoesOnWhenTheClientClosesTheQueue)
{
    std::int64_t top = 0;
    AddTypedRoot("/data", "Local", &top);
    for (int i = 0; i < 160; ++i)
        Asset(top, "p" + std::to_string(i) + ".jpg");
    int result = 0;
    const std::vector<Batch> batches = DrainOrphans(maintenance(), result, 1);
    EXPECT_EQ(batches.size(), 1u);
    EXPECT_EQ(result, DB_STATUS_SUCCESS);
}

TEST_F(MaintenanceJobsTest, RemoveOrphansPassesOverVanishedIdsAndDeletesFolderTrees)
{
    std::int64_t top = 0;
    const std::int64_t rootId = AddTypedRoot("/data", "Local", &top);
    std::int64_t folderAsset = 0;
    const std::int64_t album = FolderWithAsset(rootId, top, "", "Album", &folderAsset);
    const std::int64_t inner = Folder(rootId, "/Album/Inner");
    const std::int64_t deep = Asset(inner, "deep.jpg").assetId;
    const std::int64_t orphan = Asset(top, "gone.jpg").assetId;
    const std::int64_t kept = Asset(top, "kept.jpg").assetId;
    TakeMask();

    const std::int64_t pictures[] = {orphan, 999999};
    const std::int64_t folderAssets[] = {folderAsset, 888888};
    EXPECT_EQ(maintenance().RemoveOrphans(folderAssets, 2, pictures, 2), DB_STATUS_SUCCESS);
    EXPECT_EQ(TakeMask() & 15u, 15u);
    EXPECT_FALSE(AssetExists(orphan));
    EXPECT_FALSE(AssetExists(folderAsset));
    EXPECT_FALSE(AssetExists(deep));
    EXPECT_FALSE(FolderExists(album));
    EXPECT_FALSE(FolderExists(inner));
    EXPECT_TRUE(AssetExists(kept));

    // A vanished id alone is success with the notice.
    const std::int64_t vanished = 777777;
    EXPECT_EQ(maintenance().RemoveOrphans(nullptr, 0, &vanished, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(TakeMask(), 15u);
}

TEST_F(MaintenanceJobsTest, RemoveFolderContentsKeepsFoldersAndFolderAssets)
{
    std::int64_t top = 0;
    const std::int64_t rootId = AddTypedRoot("/data", "Local", &top);
    std::int64_t folderAsset = 0;
    const std::int64_t album = FolderWithAsset(rootId, top, "", "Album", &folderAsset);
    std::int64_t innerAsset = 0;
    const std::int64_t inner = FolderWithAsset(rootId, album, "/Album", "Inner", &innerAsset);
    const std::int64_t a = Asset(album, "a.jpg").assetId;
    const std::int64_t b = Asset(inner, "b.jpg").assetId;
    const std::int64_t outside = Asset(top, "c.jpg").assetId;
    TakeMask();

    EXPECT_EQ(maintenance().RemoveFolderContents(&folderAsset, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(TakeMask() & 15u, 15u);
    EXPECT_FALSE(AssetExists(a));
    EXPECT_FALSE(AssetExists(b));
    EXPECT_TRUE(AssetExists(outside));
    EXPECT_TRUE(AssetExists(folderAsset));
    EXPECT_TRUE(AssetExists(innerAsset));
    EXPECT_TRUE(FolderExists(album));
    EXPECT_TRUE(FolderExists(inner));

    EXPECT_EQ(maintenance().RemoveFolderContents(nullptr, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(TakeMask(), 15u);
}

TEST_F(MaintenanceJobsTest, RemovalsAndOptimisationNeedAnExclusiveConnection)
{
    connection.reset();
    connection = Connect(DB_MODE_SHARED);
    const std::int64_t id = 1;
    EXPECT_EQ(maintenance().RemoveOrphans(nullptr, 0, &id, 1), DB_STATUS_NEEDS_EXCLUSIVE);
    EXPECT_EQ(maintenance().RemoveFolderContents(&id, 1), DB_STATUS_NEEDS_EXCLUSIVE);
    ProgressQueue queue(3);
    EXPECT_EQ(maintenance().OptimizeDB(0x2, &queue), DB_STATUS_NEEDS_EXCLUSIVE);
    void* payload = nullptr;
    int status = 0;
    int progress = 0;
    ASSERT_TRUE(queue.Receive(payload, status, progress));
    delete static_cast<std::string*>(payload);
    EXPECT_EQ(status, DB_STATUS_NEEDS_EXCLUSIVE);
    EXPECT_EQ(progress, 100);
}

// The texts an optimisation posts, and its final status.
std::vector<std::string> OptimizeTexts(CDBMaintenanceInterface& maintenance, unsigned flags, int& result,
                                       int& finalStatus)
{
    ProgressQueue queue(3);
    std::thread job([&] { result = maintenance.OptimizeDB(flags, &queue); });
    std::vector<std::string> texts;
    void* payload = nullptr;
    int status = 0;
    int progress = 0;
    while (queue.Receive(payload, status, progress)) {
        std::unique_ptr<std::string> text(static_cast<std::string*>(payload));
        if (text)
            texts.push_back(*text);
        if (status != 0) {
            finalStatus = status;
            break;
        }
    }
    job.join();
    return texts;
}

bool HasTextStartingWith(const std::vector<std::string>& texts, const std::string& start)
{
    for (const std::string& text : texts)
        if (text.compare(0, start.size(), start) == 0)
            return true;
    return false;
}

TEST_F(MaintenanceJobsTest, OptimizeRunsTheStepsTheFlagsAsk)
{
    int result = 0;
    int finalStatus = 0;
    std::vector<std::string> texts = OptimizeTexts(maintenance(), 0x4, result, finalStatus);
    EXPECT_EQ(result, DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(finalStatus, DB_STATUS_BAD_ARGUMENT);

    texts = OptimizeTexts(maintenance(), 0x1, result, finalStatus);
    EXPECT_EQ(result, DB_STATUS_SUCCESS);
    EXPECT_EQ(finalStatus, DB_SERVICE_SUCCESS);
    EXPECT_TRUE(HasTextStartingWith(texts, "4,"));
    EXPECT_FALSE(HasTextStartingWith(texts, "1,"));

    texts = OptimizeTexts(maintenance(), 0x2, result, finalStatus);
    EXPECT_EQ(result, DB_STATUS_SUCCESS);
    EXPECT_TRUE(HasTextStartingWith(texts, "1,"));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "4,完成");

    texts = OptimizeTexts(maintenance(), 0x7, result, finalStatus);
    EXPECT_EQ(result, DB_STATUS_SUCCESS);
    EXPECT_TRUE(HasTextStartingWith(texts, "2,"));
    EXPECT_TRUE(HasTextStartingWith(texts, "3,"));
    EXPECT_EQ(texts.back(), "4,完成");
}

TEST_F(MaintenanceJobsTest, OptimizePackDropsDeletedRows)
{
    std::int64_t top = 0;
    AddTypedRoot("/data", "Local", &top);
    const std::int64_t gone = Asset(top, "gone.jpg").assetId;
    const std::int64_t kept = Asset(top, "kept.jpg").assetId;
    ASSERT_EQ(assets().DeleteAsset(gone), DB_STATUS_SUCCESS);
    DATA4* data = catalog().Asset().GetDataHandle();
    const long before = d4recCount(data);
    EXPECT_EQ(maintenance().OptimizeDB(0x2, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(catalog().Asset().GetDataHandle()), before - 1);
    EXPECT_TRUE(AssetExists(kept));
}

TEST_F(MaintenanceJobsTest, UpgradeOfANewerCatalogueIsRefusedAndWritesNothing)
{
    CDBConfigRec newer;
    newer.major = 1;
    newer.minor = 1;
    newer.patch = 0;
    ASSERT_EQ(catalog().Config().AddConfigRecord(newer), DB_STATUS_SUCCESS);
    EXPECT_EQ(maintenance().UpgradeDatabase(), DB_STATUS_NEEDS_UPGRADE_MODE);
    connection.reset();
    std::filesystem::remove(File(kVersionFileName));

    auto upgrade = Connect(DB_MODE_EXCLUSIVE_NO_TABLES);
    ASSERT_NE(upgrade->GetMaintenanceInterface(), nullptr);
    EXPECT_EQ(upgrade->GetMaintenanceInterface()->UpgradeDatabase(), DB_STATUS_VERSION_NEWER);
    EXPECT_FALSE(Exists(kVersionFileName));
}

TEST_F(MaintenanceJobsTest, UpgradeOfTheCurrentVersionWritesTheVersionFile)
{
    connection.reset();
    std::filesystem::remove(File(kVersionFileName));
    auto upgrade = Connect(DB_MODE_EXCLUSIVE_NO_TABLES);
    ASSERT_NE(upgrade->GetMaintenanceInterface(), nullptr);
    EXPECT_EQ(upgrade->GetMaintenanceInterface()->UpgradeDatabase(), DB_STATUS_SUCCESS);
    EXPECT_EQ(ReadFile(File(kVersionFileName)).size(), 12u);
}

TEST_F(MaintenanceJobsTest, AFailedIndexUpgradeIsAFileErrorAndWritesNoVersionFile)
{
    // A catalogue of this build marked 1.0.-1 lacks the old user columns the step indexes.
    CDBConfigRec old;
    old.major = 1;
    old.minor = 0;
    old.patch = -1;
    ASSERT_EQ(catalog().Config().AddConfigRecord(old), DB_STATUS_SUCCESS);
    connection.reset();
    std::filesystem::remove(File(kVersionFileName));
    auto upgrade = Connect(DB_MODE_EXCLUSIVE_NO_TABLES);
    EXPECT_EQ(upgrade->GetMaintenanceInterface()->UpgradeDatabase(), DB_STATUS_FILE_ERROR);
    EXPECT_FALSE(Exists(kVersionFileName));
}

TEST_F(MaintenanceJobsTest, RebindSpecialFolderMovesACataloguedFolderAndIgnoresOthers)
{
    std::int64_t top = 0;
    const std::int64_t rootId = AddTypedRoot("/", "Local", &top);
    const std::int64_t docs = Folder(rootId, "/home/ann/Documents");
    const std::int64_t picture = Asset(docs, "x.jpg").assetId;
    std::int64_t found = 0;
    EXPECT_TRUE(maintenance().FindCataloguedFolder("/home/ann/Documents", &found));
    EXPECT_EQ(found, docs);

    // An old path that is not catalogued changes nothing.
    EXPECT_EQ(maintenance().RebindSpecialFolder("/home/ann/Papers", "/home/bob/Documents"), DB_STATUS_SUCCESS);
    EXPECT_FALSE(maintenance().FindCataloguedFolder("/home/ann/Papers", &found));
    EXPECT_TRUE(maintenance().FindCataloguedFolder("/home/ann/Documents", &found));

    EXPECT_EQ(maintenance().RebindSpecialFolder("/home/ann/Papers", "/home/ann/Documents"), DB_STATUS_SUCCESS);
    EXPECT_TRUE(maintenance().FindCataloguedFolder("/home/ann/Papers", &found));
    EXPECT_EQ(found, docs);
    EXPECT_FALSE(maintenance().FindCataloguedFolder("/home/ann/Documents", &found));
    EXPECT_TRUE(AssetExists(picture));
}

TEST_F(MaintenanceJobsTest, AddFolderRootNamesRootsByVolumeKind)
{
    struct Case {
        const char* path;
        files::VolumeInfo volume;
        const char* name;
        const char* type;
        const char* rootPath;
    };
    files::VolumeInfo cifs;
    cifs.root = "/mnt/share";
    cifs.device = "//server/share";
    cifs.fsType = "cifs";
    cifs.network = true;
    files::VolumeInfo nfs;
    nfs.root = "/mnt/nfs";
    nfs.device = "nas:/export";
    nfs.fsType = "nfs4";
    nfs.network = true;
    files::VolumeInfo usb;
    usb.root = "/media/usb";
    usb.removable = true;
    usb.serial = 0xABCD1234;
    files::VolumeInfo disk;
    disk.root = "/srv/photos";
    disk.serial = 0x1F;
    const Case cases[] = {
        {"/mnt/share/photos", cifs, "//server", "Remote", "Remote\\server"},
        {"/mnt/nfs/a", nfs, "//nas", "Remote", "Remote\\nas"},
        {"/media/usb/DCIM", usb, "/media/usb", "Removable", "Removable\\ABCD1234"},
        {"/srv/photos/2024", disk, "/srv/photos", "Local", "Local\\0000001F"},
    };
    for (const Case& c : cases) {
        std::int64_t rootId = 0;
        ASSERT_EQ(maintenance().AddFolderRoot(c.path, c.volume, &rootId), DB_STATUS_SUCCESS) << c.path;
        CDBFolderRootRec root;
        root.folderRootId = rootId;
        ASSERT_EQ(catalog().FolderRoot().GetRootRecord(root), DB_STATUS_SUCCESS);
        EXPECT_EQ(root.name, c.name);
        EXPECT_EQ(root.systemPath, c.name);
        EXPECT_EQ(root.rootType, c.type);
        EXPECT_EQ(root.catalogueRootPath, c.rootPath);
        std::int64_t topFolder = 0;
        EXPECT_EQ(catalog().Folder().FindRootFolder(rootId, topFolder), DB_STATUS_SUCCESS);
    }
}

TEST_F(MaintenanceJobsTest, AddFolderRootOfARealPathUsesItsMountPoint)
{
    std::int64_t rootId = 0;
    ASSERT_EQ(maintenance().AddFolderRoot(dir.path().c_str(), &rootId), DB_STATUS_SUCCESS);
    CDBFolderRootRec root;
    root.folderRootId = rootId;
    ASSERT_EQ(catalog().FolderRoot().GetRootRecord(root), DB_STATUS_SUCCESS);
    EXPECT_EQ(root.name, files::GetVolumeRoot(files::AbsolutePath(dir.path())));
    EXPECT_EQ(root.discId.size(), 8u);
    EXPECT_NE(maintenance().AddFolderRoot((dir.path() + "/missing/x").c_str(), &rootId), DB_STATUS_SUCCESS);
}

TEST_F(MaintenanceJobsTest, OfflineDiscPicturesAreListed)
{
    std::int64_t discTop = 0;
    const std::int64_t discRoot = AddTypedRoot("Disc 1", "Ambryx", &discTop);
    std::int64_t localTop = 0;
    AddTypedRoot("/data", "Local", &localTop);
    const std::int64_t onDisc = Asset(discTop, "a.jpg").assetId;
    const std::int64_t deeper = Asset(Folder(discRoot, "/Sub"), "b.jpg").assetId;
    Asset(localTop, "c.jpg");
    Int64Map<std::int64_t> ids;
    ASSERT_EQ(maintenance().GetAmbryxAssetIDs(&ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids.count(onDisc), 1u);
    EXPECT_EQ(ids.count(deeper), 1u);
}

// A disc whose folders cannot be walked (here a chain of folders deeper than the walk accepts,
// which only a damaged file holds) fails the list instead of answering it without that disc.
TEST_F(MaintenanceJobsTest, AnOfflineDiscWhoseFoldersCannotBeWalkedFailsTheList)
{
    std::int64_t discTop = 0;
    const std::int64_t discRoot = AddTypedRoot("Disc 1", "Ambryx", &discTop);
    Asset(discTop, "a.jpg");
    std::int64_t parent = discTop;
    for (int depth = 0; depth <= catalogue_tree::kDepthLimit; ++depth) {
        int created = 0;
        std::int64_t child = 0;
        ASSERT_EQ(folders().GetFolderID(discRoot, parent, "d", 1, 0, &created, &child), DB_STATUS_SUCCESS) << depth;
        parent = child;
    }
    Int64IdList walked;
    const int walk = catalog().Folder().CollectSubtreeIDs(discTop, walked);
    ASSERT_NE(walk, DB_STATUS_SUCCESS) << "the walk gives up";

    Int64Map<std::int64_t> ids;
    EXPECT_EQ(maintenance().GetAmbryxAssetIDs(&ids), walk);
}

} // namespace
} // namespace cataloguetest
