// A folder backup over the catalogue service and a real catalogue: the rows the run leaves in the
// catalogue's JoinBackupAsset table are read back by another program's xBase reader, and each
// names where its picture lies inside the set, as a restore will look for it there.

#include "maintenance/backup/BackupWizard.h"
#include "maintenance/backup/WizardProgress.h"

#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestGrab.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace backup;
namespace fs = std::filesystem;

// Prints "asset id|unit id|location" for every live row of the table.
const char kReadRows[] = R"(
import sys, dbfread
for row in dbfread.DBF(sys.argv[1], encoding='utf-8'):
    print('%d|%d|%s' % (row['ASSET_ID'], row['BKU_ID'], row['BKJ_LOC'] or ''))
)";

class BackupCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        ASSERT_NE(ThreadLib::Initialize(), 0u);
        CConnectionManager::Instance().SetConnectionFactory(BusinessConnectionFactory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        CConnectionManager::Instance().SetTiming(timing);
        ASSERT_EQ(CDBCommunicationLayer::Instance().Start(nullptr), 1);
        serviceRunning_ = true;
        plugIns_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_ARCHIVE_MODULE});
        ASSERT_TRUE(plugIns_);
        plugIns_->ScanFolders(PlugInManager::kAllFamilies);
    }
    void TearDown() override
    {
        StopService();
        plugIns_.reset();
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Lumvex Tests");
        ThreadLib::Shutdown();
    }

    void StopService()
    {
        if (serviceRunning_)
            CDBCommunicationLayer::Instance().Shutdown();
        serviceRunning_ = false;
    }

    // JPEG files as the catalogue's pictures, the kind a picture backup takes.
    void AddPictureType(CLocalDatabase& db)
    {
        CDBFileTypeRec jpeg;
        jpeg.name = "JPEG";
        jpeg.extensionList = "JPG";
        ASSERT_EQ(CDBCommunicationLayer::Instance().AddFileType(&db, &jpeg), DB_SERVICE_SUCCESS);
        jpeg_ = jpeg.fileTypeId;
        ResultArray<CDBAssetTypeRec> kinds;
        ASSERT_EQ(CDBCommunicationLayer::Instance().GetAssetTypeList(&db, &kinds), DB_SERVICE_SUCCESS);
        std::int64_t image = 0;
        for (std::int32_t i = 0; i < kinds.Count(); ++i)
            if (kinds[i].name == "Image")
                image = kinds[i].assetTypeId;
        if (image == 0) {
            CDBAssetTypeRec kind;
            kind.name = "Image";
            ASSERT_EQ(CDBCommunicationLayer::Instance().AddAssetType(&db, &kind), DB_SERVICE_SUCCESS);
            image = kind.assetTypeId;
        }
        ASSERT_EQ(CDBCommunicationLayer::Instance().AddFileTypeToAssetType(&db, jpeg_, image), DB_SERVICE_SUCCESS);
    }

    // A root of pictures in the catalogue with a file for each; the ids by file name.
    void AddRoot(CLocalDatabase& db, const std::string& top, const std::vector<std::string>& pictures)
    {
        CDBFolderRootRec root;
        root.name = top;
        root.systemPath = top;
        root.rootType = "Local";
        std::int64_t topId = 0;
        ASSERT_EQ(CDBCommunicationLayer::Instance().AddFolderRoot(&db, &root, &topId), DB_SERVICE_SUCCESS);
        for (const std::string& picture : pictures) {
            const fs::path path = fs::path(top) / picture;
            fs::create_directories(path.parent_path());
            contents_[path.string()] = "picture " + picture;
            std::ofstream(path) << contents_[path.string()];
            const std::string below = path.parent_path().string().substr(top.size());
            int created = 0;
            std::int64_t folderId = 0;
            ASSERT_EQ(CDBCommunicationLayer::Instance().GetFolderID(&db, root.folderRootId, below.c_str(), 1, 0,
                                                                    &created, &folderId),
                      DB_SERVICE_SUCCESS);
            CDBAssetRec asset;
            asset.folderId = folderId;
            asset.name = path.filename().string();
            asset.fileTypeId = jpeg_;
            ASSERT_EQ(CDBCommunicationLayer::Instance().AddAsset(&db, &asset), DB_SERVICE_SUCCESS);
            ids_[path.string()] = asset.assetId;
        }
    }

    testsupport::TempDir folder_{"lumvex-backup-catalogue"};
    testsupport::TempDir plugInFolder_;
    testsupport::TempDir journal_;
    std::unique_ptr<PlugInManager> plugIns_;
    std::map<std::string, std::int64_t> ids_;
    std::map<std::string, std::string> contents_;
    bool serviceRunning_ = false;
    std::int64_t jpeg_ = 0;
};

} // namespace

