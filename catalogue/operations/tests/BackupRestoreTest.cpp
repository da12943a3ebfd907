// Backup and restore: which pictures a set's runs take, the bookkeeping of runs and sets, the
// copy of the catalogue's files (also when the copying process is killed) and the swap of a
// restored catalogue.

#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/BackupTables.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/FolderRootTable.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cataloguetest {
namespace {

constexpr ULONGLONG kHour = 36000000000ULL;

class BackupTest : public InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        connection.reset();
        connection = Connect(DB_MODE_EXCLUSIVE);
        ASSERT_NE(connection->GetMaintenanceInterface(), nullptr);
        jpeg = AddFileType("JPEG", "jpg");
        zip = AddFileType("ZIP", "zip");
        JoinType(AddAssetType("Image"), jpeg);
        JoinType(AddAssetType("Archive"), zip);
    }

    CDBMaintenanceInterface& maintenance() { return *connection->GetMaintenanceInterface(); }

    std::int64_t AddFileType(const std::string& name, const std::string& extension)
    {
        CDBFileTypeRec type;
        type.name = name;
        type.extensionList = extension;
        EXPECT_EQ(catalog().FileType().AddRecord(type), DB_STATUS_SUCCESS);
        return type.fileTypeId;
    }
    std::int64_t AddAssetType(const std::string& name)
    {
        CDBAssetTypeRec type;
        type.name = name;
        EXPECT_EQ(catalog().AssetType().AddRecord(type), DB_STATUS_SUCCESS);
        return type.assetTypeId;
    }
    void JoinType(std::int64_t assetType, std::int64_t fileType)
    {
        std::int64_t joinId = 0;
        EXPECT_EQ(catalog().JoinAssetTypeFileType().AddRecord(fileType, assetType, joinId), DB_STATUS_SUCCESS);
    }

    std::int64_t AddTypedRoot(const std::string& name, const std::string& type, std::int64_t* top)
    {
        CDBFolderRootRec root;
        root.name = root.systemPath = name;
        root.rootType = type;
        root.discId = "00001234";
        EXPECT_EQ(folders().AddFolderRoot(&root, top), DB_STATUS_SUCCESS) << name;
        return root.folderRootId;
    }

    std::int64_t Picture(std::int64_t folderId, const std::string& name, std::int64_t type, ULONGLONG modified = 0)
    {
        CDBAssetRec record;
        record.folderId = folderId;
        record.name = name;
        record.fileTypeId = type;
        record.size = 1000;
        record.modified = DBFileTime(modified);
        EXPECT_EQ(assets().AddAsset(&record), DB_STATUS_SUCCESS) << name;
        return record.assetId;
    }

    CDBBackupUnitRec NewSet(std::int32_t flags, const std::string& folder = "")
    {
        CDBBackupUnitRec unit;
        unit.name = "Set";
        unit.typeFlags = flags;
        unit.folder = folder;
        unit.location = dir.path() + "/backups/run";
        EXPECT_EQ(maintenance().AddBackupUnit(0, &unit), DB_STATUS_SUCCESS);
        return unit;
    }

    // The ids of the run's list: taken (with a path) and removed (without).
    void Listed(std::int64_t runId, std::set<std::int64_t>& taken, std::set<std::int64_t>& removed,
                int expected = DB_STATUS_SUCCESS)
    {
        std::vector<CDBBackupAssetRec> list;
        ASSERT_EQ(maintenance().GetBackupAssets(runId, &list), expected);
        for (const CDBBackupAssetRec& record : list)
            (record.sourcePath.empty() ? removed : taken).insert(record.assetId);
    }

    std::int64_t jpeg = 0;
    std::int64_t zip = 0;
};

