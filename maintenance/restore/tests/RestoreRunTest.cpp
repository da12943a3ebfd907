// The restore run against a set made on disk, with the catalogue service's answers given by
// the test and the archive unpacked through the libarchive plug-in.

#include "maintenance/restore/RestoreWizard.h"
#include "maintenance/restore/RestoreWizardPages.h"

#include "core/DBStatus.h"
#include "core/ProgramHelp.h"
#include "core/ThreadLib.h"
#include "maintenance/backup/WizardProgress.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace backup;
using namespace restore;

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class RestoreRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        openedThreads_ = ThreadLib::Initialize() != 0;
        plugIns_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_ARCHIVE_MODULE});
        ASSERT_TRUE(plugIns_);
        plugIns_->ScanFolders(PlugInManager::kAllFamilies);
        catalogue_ = dir_.file("Lumvex/Catalogue");
        pictures_ = dir_.file("Pictures");
        unitFolder_ = dir_.file("Sets/LumvexBK_2004-05-06");
        fs::create_directories(catalogue_);
        Write(catalogue_ + "/Asset.dbf", "current catalogue");
        unit_.name = "Holiday";
        unit_.rootId = 7;
        unit_.unitId = 42;
        unit_.date = DBFileTime(127000000000000000LL);
        unit_.typeFlags = kAllThumbnails | kImageFiles | kLocalDrives;
        unit_.location = unitFolder_;
        unit_.desktop = "/old/Desktop";
        unit_.myDocuments = "/old/Documents";
        unit_.myPictures = "/old/Pictures";
        fs::create_directories(unitFolder_);
        Write(unitFolder_ + "/" + kIndexFileName, FormatBackupIndex(unit_, SpecialFolders{}));
        Archive({{"Asset.dbf", "restored catalogue"}, {"Asset.cdx", "index"}});
        for (const char* table : {"Thumb1.dbf", "Thumb1.cdx", "Thumb1.fpt"})
            Write(unitFolder_ + "/" + table, std::string("thumbs of ") + table);
        Picture("RootA/a.jpg", "picture a", 0);
        Picture("RootA/Sub/b.jpg", "picture b", CDBBackupAssetRec::kReadOnly);
        folders_.myPictures = pictures_;
        folders_.desktop = dir_.file("Desktop");
        folders_.myDocuments = dir_.file("Documents");
    }
    void TearDown() override
    {
        plugIns_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    // The unit's catalogue archive with these members.
    void Archive(const std::vector<std::pair<std::string, std::string>>& members)
    {
        std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n";
        for (const auto& [name, text] : members)
            script += "z.writestr('" + name + "','" + text + "')\n";
        script += "z.close()\n";
        fs::remove(unitFolder_ + "/" + kCatalogueArchiveName);
        ASSERT_EQ(
            testsupport::RunToolAnswer({"python3", "-c", script, unitFolder_ + "/" + kCatalogueArchiveName}).status, 0);
    }
    // A picture of the unit: its copy in the set and its target below the pictures root.
    void Picture(const std::string& relative, const std::string& text, std::int32_t flags)
    {
        Write(unitFolder_ + "/" + relative, text);
        CDBBackupItemRec item;
        item.id = unit_.unitId;
        item.source = relative;
        item.destination = pictures_ + "/" + relative;
        item.flags = flags;
        items_.push_back(item);
    }

    CRestoreWizard& Wizard()
    {
        wizard_ = std::make_unique<CRestoreWizard>();
        wizard_->SetCataloguePath(catalogue_ + "/");
        wizard_->SetPlugInManager(plugIns_.get());
        wizard_->SetSpecialFolders(folders_);
        wizard_->SetLogFolder(dir_.file("log"));
        fs::create_directories(dir_.file("log"));
        wizard_->SetReport([this](UINT id) { reports_.push_back(id); });
        RestoreCalls calls;
        calls.getBackupList = [this](const std::string& folder, std::vector<CDBBackupUnitRec>* units) {
            // The current catalogue may know no sets; the restored one lists its own.
            if (!listSets_ && folder == catalogue_ + "/") {
                units->clear();
                return DB_SERVICE_SUCCESS;
            }
            *units = {unit_};
            return DB_SERVICE_SUCCESS;
        };
        calls.checkCatalogue = [](const std::string& folder) {
            return fs::exists(folder + "/Asset.dbf") ? DB_SERVICE_SUCCESS : 1015;
        };
        calls.rebindSpecialFolder = [this](const std::string& folder, const std::string& current,
                                           const std::string& backedUp) {
            rebinds_.push_back({folder, current, backedUp});
            return DB_SERVICE_SUCCESS;
        };
        calls.getRestoreAssets = [this](const std::string&, const std::vector<std::int64_t>& units,
                                        std::vector<CDBBackupItemRec>* items) {
            askedUnits_ = units;
            *items = items_;
            return DB_SERVICE_SUCCESS;
        };
        calls.getFolderRoots = [this](const std::string&, std::vector<std::string>* roots) {
            if (onRoots_)
                onRoots_();
            *roots = {pictures_};
            return DB_SERVICE_SUCCESS;
        };
        calls.restoreCatalog = [this](const std::string& catalogue, const std::string& restored) {
            swapped_.push_back(restored);
            swappedCatalogue_ = Read(restored + "/Asset.dbf");
            return DB_SERVICE_SUCCESS;
        };
        wizard_->SetCalls(calls);
        wizard_->LoadBackupList();
        wizard_->SelectUnit(unit_.unitId);
        return *wizard_;
    }

    testsupport::TempDir plugInFolder_;
    testsupport::TempDir journal_;
    testsupport::TempDir dir_;
    std::unique_ptr<PlugInManager> plugIns_;
    bool openedThreads_ = false;
    std::string catalogue_;
    std::string pictures_;
    std::string unitFolder_;
    CDBBackupUnitRec unit_;
    SpecialFolders folders_;
    std::vector<CDBBackupItemRec> items_;
    std::unique_ptr<CRestoreWizard> wizard_;
    std::vector<UINT> reports_;
    std::vector<std::vector<std::string>> rebinds_;
    std::vector<std::int64_t> askedUnits_;
    std::vector<std::string> swapped_;
    std::string swappedCatalogue_;
    std::function<void()> onRoots_;
    bool listSets_ = true;
};

