// The backup wizard's answers, page by page, over a scripted catalogue and the fake burners:
// the existing sets and the default name, preparing an update into a new dated folder or onto
// the one burner, the type and location choices with their refusals, the size estimate and the
// last checks before the run, which make the set folder with a call that fails on a taken name.

#include "maintenance/backup/BackupWizard.h"

#include "core/ThreadLib.h"
#include "discs/burner/BurnerWrapper.h"
#include "platform/disc/testing/FakeDrive.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace backup;

CDBBackupUnitRec Unit(const std::string& name, std::int64_t root, std::int64_t id, ULONGLONG date,
                      const std::string& location, std::int32_t flags = kAllThumbnails | kCatalogueOnly)
{
    CDBBackupUnitRec unit;
    unit.name = name;
    unit.rootId = root;
    unit.unitId = id;
    unit.date = DBFileTime(date);
    unit.location = location;
    unit.typeFlags = flags;
    return unit;
}

class BackupWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        openedThreads_ = ThreadLib::Initialize() != 0;
        today_.wYear = 2004;
        today_.wMonth = 5;
        today_.wDay = 6;
        Prepare(wizard_);
    }
    void TearDown() override
    {
        wizard_.SetBurner(nullptr);
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    void Prepare(CBackupWizard& wizard)
    {
        wizard.SetToday(today_);
        wizard.SetSpecialFolders(SpecialFolders{});
        wizard.SetCataloguePath(dir_.file("Catalogue/"));
        wizard.SetCatalogueCalls(CatalogueCalls{
            [this](std::vector<CDBBackupUnitRec>* units) {
                *units = units_;
                return 513;
            },
            [this](CDBBackupUnitRec*, double* db, double* thumbs, double* files, std::int32_t* count) {
                *db = db_;
                *thumbs = thumbs_;
                *files = files_;
                *count = 0;
                return 513;
            }});
        wizard.SetAsk([this](UINT id, UINT) {
            asked_.push_back(id);
            return answer_;
        });
        wizard.SetBurner(std::make_unique<CBurnerWrapper>());
    }

    testsupport::TempDir dir_{"lumvex-backup-wizard"};
    disc::testing::FakeBay bay_;
    SYSTEMTIME today_{};
    std::vector<CDBBackupUnitRec> units_;
    double db_ = 0, thumbs_ = 0, files_ = 0;
    std::vector<UINT> asked_;
    int answer_ = IDYES;
    CBackupWizard wizard_;
    bool openedThreads_ = false;
};

TEST_F(BackupWizard, TheSetListHoldsEachSetsNewestUnitNewestSetFirst)
{
    units_ = {Unit("Old", 1, 1, 100, "/b/LumvexBK_2004-01-01"), Unit("Old", 1, 3, 300, "/b/LumvexBK_2004-03-01"),
              Unit("New", 2, 2, 400, "/b/LumvexBK_2004-04-01")};
    wizard_.LoadBackupList();
    ASSERT_EQ(wizard_.SetList().size(), 2u);
    EXPECT_EQ(wizard_.SetList()[0].unitId, 2);
    EXPECT_EQ(wizard_.SetList()[1].unitId, 3);
    EXPECT_EQ(wizard_.SetList()[1].updateNo, 2);

    WelcomePage welcome;
    wizard_.InitWelcomePage(welcome);
    EXPECT_TRUE(welcome.updateEnabled);
    UpdatePage page;
    wizard_.FillUpdateList(page);
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].name, "New");
    EXPECT_EQ(page.selection, 0) << "no default set: the first";

    units_[1].isDefault = 1; // the newest unit of the older set
    CBackupWizard again;
    Prepare(again);
    again.LoadBackupList();
    again.FillUpdateList(page);
    EXPECT_EQ(page.defaultIndex, 1);
    EXPECT_EQ(page.selection, 1) << "the default set is selected";
    EXPECT_EQ(page.entries[1].data, 3u);
    again.SetBurner(nullptr);
}

