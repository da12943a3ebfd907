// The create-disc wizard's pages over fake drives: the source, the options, the writer and its
// medium, the progress and the finish; and the two passes with the after-burn actions.

#include "discs/wizard/BurnWizardSheet.h"

#include "controls/SmallControls.h"
#include "core/Options.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "discs/wizard/BurnWizardResources.h"
#include "discs/wizard/tests/WizardFixture.h"
#include "model/FileOperation.h"
#include "platform/disc/testing/FakeDrive.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestLayout.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/Tools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using disc::testing::DiscState;
using disc::testing::FakeBay;
using disc::testing::FakeDrive;
using disc::testing::InsertDisc;
using uitest::RunUntil;

namespace {

std::string S(UINT id)
{
    return BurnWizardString(id);
}

TEST(BurnPageRules, TheWelcomePagePreselectsBySourcesAndFocus)
{
    const struct {
        bool c, l, b, pL, pB;
        SourceChoice chosen;
    } cases[] = {
        {true, false, false, false, false, {1, 0, 0}},
        {false, true, false, false, false, {0, 1, 0}},
        {false, false, true, false, false, {0, 0, 1}},
        {true, true, false, true, false, {0, 1, 0}},  // the list had the focus
        {true, true, false, false, false, {1, 0, 0}},  // no focus: the category first
        {true, false, true, false, true, {0, 0, 1}},  // the basket had the focus
        {true, true, true, false, true, {0, 0, 1}},
        {true, true, true, true, false, {0, 1, 0}},
        {false, true, true, false, false, {0, 1, 0}},
        {false, true, true, false, true, {0, 0, 1}},
        {true, false, false, true, true, {1, 0, 0}},  // focus on empty sources counts for nothing
        {false, true, true, true, true, {0, 1, 0}},   // both focus flags: only one source
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreselectSource(c.c, c.l, c.b, c.pL, c.pB), c.chosen)
            << c.c << c.l << c.b << " focus " << c.pL << c.pB;
}

TEST(BurnPageRules, SpeedsTimesAndFreeBlocks)
{
    EXPECT_EQ(SpeedText(3, true), "2.4x (360 KB/s)");
    EXPECT_EQ(SpeedText(3, false), "3x (450 KB/s)");
    EXPECT_EQ(SpeedText(8, false), "8x (1200 KB/s)");
    const std::string label = S(IDS_BURN_ESTIMATED_TIME);
    const struct {
        std::int64_t ms;
        const char* shown;
    } times[] = {{61000, "01:01"}, {9000, "00:09"}, {600000, "10:00"}, {0, "00:00"}, {6000000, "100:00"}};
    for (const auto& t : times)
        EXPECT_EQ(RemainingTimeText(t.ms), label + ":  " + t.shown) << t.ms;
    // A nearly full medium has nothing usable, never a wrapped-around count.
    EXPECT_EQ(UsableFreeBlocks(5000), 904u);
    EXPECT_EQ(UsableFreeBlocks(4096), 0u);
    EXPECT_EQ(UsableFreeBlocks(100), 0u);

    const std::string folder(70, 'f');
    EXPECT_EQ(ShortenedPath("/short/a.jpg"), "/short/a.jpg");
    EXPECT_EQ(ShortenedPath("/" + folder + "/name.jpg"), "/" + std::string(51, 'f') + ".../name.jpg");
    EXPECT_EQ(ShortenedPath(folder), folder);
}

// A browser window: it records the paths it is asked to show after a deletion.
class FakeBrowser : public IEntryBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    void HandlePaste(int, int) override {}
    void BrowseEntryList(const std::vector<std::string>& paths) override { browsed = paths; }
    void CopySelectedFolders(CDirRefTable&) override {}
    void ScanCurrentFolder() override {}
    void UpdateEntry(const DirEntryRefCountPtr&, const CDirRefTable&, int) override {}
    void NotifyEntries16(const CDirRefTable&) override {}
    std::vector<std::string> browsed;
};

