// The folder backup run over a scripted catalogue, whose catalogue copy writes a few tables from
// a thread of its own as the service does, and the real ZIP plug-in: the set's layout, an
// update, cancels during the file copy and during the catalogue copy, files that vanished or
// collide, and the archive's member filter.

#include "maintenance/backup/BackupWizard.h"
#include "maintenance/backup/WizardProgress.h"

#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "discs/burner/BurnerWrapper.h"
#include "platform/disc/testing/FakeDrive.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestGrab.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace backup;
namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        if (pclose(pipe) != 0)
            out += "<failed>";
    }
    return out;
}

// The tables a catalogue copy leaves in the set folder.
const char* const kCatalogueFiles[] = {"Asset.dbf", "Asset.cdx", "Asset.fpt", "ver.bin", "ThumbDefn.dbf",
                                       "Thumb1.dbf", "Thumb1.cdx", "notes.txt"};

class BackupRun : public ::testing::Test {
public:
    void SetUp() override
    {
        uitest::TestApplication();
        openedThreads_ = ThreadLib::Initialize() != 0;
        plugIns_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_ARCHIVE_MODULE});
        ASSERT_TRUE(plugIns_);
        plugIns_->ScanFolders(PlugInManager::kAllFamilies);
        Fresh(destination_.path());
    }

    // A new wizard and page for a run into the destination folder.
    void Fresh(const std::string& destination)
    {
        if (copier_.joinable())
            copier_.join();
        page_ = std::make_unique<CBackupProgressPage>();
        wizardOwner_ = std::make_unique<CBackupWizard>();
        CBackupWizard& wizard = *wizardOwner_;
        SYSTEMTIME today{};
        today.wYear = 2004;
        today.wMonth = 5;
        today.wDay = 6;
        wizard.SetToday(today);
        wizard.SetSpecialFolders(SpecialFolders{});
        wizard.SetPlugInManager(plugIns_.get());
        wizard.SetRegistryKeyPath("Software\\Lumvex Tests\\Backup");
        wizard.SetReport([this](UINT id, const std::string& more) { reports_.emplace_back(id, more); });
        wizard.SetRunCalls(Calls());
        wizard.SetSizeEstimates(1000, 100, 1000);
        wizard.Unit().name = "Holiday";
        wizard.Unit().typeFlags = kAllThumbnails | kImageFiles | kLocalDrives;
        wizard.Unit().location = destination + "/LumvexBK_2004-05-06";
        reports_.clear();
        removed_.clear();
        recorded_.clear();
        nextUnitId_ = 42;
    }
    void TearDown() override
    {
        if (copier_.joinable())
            copier_.join();
        wizardOwner_.reset();
        page_.reset();
        plugIns_.reset();
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Lumvex Tests");
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    BackupRunCalls Calls()
    {
        BackupRunCalls calls;
        calls.addBackupUnit = [this](std::int64_t previous, CDBBackupUnitRec* unit) {
            previousIds_.push_back(previous);
            if (unitRefused_)
                return 1020;
            unit->unitId = nextUnitId_++;
            unit->rootId = 7;
            return DB_SERVICE_SUCCESS;
        };
        calls.removeBackupUnit = [this](std::int64_t id) {
            removed_.push_back(id);
            return DB_SERVICE_SUCCESS;
        };
        calls.getBackupAssets = [this](std::int64_t, std::vector<CDBBackupItemRec>* items) {
            *items = assets_;
            if (onAssetsListed_)
                onAssetsListed_();
            return DB_SERVICE_SUCCESS;
        };
        calls.addBackupAssetInfo = [this](std::int64_t id, const std::vector<CDBBackupItemRec>& items) {
            recordedUnit_ = id;
            recorded_ = items;
            recordedPerUnit_.emplace_back(id, items.size());
            return DB_SERVICE_SUCCESS;
        };
        calls.addBackupSpanDiscID = [this](std::int64_t unit, std::int64_t span) {
            spans_.emplace_back(unit, span);
            return DB_SERVICE_SUCCESS;
        };
        calls.backupCatalog = [this](CatalogueCopyCallback callback, void* user, std::int64_t,
                                     const std::string& folder, bool withoutThumbnails) {
            copyWithoutThumbnails_ = withoutThumbnails;
            ++catalogueCopies_;
            if (onCatalogueCopy_)
                onCatalogueCopy_();
            if (copier_.joinable())
                copier_.join();
            copier_ = std::thread([=, this] {
                for (const char* name : kCatalogueFiles)
                    if (!withoutThumbnails || !IsThumbnailTable(name))
                        WriteFile(folder + "/" + name, std::string("table ") + name);
                if (thumbnailBytes_ && !withoutThumbnails)
                    fs::resize_file(folder + "/Thumb1.dbf", thumbnailBytes_);
                // Until the run lets it finish: a copy that is cancelled hears it at a report.
                int percentage = 0;
                while (callback(user, 0, percentage, false) == 0) {
                    if (!holdCopy_ && ++percentage >= 100)
                        break;
                    if (holdCopy_)
                        std::this_thread::yield();
                }
                callback(user, copyStatus_, 100, true);
            });
            return 0;
        };
        return calls;
    }

    // A picture below the given root of the test's folder.
    CDBBackupItemRec Picture(std::int64_t id, const std::string& relative, const std::string& content = "jpeg")
    {
        CDBBackupItemRec item;
        item.id = id;
        item.source = sources_.file(relative);
        WriteFile(item.source, content);
        return item;
    }

    // The sheet's Cancel, pressed once the run next handles its events.
    void CancelSoon()
    {
        QTimer::singleShot(0, page_.get(), [this] { page_->OnReset(); });
    }

    CBackupWizard& Wizard() { return *wizardOwner_; }
    CBackupProgressPage& Page() { return *page_; }

    std::string SetFile(const std::string& source) { return Wizard().Unit().location + source; }

    bool RunBackup(CBackupProgressPage* page = nullptr)
    {
        EXPECT_EQ(Wizard().CheckBeforeBackup(), 0);
        return Wizard().RunBackup(page ? page : page_.get()) == 1;
    }

    std::vector<std::string> ZipMembers(const std::string& archive)
    {
        std::vector<std::string> members;
        std::istringstream lines(Shell("unzip -Z1 '" + archive + "'"));
        for (std::string line; std::getline(lines, line);)
            members.push_back(line);
        std::sort(members.begin(), members.end());
        return members;
    }

    testsupport::TempDir plugInFolder_;
    testsupport::TempDir journal_;
    testsupport::TempDir sources_;
    testsupport::TempDir destination_;
    std::unique_ptr<PlugInManager> plugIns_;
    std::unique_ptr<CBackupWizard> wizardOwner_;
    std::unique_ptr<CBackupProgressPage> page_;
    bool openedThreads_ = false;
    std::vector<CDBBackupItemRec> assets_;
    std::vector<CDBBackupItemRec> recorded_;
    std::int64_t recordedUnit_ = 0;
    std::vector<std::int64_t> previousIds_;
    std::vector<std::int64_t> removed_;
    std::vector<std::pair<UINT, std::string>> reports_;
    std::function<void()> onAssetsListed_;
    std::function<void()> onCatalogueCopy_;
    std::thread copier_;
    std::atomic<bool> holdCopy_{false};
    int copyStatus_ = DB_SERVICE_SUCCESS;
    int catalogueCopies_ = 0;
    std::uintmax_t thumbnailBytes_ = 0;
    std::int64_t nextUnitId_ = 42;
    std::vector<std::pair<std::int64_t, std::size_t>> recordedPerUnit_;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans_;
    bool unitRefused_ = false;
    bool copyWithoutThumbnails_ = true;
};

} // namespace