TEST_F(BackupTest, LocalAndRemoteImageSetTakesOnlyTheLocalRootsImages)
{
    std::int64_t localTop = 0;
    std::int64_t removableTop = 0;
    const std::int64_t localRoot = AddTypedRoot("/data", "Local", &localTop);
    AddTypedRoot("/media/usb", "Removable", &removableTop);
    const std::int64_t a = Picture(localTop, "a.jpg", jpeg);
    const std::int64_t b = Picture(Folder(localRoot, "/Sub"), "b.jpg", jpeg);
    Picture(localTop, "c.zip", zip);
    Picture(removableTop, "d.jpg", jpeg);

    const CDBBackupUnitRec unit = NewSet(0x100 | 0x040);
    std::vector<CDBBackupAssetRec> list;
    ASSERT_EQ(maintenance().GetBackupAssets(unit.unitId, &list), DB_STATUS_SUCCESS);
    std::map<std::int64_t, std::string> paths;
    for (const CDBBackupAssetRec& record : list)
        paths[record.assetId] = record.sourcePath;
    EXPECT_EQ(paths, (std::map<std::int64_t, std::string>{{a, "/data/a.jpg"}, {b, "/data/Sub/b.jpg"}}));
}

TEST_F(BackupTest, SetFolderNamesARootOrAFolderBelowIt)
{
    std::int64_t top = 0;
    const std::int64_t rootId = AddTypedRoot("/data", "Local", &top);
    const std::int64_t sub = Folder(rootId, "/Sub");
    const std::int64_t a = Picture(top, "a.jpg", jpeg);
    const std::int64_t b = Picture(sub, "b.jpg", jpeg);

    struct Case {
        const char* folder;
        int status;
        std::set<std::int64_t> selected;
    };
    const Case cases[] = {
        {"/data", DB_STATUS_SUCCESS, {a, b}},
        {"/data/", DB_STATUS_SUCCESS, {a, b}},
        {"/data/Sub", DB_STATUS_SUCCESS, {b}},
        {"/data/Missing", DB_STATUS_SUCCESS, {}},
        {"", DB_STATUS_NOTHING_TO_BACK_UP, {}},
    };
    for (const Case& c : cases) {
        CDBBackupUnitRec unit;
        unit.typeFlags = 0x040;
        unit.folder = c.folder;
        CDBIDVector selected;
        CDBIDVector removed;
        EXPECT_EQ(maintenance().GetBackupAssetIDs(&unit, FILETIME{}, &selected, &removed), c.status) << c.folder;
        std::set<std::int64_t> got(selected.Data(), selected.Data() + selected.Count());
        EXPECT_EQ(got, c.selected) << c.folder;
    }
    // Without a chosen asset type nothing can be backed up.
    CDBBackupUnitRec none;
    none.typeFlags = 0x080;
    CDBIDVector selected;
    CDBIDVector removed;
    EXPECT_EQ(maintenance().GetBackupAssetIDs(&none, FILETIME{}, &selected, &removed), DB_STATUS_NOTHING_TO_BACK_UP);
}