class BurnPagesTest : public wizardtest::WizardTest {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        openedThreads_ = ThreadLib::Initialize() != 0;
        key_.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        for (const char* value : {kDiscOptionsValue, kWriterDeviceValue})
            key_.DeleteValue(value);
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            return IDOK;
        });
        BurnCategory();
    }
    void TearDown() override
    {
        if (sheet_)
            sheet_->WaitForWorkers();
        sheet_.reset();
        SetMessageBoxHook({});
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    CBurnWizardSheet& Open(bool fileListFocused = false, bool basketFocused = false, bool album = false)
    {
        BurnWizardLinks links;
        links.browser = &browser_;
        links.context = &context_;
        links.options = &options_;
        sources_ = pending_.get();
        links.sources = std::move(pending_);
        links.runCommand = [this](UINT command) { commands_.push_back(command); };
        links.addAmbryxDisc = [this](const std::string& root) {
            ambryx_.push_back(root);
            sourcesLeftAtAmbryx_ = 0;
            for (const std::string& path : picturePaths_)
                sourcesLeftAtAmbryx_ += std::filesystem::exists(path);
            return catalogueTakesDisc_;
        };
        if (album)
            sheet_ = std::make_unique<CBurnWizardSheet>("Create Disc Wizard", nullptr, std::move(links),
                                                        context_.GetEntry(Make("show/album.pvm")), 0);
        else
            sheet_ = std::make_unique<CBurnWizardSheet>("Create Disc Wizard", nullptr, std::move(links),
                                                        fileListFocused, basketFocused, 0);
        sheet_->OnInitDialog();
        uitest::RunPending();
        return *sheet_;
    }

    FakeDrive& Dvd(const std::string& name = "LUMVEX DVDRW")
    {
        FakeDrive& drive = bay_.AddDrive(name);
        InsertDisc(drive, DiscState::Blank, true, false);
        drive.speeds = {8, 4, 3};
        return drive;
    }

    std::vector<std::string> Pictures(int count)
    {
        for (int i = 0; i < count; ++i)
            picturePaths_.push_back(Make("pictures/picture" + std::to_string(i) + ".jpg", 3000 + i));
        return picturePaths_;
    }

    bool Enabled(int button) const { return sheet_->Button(button)->isEnabled(); }

    // Goes from the welcome page to the writer page (a standard disc without extras) and waits
    // for the build to measure the sources.
    CBurnSelMediaPage& ToMediaPage()
    {
        sheet_->PressNext();
        EXPECT_EQ(sheet_->ActiveIndex(), kOptionsPageIndex);
        CBurnSelTabPage& options = sheet_->OptionsPage();
        options.features->standard->click();
        options.features->catalogue->setChecked(false);
        options.features->slideshow->setChecked(false);
        options.advanced->workFolder->setText(QString::fromStdString(Folder("work")));
        sheet_->PressNext();
        EXPECT_EQ(sheet_->ActiveIndex(), kMediaPageIndex);
        CBurnSelMediaPage& media = sheet_->MediaPage();
        EXPECT_TRUE(RunUntil([&] { return media.buildResult != -1; }));
        return media;
    }

    std::vector<std::string> ComboTexts(QComboBox* combo)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.push_back(combo->itemText(i).toStdString());
        return texts;
    }

    void Shot(const std::string& name)
    {
        const char* folder = std::getenv("LUMVEX_SCREENSHOTS");
        const char* display = std::getenv("DISPLAY");
        const std::filesystem::path where = folder ? std::filesystem::path(folder)
                                                   : std::filesystem::current_path() / "artifacts" /
                                                         (display && std::getenv("LUMVEX_SCREENSHOT") ? "disc-wizard-x11"
                                                                                                      : "disc-wizard");
        std::filesystem::create_directories(where);
        sheet_->show();
        uitest::RunUntilDrawn();
        EXPECT_TRUE(sheet_->grab().save(QString::fromStdString((where / (name + ".png")).string())));
    }

    bool openedThreads_ = false;
    RegKey key_;
    COptions options_{kOptionsKeyPath};
    FakeBay bay_;
    FakeBrowser browser_;
    std::unique_ptr<wizardtest::TableSources> pending_ = std::make_unique<wizardtest::TableSources>(context_);
    wizardtest::TableSources* sources_ = nullptr;
    std::vector<std::string> picturePaths_;
    std::vector<UINT> commands_;
    std::vector<std::string> ambryx_;
    int sourcesLeftAtAmbryx_ = -1;
    bool catalogueTakesDisc_ = true; // what adding the disc to the catalogue answers
    std::vector<std::string> boxes_;
    std::unique_ptr<CBurnWizardSheet> sheet_;
};

TEST_F(BurnPagesTest, TheWelcomePageOffersTheSourcesThatHoldItems)
{
    Dvd();
    pending_->selections[1] = {Make("basket.jpg")};
    pending_->categoryFiles[burnId_] = {Make("burn.jpg")};
    CBurnWizardSheet& sheet = Open(false, true);
    CBurnWelcomePage& welcome = sheet.WelcomePage();
    EXPECT_TRUE(welcome.categoryRadio->isEnabled());
    EXPECT_FALSE(welcome.fileListRadio->isEnabled());
    EXPECT_TRUE(welcome.basketRadio->isEnabled());
    EXPECT_TRUE(welcome.basketRadio->isChecked()) << "the basket had the focus";
    EXPECT_EQ(welcome.welcome->text().toStdString(), S(IDS_BURN_WELCOME_TEXT));
    EXPECT_EQ(welcome.closing->text().toStdString(), S(IDS_BURN_CLICK_NEXT));
    EXPECT_TRUE(Enabled(ID_WIZNEXT));
    EXPECT_FALSE(Enabled(ID_WIZBACK));
    welcome.categoryRadio->click();
    EXPECT_EQ(sheet.Choices().fromBurnCategory, 1);
    EXPECT_EQ(sheet.Choices().fromBasket, 0);
}