TEST_F(RestoreRun, PicturesComeBackWithTheirReadOnlyBitsAndTheRestoredCatalogueIsSwappedIn)
{
    Write(pictures_ + "/RootA/a.jpg", "changed since");
    CRestoreWizard& wizard = Wizard();
    ASSERT_TRUE(wizard.ChosenUnit());
    EXPECT_EQ(wizard.CheckSelectedUnit(), 0u);
    ASSERT_TRUE(wizard.RunRestore(nullptr)) << ::testing::PrintToString(reports_);
    EXPECT_TRUE(wizard.Restored());
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(Read(pictures_ + "/RootA/a.jpg"), "picture a");
    EXPECT_EQ(Read(pictures_ + "/RootA/Sub/b.jpg"), "picture b");
    EXPECT_NE(fs::status(pictures_ + "/RootA/a.jpg").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(fs::status(pictures_ + "/RootA/Sub/b.jpg").permissions() & fs::perms::all & ~fs::perms::others_exec &
                  (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
              fs::perms::none)
        << "read-only as saved";
    EXPECT_EQ(swapped_, std::vector<std::string>{dir_.file("Lumvex/Restore")});
    EXPECT_EQ(swappedCatalogue_, "restored catalogue");
    EXPECT_EQ(Read(swapped_[0] + "/Thumb1.fpt"), "thumbs of Thumb1.fpt");
    EXPECT_EQ(askedUnits_, std::vector<std::int64_t>{42});
    EXPECT_FALSE(wizard.HasErrors());
    EXPECT_TRUE(wizard.ErrorLogPath().empty());
    EXPECT_EQ(Read(catalogue_ + "/Asset.dbf"), "current catalogue") << "the service alone swaps the catalogue";
}

TEST_F(RestoreRun, SpecialFoldersOfAnotherMachineAreReboundOntoThisOnes)
{
    CRestoreWizard& wizard = Wizard();
    ASSERT_TRUE(wizard.RunRestore(nullptr));
    const std::string restore = dir_.file("Lumvex/Restore");
    EXPECT_EQ(rebinds_, (std::vector<std::vector<std::string>>{{restore, folders_.desktop, "/old/Desktop"},
                                                               {restore, folders_.myDocuments, "/old/Documents"},
                                                               {restore, pictures_, "/old/Pictures"}}));
}

TEST_F(RestoreRun, ACraftedSetWritesNothingOutsideTheRestoreFolderAndTheRoots)
{
    Archive({{"Asset.dbf", "restored catalogue"}, {"../evil.dbf", "evil"}, {"sub/Asset.cdx", "deep"}});
    CDBBackupItemRec outside = items_.front();
    outside.destination = dir_.file("Elsewhere/evil.jpg");
    items_.push_back(outside);
    CDBBackupItemRec climbing = items_.front();
    climbing.source = "../../secret.jpg";
    climbing.destination = pictures_ + "/secret.jpg";
    Write(dir_.file("secret.jpg"), "secret");
    items_.push_back(climbing);
    fs::create_symlink(dir_.file("secret.jpg"), unitFolder_ + "/RootA/link.jpg");
    CDBBackupItemRec linked = items_.front();
    linked.source = "RootA/link.jpg";
    linked.destination = pictures_ + "/RootA/link.jpg";
    items_.push_back(linked);

    CRestoreWizard& wizard = Wizard();
    ASSERT_TRUE(wizard.RunRestore(nullptr));
    EXPECT_FALSE(fs::exists(dir_.file("Lumvex/evil.dbf")));
    EXPECT_FALSE(fs::exists(dir_.file("Lumvex/Restore/sub")));
    EXPECT_FALSE(fs::exists(dir_.file("Elsewhere")));
    EXPECT_FALSE(fs::exists(pictures_ + "/secret.jpg"));
    EXPECT_FALSE(fs::exists(pictures_ + "/RootA/link.jpg"));
    EXPECT_EQ(Read(pictures_ + "/RootA/a.jpg"), "picture a") << "the sound items are restored";
    ASSERT_FALSE(wizard.ErrorLogPath().empty());
    const std::string log = Read(wizard.ErrorLogPath());
    EXPECT_EQ(log.rfind(RestoreText(IDS_ERROR_LOG_TITLE), 0), 0u);
    for (const std::string& line :
         {std::string("../evil.dbf"), std::string("sub/Asset.cdx"), dir_.file("Elsewhere/evil.jpg"),
          pictures_ + "/secret.jpg", pictures_ + "/RootA/link.jpg"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    struct stat facts {};
    ASSERT_EQ(::stat(wizard.ErrorLogPath().c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0600u) << "the log is the user's alone";
}

// Links under a root that lead out of it, at a picture's name or on the way to it: the restore
// writes into the root, never through them.
TEST_F(RestoreRun, ALinkUnderARootThatLeadsOutIsNeverWrittenThrough)
{
    const std::string outside = dir_.file("Elsewhere");
    Write(outside + "/kept.jpg", "not to be touched");
    fs::permissions(outside + "/kept.jpg", fs::perms::owner_read | fs::perms::owner_write);
    Picture("RootA/named.jpg", "picture named", 0);
    fs::create_directories(pictures_ + "/RootA");
    fs::create_symlink(outside + "/kept.jpg", pictures_ + "/RootA/named.jpg");
    Picture("RootA/Away/c.jpg", "picture c", 0);
    fs::create_symlink(outside, pictures_ + "/RootA/Away");

    CRestoreWizard& wizard = Wizard();
    ASSERT_TRUE(wizard.RunRestore(nullptr));
    EXPECT_EQ(Read(outside + "/kept.jpg"), "not to be touched");
    EXPECT_EQ(fs::status(outside + "/kept.jpg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(outside + "/c.jpg"));
    EXPECT_FALSE(fs::is_symlink(pictures_ + "/RootA/named.jpg")) << "the picture takes the link's place";
    EXPECT_EQ(Read(pictures_ + "/RootA/named.jpg"), "picture named");
    EXPECT_EQ(Read(pictures_ + "/RootA/a.jpg"), "picture a") << "the sound items are restored";
    ASSERT_FALSE(wizard.ErrorLogPath().empty());
    EXPECT_NE(Read(wizard.ErrorLogPath()).find(pictures_ + "/RootA/Away/c.jpg"), std::string::npos);
}

TEST_F(RestoreRun, ARestoreFolderThatExistsGivesTheNextNumber)
{
    fs::create_directories(dir_.file("Lumvex/Restore"));
    fs::create_directories(dir_.file("Lumvex/Restore1"));
    CRestoreWizard& wizard = Wizard();
    ASSERT_TRUE(wizard.RunRestore(nullptr));
    EXPECT_EQ(swapped_, std::vector<std::string>{dir_.file("Lumvex/Restore2")});
}

TEST_F(RestoreRun, ACancelDuringTheCopyLeavesTheCatalogueAndNoRestoreFolder)
{
    CRestoreProgressPage page;
    onRoots_ = [&] { page.OnReset(); };
    CRestoreWizard& wizard = Wizard();
    EXPECT_FALSE(wizard.RunRestore(&page));
    EXPECT_FALSE(wizard.Restored());
    EXPECT_TRUE(swapped_.empty());
    EXPECT_TRUE(reports_.empty()) << "a cancel shows no message";
    EXPECT_FALSE(fs::exists(dir_.file("Lumvex/Restore")));
    EXPECT_EQ(Read(catalogue_ + "/Asset.dbf"), "current catalogue");
}

TEST_F(RestoreRun, AnUnreadableOrForeignArchiveEndsTheRunWithItsMessage)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> members;
        UINT report;
    } cases[] = {
        {"no catalogue table", {{"notes.dbf", "x"}}, IDS_RESTORED_CATALOGUE_INVALID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Archive(c.members);
        reports_.clear();
        CRestoreWizard& wizard = Wizard();
        EXPECT_FALSE(wizard.RunRestore(nullptr));
        EXPECT_EQ(reports_, std::vector<UINT>{c.report});
        EXPECT_FALSE(fs::exists(dir_.file("Lumvex/Restore")));
    }
    Write(unitFolder_ + "/" + kCatalogueArchiveName, "not a zip");
    reports_.clear();
    EXPECT_FALSE(Wizard().RunRestore(nullptr));
    EXPECT_EQ(reports_, std::vector<UINT>{IDS_ARCHIVE_UNREADABLE});
}

TEST_F(RestoreRun, ThumbnailTablesNotInThreesAreLoggedAndTheRestoreGoesOn)
{
    fs::remove(unitFolder_ + "/Thumb1.fpt");
    CRestoreWizard& wizard = Wizard();
    ASSERT_TRUE(wizard.RunRestore(nullptr));
    EXPECT_NE(wizard.ErrorText().find(RestoreText(IDS_THUMBNAILS_NOT_RESTORED)), std::string::npos);
    EXPECT_FALSE(fs::exists(swapped_[0] + "/Thumb1.dbf"));
}

TEST_F(RestoreRun, TheUnitIsCheckedAgainstItsIndex)
{
    CRestoreWizard& wizard = Wizard();
    // A set moved elsewhere is found where its index was picked.
    const std::string moved = dir_.file("Moved/LumvexBK_2004-05-06");
    fs::create_directories(dir_.file("Moved"));
    fs::rename(unitFolder_, moved);
    ASSERT_TRUE(wizard.ReadChosenIndex(moved + "/" + kIndexFileName));
    EXPECT_EQ(wizard.ChosenUnit()->location, moved);
    EXPECT_EQ(wizard.CheckSelectedUnit(), 0u);

    const struct {
        const char* name;
        std::function<void()> change;
        UINT refusal;
    } cases[] = {
        {"another unit's index",
         [&] {
             CDBBackupUnitRec other = unit_;
             other.unitId = 43;
             Write(moved + "/" + kIndexFileName, FormatBackupIndex(other, SpecialFolders{}));
         },
         IDS_WRONG_SET},
        {"an index that does not parse", [&] { Write(moved + "/" + kIndexFileName, "Name::x\nno separator\n"); },
         IDS_WRONG_SET},
        {"no index", [&] { fs::remove(moved + "/" + kIndexFileName); }, IDS_INDEX_MISSING},
        {"no archive", [&] { fs::remove(moved + "/" + kCatalogueArchiveName); }, IDS_ARCHIVE_MISSING},
        {"no folder", [&] { fs::remove_all(moved); }, IDS_FOLDER_MISSING},
    };
    CDBBackupUnitRec chosen = *wizard.ChosenUnit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(wizard.CheckBackupFolder(moved, chosen), c.refusal);
    }
    EXPECT_FALSE(wizard.ReadChosenIndex(moved + "/" + kIndexFileName));
}

TEST_F(RestoreRun, TheSetsAndTheirDatesAsTheListsShowThem)
{
    CDBBackupUnitRec second = unit_;
    second.unitId = 43;
    second.spanId = 43;
    CDBBackupUnitRec third = second;
    third.unitId = 44;
    CDBBackupUnitRec other = unit_;
    other.name = "Work";
    other.rootId = 8;
    other.unitId = 50;
    other.isDefault = 1;
    CRestoreWizard& wizard = Wizard();
    RestoreCalls calls;
    calls.getBackupList = [&](const std::string&, std::vector<CDBBackupUnitRec>* units) {
        *units = {unit_, second, third, other};
        return DB_SERVICE_SUCCESS;
    };
    wizard.SetCalls(calls);
    wizard.LoadBackupList();
    int preselected = -1;
    const auto names = wizard.BackupNames(&preselected);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[std::size_t(preselected)].first, "Work") << "the default set";
    std::vector<std::int64_t> dates;
    for (const CDBBackupUnitRec* unit : wizard.BackupDates(7))
        dates.push_back(unit->unitId);
    EXPECT_EQ(dates.size(), 2u) << "a span chain is one entry";
}

TEST_F(RestoreRun, AnEarlierUnitOnADiscIsFoundOnAMountOrItsFilesAreLogged)
{
    CDBBackupUnitRec earlier = unit_;
    earlier.unitId = 41;
    earlier.date = DBFileTime(126000000000000000LL);
    earlier.typeFlags |= kWrittenToDisc;
    earlier.location = "/media/cdrom/LumvexBK_2004-05-05";
    const std::string mount = dir_.file("mnt");
    const std::string onDisc = mount + "/LumvexBK_2004-05-05";
    Write(onDisc + "/" + kIndexFileName, FormatBackupIndex(earlier, SpecialFolders{}));
    Write(onDisc + "/" + kCatalogueArchiveName, "archive");
    Write(onDisc + "/RootA/old.jpg", "old picture");
    CDBBackupItemRec old;
    old.id = 41;
    old.source = "RootA/old.jpg";
    old.destination = pictures_ + "/RootA/old.jpg";
    items_.push_back(old);
    for (const bool inserted : {false, true}) {
        SCOPED_TRACE(inserted);
        fs::remove_all(pictures_);
        fs::remove_all(dir_.file("Lumvex/Restore"));
        CRestoreWizard& wizard = Wizard();
        std::vector<std::string> asked;
        wizard.SetDiscMounts([&] { return inserted ? std::vector<std::string>{mount} : std::vector<std::string>{}; });
        wizard.SetAskForDisc([&](const std::string& name, const std::string&, bool skip) {
            asked.push_back(name);
            EXPECT_TRUE(skip);
            return 11002;
        });
        // Both units are listed by the restored catalogue.
        RestoreCalls both;
        both.getBackupList = [&](const std::string&, std::vector<CDBBackupUnitRec>* units) {
            *units = {unit_, earlier};
            return DB_SERVICE_SUCCESS;
        };
        both.checkCatalogue = [](const std::string&) { return DB_SERVICE_SUCCESS; };
        both.getRestoreAssets = [&](const std::string&, const std::vector<std::int64_t>& units,
                                    std::vector<CDBBackupItemRec>* items) {
            askedUnits_ = units;
            *items = items_;
            return DB_SERVICE_SUCCESS;
        };
        both.getFolderRoots = [&](const std::string&, std::vector<std::string>* roots) {
            *roots = {pictures_};
            return DB_SERVICE_SUCCESS;
        };
        both.restoreCatalog = [](const std::string&, const std::string&) { return DB_SERVICE_SUCCESS; };
        wizard.SetCalls(both);
        wizard.LoadBackupList();
        wizard.SelectUnit(42);
        ASSERT_TRUE(wizard.RunRestore(nullptr));
        EXPECT_EQ(askedUnits_.size(), 2u) << "the chosen unit and the one before it";
        EXPECT_EQ(Read(pictures_ + "/RootA/a.jpg"), "picture a");
        EXPECT_EQ(fs::exists(pictures_ + "/RootA/old.jpg"), inserted);
        EXPECT_EQ(asked.empty(), inserted);
        EXPECT_EQ(wizard.ErrorText().find(pictures_ + "/RootA/old.jpg") != std::string::npos, !inserted);
    }
}

// ---- The wizard

class RestoreSheet : public RestoreRun {
protected:
    // The sheet over the wizard, shown on its welcome page.
    PropertySheet& Sheet(CRestoreWizard& wizard)
    {
        sheet_ = std::make_unique<PropertySheet>("restore");
        BuildRestoreSheet(*sheet_, &wizard);
        sheet_->OnInitDialog();
        sheet_->show();
        options_ = static_cast<CRestoreOptionPage*>(sheet_->Page(1));
        options_->SetAsk([this](UINT id, UINT) {
            asked_.push_back(id);
            return answer_;
        });
        finish_ = static_cast<CRestoreFinishPage*>(sheet_->Page(3));
        finish_->SetOpener([this](const std::string& path) { opened_.push_back(path); });
        return *sheet_;
    }
    bool Enabled(int button) const { return sheet_->Button(button) && sheet_->Button(button)->isEnabled(); }
    // Runs the progress page's restore, posted when it shows, to its end.
    bool ToTheEnd()
    {
        return uitest::RunUntil([&] { return sheet_->ActiveIndex() == 3 || !sheet_->isVisible(); }, 20000);
    }

    std::unique_ptr<PropertySheet> sheet_;
    CRestoreOptionPage* options_ = nullptr;
    CRestoreFinishPage* finish_ = nullptr;
    std::vector<UINT> asked_;
    int answer_ = IDYES;
    std::vector<std::string> opened_;
};

TEST_F(RestoreSheet, FromTheListToTheFinishPageWhoseCancelIsOff)
{
    CRestoreWizard& wizard = Wizard();
    PropertySheet& sheet = Sheet(wizard);
    EXPECT_EQ(sheet.ActiveIndex(), 0);
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), 1);
    EXPECT_TRUE(options_->Valid()) << "list mode with a set chosen";
    EXPECT_TRUE(IsDlgButtonChecked(options_, IDC_FROM_LIST));
    EXPECT_FALSE(GetDlgItem(options_, IDC_FIND_INDEX)->isEnabled());
    EXPECT_TRUE(Enabled(ID_WIZBACK));
    sheet.PressBack();
    EXPECT_EQ(sheet.ActiveIndex(), 0) << "Back leads to the welcome page";
    sheet.PressNext();
    answer_ = IDNO;
    sheet.PressNext();
    EXPECT_EQ(sheet.ActiveIndex(), 1) << "No to the warning stays";
    EXPECT_EQ(asked_, std::vector<UINT>{IDS_RESTORE_WARNING});
    answer_ = IDYES;
    sheet.PressNext();
    ASSERT_TRUE(ToTheEnd());
    ASSERT_EQ(sheet.ActiveIndex(), 3);
    EXPECT_TRUE(wizard.Restored());
    EXPECT_FALSE(Enabled(IDCANCEL)) << "the finish page disables Cancel";
    EXPECT_TRUE(GetDlgItem(finish_, IDC_ERROR_LINK)->isHidden());
}

// Alt and a letter reach one control on each page with the sheet's own buttons: the browse
// choice took the B of 上一步, so Alt+B only moved the focus between the two.
TEST_F(RestoreSheet, EachPageAndTheSheetsButtonsGiveEachLetterToOneControl)
{
    CRestoreWizard& wizard = Wizard();
    PropertySheet& sheet = Sheet(wizard);
    const auto clashes = [&sheet] {
        std::string found;
        for (const std::string& clash : AccessKeyClashes(&sheet))
            found += clash + "\n";
        return found;
    };
    EXPECT_EQ(clashes(), "") << "welcome";
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), 1);
    EXPECT_EQ(clashes(), "") << "options";
}