TEST_F(BackupTest, SecondRunTakesChangesAndNewPicturesAndListsRemovalsInUtc)
{
    // A zone ahead of UTC shows a comparison of local with UTC times.
    const char* oldZone = std::getenv("TZ");
    const std::string savedZone = oldZone ? oldZone : "";
    setenv("TZ", "CST-8", 1);
    tzset();

    std::int64_t top = 0;
    AddTypedRoot("/data", "Local", &top);
    CDBBackupUnitRec first = NewSet(0x080 | 0x040);
    const ULONGLONG runDate = first.date.value;
    ASSERT_NE(runDate, 0u);
    const std::int64_t changed = Picture(top, "changed.jpg", jpeg, runDate + kHour);
    const std::int64_t same = Picture(top, "same.jpg", jpeg, runDate - kHour);
    const std::int64_t deleted = Picture(top, "deleted.jpg", jpeg, runDate - kHour);
    std::vector<CDBBackupAssetRec> written(3);
    written[0].assetId = changed;
    written[1].assetId = same;
    written[2].assetId = deleted;
    for (CDBBackupAssetRec& record : written)
        record.sourcePath = "disc/" + std::to_string(record.assetId);
    ASSERT_EQ(maintenance().AddBackupAssetInfo(first.unitId, &written), DB_STATUS_SUCCESS);

    ASSERT_EQ(assets().DeleteAsset(deleted), DB_STATUS_SUCCESS);
    const std::int64_t added = Picture(top, "new.jpg", jpeg, runDate - 2 * kHour);
    CDBBackupUnitRec second = first;
    ASSERT_EQ(maintenance().AddBackupUnit(first.unitId, &second), DB_STATUS_SUCCESS);
    ASSERT_NE(second.unitId, first.unitId);

    std::set<std::int64_t> taken;
    std::set<std::int64_t> removed;
    Listed(second.unitId, taken, removed);
    EXPECT_EQ(taken, (std::set<std::int64_t>{changed, added}));
    EXPECT_EQ(removed, (std::set<std::int64_t>{deleted}));

    if (oldZone)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(BackupTest, RemovingARunRemovesItsPicturesAndTheSetWithItsLastRun)
{
    std::int64_t top = 0;
    AddTypedRoot("/data", "Local", &top);
    const std::int64_t a = Picture(top, "a.jpg", jpeg);
    CDBBackupUnitRec first = NewSet(0x080 | 0x040);
    CDBBackupUnitRec second = first;
    ASSERT_EQ(maintenance().AddBackupUnit(first.unitId, &second), DB_STATUS_SUCCESS);
    std::vector<CDBBackupAssetRec> written(1);
    written[0].assetId = a;
    written[0].sourcePath = "disc/a.jpg";
    ASSERT_EQ(maintenance().AddBackupAssetInfo(second.unitId, &written), DB_STATUS_SUCCESS);

    EXPECT_EQ(maintenance().RemoveBackupUnit(999999), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(maintenance().RemoveBackupUnit(second.unitId), DB_STATUS_SUCCESS);
    CDBIDVector runs;
    runs.Add(second.unitId);
    std::vector<CDBBackupAssetRec> restore;
    ASSERT_EQ(maintenance().GetRestoreAssets(&runs, &restore), DB_STATUS_SUCCESS);
    EXPECT_TRUE(restore.empty());
    std::vector<CDBBackupUnitRec> list;
    ASSERT_EQ(maintenance().GetBackupList(&list), DB_STATUS_SUCCESS);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Set");

    EXPECT_EQ(maintenance().RemoveBackupUnit(first.unitId), DB_STATUS_SUCCESS);
    list.clear();
    ASSERT_EQ(maintenance().GetBackupList(&list), DB_STATUS_SUCCESS);
    EXPECT_TRUE(list.empty());
    CDBBackupUnitRec set;
    set.rootId = first.rootId;
    EXPECT_EQ(catalog().BackupRoot().ReadRoot(set), DB_STATUS_NOT_FOUND);
}

TEST_F(BackupTest, RemovalThatCannotDeleteReportsTheFailure)
{
    const CDBBackupUnitRec run = NewSet(0x008);
    connection.reset();
    connection = Connect(DB_MODE_READ_ONLY);
    EXPECT_NE(maintenance().RemoveBackupUnit(run.unitId), DB_STATUS_SUCCESS);
    std::vector<CDBBackupUnitRec> list;
    ASSERT_EQ(maintenance().GetBackupList(&list), DB_STATUS_SUCCESS);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(BackupTest, RestoreListGivesTheNewestRunAndTheCurrentPath)
{
    std::int64_t top = 0;
    AddTypedRoot("/data", "Local", &top);
    CDBAssetRec record;
    record.folderId = top;
    record.name = "a.jpg";
    record.fileTypeId = jpeg;
    record.isReadOnly = 1;
    ASSERT_EQ(assets().AddAsset(&record), DB_STATUS_SUCCESS);
    const std::int64_t gone = Picture(top, "gone.jpg", jpeg);
    const CDBBackupUnitRec run = NewSet(0x080 | 0x040);
    std::vector<CDBBackupAssetRec> written(2);
    written[0].assetId = record.assetId;
    written[0].sourcePath = "disc/a.jpg";
    written[1].assetId = gone;
    written[1].sourcePath = "disc/gone.jpg";
    ASSERT_EQ(maintenance().AddBackupAssetInfo(run.unitId, &written), DB_STATUS_SUCCESS);
    ASSERT_EQ(assets().DeleteAsset(gone), DB_STATUS_SUCCESS);

    CDBIDVector runs;
    runs.Add(run.unitId);
    std::vector<CDBBackupAssetRec> restore;
    ASSERT_EQ(maintenance().GetRestoreAssets(&runs, &restore), DB_STATUS_SUCCESS);
    ASSERT_EQ(restore.size(), 2u);
    int present = 0;
    for (const CDBBackupAssetRec& entry : restore) {
        if (entry.assetId == 0)
            continue;
        ++present;
        EXPECT_EQ(entry.assetId, run.unitId);
        EXPECT_EQ(entry.sourcePath, "disc/a.jpg");
        EXPECT_EQ(entry.targetPath, "/data/a.jpg");
        EXPECT_EQ(entry.flags, CDBBackupAssetRec::kReadOnly);
    }
    EXPECT_EQ(present, 1);
}

TEST_F(BackupTest, SpanIdIsWrittenOnASharedConnection)
{
    const CDBBackupUnitRec run = NewSet(0x008);
    connection.reset();
    connection = Connect(DB_MODE_SHARED);
    EXPECT_EQ(maintenance().AddBackupSpanDiscID(run.unitId, 4242), DB_STATUS_SUCCESS);
    EXPECT_EQ(maintenance().AddBackupSpanDiscID(999999, 1), DB_STATUS_NOTHING_TO_BACK_UP);
    auto other = Connect(DB_MODE_SHARED);
    std::vector<CDBBackupUnitRec> list;
    ASSERT_EQ(other->GetMaintenanceInterface()->GetBackupList(&list), DB_STATUS_SUCCESS);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].spanId, 4242);
}

TEST_F(BackupTest, BackupSizeCountsPicturesAndCatalogueFiles)
{
    std::int64_t top = 0;
    AddTypedRoot("/data", "Local", &top);
    Picture(top, "a.jpg", jpeg);
    Picture(top, "b.jpg", jpeg);
    CDBBackupUnitRec unit;
    unit.typeFlags = 0x080 | 0x040 | 0x002;
    double database = 0;
    double thumbs = 0;
    double pictures = 0;
    std::int32_t count = 0;
    ASSERT_EQ(maintenance().GetBackupSize(&unit, &database, &thumbs, &pictures, &count), DB_STATUS_SUCCESS);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(pictures, 2000);
    EXPECT_GT(database, 0);
    EXPECT_GT(thumbs, 0);
    unit.typeFlags = 0x008;
    ASSERT_EQ(maintenance().GetBackupSize(&unit, &database, &thumbs, &pictures, &count), DB_STATUS_SUCCESS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(thumbs, 0);

    // Without thumbnail files the catalogue is not found.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Thumb", 0) == 0 &&
            entry.path().filename().string().rfind("ThumbDefn", 0) != 0)
            std::filesystem::remove(entry.path());
    EXPECT_EQ(maintenance().GetBackupSize(&unit, &database, &thumbs, &pictures, &count), DB_STATUS_NO_CATALOGUE);
}

// The final message of a job on the queue, with every text before it released.
ProgressMessage DrainToEnd(ProgressQueue& queue)
{
    ProgressMessage last;
    void* payload = nullptr;
    while (queue.Receive(payload, last.status, last.progress)) {
        delete static_cast<std::string*>(payload);
        if (last.status != 0)
            break;
    }
    return last;
}

TEST_F(BackupTest, CatalogueCopyNeedsAnExclusiveConnection)
{
    const CDBBackupUnitRec run = NewSet(0x008);
    connection.reset();
    connection = Connect(DB_MODE_SHARED);
    ProgressQueue queue(3);
    EXPECT_EQ(maintenance().BackupCatalog(run.unitId, (dir.path() + "/copy").c_str(), 0, &queue),
              DB_STATUS_NEEDS_EXCLUSIVE);
    const ProgressMessage last = DrainToEnd(queue);
    EXPECT_EQ(last.status, DB_STATUS_NEEDS_EXCLUSIVE);
    EXPECT_EQ(last.progress, 100);
}

TEST_F(BackupTest, CopiedCatalogueConnectsAndIsReadable)
{
    std::int64_t top = 0;
    AddTypedRoot("/data", "Local", &top);
    for (int i = 0; i < 20; ++i)
        Picture(top, "p" + std::to_string(i) + ".jpg", jpeg);
    const CDBBackupUnitRec run = NewSet(0x008 | 0x002);
    const std::string target = dir.path() + "/copy";
    ProgressQueue queue(3);
    int result = 0;
    std::thread job([&] { result = maintenance().BackupCatalog(run.unitId, target.c_str(), 0, &queue); });
    const ProgressMessage last = DrainToEnd(queue);
    job.join();
    EXPECT_EQ(result, DB_STATUS_SUCCESS);
    EXPECT_EQ(last.status, DB_SERVICE_SUCCESS);
    EXPECT_EQ(last.progress, 100);
    EXPECT_TRUE(std::filesystem::exists(target + "/Thumb1.dbf"));
    // The catalogue is open again.
    EXPECT_TRUE(AssetExists(Picture(top, "after.jpg", jpeg)));

    testsupport::ToolAnswer dump =
        testsupport::RunToolAnswer({"/usr/bin/perl", "/usr/bin/dbf_dump", target + "/Asset.dbf"});
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find("p19.jpg"), std::string::npos);
    CDBConnection copy;
    ASSERT_EQ(copy.Connect((target + "/").c_str(), DB_MODE_EXCLUSIVE), DB_STATUS_SUCCESS);
    long count = 0;
    EXPECT_EQ(copy.GetCore().GetCatalog()->Asset().CountAssetsInFolder(top, count), DB_STATUS_SUCCESS);
    EXPECT_EQ(count, 20);
}