TEST_F(BackupRun, AFolderSetHoldsTheFilesTheIndexTheArchiveAndTheThumbnailTables)
{
    assets_ = {Picture(11, "RootA/Trips/a.jpg", "first"), Picture(12, "RootB/b.jpg", "second")};
    ASSERT_TRUE(RunBackup());
    EXPECT_TRUE(reports_.empty());
    const std::string set = Wizard().Unit().location;
    EXPECT_EQ(ReadFile(SetFile(assets_[0].source)), "first");
    EXPECT_EQ(ReadFile(SetFile(assets_[1].source)), "second");
    EXPECT_FALSE(copyWithoutThumbnails_);

    const std::string archive = set + "/LumvexDB.zip";
    EXPECT_EQ(Shell("unzip -tq '" + archive + "' >/dev/null 2>&1 && echo ok"), "ok\n");
    EXPECT_EQ(ZipMembers(archive),
              (std::vector<std::string>{"Asset.cdx", "Asset.dbf", "Asset.fpt", "ThumbDefn.dbf", "ver.bin"}));
    // The thumbnail tables stay beside the archive; the packed tables are gone.
    EXPECT_EQ(ReadFile(set + "/Thumb1.dbf"), "table Thumb1.dbf");
    EXPECT_TRUE(fs::exists(set + "/Thumb1.cdx"));
    EXPECT_FALSE(fs::exists(set + "/Asset.dbf"));
    EXPECT_FALSE(fs::exists(set + "/.LumvexDB.zip.part"));

    CDBBackupUnitRec index;
    ASSERT_TRUE(ReadBackupIndex(set + "/Lumvex.bkup", &index));
    EXPECT_EQ(index.unitId, 42);
    EXPECT_EQ(index.name, "Holiday");

    // The catalogue keeps each file's place below the set folder.
    EXPECT_EQ(recordedUnit_, 42);
    ASSERT_EQ(recorded_.size(), 2u);
    for (const CDBBackupItemRec& item : recorded_)
        EXPECT_EQ(item.destination, item.source) << "a folder without a root keeps its whole path";
    EXPECT_EQ(Page().Position(), 100);

    BYTE stamp[32] = {};
    DWORD type = 0, size = sizeof stamp;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Lumvex Tests\\Backup", KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key, "QorDBWizLastBackup", &type, stamp, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
}