TEST_F(BackupWizard, WithoutSetsTheUpdateChoiceStaysOff)
{
    wizard_.LoadBackupList();
    WelcomePage welcome;
    welcome.updateChoice = true;
    wizard_.ApplyWelcomePage(welcome);
    wizard_.InitWelcomePage(welcome);
    EXPECT_FALSE(welcome.updateEnabled);
    EXPECT_FALSE(welcome.updateChoice);
    EXPECT_FALSE(wizard_.UpdateChosen());
}

TEST_F(BackupWizard, TheDefaultNameTakesTheFirstFreeNumber)
{
    units_ = {Unit("lumvex7_backup", 1, 1, 1, "/b/x"), Unit("Lumvex7_Backup(1)", 2, 2, 2, "/b/y")};
    wizard_.LoadBackupList();
    std::string name;
    EXPECT_TRUE(wizard_.MakeDefaultName(name));
    EXPECT_EQ(name, "Lumvex7_Backup(2)");
}

TEST_F(BackupWizard, AnUpdateOfAFolderSetGoesIntoANewDatedFolderBesideTheOldOnes)
{
    std::filesystem::create_directories(dir_.file("sets/LumvexBK_2004-05-06"));
    CDBBackupUnitRec earlier =
        Unit("Trips", 4, 9, 100, dir_.file("sets/LumvexBK_2004-05-06"), kAllThumbnails | kImageFiles | kLocalDrives);
    earlier.label = "Trips";
    earlier.desktop = "/home/u/Desktop";
    units_ = {earlier};
    wizard_.LoadBackupList();
    UpdatePage page;
    wizard_.FillUpdateList(page);
    SetDetails details;
    ASSERT_EQ(wizard_.ShowUpdateDetails(page, details), 1);
    EXPECT_EQ(details.location, dir_.file("sets/"));
    EXPECT_EQ(details.source, BackupText(IDS_LOCAL_DRIVES));
    EXPECT_EQ(details.fileKinds, BackupText(6311));

    ASSERT_EQ(wizard_.PrepareUpdate(page), 0);
    const CDBBackupUnitRec& unit = wizard_.Unit();
    EXPECT_EQ(unit.location, dir_.file("sets/LumvexBK_2004-05-06(1)"));
    EXPECT_FALSE(std::filesystem::exists(unit.location)) << "the page's check leaves nothing behind";
    EXPECT_EQ(unit.updateNo, 2);
    EXPECT_EQ(unit.unitId, 0);
    EXPECT_EQ(unit.label, "");
    EXPECT_EQ(unit.desktop, "");
    EXPECT_EQ(unit.rootId, 4);
    EXPECT_EQ(wizard_.PreviousUnitId(), 9);
    EXPECT_TRUE(asked_.empty());
}