TEST_F(RestoreSheet, BrowseModeWithoutSetsAndTheErrorLinkOnTheFinishPage)
{
    unit_.location = "/nowhere/LumvexBK_2004-05-06";
    CRestoreWizard& wizard = Wizard();

    CDBBackupItemRec outside = items_.front();
    outside.destination = dir_.file("Elsewhere/evil.jpg");
    items_.push_back(outside);
    wizard.LoadBackupList();
    PropertySheet& sheet = Sheet(wizard);
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), 1);
    // The catalogue lists the set, but at a place it no longer is: it is browsed for.
    CheckDlgButton(options_, IDC_FROM_LIST, BST_UNCHECKED);
    CheckDlgButton(options_, IDC_BROWSE_MODE, BST_CHECKED);
    options_->OnCommand(IDC_BROWSE_MODE);
    EXPECT_FALSE(options_->Valid());
    EXPECT_TRUE(GetDlgItem(options_, IDC_FIND_INDEX)->isEnabled());
    EXPECT_FALSE(Enabled(ID_WIZNEXT)) << "only Back until an index is read";
    options_->SetIndexChooser([] { return std::string(); });
    options_->OnCommand(IDC_FIND_INDEX);
    EXPECT_EQ(asked_, std::vector<UINT>{IDS_INDEX_UNREADABLE}) << "a cancelled choice";
    options_->SetIndexChooser([this] { return unitFolder_ + "/" + kIndexFileName; });
    options_->OnCommand(IDC_FIND_INDEX);
    EXPECT_TRUE(options_->Valid());
    EXPECT_EQ(GetDlgItemText(options_, 11029), unitFolder_);
    sheet.PressNext();
    ASSERT_TRUE(ToTheEnd());
    ASSERT_EQ(sheet.ActiveIndex(), 3);
    QWidget* link = GetDlgItem(finish_, IDC_ERROR_LINK);
    EXPECT_FALSE(link->isHidden());
    finish_->OnCommand(IDC_ERROR_LINK);
    EXPECT_EQ(opened_, std::vector<std::string>{wizard.ErrorLogPath()});
    if (const char* shot = std::getenv("LUMVEX_SCREENSHOT")) {
        uitest::RunUntilDrawn();
        EXPECT_TRUE(sheet.grab().toImage().save(QString::fromUtf8(shot)));
    }
}