TEST_F(BackupRun, AnUpdateCopiesWhatTheCatalogueListsAndRecordsAPictureThatLeftTheSet)
{
    // What the catalogue answers for an update: the two changed pictures and one without a file.
    CDBBackupItemRec gone;
    gone.id = 13;
    assets_ = {Picture(11, "RootA/a.jpg", "touched"), Picture(12, "RootB/b.jpg", "touched too"), gone};
    Picture(14, "RootA/unchanged.jpg");
    Wizard().SetPreviousUnitId(40);
    ASSERT_TRUE(RunBackup());
    EXPECT_EQ(previousIds_, std::vector<std::int64_t>{40});
    EXPECT_TRUE(fs::exists(SetFile(assets_[0].source)));
    EXPECT_TRUE(fs::exists(SetFile(assets_[1].source)));
    EXPECT_FALSE(fs::exists(SetFile(sources_.file("RootA/unchanged.jpg"))));
    ASSERT_EQ(recorded_.size(), 3u);
    const auto left = std::find_if(recorded_.begin(), recorded_.end(), [](auto& i) { return i.id == 13; });
    ASSERT_NE(left, recorded_.end());
    EXPECT_TRUE(left->destination.empty());
}

TEST_F(BackupRun, AMissingSourceIsSkippedAndTheRunSucceeds)
{
    assets_ = {Picture(11, "RootA/a.jpg"), Picture(12, "RootA/b.jpg")};
    fs::remove(assets_[1].source);
    ASSERT_TRUE(RunBackup());
    EXPECT_TRUE(reports_.empty()) << "a vanished file is dropped without a message";
    EXPECT_TRUE(fs::exists(SetFile(assets_[0].source)));
    ASSERT_EQ(recorded_.size(), 2u);
    EXPECT_EQ(recorded_[1].id, 0);
}