TEST_F(BackupTest, OfflineThumbnailSetWithoutOfflinePicturesCopiesNoThumbnails)
{
    std::int64_t top = 0;
    AddTypedRoot("/data", "Local", &top);
    AddThumb(kSmallThumbs, Picture(top, "a.jpg", jpeg), "thumb bytes");
    const CDBBackupUnitRec run = NewSet(0x008 | 0x004);
    const std::string target = dir.path() + "/copy";
    ASSERT_EQ(maintenance().BackupCatalog(run.unitId, target.c_str(), 0, nullptr), DB_STATUS_SUCCESS);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(target))
        names.push_back(entry.path().filename().string());
    EXPECT_FALSE(names.empty());
    for (const std::string& name : names)
        EXPECT_NE(name.rfind("Thumb", 0) == 0 && name.rfind("ThumbDefn", 0) != 0, true) << name;
}

TEST_F(BackupTest, OfflineThumbnailSetCopiesOnlyTheThumbnailsOfOfflinePictures)
{
    std::int64_t localTop = 0;
    std::int64_t discTop = 0;
    AddTypedRoot("/data", "Local", &localTop);
    AddTypedRoot("Disc 1", "Ambryx", &discTop);
    const std::int64_t local = Picture(localTop, "a.jpg", jpeg);
    const std::int64_t offline = Picture(discTop, "b.jpg", jpeg);
    AddThumb(kSmallThumbs, local, "local thumb");
    AddThumb(kSmallThumbs, offline, "offline thumb");
    const CDBBackupUnitRec run = NewSet(0x008 | 0x004);
    const std::string target = dir.path() + "/copy";
    ASSERT_EQ(maintenance().BackupCatalog(run.unitId, target.c_str(), 0, nullptr), DB_STATUS_SUCCESS);

    CDBConnection copy;
    ASSERT_EQ(copy.Connect((target + "/").c_str(), DB_MODE_READ_ONLY), DB_STATUS_SUCCESS);
    CDBThumbRec thumb;
    EXPECT_EQ(copy.GetThumbnailInterface()->GetThumbnailInfo(kSmallThumbs, offline, &thumb), DB_STATUS_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(thumb.GetData()), thumb.GetLength()), "offline thumb");
    EXPECT_NE(copy.GetThumbnailInterface()->GetThumbnailInfo(kSmallThumbs, local, &thumb), DB_STATUS_SUCCESS);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(BackupTest, CopyKilledMidwayLeavesNoPartialFileUnderAFinalName)
{
    std::int64_t top = 0;
    AddTypedRoot("/data", "Local", &top);
    const std::string image(300000, 'x');
    for (int i = 0; i < 8; ++i)
        AddThumb(kSmallThumbs, Picture(top, "p" + std::to_string(i) + ".jpg", jpeg), image);
    const CDBBackupUnitRec run = NewSet(0x008 | 0x002);
    connection.reset();
    const std::string target = dir.path() + "/copy";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Nobody reads the queue: the copy stops at its third post, in the middle of a file.
        CDBConnection own;
        if (own.Connect(folder.c_str(), DB_MODE_EXCLUSIVE) != DB_STATUS_SUCCESS)
            _exit(2);
        ProgressQueue queue(3);
        own.GetMaintenanceInterface()->BackupCatalog(run.unitId, target.c_str(), 0, &queue);
        _exit(0);
    }
    // Wait for a temporary file in the destination and for the copy to be held at its post,
    // then kill it.
    bool partial = false;
    testsupport::WaitUntil(
        [&] {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(target, ec))
                partial = partial || entry.path().filename().string()[0] == '.';
            return partial && testsupport::ThreadSleeps(child);
        },
        std::chrono::seconds(20));
    kill(child, SIGKILL);
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    ASSERT_TRUE(partial);
    ASSERT_TRUE(WIFSIGNALED(wstatus));

    int finals = 0;
    for (const auto& entry : std::filesystem::directory_iterator(target)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.')
            continue;
        ++finals;
        EXPECT_EQ(ReadFile(entry.path().string()), ReadFile(File(name))) << name;
    }
    EXPECT_LT(finals, static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                                     std::filesystem::directory_iterator())));
}