TEST_F(BackupWizard, UpdateRefusalsCarryTheirCodes)
{
    std::ofstream(dir_.file("afile")) << "x";
    struct Case {
        const char* what;
        CDBBackupUnitRec unit;
        int answer;
        bool discWriting;
        int expected;
        std::vector<UINT> asked;
    };
    const std::int32_t files = kAllThumbnails | kImageFiles | kLocalDrives;
    const Case cases[] = {
        {"the set's folder is gone and the user stops", Unit("A", 1, 1, 1, dir_.file("gone/LumvexBK_x"), files), IDNO,
         true, -1, {11466}},
        {"the folder cannot be made", Unit("A", 1, 1, 1, dir_.file("afile/LumvexBK_x"), files), IDYES, true, -6,
         {11466}},
        {"a disc set while packet writing runs", Unit("D", 1, 1, 1, "/dev/sr0/LumvexBK_x", files | kWrittenToDisc),
         IDYES, false, -3, {11467}},
        {"a disc set without a burner", Unit("D", 1, 1, 1, "/dev/sr0/LumvexBK_x", files | kWrittenToDisc), IDYES,
         true, -4, {11468}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBackupWizard wizard;
        Prepare(wizard);
        units_ = {c.unit};
        wizard.LoadBackupList();
        wizard.SetDiscWriting(c.discWriting);
        asked_.clear();
        answer_ = c.answer;
        UpdatePage page;
        wizard.FillUpdateList(page);
        EXPECT_EQ(wizard.PrepareUpdate(page), c.expected);
        EXPECT_EQ(asked_, c.asked);
    }
}

TEST_F(BackupWizard, ADiscUpdateWithOneBurnerTakesItWithoutTouchingTheDisc)
{
    bay_.AddDrive("LUMVEX DVDRW 1");
    units_ = {Unit("D", 1, 5, 1, "/dev/sr0/LumvexBK_2004-01-01", kAllThumbnails | kCatalogueOnly | kWrittenToDisc)};
    wizard_.LoadBackupList();
    UpdatePage page;
    wizard_.FillUpdateList(page);
    ASSERT_EQ(wizard_.PrepareUpdate(page), 0);
    EXPECT_EQ(wizard_.DeviceIndex(), 1);
    EXPECT_FALSE(wizard_.ChooseBurner());
    EXPECT_EQ(wizard_.Unit().location, wizard_.BurnerDrive() + "/LumvexBK_2004-05-06");
    bay_.AddDrive("LUMVEX DVDRW 2");
    ASSERT_EQ(wizard_.PrepareUpdate(page), 0);
    EXPECT_TRUE(wizard_.ChooseBurner()) << "two burners: the location page asks";
    EXPECT_EQ(wizard_.Unit().location, "");
}

TEST_F(BackupWizard, TheTypePageSetsTheKindAndTheRootFolder)
{
    struct Case {
        TypePage page;
        std::int32_t flags;
        std::string folder;
    };
    const Case cases[] = {
        {TypePage{}, kNoThumbnails | kCatalogueOnly, ""},
        {TypePage{2, true, true, true, false, 1, ""}, kAllThumbnails | kImageFiles | kMediaFiles | kNetworkAndLocalDrives,
         ""},
        {TypePage{1, true, false, false, true, 2, "/photos/"}, kDiscThumbnails | kArchiveFiles | kRootFolderScope,
         "/photos"},
        {TypePage{0, true, true, false, false, 2, "/"}, kNoThumbnails | kImageFiles | kRootFolderScope, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        wizard_.ApplyTypePage(c.page);
        EXPECT_EQ(wizard_.Unit().typeFlags, c.flags);
        EXPECT_EQ(wizard_.Unit().folder, c.folder);
        EXPECT_EQ(wizard_.Unit().name, "Lumvex7_Backup");
        EXPECT_EQ(wizard_.Unit().updateNo, 1);
    }
}

TEST_F(BackupWizard, TheLocationPageOffersBurnersAndAFolderBesideTheCatalogue)
{
    bay_.AddDrive("LUMVEX DVDRW 1");
    units_ = {Unit("Taken", 1, 1, 1, "/b/x")};
    wizard_.LoadBackupList();
    wizard_.ApplyTypePage(TypePage{});
    LocationPage page;
    wizard_.InitLocationPage(page);
    EXPECT_TRUE(page.mayAskName);
    EXPECT_EQ(page.name, "Lumvex7_Backup");
    wizard_.FillDestinationList(page);
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].data, 1);
    EXPECT_NE(page.entries[0].text.find("(LUMVEX DVDRW 1 - 燒錄到光碟)"), std::string::npos) << page.entries[0].text;
    EXPECT_EQ(page.entries[1].text, dir_.file("LumvexBK"));
    EXPECT_EQ(page.entries[1].data, 0);
    EXPECT_EQ(page.selection, 0);

    page.name = "";
    EXPECT_EQ(wizard_.ApplyLocationPage(page), -1);
    page.name = "TAKEN";
    EXPECT_EQ(wizard_.ApplyLocationPage(page), -3);
    page.name = "Mine";
    ASSERT_EQ(wizard_.ApplyLocationPage(page), 0);
    EXPECT_TRUE(wizard_.IsDiscBackup());
    EXPECT_EQ(wizard_.Unit().location, wizard_.BurnerDrive() + "/LumvexBK_2004-05-06");
    EXPECT_EQ(wizard_.Unit().name, "Mine");

    page.selection = 1;
    ASSERT_EQ(wizard_.ApplyLocationPage(page), 0);
    EXPECT_FALSE(wizard_.IsDiscBackup());
    EXPECT_EQ(wizard_.Unit().location, dir_.file("LumvexBK/LumvexBK_2004-05-06"));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("LumvexBK"))) << "checked and removed again";
    page.selection = -1;
    EXPECT_EQ(wizard_.ApplyLocationPage(page), -2);
}