TEST_F(BackupRun, TwoItemsOnOnePlaceKeepTheFirstCopyAndReportTheSecond)
{
    assets_ = {Picture(11, "RootA/a.jpg", "first"), Picture(12, "RootA/a.jpg", "first")};
    WriteFile(assets_[1].source, "first");
    ASSERT_TRUE(RunBackup());
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].first, 11491u);
    EXPECT_NE(reports_[0].second.find(assets_[1].source), std::string::npos);
    ASSERT_EQ(recorded_.size(), 2u);
    EXPECT_FALSE(recorded_[0].destination.empty());
    EXPECT_TRUE(recorded_[1].destination.empty()) << "the second does not claim the first one's copy";
}

TEST_F(BackupRun, ACatalogueOnlySetCopiesNoFiles)
{
    Wizard().Unit().typeFlags = kAllThumbnails | kCatalogueOnly;
    assets_ = {Picture(11, "RootA/a.jpg")};
    ASSERT_TRUE(RunBackup());
    EXPECT_FALSE(fs::exists(SetFile(assets_[0].source)));
    EXPECT_TRUE(fs::exists(Wizard().Unit().location + "/LumvexDB.zip"));
    EXPECT_TRUE(fs::exists(Wizard().Unit().location + "/Lumvex.bkup"));
}