TEST_F(BackupCatalogue, TheJoinRowsNameWherePicturesLieInsideTheSet)
{
    const std::string catalogue = folder_.file("Catalogue") + "/";
    const std::string pictures = folder_.file("Pictures");
    const std::string other = folder_.file("Other");
    {
        CLocalDatabase db(catalogue, &CDBCommunicationLayer::Instance().GetProtocols());
        ASSERT_EQ(CDBCommunicationLayer::Instance().CreateCatalog(&db), DB_SERVICE_SUCCESS);
        AddPictureType(db);
        AddRoot(db, pictures, {"Trips/a.jpg", "b.jpg"});
        AddRoot(db, other, {"c.jpg"});
    }

    CBackupProgressPage page;
    CBackupWizard wizard;
    SYSTEMTIME today{};
    today.wYear = 2004;
    today.wMonth = 5;
    today.wDay = 6;
    wizard.SetToday(today);
    // Pictures below the user's picture folder keep only their place below it in the set.
    SpecialFolders special;
    special.myPictures = pictures;
    wizard.SetSpecialFolders(special);
    wizard.SetPlugInManager(plugIns_.get());
    wizard.SetRegistryKeyPath("Software\\Lumvex Tests\\Backup");
    std::vector<UINT> reports;
    wizard.SetReport([&](UINT id, const std::string&) { reports.push_back(id); });
    wizard.SetCataloguePath(catalogue);
    wizard.SetSizeEstimates(1000, 100, 1000);
    wizard.Unit().name = "Holiday";
    wizard.Unit().typeFlags = kAllThumbnails | kImageFiles | kLocalDrives;
    wizard.Unit().location = folder_.file("Sets") + "/LumvexBK_2004-05-06";
    ASSERT_EQ(wizard.CheckBeforeBackup(), 0);
    ASSERT_EQ(wizard.RunBackup(&page), 1);
    EXPECT_TRUE(reports.empty());
    const std::string set = wizard.Unit().location;
    const std::int64_t unitId = wizard.Unit().unitId;
    // What a restore of the unit asks the catalogue for: each copy's place in the set and the
    // picture's own path.
    {
        CLocalDatabase db(catalogue);
        CDBIDVector runs;
        runs.Add(unitId);
        std::vector<CDBBackupAssetRec> restore;
        ASSERT_EQ(CDBCommunicationLayer::Instance().GetRestoreAssets(&db, &runs, &restore), DB_SERVICE_SUCCESS);
        std::map<std::string, std::string> places;
        for (const CDBBackupAssetRec& asset : restore)
            places[asset.targetPath] = asset.sourcePath;
        EXPECT_EQ(places, (std::map<std::string, std::string>{{pictures + "/Trips/a.jpg", "/Pictures/Trips/a.jpg"},
                                                              {pictures + "/b.jpg", "/Pictures/b.jpg"},
                                                              {other + "/c.jpg", other + "/c.jpg"}}));
    }
    StopService(); // the catalogue's tables written out and closed

    const std::string archive = set + "/LumvexDB.zip";
    EXPECT_EQ(testsupport::RunToolAnswer({"unzip", "-tq", archive}).status, 0);

    const testsupport::ToolAnswer read =
        testsupport::RunToolAnswer({"/usr/bin/python3", "-c", kReadRows, catalogue + "JoinBackupAsset.dbf"});
    ASSERT_EQ(read.status, 0) << "python3-dbfread must be installed (scripts/setup)\n" << read.output;
    std::map<std::int64_t, std::string> locations;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string asset, unit, location;
        std::getline(fields, asset, '|');
        std::getline(fields, unit, '|');
        std::getline(fields, location);
        EXPECT_EQ(std::stoll(unit), unitId) << line;
        locations[std::stoll(asset)] = location;
    }
    const std::map<std::int64_t, std::string> expected = {
        {ids_[pictures + "/Trips/a.jpg"], "/Pictures/Trips/a.jpg"},
        {ids_[pictures + "/b.jpg"], "/Pictures/b.jpg"},
        {ids_[other + "/c.jpg"], other + "/c.jpg"},
    };
    EXPECT_EQ(locations, expected);
    for (const auto& [path, id] : ids_) {
        std::ifstream in(set + locations[id], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), contents_[path]) << "the copy at " << locations[id];
    }
}