TEST_F(BackupTest, TableExportAppearsWholeUnderItsName)
{
    std::int64_t top = 0;
    AddTypedRoot("/data", "Local", &top);
    const std::int64_t a = Picture(top, "a.jpg", jpeg);
    const std::string target = dir.path() + "/export/Backup";
    EXPECT_EQ(maintenance().BackupCatalog(target.c_str(), 0x1, 0, 0, nullptr), DB_STATUS_NO_MOVE_TABLE);
    ASSERT_EQ(maintenance().BackupInit(), DB_STATUS_SUCCESS);
    EXPECT_EQ(maintenance().BackupCatalog(target.c_str(), 0x0, 0, 0, nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(maintenance().BackupCatalog(target.c_str(), 0x1, 0, 0, nullptr), DB_STATUS_NOTHING_TO_BACK_UP);
    CDBBackupAssetRec entry;
    entry.assetId = a;
    entry.sourcePath = "/data/a.jpg";
    entry.targetPath = "/backup/a.jpg";
    ASSERT_EQ(maintenance().BackupAddAssetBackupRecs(&entry, 1), DB_STATUS_SUCCESS);

    ProgressQueue queue(3);
    int result = 0;
    std::thread job([&] { result = maintenance().BackupCatalog(target.c_str(), 0x1, 0, 0, &queue); });
    const ProgressMessage last = DrainToEnd(queue);
    job.join();
    EXPECT_EQ(result, DB_STATUS_SUCCESS);
    EXPECT_EQ(last.status, DB_SERVICE_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(target + "/ver.bin"));
    EXPECT_TRUE(std::filesystem::exists(target + "/Asset.dbf"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/export"))
        EXPECT_EQ(entry.path().filename().string(), "Backup");
    EXPECT_EQ(maintenance().BackupUninit(), DB_STATUS_SUCCESS);
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A catalogue in its own folder "cat" beside which the swap makes its spare folder, and a
// restored catalogue in "restored" with a root of its own.
class RestoreTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        folder = dir.path() + "/cat/";
        CatalogueTest::SetUp();
        restored = dir.path() + "/restored/";
        CDBConnection maker;
        ASSERT_EQ(maker.CreateCatalog(restored.c_str(), 1, 1), DB_STATUS_SUCCESS);
        AddRoot(maker, "/restored-root");
        maker.Disconnect();
        connection = Connect(DB_MODE_EXCLUSIVE);
        AddRoot(*connection, "/original-root");
    }

    static void AddRoot(CDBConnection& to, const std::string& name)
    {
        CDBFolderRootRec root;
        root.name = root.systemPath = name;
        root.rootType = "Local";
        std::int64_t top = 0;
        EXPECT_EQ(to.GetFolderInterface()->AddFolderRoot(&root, &top), DB_STATUS_SUCCESS);
    }

    bool HasRoot(const std::string& name)
    {
        std::int64_t id = 0;
        return connection->GetCore().GetCatalog()->FolderRoot().FindRootByName(name, id) == DB_STATUS_SUCCESS;
    }

    std::string restored;
    std::unique_ptr<CDBConnection> connection;
};

TEST_F(RestoreTest, SwapUsesTheNextFreeSpareNameAndRemovesItAfterwards)
{
    std::filesystem::create_directory(dir.path() + "/Temp");
    std::vector<std::string> moves;
    connection->GetMaintenanceInterface()->SetFolderMover([&](const std::string& from, const std::string& to) {
        moves.push_back(to);
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    });
    ASSERT_EQ(connection->GetMaintenanceInterface()->RestoreCatalog(restored.c_str()), DB_STATUS_SUCCESS);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], dir.path() + "/Temp1");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Temp1"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/Temp"));
    EXPECT_FALSE(std::filesystem::exists(restored));
    EXPECT_TRUE(HasRoot("/restored-root"));
    EXPECT_FALSE(HasRoot("/original-root"));
}