TEST_F(BackupRun, ACancelOrAFailureLeavesNoSetFolderNoUnitAndAnEarlierFolderAlone)
{
    struct Case {
        const char* what;
        std::function<void(BackupRun&)> arrange;
        std::vector<UINT> reports;
        int catalogueCopies;
        bool unitStored = true;
    };
    const Case cases[] = {
        {"cancel during the file copy",
         [](BackupRun& t) {
             t.onAssetsListed_ = [&t] { t.CancelSoon(); };
         },
         {},
         0},
        {"cancel during the catalogue copy",
         [](BackupRun& t) {
             t.holdCopy_ = true;
             t.onCatalogueCopy_ = [&t] { t.CancelSoon(); };
         },
         {},
         1},
        {"the catalogue copy fails", [](BackupRun& t) { t.copyStatus_ = 1031; }, {11482}, 1},
        {"the unit cannot be stored", [](BackupRun& t) { t.unitRefused_ = true; }, {11480}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir destination;
        const std::string earlier = destination.file("LumvexBK_2004-05-06");
        WriteFile(earlier + "/keep.txt", "someone else's");
        Fresh(destination.path());
        assets_ = {Picture(11, "RootA/a.jpg", std::string(1 << 20, 'x')), Picture(12, "RootB/b.jpg")};
        c.arrange(*this);
        catalogueCopies_ = 0;
        EXPECT_FALSE(RunBackup());
        EXPECT_EQ(catalogueCopies_, c.catalogueCopies);
        EXPECT_NE(Wizard().Unit().location, earlier) << "the run took the next free name";
        EXPECT_FALSE(fs::exists(Wizard().Unit().location));
        EXPECT_EQ(ReadFile(earlier + "/keep.txt"), "someone else's");
        std::vector<UINT> shown;
        for (const auto& report : reports_)
            shown.push_back(report.first);
        EXPECT_EQ(shown, c.reports);
        EXPECT_EQ(removed_, c.unitStored ? std::vector<std::int64_t>{42} : std::vector<std::int64_t>{});
        holdCopy_ = false;
        onAssetsListed_ = nullptr;
        onCatalogueCopy_ = nullptr;
        copyStatus_ = DB_SERVICE_SUCCESS;
        unitRefused_ = false;
    }
}

TEST_F(BackupRun, AFailedRunStopsAtALinkInsideItsSetFolder)
{
    testsupport::TempDir outside;
    WriteFile(outside.file("precious.txt"), "kept");
    copyStatus_ = 1031;
    assets_ = {Picture(11, "RootA/a.jpg")};
    onCatalogueCopy_ = [&] { fs::create_directory_symlink(outside.path(), Wizard().Unit().location + "/link"); };
    EXPECT_FALSE(RunBackup());
    EXPECT_FALSE(fs::exists(Wizard().Unit().location));
    EXPECT_EQ(ReadFile(outside.file("precious.txt")), "kept");
}

TEST_F(BackupRun, ANewRunForgetsTheCancelOfTheLastOne)
{
    onCatalogueCopy_ = [this] { CancelSoon(); };
    holdCopy_ = true;
    EXPECT_FALSE(RunBackup());
    Fresh(destination_.path());
    holdCopy_ = false;
    onCatalogueCopy_ = nullptr;
    // A packing failure after a fresh start is reported, not taken for a cancel.
    Wizard().SetPlugInManager(nullptr);
    EXPECT_FALSE(RunBackup());
    std::vector<UINT> shown;
    for (const auto& report : reports_)
        shown.push_back(report.first);
    EXPECT_EQ(shown, (std::vector<UINT>{11473, 11483}));
}

TEST(CatalogueArchive, OnlyPlainCatalogueTablesGoIntoTheArchive)
{
    const struct {
        const char* name;
        bool member;
        bool thumbnails;
    } cases[] = {
        {"Asset.dbf", true, false},      {"ASSET.CDX", true, false},     {"memo.FPT", true, false},
        {"ver.bin", true, false},        {"ThumbDefn.dbf", true, false}, {"thumbdefnX.cdx", true, false},
        {"Thumb1.dbf", false, true},     {"thumbs.fpt", false, true},    {"Thumb1.bin", false, false},
        {"notes.txt", false, false},     {"../Asset.dbf", false, false}, {"sub/Asset.dbf", false, false},
        {"..", false, false},            {"dbf", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCatalogueArchiveMember(c.name), c.member) << c.name;
        EXPECT_EQ(IsThumbnailTable(c.name), c.thumbnails) << c.name;
    }
}

TEST(BackupOnScreen, TheProgressPageShowsTheStepsOfARunningFolderBackup)
{
    testsupport::RunOnScreenCase({.filter = "BackupRun.DISABLED_ProgressPageOnScreen",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = [](const QImage& shot) {
                                      EXPECT_GT(shot.width(), 200);
                                      EXPECT_GT(uitest::DistinctColours(shot, shot.rect(), 2), 4u);
                                  }});
}

// Run by the case above on its X server: the sheet grabbed while the service copies the
// catalogue, the copy step running and the burn step hidden.
TEST_F(BackupRun, DISABLED_ProgressPageOnScreen)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by BackupOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    PropertySheet sheet("Lumvex 備份精靈");
    CBackupProgressPage* page = page_.release();
    sheet.AddPage(page);
    sheet.SetWizardMode();
    sheet.OnInitDialog();
    sheet.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return page->isVisible(); }, 10000));
    assets_ = {Picture(11, "RootA/a.jpg"), Picture(12, "RootB/b.jpg")};
    bool grabbed = false;
    onCatalogueCopy_ = [&] {
        uitest::RunUntilDrawn();
        grabbed = sheet.grab().toImage().save(QString::fromUtf8(shot));
    };
    EXPECT_TRUE(RunBackup(page));
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(GetDlgItem(page, IDC_BURN_STEP_ICON)->isHidden());
}

