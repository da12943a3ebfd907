// The backup wizard's pages in their sheet: the two page orders, the type page's checks, and
// the finish page, over a scripted catalogue.

#include "maintenance/backup/BackupWizardSheet.h"

#include "core/ProgramHelp.h"
#include "core/ThreadLib.h"
#include "discs/burner/BurnerWrapper.h"
#include "maintenance/backup/WizardProgress.h"
#include "platform/disc/testing/FakeDrive.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace backup;

namespace {

class BackupSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        openedThreads_ = ThreadLib::Initialize() != 0;
        SYSTEMTIME today{};
        today.wYear = 2004;
        today.wMonth = 5;
        today.wDay = 6;
        wizard_.SetToday(today);
        wizard_.SetSpecialFolders(SpecialFolders{});
        wizard_.SetCataloguePath(dir_.file("Catalogue/"));
        fs::create_directories(dir_.file("Catalogue"));
        wizard_.SetDiscWriting(false);
        wizard_.SetCatalogueCalls(
            CatalogueCalls{[this](std::vector<CDBBackupUnitRec>* units) {
                               *units = units_;
                               return 513;
                           },
                           [](CDBBackupUnitRec*, double* db, double* thumbs, double* files, std::int32_t* count) {
                               *db = 4 << 20;
                               *thumbs = 1 << 20;
                               *files = 8 << 20;
                               *count = 3;
                               return 513;
                           }});
        wizard_.SetAsk([this](UINT id, UINT) {
            asked_.push_back(id);
            return IDYES;
        });
    }
    void TearDown() override
    {
        sheet_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }
    PropertySheet& Sheet()
    {
        wizard_.LoadBackupList();
        sheet_ = std::make_unique<PropertySheet>("backup");
        BuildBackupSheet(*sheet_, &wizard_, [this](UINT id, UINT) {
            said_.push_back(id);
            return IDOK;
        });
        sheet_->OnInitDialog();
        sheet_->show();
        return *sheet_;
    }
    QWidget* Page(int index) { return sheet_->Page(index); }
    bool Enabled(int id) { return sheet_->Button(id) && sheet_->Button(id)->isEnabled(); }

    testsupport::TempDir dir_;
    CBackupWizard wizard_;
    std::vector<CDBBackupUnitRec> units_;
    std::vector<UINT> asked_;
    std::vector<UINT> said_;
    std::unique_ptr<PropertySheet> sheet_;
    bool openedThreads_ = false;
};

TEST_F(BackupSheet, ANewFolderBackupGoesWelcomeTypeLocationSummary)
{
    PropertySheet& sheet = Sheet();
    EXPECT_FALSE(GetDlgItem(Page(kWelcomePage), IDC_UPDATE_BACKUP)->isEnabled()) << "no sets to update";
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kTypePage);
    sheet.PressBack();
    EXPECT_EQ(sheet.ActiveIndex(), kWelcomePage) << "Back from the type page returns to welcome";
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kTypePage);
    QWidget* type = Page(kTypePage);
    EXPECT_FALSE(GetDlgItem(type, IDC_IMAGES)->isEnabled()) << "files unticked: their controls are off";
    CheckDlgButton(type, IDC_BACKUP_FILES, BST_CHECKED);
    static_cast<PropertyPage*>(type)->OnCommand(IDC_BACKUP_FILES);
    EXPECT_TRUE(GetDlgItem(type, IDC_IMAGES)->isEnabled());
    EXPECT_FALSE(GetDlgItem(type, IDC_FOLDER_EDIT)->isEnabled());
    for (int id : {IDC_IMAGES, IDC_MEDIA, IDC_ARCHIVES})
        CheckDlgButton(type, id, BST_UNCHECKED);
    sheet.PressNext();
    EXPECT_EQ(sheet.ActiveIndex(), kTypePage);
    EXPECT_EQ(said_, std::vector<UINT>{11496}) << "no kind ticked";
    CheckDlgButton(type, IDC_IMAGES, BST_CHECKED);
    CheckDlgButton(type, IDC_LOCAL_DRIVES, BST_UNCHECKED);
    CheckDlgButton(type, IDC_ONE_FOLDER, BST_CHECKED);
    static_cast<PropertyPage*>(type)->OnCommand(IDC_ONE_FOLDER);
    SetDlgItemText(type, IDC_FOLDER_EDIT, dir_.file("missing").c_str());
    sheet.PressNext();
    EXPECT_EQ(said_.back(), 11497u) << "a folder that does not exist";
    SetDlgItemText(type, IDC_FOLDER_EDIT, dir_.path().c_str());
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kLocationPage);
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(Page(kLocationPage), IDC_DESTINATIONS));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 1) << "the default folder beside the catalogue";
    EXPECT_EQ(GetDlgItemText(Page(kLocationPage), IDC_SET_NAME), "Lumvex7_Backup");
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kSummaryPage);
    EXPECT_TRUE(uitest::RunUntil([&] { return !GetDlgItemText(Page(kSummaryPage), IDC_SUMMARY_SIZE).empty(); }));
    EXPECT_EQ(GetDlgItemText(Page(kSummaryPage), 6154), "Lumvex7_Backup");
    EXPECT_TRUE(Enabled(ID_WIZBACK));
    EXPECT_TRUE(Enabled(ID_WIZNEXT));
    if (const char* shot = std::getenv("LUMVEX_SCREENSHOT")) {
        uitest::RunUntilDrawn();
        EXPECT_TRUE(sheet.grab().toImage().save(QString::fromUtf8(shot)));
    }
    sheet.PressBack();
    EXPECT_EQ(sheet.ActiveIndex(), kLocationPage);
}