TEST_F(RestoreTest, FailedSecondMoveLeavesTheOriginalInPlaceAndOpen)
{
    int calls = 0;
    connection->GetMaintenanceInterface()->SetFolderMover([&](const std::string& from, const std::string& to) {
        if (++calls == 2)
            return EACCES;
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    });
    EXPECT_EQ(connection->GetMaintenanceInterface()->RestoreCatalog(restored.c_str()), DB_STATUS_FILE_ERROR);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(HasRoot("/original-root"));
    EXPECT_TRUE(std::filesystem::exists(folder + "Asset.dbf"));
    EXPECT_TRUE(std::filesystem::exists(restored + "Asset.dbf"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Temp"));
    // Still usable for writing.
    AddRoot(*connection, "/after-failure");
    EXPECT_TRUE(HasRoot("/after-failure"));
}

TEST_F(RestoreTest, RestoredCatalogueOnAnotherFileSystemIsCopiedBesideFirst)
{
    struct stat shm;
    struct stat here;
    if (stat("/dev/shm", &shm) != 0 || stat(dir.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system";
    std::string elsewhere;
    ASSERT_EQ(files::MakeTempFolder("/dev/shm", "lumvex-restore-", &elsewhere), ERROR_SUCCESS);
    struct Remove {
        std::string path;
        ~Remove() { files::RemoveFolderTree(path); }
    } removeAfterwards{elsewhere};
    const std::string source = elsewhere + "/restored";
    files::TransferOptions options;
    ASSERT_EQ(files::CopyPath(WithoutTrailingSlash(restored), source, options), ERROR_SUCCESS);
    std::vector<std::string> moves;
    connection->GetMaintenanceInterface()->SetFolderMover([&](const std::string& from, const std::string& to) {
        moves.push_back(from);
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    });
    ASSERT_EQ(connection->GetMaintenanceInterface()->RestoreCatalog(source.c_str()), DB_STATUS_SUCCESS);
    EXPECT_TRUE(HasRoot("/restored-root"));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].rfind(dir.path() + "/.restore-", 0), 0u) << moves[1];
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"cat", "restored"}));
}

TEST_F(RestoreTest, RestoreNeedsAnExclusiveConnectionAndAFolder)
{
    EXPECT_EQ(connection->GetMaintenanceInterface()->RestoreCatalog((dir.path() + "/none").c_str()),
              DB_STATUS_NO_CATALOGUE);
    connection.reset();
    connection = Connect(DB_MODE_SHARED);
    EXPECT_EQ(connection->GetMaintenanceInterface()->RestoreCatalog(restored.c_str()), DB_STATUS_NEEDS_EXCLUSIVE);
    EXPECT_TRUE(HasRoot("/original-root"));
}

} // namespace
} // namespace cataloguetest