TEST_F(BackupWizard, TheEstimateIsAtLeastOneMegabyte)
{
    wizard_.ApplyTypePage(TypePage{});
    EXPECT_EQ(wizard_.EstimateBackupSize(), "1 MB");
    db_ = 6.0 * 1048576;
    EXPECT_EQ(wizard_.EstimateBackupSize(), "1 MB");
    db_ = 12.0 * 1048576;
    files_ = 3.0 * 1048576;
    thumbs_ = 1.5 * 1048576;
    EXPECT_EQ(wizard_.EstimateBackupSize(), "6 MB");
}

TEST_F(BackupWizard, TheLastCheckMakesTheSetFolderItselfAndNeverTakesAnothersFolder)
{
    wizard_.ApplyTypePage(TypePage{});
    LocationPage page;
    page.entries = {{dir_.file("dest"), 0}};
    page.selection = 0;
    page.name = "Mine";
    ASSERT_EQ(wizard_.ApplyLocationPage(page), 0);
    ASSERT_EQ(wizard_.Unit().location, dir_.file("dest/LumvexBK_2004-05-06"));
    // Another run took the name since the location page.
    std::filesystem::create_directories(dir_.file("dest/LumvexBK_2004-05-06"));
    wizard_.QueryBackupSize();
    EXPECT_EQ(wizard_.CheckBeforeBackup(), 0);
    EXPECT_EQ(wizard_.Unit().location, dir_.file("dest/LumvexBK_2004-05-06(1)"));
    EXPECT_EQ(wizard_.MadeSetFolder(), wizard_.Unit().location);
    EXPECT_TRUE(std::filesystem::is_directory(wizard_.Unit().location));

    db_ = 1e18;
    wizard_.QueryBackupSize();
    EXPECT_EQ(wizard_.CheckBeforeBackup(), -1) << "too little room";
    wizard_.SetDiscWriting(false);
    page.entries = {{"/dev/sr0   (x)", 1}};
    bay_.AddDrive("LUMVEX DVDRW 1");
    ASSERT_EQ(wizard_.ApplyLocationPage(page), 0);
    EXPECT_EQ(wizard_.CheckBeforeBackup(), -2) << "a disc set while packet writing runs";
}

TEST_F(BackupWizard, TheSummaryAndTheFinish)
{
    wizard_.ApplyTypePage(TypePage{2, true, true, false, true, 2, "/photos"});
    SetDetails summary;
    wizard_.ShowSummary(summary);
    EXPECT_EQ(summary.name, "Lumvex7_Backup");
    EXPECT_EQ(summary.thumbnails, BackupText(IDS_ALL_THUMBNAILS));
    EXPECT_EQ(summary.fileKinds, BackupText(6316));
    EXPECT_TRUE(summary.sourceShown);
    EXPECT_EQ(summary.source, "/photos");
    EXPECT_FALSE(summary.date.empty());
    wizard_.ApplyTypePage(TypePage{});
    wizard_.ShowSummary(summary);
    EXPECT_FALSE(summary.sourceShown) << "the catalogue only has no source";
    std::string name, message;
    wizard_.ShowFinish(&name, &message);
    EXPECT_EQ(name, "Lumvex7_Backup");
    EXPECT_EQ(message, "Lumvex 備份精靈已成功的完成。");
}

} // namespace