TEST_F(RestoreSheet, WithoutSetsTheOptionsPageStartsInBrowseModeWithBackOnly)
{
    listSets_ = false;
    CRestoreWizard& wizard = Wizard();
    PropertySheet& sheet = Sheet(wizard);
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), 1);
    EXPECT_FALSE(GetDlgItem(options_, IDC_FROM_LIST)->isEnabled());
    EXPECT_TRUE(IsDlgButtonChecked(options_, IDC_BROWSE_MODE));
    EXPECT_TRUE(Enabled(ID_WIZBACK));
    EXPECT_FALSE(Enabled(ID_WIZNEXT));
    for (int row : {11025, 11027, 11029, 6349, 6350, 6354})
        EXPECT_TRUE(GetDlgItem(options_, row)->isHidden()) << row;
    options_->SetIndexChooser([this] { return unitFolder_ + "/" + kIndexFileName; });
    options_->OnCommand(IDC_FIND_INDEX);
    EXPECT_TRUE(Enabled(ID_WIZNEXT));
    EXPECT_FALSE(GetDlgItem(options_, 6348)->isHidden()) << "the name row of a browsed unit";
    sheet.PressBack();
    EXPECT_EQ(sheet.ActiveIndex(), 0);
    EXPECT_FALSE(Enabled(ID_WIZBACK)) << "Back only on the options page";
}