TEST_F(BurnPagesTest, WithoutAWriterOrAnythingToBurnOnlyFinishIsOffered)
{
    pending_->selections[0] = {Make("a.jpg")};
    CBurnWizardSheet& sheet = Open(true);
    EXPECT_EQ(sheet.WelcomePage().closing->text().toStdString(), S(IDS_BURN_NO_WRITER));
    EXPECT_TRUE(Enabled(ID_WIZFINISH));
    EXPECT_FALSE(Enabled(ID_WIZNEXT));
    EXPECT_FALSE(sheet.WelcomePage().fileListRadio->isEnabled());
    sheet_.reset();

    Dvd();
    pending_ = std::make_unique<wizardtest::TableSources>(context_);
    CBurnWizardSheet& empty = Open();
    EXPECT_EQ(empty.WelcomePage().closing->text().toStdString(), S(IDS_BURN_NOTHING_TO_BURN));
    EXPECT_TRUE(Enabled(ID_WIZFINISH));
    EXPECT_FALSE(Enabled(ID_WIZNEXT));
}

TEST_F(BurnPagesTest, AnAlbumDiscOffersNoSourceAndOpensOnTheAdvancedTab)
{
    Dvd();
    pending_->selections[0] = {Make("a.jpg")};
    CBurnWizardSheet& sheet = Open(true, false, true);
    CBurnWelcomePage& welcome = sheet.WelcomePage();
    for (QRadioButton* radio : {welcome.categoryRadio, welcome.fileListRadio, welcome.basketRadio})
        EXPECT_FALSE(radio->isEnabled());
    EXPECT_EQ(welcome.welcome->text().toStdString(), S(IDS_BURN_WELCOME_ALBUM));
    EXPECT_TRUE(Enabled(ID_WIZNEXT));

    sheet.PressNext();
    CBurnSelTabPage& options = sheet.OptionsPage();
    EXPECT_EQ(options.tabs->ActiveIndex(), 1);
    EXPECT_FALSE(options.advanced->keepStructure->isEnabled());
    EXPECT_FALSE(options.features->standard->isEnabled());
    sheet.Choices().standardDisc = sheet.Choices().addSlideshow = 1;
    EXPECT_EQ(options.OnWizardNext(), kMediaPageIndex);
}

TEST_F(BurnPagesTest, TheFeaturesFollowTheKindOfDisc)
{
    Dvd();
    pending_->selections[0] = {Make("a.jpg")};
    CBurnWizardSheet& sheet = Open(true);
    sheet.PressNext();
    CBurnSelTypePage& features = *sheet.OptionsPage().features;
    EXPECT_EQ(sheet.OptionsPage().tabs->ActiveIndex(), 0);
    const auto enabled = [&] {
        return std::vector<bool>{features.catalogue->isEnabled(), features.slideshow->isEnabled(),
                                 features.ambryx->isEnabled(), features.deleteSources->isEnabled()};
    };
    for (QRadioButton* other : {features.highMat, features.mpv}) {
        other->click();
        EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false}));
        features.standard->click();
        EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false})) << "3507 waits for 3508";
    }
    features.ambryx->click();
    EXPECT_TRUE(features.deleteSources->isEnabled());

    features.slideshow->setChecked(true);
    EXPECT_EQ(sheet.OptionsPage().OnWizardNext(), kSlideshowPageIndex);
    features.slideshow->setChecked(false);
    EXPECT_EQ(sheet.OptionsPage().OnWizardNext(), kMediaPageIndex);
    features.slideshow->setChecked(true);
    features.highMat->click();
    EXPECT_EQ(sheet.OptionsPage().OnWizardNext(), kMediaPageIndex) << "a HighMAT disc has no HTML slide show";
}