// A destination longer than its line shows its start and its end, and the whole path as the
// line's tip (it was cut off at the right).
TEST_F(BackupSheet, ALongDestinationKeepsItsEndOnTheSummary)
{
    const std::string deep = dir_.file(std::string(150, 'd') + "/Catalogue/");
    fs::create_directories(deep);
    wizard_.SetCataloguePath(deep);
    PropertySheet& sheet = Sheet();
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kTypePage);
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kLocationPage);
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kSummaryPage);
    auto* line = qobject_cast<QLabel*>(GetDlgItem(Page(kSummaryPage), 6156));
    ASSERT_NE(line, nullptr);
    const std::string whole = line->toolTip().toStdString();
    ASSERT_GT(whole.size(), 150u) << "the destination beside the deep catalogue";
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width()) << line->text().toStdString();
    const std::string shown = line->text().toStdString();
    const std::string end = whole.substr(whole.rfind('/'));
    EXPECT_EQ(shown.substr(shown.size() - end.size()), end) << "the set's own folder stays in sight";
}

// F1 on a control with a topic of its own opens that topic; on any other control of the page,
// the wizard's topic.
// Alt and a letter reach one control on each page with the sheet's own buttons: the type page's
// first choice took the N of 下一步, so Alt+N did not go on.
TEST_F(BackupSheet, EachPageAndTheSheetsButtonsGiveEachLetterToOneControl)
{
    PropertySheet& sheet = Sheet();
    const auto clashes = [&sheet] {
        std::string found;
        for (const std::string& clash : AccessKeyClashes(&sheet))
            found += clash + "\n";
        return found;
    };
    EXPECT_EQ(clashes(), "") << "welcome";
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kTypePage);
    EXPECT_EQ(clashes(), "") << "type";
    QWidget* type = Page(kTypePage);
    CheckDlgButton(type, IDC_LOCAL_DRIVES, BST_UNCHECKED);
    CheckDlgButton(type, IDC_ONE_FOLDER, BST_CHECKED);
    static_cast<PropertyPage*>(type)->OnCommand(IDC_ONE_FOLDER);
    SetDlgItemText(type, IDC_FOLDER_EDIT, dir_.path().c_str());
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kLocationPage);
    EXPECT_EQ(clashes(), "") << "location";
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kSummaryPage);
    EXPECT_EQ(clashes(), "") << "summary";
}

TEST_F(BackupSheet, F1OnAControlOpensItsTopicAndElsewhereTheWizards)
{
    PropertySheet& sheet = Sheet();
    ProgramHelpRecorder help;
    const auto pressF1 = [](QWidget* page, int id) {
        QWidget* control = GetDlgItem(page, id);
        ASSERT_TRUE(control && control->isEnabled()) << id;
        control->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(control, &press);
    };
    pressF1(Page(kWelcomePage), IDC_NEW_BACKUP);
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kTypePage);
    QWidget* type = Page(kTypePage);
    CheckDlgButton(type, IDC_BACKUP_FILES, BST_CHECKED);
    static_cast<PropertyPage*>(type)->OnCommand(IDC_BACKUP_FILES);
    for (UINT id : {IDC_NO_THUMBNAILS, IDC_ARCHIVES, IDC_LOCAL_DRIVES})
        pressF1(type, id);
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kLocationPage);
    pressF1(Page(kLocationPage), IDC_SET_NAME);
    pressF1(Page(kLocationPage), IDC_DESTINATION_BROWSE);
    EXPECT_EQ(help.Topics(), (std::vector<int>{4301, 4311, 4317, 4318, 4322, 4300}));
}