TEST_F(RestoreSheet, AFailedRunClosesTheWizardBeforeTheFinishPage)
{
    Write(unitFolder_ + "/" + kCatalogueArchiveName, "not a zip");
    CRestoreWizard& wizard = Wizard();
    PropertySheet& sheet = Sheet(wizard);
    sheet.PressNext();
    sheet.PressNext();
    ASSERT_TRUE(ToTheEnd());
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(wizard.Restored());
}

TEST(RestoreOnScreen, TheFinishPageShowsTheErrorLink)
{
    testsupport::RunOnScreenCase({.filter = "RestoreSheet.BrowseModeWithoutSetsAndTheErrorLinkOnTheFinishPage",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = [](const QImage& shot) {
                                      EXPECT_GT(shot.width(), 200);
                                      EXPECT_GT(uitest::DistinctColours(shot, shot.rect(), 2), 3u);
                                  }});
}

} // namespace

TEST_F(RestoreSheet, F1OnAControlOfTheOptionsPageOpensItsTopicAndElsewhereTheWizards)
{
    CRestoreWizard& wizard = Wizard();
    PropertySheet& sheet = Sheet(wizard);
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), 1);
    ProgramHelpRecorder help;
    const auto pressF1 = [this](int id) {
        QWidget* control = GetDlgItem(options_, id);
        ASSERT_TRUE(control && control->isEnabled()) << id;
        control->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(control, &press);
    };
    for (UINT id : {IDC_FROM_LIST, IDC_SET_NAMES, IDC_SET_DATES, IDC_BROWSE_MODE})
        pressF1(id);
    CheckDlgButton(options_, IDC_BROWSE_MODE, BST_CHECKED);
    options_->OnCommand(IDC_BROWSE_MODE);
    pressF1(IDC_FIND_INDEX);
    EXPECT_EQ(help.Topics(), (std::vector<int>{4411, 4412, 4413, 4414, 4400}));
}