TEST_F(BurnPagesTest, TheSlideshowSizeComesFromTheEntryOrTheEdits)
{
    Dvd();
    CBurnWizardSheet& sheet = Open();
    sheet.SetActivePage(kSlideshowPageIndex);
    CBurnSlideshowPage& page = sheet.SlideshowPage();
    page.resize->click();
    EXPECT_TRUE(page.sizes->isEnabled());
    page.sizes->setCurrentIndex(page.sizes->findText("800x600"));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(page.GetSize(&width, &height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(800, 600));
    EXPECT_FALSE(page.width->isEnabled());

    page.sizes->setCurrentIndex(page.sizes->count() - 1);
    page.sizes->activated(page.sizes->currentIndex());
    EXPECT_TRUE(page.IsCustomSelected());
    EXPECT_TRUE(page.width->isEnabled());
    page.width->setText("123");
    page.height->setText("0");
    ASSERT_TRUE(page.GetSize(&width, &height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(123, 0));
    page.sizes->setCurrentIndex(-1);
    EXPECT_FALSE(page.GetSize(&width, &height));
}

TEST_F(BurnPagesTest, AWriterThatCannotBeOpenedLeavesTheList)
{
    FakeDrive& locked = Dvd("LOCKED DVDRW");
    locked.lockedElsewhere = true;
    Dvd("FREE DVDRW");
    pending_->selections[0] = Pictures(1);
    CBurnWizardSheet& sheet = Open(true);
    CBurnSelMediaPage& media = ToMediaPage();
    EXPECT_EQ(media.writers->count(), 1);
    EXPECT_EQ(media.writers->currentText().toStdString().rfind("FREE DVDRW", 0), 0u);
    (void)sheet;
}

TEST_F(BurnPagesTest, ThePollShowsWhatIsInTheDrive)
{
    FakeDrive& drive = Dvd();
    pending_->selections[0] = Pictures(2);
    Open(true);
    CBurnSelMediaPage& media = ToMediaPage();
    ASSERT_EQ(media.buildResult, 1);
    const auto poll = [&] {
        media.speeds->clear();
        media.PollDrive();
        uitest::RunPending();
        return media.status;
    };

    bay_.With([&] { drive.inserted = false; });
    EXPECT_EQ(poll(), S(IDS_BURN_INSERT_BLANK));
    EXPECT_FALSE(Enabled(ID_WIZNEXT));

    bay_.With([&] {
        drive.inserted = true;
        InsertDisc(drive, DiscState::Closed, false, false);
    });
    EXPECT_EQ(poll(), S(IDS_BURN_NOT_BLANK));
    EXPECT_TRUE(media.erase->isHidden());

    bay_.With([&] { InsertDisc(drive, DiscState::Appendable, true, true); });
    EXPECT_EQ(poll(), S(IDS_BURN_HOLDS_DATA));
    EXPECT_FALSE(media.erase->isHidden());

    bay_.With([&] { InsertDisc(drive, DiscState::Blank, true, false); });
    sheet_->Build().totalSize = std::uint64_t(1) << 40;
    EXPECT_EQ(poll(), S(IDS_BURN_CONTENT_TOO_LARGE));
    EXPECT_FALSE(Enabled(ID_WIZNEXT));
    EXPECT_TRUE(media.speeds->isHidden());

    sheet_->Build().totalSize = 6000;
    EXPECT_EQ(poll(), S(IDS_BURN_SET_SPEED));
    EXPECT_TRUE(Enabled(ID_WIZNEXT) && Enabled(ID_WIZBACK));
    EXPECT_FALSE(media.speeds->isHidden());
    EXPECT_EQ(ComboTexts(media.speeds),
              (std::vector<std::string>{"2.4x (360 KB/s)", "4x (600 KB/s)", "8x (1200 KB/s)"}));
    EXPECT_EQ(media.speeds->currentData().toInt(), 3);
}

TEST_F(BurnPagesTest, ALabelOfSpacesIsRefused)
{
    Dvd();
    pending_->selections[0] = Pictures(1);
    Open(true);
    CBurnSelMediaPage& media = ToMediaPage();
    for (const char* label : {"   ", "a/b", ".."}) {
        boxes_.clear();
        media.label->setText(label);
        sheet_->PressNext();
        EXPECT_EQ(sheet_->ActiveIndex(), kMediaPageIndex) << label;
        EXPECT_EQ(boxes_, std::vector<std::string>{S(IDS_BURN_BAD_LABEL)}) << label;
    }
    media.label->setText("  Trip  ");
    sheet_->PressNext();
    EXPECT_EQ(media.label->text().toStdString(), "Trip");
    EXPECT_EQ(sheet_->ActiveIndex(), kSummaryPageIndex);
}

TEST_F(BurnPagesTest, CancelDuringTheEraseEndsOnTheFinishPageWhenTheEraseReports)
{
    FakeDrive& drive = Dvd();
    bay_.With([&] {
        InsertDisc(drive, DiscState::Appendable, true, true);
        drive.eraseHolds = true;
    });
    pending_->selections[0] = Pictures(1);
    Open(true);
    CBurnSelMediaPage& media = ToMediaPage();
    media.PollDrive();
    ASSERT_FALSE(media.erase->isHidden());
    media.erase->click();
    ASSERT_EQ(media.busy, 1);
    EXPECT_EQ(media.status, S(IDS_BURN_ERASING));
    sheet_->PressButton(PSBTN_CANCEL);
    EXPECT_EQ(sheet_->ActiveIndex(), kMediaPageIndex) << "the wizard waits for the erase";
    EXPECT_EQ(media.note->text().toStdString(), S(IDS_BURN_WAIT_TO_STOP));
    sheet_->Burner().Cancel();
    ASSERT_TRUE(RunUntil([&] { return sheet_->ActiveIndex() == kFinishPageIndex; }));
    EXPECT_EQ(sheet_->FinishPage().result, 2);
    EXPECT_EQ(sheet_->FinishPage().resultText->text().toStdString(), S(IDS_BURN_STOPPED));
}

TEST_F(BurnPagesTest, TheFinishPageOffersToEmptyTheSourceOnlyAfterAGoodDisc)
{
    Dvd();
    pending_->categoryFiles[burnId_] = {Make("burn.jpg")};
    CBurnWizardSheet& sheet = Open();
    ASSERT_EQ(sheet.Choices().fromBurnCategory, 1);
    sheet.FinishWithResult(1);
    EXPECT_TRUE(sheet.FinishPage().emptyCategory->isHidden());
    EXPECT_TRUE(sheet.FinishPage().emptyBasket->isHidden());
    EXPECT_EQ(sheet.FinishPage().resultText->text().toStdString(), S(IDS_BURN_BURN_ERROR));
    uitest::RunPending();
    EXPECT_TRUE(Enabled(ID_WIZFINISH));

    sheet.FinishWithResult(0);
    EXPECT_FALSE(sheet.FinishPage().emptyCategory->isHidden());
    sheet.FinishPage().emptyCategory->setChecked(true);
    sheet.PressButton(PSBTN_FINISH);
    EXPECT_EQ(commands_, std::vector<UINT>{kCommandEmptyCategory});
}

TEST_F(BurnPagesTest, ReportsThatAreNotFinalOnlyChangeTheDisplay)
{
    Dvd();
    CBurnWizardSheet& sheet = Open();
    sheet.SetActivePage(kSummaryPageIndex);
    PostMessage(WindowHandle(&sheet), kImageDoneMessage, 1, 0);
    PostMessage(WindowHandle(&sheet), kImageDoneMessage, 0, 0);
    uitest::RunPending();
    EXPECT_EQ(sheet.ActiveIndex(), kSummaryPageIndex);
    EXPECT_FALSE(sheet.FinishPage().resultSet);
    PostMessage(WindowHandle(&sheet), kBurnDoneMessage, 0, 0);
    uitest::RunPending();
    EXPECT_EQ(sheet.ProgressPage().status, S(IDS_BURN_FINALISING));
    EXPECT_EQ(sheet.ActiveIndex(), kSummaryPageIndex);
    EXPECT_FALSE(sheet.FinishPage().resultSet);

    sheet.ProgressPage().OnProgress(40, 61000);
    EXPECT_EQ(sheet.ProgressPage().timeLabel->text().toStdString(), S(IDS_BURN_ESTIMATED_TIME) + std::string(":  01:01"));
}

TEST_F(BurnPagesTest, AnAlbumDiscRunsNoAfterBurnAction)
{
    Dvd();
    Pictures(2);
    CBurnWizardSheet& sheet = Open(false, false, true);
    BurnChoices& choices = sheet.Choices();
    choices.standardDisc = choices.addAsAmbryx = choices.deleteSources = 1;
    for (const std::string& path : picturePaths_)
        ASSERT_TRUE(sheet.Layout().AddPathToTree(path, kDiscNodeContent));
    sheet.OnBurnFinished(true, true);
    EXPECT_EQ(sheet.FinishPage().result, 0);
    EXPECT_TRUE(ambryx_.empty());
    for (const std::string& path : picturePaths_)
        EXPECT_TRUE(std::filesystem::exists(path));
}

// The whole wizard: Welcome, options, writer, summary, progress and finish, both passes on the
// fake DVD writer. `ambryx` adds the disc as an Ambryx and deletes the sources.
class WholeWizardTest : public BurnPagesTest {
protected:
    void RunWizard(int pictures, bool ambryx, bool shots)
    {
        if (libburnDisc_.empty()) {
            FakeDrive& drive = Dvd();
            drive.mountPoint = mountPoint_;
            drive.discImage = dir_.file("disc.img");
            drive.keepsData = keepsData_;
            if (driveListsNoSpeeds_)
                drive.speeds.clear();
        } else {
            bay_.libburnDrive = "stdio:" + libburnDisc_;
            bay_.libburnMountPoint = mountPoint_;
            bay_.libburnSpeeds = {8, 4};
        }
        if (pictures > 0)
            Pictures(pictures);
        pending_->selections[0] = picturePaths_;
        if (firstSelectedTwice_)
            pending_->selections[0].push_back(picturePaths_.front());
        Open(true);
        sheet_->SetMountWaitMs(50);
        if (shots)
            Shot("1-welcome");
        ASSERT_TRUE(sheet_->WelcomePage().fileListRadio->isChecked());
        sheet_->PressNext();
        CBurnSelTabPage& options = sheet_->OptionsPage();
        if (shots)
            Shot("2-options");
        options.features->standard->click();
        options.features->catalogue->setChecked(false);
        options.features->slideshow->setChecked(false);
        options.features->ambryx->setChecked(ambryx);
        options.features->deleteSources->setEnabled(ambryx);
        options.features->deleteSources->setChecked(ambryx);
        options.advanced->workFolder->setText(QString::fromStdString(Folder("work")));
        sheet_->PressNext();
        ASSERT_EQ(sheet_->ActiveIndex(), kMediaPageIndex);
        CBurnSelMediaPage& media = sheet_->MediaPage();
        ASSERT_TRUE(RunUntil([&] { return media.buildResult == 1 && Enabled(ID_WIZNEXT); }, 20000)) << media.status;
        if (libburnDisc_.empty() && !driveListsNoSpeeds_) {
            EXPECT_EQ(media.speeds->currentText().toStdString(), "2.4x (360 KB/s)");
        }
        if (afterBuild_)
            afterBuild_();
        media.label->setText("TENPICTURES");
        if (shots)
            Shot("3-writer");
        sheet_->PressNext();
        ASSERT_EQ(sheet_->ActiveIndex(), kSummaryPageIndex);
        EXPECT_NE(sheet_->SummaryPage().summary->toPlainText().toStdString().find("TENPICTURES"), std::string::npos);
        if (shots)
            Shot("4-summary");
        sheet_->PressNext();
        ASSERT_EQ(sheet_->ActiveIndex(), kProgressPageIndex);
        if (shots)
            Shot("5-progress");
        if (cancelOnProgress_) {
            sheet_->PressButton(PSBTN_CANCEL);
            EXPECT_EQ(sheet_->ActiveIndex(), kProgressPageIndex) << "the wizard waits for the pass to report";
            EXPECT_EQ(sheet_->ProgressPage().note->text().toStdString(), S(IDS_BURN_WAIT_TO_STOP));
        }
        ASSERT_TRUE(RunUntil([&] { return sheet_->ActiveIndex() == kFinishPageIndex; }, 60000));
        if (shots)
            Shot("6-finish");
    }

    std::string mountPoint_;
    std::function<void()> afterBuild_;
    bool cancelOnProgress_ = false;
    // The fake drive reports no write speeds.
    bool driveListsNoSpeeds_ = false;
    // The first picture is added to the disc a second time.
    bool firstSelectedTwice_ = false;
    // The fake drive keeps what is written on its disc image, which its reader reads back.
    bool keepsData_ = true;
    // Burn on libburn's pseudo drive on this file instead of the fake drive.
    std::string libburnDisc_;
};

TEST_F(WholeWizardTest, TenPicturesAreWrittenAndBurnt)
{
    RunWizard(10, false, true);
    EXPECT_EQ(sheet_->FinishPage().result, 0);
    EXPECT_EQ(sheet_->FinishPage().resultText->text().toStdString(), S(IDS_BURN_DISC_MADE));
    const std::string image = sheet_->Build().WorkPath("Image.iso");
    const std::string listed =
        testsupport::RunTool({"xorriso", "-indev", image, "-find", "/", "-type", "f"}, "", dir_.file("listed"));
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(listed.find("/picture" + std::to_string(i) + ".jpg"), std::string::npos) << listed;
    EXPECT_TRUE(ambryx_.empty());
    sheet_->PressButton(PSBTN_FINISH);
}

// The same run on the private X server: each page is kept as a picture, the finish page also
// where the on-screen case asks.
TEST_F(WholeWizardTest, DISABLED_OnScreen)
{
    RunWizard(10, false, true);
    EXPECT_EQ(sheet_->FinishPage().result, 0);
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(sheet_->grab().save(QString::fromUtf8(shot)));
    sheet_->PressButton(PSBTN_FINISH);
}

TEST(WholeWizardOnScreen, ThePagesShowUnderX)
{
    testsupport::RunOnScreenCase({"WholeWizardTest.DISABLED_OnScreen", 1024, 768, {},
                                  testsupport::Screenshot::OfWindow, true});
}

TEST_F(WholeWizardTest, TheSourcesAreDeletedBeforeTheDiscIsCatalogued)
{
    mountPoint_ = Folder("mounted");
    RunWizard(3, true, false);
    EXPECT_EQ(sheet_->FinishPage().result, 0);
    EXPECT_EQ(ambryx_, std::vector<std::string>{mountPoint_});
    EXPECT_EQ(sourcesLeftAtAmbryx_, 0);
    EXPECT_EQ(browser_.browsed, picturePaths_);
}

// A writer that reports no write speeds is offered at its own speed, and burns.
TEST_F(WholeWizardTest, AWriterWithoutSpeedsIsOfferedItsOwnSpeed)
{
    driveListsNoSpeeds_ = true;
    RunWizard(2, false, false);
    CBurnSelMediaPage& media = sheet_->MediaPage();
    ASSERT_EQ(media.speeds->count(), 1);
    EXPECT_EQ(media.speeds->itemText(0).toStdString(), S(IDS_BURN_DRIVE_SPEED));
    EXPECT_EQ(sheet_->FinishPage().result, 0);
    EXPECT_EQ(sheet_->FinishPage().resultText->text().toStdString(), S(IDS_BURN_DISC_MADE));
    sheet_->PressButton(PSBTN_FINISH);
}

// A picture added twice is on the disc twice but is one source: it is deleted once, and the
// run succeeds.
TEST_F(WholeWizardTest, ASourceAddedTwiceIsDeletedOnce)
{
    mountPoint_ = Folder("mounted");
    firstSelectedTwice_ = true;
    RunWizard(2, true, false);
    EXPECT_EQ(sheet_->FinishPage().result, 0);
    EXPECT_EQ(browser_.browsed, picturePaths_) << "each source handed to the delete once";
    for (const std::string& path : picturePaths_)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
}

TEST_F(WholeWizardTest, AFileAddedWhileBurningIsNotDeleted)
{
    mountPoint_ = Folder("mounted");
    // The selection grows once the layout was built: only the files on the disc go.
    const std::string late = Make("late.jpg");
    afterBuild_ = [&] { sources_->selections[0].push_back(late); };
    RunWizard(2, true, false);
    EXPECT_EQ(sheet_->FinishPage().result, 0);
    EXPECT_TRUE(std::filesystem::exists(late)) << "selected after the layout was built, so not on the disc";
    for (const std::string& path : picturePaths_)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
}

// A disc whose files cannot be read back as they were written is no copy: every source stays.
TEST_F(WholeWizardTest, SourcesWhoseCopiesAreNotReadBackStay)
{
    mountPoint_ = Folder("mounted");
    keepsData_ = false;
    RunWizard(3, true, false);
    EXPECT_EQ(sheet_->FinishPage().result, 1);
    for (const std::string& path : picturePaths_)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(ambryx_.empty());
}

// Names that share their first 64 characters (and longer ones, past what Joliet keeps) are all
// written, on libburn's pseudo drive, under the names the wizard gave them; every source is on
// the disc, so every one is deleted.
TEST_F(WholeWizardTest, LongNamesSharingTheirStartAreAllWrittenAndOnlyThenDeleted)
{
    mountPoint_ = Folder("mounted");
    libburnDisc_ = dir_.file("disc.iso");
    const std::string common(64, 'x');
    const std::vector<std::string> names = {common + "-first.jpg", common + "-second.jpg",
                                            std::string(110, 'y') + "1.jpg", std::string(110, 'y') + "2.jpg"};
    for (const std::string& name : names)
        picturePaths_.push_back(Make("pictures/" + name, 2000 + picturePaths_.size()));
    const std::vector<std::string> contents = [&] {
        std::vector<std::string> read;
        for (const std::string& path : picturePaths_) {
            std::ifstream in(path, std::ios::binary);
            read.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return read;
    }();
    RunWizard(0, true, false);
    EXPECT_EQ(sheet_->FinishPage().result, 0);
    for (const std::string& path : picturePaths_)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(ambryx_, std::vector<std::string>{mountPoint_});
    // The summary said which names the disc keeps only cut, and as what.
    const std::string summary = sheet_->SummaryPage().summary->toPlainText().toStdString();
    EXPECT_NE(summary.find(S(IDS_BURN_NAMES_CUT)), std::string::npos) << summary;
    for (const char* tail : {"1.jpg", "2.jpg"})
        EXPECT_NE(summary.find(std::string(110, 'y') + tail), std::string::npos) << summary;
    EXPECT_EQ(summary.find(common + "-first.jpg  "), std::string::npos) << "a name that fits is not listed";

    // Joliet and Rock Ridge show the same four names; each file holds its source's bytes.
    const std::vector<std::string> onDisc = {common + "-first.jpg", common + "-second.jpg",
                                             std::string(99, 'y') + ".jpg", std::string(97, 'y') + "_1.jpg"};
    const std::string joliet =
        testsupport::RunTool({"isoinfo", "-i", libburnDisc_, "-J", "-l"}, "", dir_.file("joliet"));
    const std::string extracted = Folder("extracted");
    for (std::size_t i = 0; i < onDisc.size(); ++i) {
        EXPECT_NE(joliet.find("  " + onDisc[i]), std::string::npos) << onDisc[i] << "\n" << joliet;
        const std::string out = extracted + "/" + std::to_string(i);
        testsupport::RunTool({"xorriso", "-osirrox", "on", "-indev", libburnDisc_, "-extract", "/" + onDisc[i], out},
                             "", dir_.file("extract" + std::to_string(i)));
        std::ifstream in(out, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(bytes.empty()) << onDisc[i];
        EXPECT_NE(std::find(contents.begin(), contents.end(), bytes), contents.end()) << onDisc[i];
    }
    sheet_->PressButton(PSBTN_FINISH);
}

// A second disc burnt on libburn's pseudo drive, which stands for rewritable media, once the
// first holds a session: the writer page says that the disc holds data instead of taking it for
// blank, and the first disc's files stay.
TEST_F(WholeWizardTest, ASecondBurnDoesNotSilentlyReplaceTheFirstDisc)
{
    libburnDisc_ = dir_.file("disc.iso");
    RunWizard(2, false, false);
    ASSERT_EQ(sheet_->FinishPage().result, 0);
    sheet_->PressButton(PSBTN_FINISH);
    sheet_->WaitForWorkers();
    sheet_.reset();
    const auto listed = [&](const char* name) {
        return testsupport::RunTool({"xorriso", "-indev", libburnDisc_, "-find", "/", "-type", "f"}, "",
                                    dir_.file(name));
    };
    const std::string first = listed("first");
    ASSERT_NE(first.find("/picture1.jpg"), std::string::npos) << first;

    picturePaths_ = {Make("second/other.jpg", 4000)};
    pending_ = std::make_unique<wizardtest::TableSources>(context_);
    pending_->selections[0] = picturePaths_;
    Open(true);
    CBurnSelMediaPage& media = ToMediaPage();
    ASSERT_EQ(media.buildResult, 1);
    // The drive's poll decides: ready to write, or the disc holds data.
    ASSERT_TRUE(RunUntil([&] { return media.status == S(IDS_BURN_HOLDS_DATA) || media.status == S(IDS_BURN_SET_SPEED) || media.status == S(IDS_BURN_NOT_BLANK); }, 10000)) << media.status;
    EXPECT_EQ(media.status, S(IDS_BURN_HOLDS_DATA));
    EXPECT_FALSE(Enabled(ID_WIZNEXT)) << "nothing is written over the first disc unasked";
    EXPECT_EQ(listed("again"), first);

    // Asked for, the erase leaves the disc blank and the wizard ready to write.
    ASSERT_FALSE(media.erase->isHidden());
    media.erase->click();
    ASSERT_TRUE(RunUntil([&] { return media.status == S(IDS_BURN_SET_SPEED) && Enabled(ID_WIZNEXT); }, 20000))
        << media.status;
    EXPECT_EQ(listed("erased").find("/picture1.jpg"), std::string::npos);
}

TEST_F(WholeWizardTest, CancelOnTheProgressPageEndsStoppedWhenThePassReports)
{
    cancelOnProgress_ = true;
    RunWizard(3, false, false);
    EXPECT_EQ(sheet_->FinishPage().result, 2);
    EXPECT_EQ(sheet_->FinishPage().resultText->text().toStdString(), S(IDS_BURN_STOPPED));
    EXPECT_TRUE(sheet_->FinishPage().emptyCategory->isHidden() && sheet_->FinishPage().emptyBasket->isHidden());
}

// A disc the catalogue does not take is no success, though it was burnt and mounted.
TEST_F(WholeWizardTest, ADiscTheCatalogueRefusesFailsTheAmbryxStep)
{
    mountPoint_ = Folder("mounted");
    catalogueTakesDisc_ = false;
    RunWizard(1, true, false);
    EXPECT_EQ(ambryx_, std::vector<std::string>{mountPoint_});
    EXPECT_EQ(sheet_->FinishPage().result, 1);
    EXPECT_NE(std::find(boxes_.begin(), boxes_.end(), S(IDS_BURN_AMBRYX_FAILED)), boxes_.end());
}

TEST_F(WholeWizardTest, AWriterWithoutAMountPointFailsTheAmbryxStep)
{
    RunWizard(1, true, false);
    EXPECT_EQ(sheet_->FinishPage().result, 1);
    EXPECT_TRUE(ambryx_.empty());
    EXPECT_NE(std::find(boxes_.begin(), boxes_.end(), S(IDS_BURN_AMBRYX_FAILED)), boxes_.end());
}

// Every page at the default text size and at 125 and 150 %, as a user comes to it: the options
// page on each of its tabs, the writer page once the sources are measured, and the progress
// page as it stands (showing it starts the burn).
TEST_F(BurnPagesTest, EveryPageKeepsItsControlsWholeAtEveryTextSize)
{
    Dvd();
    const std::vector<std::string> pictures = Pictures(2);
    const auto open = [&](const std::function<void(CBurnWizardSheet&)>& to) {
        pending_ = std::make_unique<wizardtest::TableSources>(context_);
        pending_->selections[0] = pictures;
        CBurnWizardSheet& sheet = Open(true);
        to(sheet);
        sheet.WaitForWorkers();
        return std::unique_ptr<QWidget>(sheet_.release());
    };
    const auto page = [&](int index) { return [&, index](CBurnWizardSheet& sheet) { sheet.SetActivePage(index); }; };
    uitest::CodeBuiltLayoutCheck check("discs_wizard");
    check.AlsoAccessKeys();
    check.Expect("disc wizard, welcome page", [&] { return open([](CBurnWizardSheet&) {}); });
    check.Expect("disc wizard, options page", [&] { return open(page(kOptionsPageIndex)); });
    check.Expect("disc wizard, options page, advanced tab", [&] {
        return open([](CBurnWizardSheet& sheet) {
            sheet.SetActivePage(kOptionsPageIndex);
            sheet.OptionsPage().tabs->SetActivePage(1);
        });
    });
    check.Expect("disc wizard, slide show page", [&] { return open(page(kSlideshowPageIndex)); });
    check.Expect("disc wizard, writer page", [&] { return open([&](CBurnWizardSheet&) { ToMediaPage(); }); });
    check.Expect("disc wizard, summary page", [&] {
        return open([&](CBurnWizardSheet& sheet) {
            ToMediaPage();
            sheet.SetActivePage(kSummaryPageIndex);
        });
    });
    check.Expect("disc wizard, progress page", [&] {
        return open([&](CBurnWizardSheet& sheet) {
            ToMediaPage();
            sheet.findChild<QStackedWidget*>()->setCurrentIndex(kProgressPageIndex);
        });
    });
    check.Expect("disc wizard, finish page", [&] { return open(page(kFinishPageIndex)); });
}

} // namespace