namespace {

// The disc run over a fake CD writer whose discs hold `capacity` blocks; each request for the
// next disc is answered by putting a blank one in.
class DiscBackupRun : public BackupRun {
public:
    void SetUp() override
    {
        BackupRun::SetUp();
        drive_ = &bay_.AddDrive("LUMVEX CDRW 1");
        InsertBlank();
        SetMessageBoxHook([this](QMessageBox& box) {
            burnerBoxes_.push_back(box.text().toStdString());
            return IDOK;
        });
        auto burner = std::make_unique<CBurnerWrapper>();
        ASSERT_TRUE(burner->Initialize());
        ASSERT_TRUE(burner->SelectDevice(0, false, false));
        ASSERT_TRUE(burner->LoadMedium());
        ASSERT_TRUE(burner->SetNotifyWindow(WindowHandle(&window_)));
        CBackupWizard& wizard = Wizard();
        wizard.SetBurner(std::move(burner));
        wizard.SetDiscSettings(1, 16, false);
        wizard.SetCataloguePath(catalogue_.file("Catalogue/"));
        wizard.SetSizeEstimates(12288 * 10, 100, 1000);
        wizard.Unit().typeFlags = kWrittenToDisc | kAllThumbnails | kImageFiles | kLocalDrives;
        wizard.Unit().location = "/media/cdrom/LumvexBK_2004-05-06";
        wizard.SetAsk([this](UINT id, UINT) {
            asked_.push_back(id);
            InsertBlank();
            return IDOK;
        });
        wizard.SetDiscNameShown([this](const std::string& name) {
            const CDBBackupUnitRec& unit = Wizard().Unit();
            discs_.push_back({name, unit.label, unit.unitId, unit.spanId, unit.master});
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        if (copier_.joinable())
            copier_.join();
        wizardOwner_.reset();
        BackupRun::TearDown();
    }

    void InsertBlank()
    {
        bay_.With([&] {
            disc::testing::InsertDisc(*drive_, disc::testing::DiscState::Blank, false, false);
            drive_->medium.capacity = capacity_;
            drive_->toc.freeBlocks = capacity_;
            return 0;
        });
    }

    CDBBackupItemRec Sized(std::int64_t id, const std::string& relative, std::uintmax_t bytes)
    {
        CDBBackupItemRec item = Picture(id, relative, "x");
        fs::resize_file(item.source, bytes);
        return item;
    }

    struct Disc {
        std::string name;
        std::string label;
        std::int64_t unitId;
        std::int64_t spanId;
        std::int32_t master;
        bool operator==(const Disc&) const = default;
    };

    disc::testing::FakeBay bay_;
    disc::testing::FakeDrive* drive_ = nullptr;
    DWORD capacity_ = 20000;
    QObject window_;
    testsupport::TempDir catalogue_;
    std::vector<std::string> burnerBoxes_;
    std::vector<UINT> asked_;
    std::vector<Disc> discs_;
};

} // namespace

TEST_F(DiscBackupRun, ASetThatNeedsThreeDiscsIsOneSpanChainWithItsMasterLast)
{
    assets_ = {Sized(11, "RootA/a.jpg", 8000 * 2048), Sized(12, "RootA/b.jpg", 8000 * 2048),
               Sized(13, "RootB/c.jpg", 8000 * 2048)};
    EXPECT_EQ(Wizard().RunBackup(&Page()), 1) << ::testing::PrintToString(burnerBoxes_);
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(discs_, (std::vector<Disc>{{"Holiday", "Holiday", 42, 42, 0},
                                         {"Holiday(2)", "Holiday(2)", 43, 42, 0},
                                         {"Holiday(3)", "Holiday(3)", 44, 42, 1}}));
    EXPECT_EQ(previousIds_, (std::vector<std::int64_t>{0, 42, 43}));
    EXPECT_EQ(spans_, (std::vector<std::pair<std::int64_t, std::int64_t>>{{42, 42}}));
    EXPECT_EQ(recordedPerUnit_, (std::vector<std::pair<std::int64_t, std::size_t>>{{42, 1}, {43, 1}, {44, 1}}));
    EXPECT_EQ(asked_, (std::vector<UINT>{11471, 11471})) << "each further disc is asked for";
    EXPECT_TRUE(recorded_[0].destination.rfind("/", 0) == 0);
    EXPECT_TRUE(Wizard().StagingFolder().empty());
    EXPECT_TRUE(fs::is_empty(catalogue_.path())) << "the staging folder beside the catalogue is gone";
    EXPECT_TRUE(removed_.empty());
}

TEST_F(DiscBackupRun, ThumbnailTablesThatDoNotFitBesideTheArchiveGoOnOneMoreDisc)
{
    assets_ = {Sized(11, "RootA/a.jpg", 8000 * 2048)};
    thumbnailBytes_ = 6000 * 2048;
    EXPECT_EQ(Wizard().RunBackup(&Page()), 1);
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(discs_, (std::vector<Disc>{{"Holiday", "Holiday", 42, 0, 0}, {"Holiday(2)", "Holiday(2)", 43, 42, 0}}));
    EXPECT_EQ(previousIds_, (std::vector<std::int64_t>{0, 42}));
    EXPECT_EQ(recordedPerUnit_, (std::vector<std::pair<std::int64_t, std::size_t>>{{42, 1}}));
}

TEST_F(DiscBackupRun, AFileOfACdsLimitStartsTheNextDiscAndALargerOneIsSkipped)
{
    const struct {
        std::uintmax_t bytes;
        std::size_t discs;
        std::vector<UINT> reports;
    } cases[] = {{681574400, 2, {}}, {681574401, 1, {11481}}};
    capacity_ = 360000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        discs_.clear();
        assets_ = {Sized(11, "RootA/a.jpg", 21000 * 2048), Sized(12, "RootA/big.mpg", c.bytes)};
        InsertBlank();
        CBackupWizard& wizard = Wizard();
        // The write page's wait for a usable disc: the new disc is read.
        wizard.Burner()->ReleaseMedium();
        ASSERT_TRUE(wizard.Burner()->LoadMedium());
        wizard.Unit().unitId = 0;
        wizard.Unit().spanId = 0;
        wizard.Unit().master = 0;
        wizard.Unit().updateNo = 1;
        wizard.SetPreviousUnitId(0);
        reports_.clear();
        EXPECT_EQ(wizard.RunBackup(&Page()), 1);
        EXPECT_EQ(discs_.size(), c.discs);
        std::vector<UINT> shown;
        for (const auto& report : reports_)
            shown.push_back(report.first);
        EXPECT_EQ(shown, c.reports);
    }
}

// The same run through libburn onto a "stdio:" image file (the bay's third device): the disc
// holds the set folder with the index and the archive; a second backup appends a session.
TEST_F(DiscBackupRun, ASetOnAnImageFileHoldsItsIndexAndArchiveAndAnUpdateAppends)
{
    testsupport::TempDir discs;
    const std::string image = discs.file("disc.img");
    bay_.libburnDrive = "stdio:" + image;
    for (const char* folder : {"LumvexBK_2004-05-06", "LumvexBK_2004-05-07"}) {
        SCOPED_TRACE(folder);
        CBackupWizard& wizard = Wizard();
        auto burner = std::make_unique<CBurnerWrapper>();
        ASSERT_TRUE(burner->Initialize());
        ASSERT_TRUE(burner->SelectDevice(2, false, false)) << burner->LastError;
        ASSERT_TRUE(burner->LoadMedium()) << burner->LastError;
        ASSERT_TRUE(burner->SetNotifyWindow(WindowHandle(&window_)));
        wizard.SetBurner(std::move(burner));
        wizard.SetDiscSettings(3, 80, false);
        wizard.Unit().unitId = 0;
        wizard.Unit().location = std::string("/media/cdrom/") + folder;
        wizard.SetPreviousUnitId(0);
        assets_ = {Sized(11, "RootA/a.jpg", 20 * 2048)};
        ASSERT_EQ(wizard.RunBackup(&Page()), 1) << ::testing::PrintToString(burnerBoxes_);
        wizard.SetBurner(nullptr);
    }
    const std::string listed =
        testsupport::RunTool({"xorriso", "-indev", image, "-find", "/", "-type", "f"}, "", discs.file("list"));
    for (const char* name : {"/LumvexBK_2004-05-06/Lumvex.bkup", "/LumvexBK_2004-05-06/LumvexDB.zip",
                             "/LumvexBK_2004-05-07/Lumvex.bkup", "/LumvexBK_2004-05-07/LumvexDB.zip"})
        EXPECT_NE(listed.find(name), std::string::npos) << name << "\n" << listed;
    const std::string toc = testsupport::RunTool({"xorriso", "-indev", image, "-toc"}, "", discs.file("toc"));
    std::size_t sessions = 0;
    for (std::size_t at = toc.find("ISO session"); at != std::string::npos; at = toc.find("ISO session", at + 1))
        ++sessions;
    EXPECT_EQ(sessions, 2u) << toc;
}

// A set too large for one disc through libburn onto two "stdio:" image files, the first moved
// aside when the run asks for the next disc: each disc holds its picture with the index and
// the archive, the Master disc the thumbnail tables too, each under its own label.
TEST_F(DiscBackupRun, ASetOnTwoImageFilesSpansThemAndTheMasterHoldsTheThumbnails)
{
    if (!testsupport::Installed("xorriso") || !testsupport::Installed("isoinfo"))
        GTEST_SKIP() << "xorriso or isoinfo is missing";
    testsupport::TempDir discs;
    const std::string image = discs.file("disc.img");
    bay_.libburnDrive = "stdio:" + image;
    bay_.libburnCapacity = 8600;
    std::vector<std::string> images;
    Wizard().SetAsk([&](UINT id, UINT) {
        asked_.push_back(id);
        if (fs::exists(image)) {
            images.push_back(discs.file("disc" + std::to_string(images.size() + 1) + ".img"));
            fs::rename(image, images.back());
        }
        return asked_.size() < 4 ? IDOK : IDCANCEL;
    });
    auto burner = std::make_unique<CBurnerWrapper>();
    ASSERT_TRUE(burner->Initialize());
    ASSERT_TRUE(burner->SelectDevice(2, false, false)) << burner->LastError;
    ASSERT_TRUE(burner->LoadMedium()) << burner->LastError;
    ASSERT_TRUE(burner->SetNotifyWindow(WindowHandle(&window_)));
    Wizard().SetBurner(std::move(burner));
    Wizard().SetDiscSettings(3, 80, false);
    assets_ = {Sized(11, "RootA/a.jpg", 1000 * 2048), Sized(12, "RootB/b.jpg", 1000 * 2048)};
    ASSERT_EQ(Wizard().RunBackup(&Page()), 1) << ::testing::PrintToString(burnerBoxes_)
                                              << ::testing::PrintToString(asked_) << ::testing::PrintToString(reports_);
    Wizard().SetBurner(nullptr);
    EXPECT_TRUE(reports_.empty());
    ASSERT_EQ(images.size(), 1u) << "one further disc asked for";
    EXPECT_EQ(asked_, std::vector<UINT>{11471});
    images.push_back(image);
    EXPECT_EQ(discs_.size(), 2u);

    const auto files = [&](const std::string& disc) {
        return testsupport::RunTool({"xorriso", "-indev", disc, "-find", "/", "-type", "f"}, "", discs.file("list"));
    };
    const std::string first = files(images[0]);
    const std::string master = files(images[1]);
    // A picture keeps its folders where the disc allows their depth, else it goes under its id;
    // which it is depends on how deep the test's temporary folder lies.
    const std::string set = "/LumvexBK_2004-05-06/";
    const auto holds = [&](const std::string& listing, const char* idName, const char* name) {
        return listing.find(set + idName) != std::string::npos ||
               listing.find(std::string("/") + name) != std::string::npos;
    };
    EXPECT_TRUE(holds(first, "11.jpg", "a.jpg")) << first;
    EXPECT_FALSE(holds(first, "12.jpg", "b.jpg")) << first;
    EXPECT_EQ(first.find("Thumb1.dbf"), std::string::npos) << "a disc before the Master has no thumbnails\n" << first;
    EXPECT_TRUE(holds(master, "12.jpg", "b.jpg")) << master;
    EXPECT_FALSE(holds(master, "11.jpg", "a.jpg")) << master;
    EXPECT_NE(master.find(set + "Thumb1.dbf"), std::string::npos) << master;
    for (const char* name : {"Lumvex.bkup", "LumvexDB.zip"}) {
        EXPECT_NE(first.find(set + name), std::string::npos) << name << "\n" << first;
        EXPECT_NE(master.find(set + name), std::string::npos) << name << "\n" << master;
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::string label = testsupport::RunTool({"isoinfo", "-d", "-i", images[i]}, "", discs.file("label"));
        EXPECT_NE(label.find("Volume id: " + discs_[i].label), std::string::npos) << label;
    }
}