TEST_F(BackupSheet, AnUpdateGoesWelcomeUpdateSummary)
{
    CDBBackupUnitRec set;
    set.name = "Holiday";
    set.rootId = 1;
    set.unitId = 5;
    set.date = DBFileTime(100);
    set.typeFlags = kAllThumbnails | kCatalogueOnly;
    fs::create_directories(dir_.file("Sets/LumvexBK_2004-01-01"));
    set.location = dir_.file("Sets/LumvexBK_2004-01-01");
    units_ = {set};
    PropertySheet& sheet = Sheet();
    QWidget* welcome = Page(kWelcomePage);
    EXPECT_TRUE(GetDlgItem(welcome, IDC_UPDATE_BACKUP)->isEnabled());
    CheckDlgButton(welcome, IDC_NEW_BACKUP, BST_UNCHECKED);
    CheckDlgButton(welcome, IDC_UPDATE_BACKUP, BST_CHECKED);
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kUpdatePage);
    sheet.PressNext();
    ASSERT_EQ(sheet.ActiveIndex(), kSummaryPage) << ::testing::PrintToString(said_);
    EXPECT_EQ(GetDlgItemText(Page(kSummaryPage), 6154), "Holiday");
    sheet.PressBack();
    EXPECT_EQ(sheet.ActiveIndex(), kUpdatePage);
    sheet.PressBack();
    EXPECT_EQ(sheet.ActiveIndex(), kWelcomePage);
}

TEST_F(BackupSheet, TheFinishPageOffersFinishOnlyAndDisablesCancel)
{
    PropertySheet& sheet = Sheet();
    ASSERT_TRUE(sheet.SetActivePage(kFinishPage));
    EXPECT_FALSE(Enabled(IDCANCEL));
    EXPECT_FALSE(GetDlgItemText(Page(kFinishPage), IDC_FINISH_MESSAGE).empty());
}

TEST_F(BackupSheet, TheWritePageShowsTheBurnersSpeedsAndTheDvdsClosing)
{
    disc::testing::FakeBay bay;
    disc::testing::FakeDrive& drive = bay.AddDrive("LUMVEX DVDRW");
    disc::testing::InsertDisc(drive, disc::testing::DiscState::Blank, true, false);
    drive.speeds = {3, 4, 8};
    wizard_.SetBurner(std::make_unique<CBurnerWrapper>());
    wizard_.SetDiscSettings(1, 0, false);
    PropertySheet& sheet = Sheet();
    ASSERT_TRUE(sheet.SetActivePage(kWritePage));
    QWidget* page = Page(kWritePage);
    auto* speeds = qobject_cast<QComboBox*>(GetDlgItem(page, IDC_WRITE_SPEEDS));
    ASSERT_TRUE(speeds);
    ASSERT_TRUE(uitest::RunUntil([&] { return speeds->count() == 3; }));
    EXPECT_EQ(speeds->itemText(0).toStdString(), "8x (1200 KB/s)");
    EXPECT_EQ(speeds->itemText(2).toStdString(), "2.4x (360 KB/s)");
    EXPECT_EQ(speeds->currentIndex(), 0);
    EXPECT_TRUE(IsDlgButtonChecked(page, IDC_FINALISE));
    EXPECT_FALSE(GetDlgItem(page, IDC_FINALISE)->isEnabled());
    EXPECT_FALSE(GetDlgItem(page, IDC_DVD_NOTE)->isHidden());
    speeds->setCurrentIndex(1);
    static_cast<PropertyPage*>(page)->OnWizardNext();
    EXPECT_EQ(wizard_.WriteSpeed(), 4);
    EXPECT_TRUE(wizard_.Finalise());
    sheet_.reset();
    wizard_.SetBurner(nullptr);
}

TEST(BackupOnScreenSheet, TheSummaryPageOfANewBackup)
{
    testsupport::RunOnScreenCase({.filter = "BackupSheet.ANewFolderBackupGoesWelcomeTypeLocationSummary",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = [](const QImage& shot) {
                                      EXPECT_GT(shot.width(), 200);
                                      EXPECT_GT(uitest::DistinctColours(shot, shot.rect(), 2), 3u);
                                  }});
}

} // namespace
