// The wait for a usable disc and the write page's speeds, against the fake drives.

#include "maintenance/backup/BackupWizard.h"
#include "maintenance/backup/WizardProgress.h"

#include "core/ThreadLib.h"
#include "discs/burner/BurnerWrapper.h"
#include "platform/disc/testing/FakeDrive.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QMessageBox>
#include <QObject>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

using namespace backup;
using namespace disc;
using namespace disc::testing;

namespace {

class DiscWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        openedThreads_ = ThreadLib::Initialize() != 0;
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            return IDOK;
        });
        drive_ = &bay_.AddDrive("LUMVEX CDRW");
        InsertDisc(*drive_, DiscState::Blank, false, false);
        Fresh();
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        wizard_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    // A wizard whose writer is the drive (wizard index 1), with scripted answers: each
    // question takes the next answer, and a disc change when the script holds one.
    void Fresh()
    {
        wizard_ = std::make_unique<CBackupWizard>();
        wizard_->SetBurner(std::make_unique<CBurnerWrapper>());
        wizard_->SetDiscSettings(1, 0, false);
        wizard_->SetSizeEstimates(12288 * 10, 0, 0);
        wizard_->SetReport([this](UINT id, const std::string&) { reports_.push_back(id); });
        wizard_->SetAsk([this](UINT id, UINT) -> int {
            asked_.push_back(id);
            if (answers_.empty())
                return IDCANCEL;
            const int answer = answers_.front();
            answers_.pop_front();
            if (change_) {
                bay_.With([&] { return change_(), 0; });
                change_ = nullptr;
            }
            return answer;
        });
        wizard_->SetDiscOptions([this](UINT message, bool appendable, bool holdsBackup) {
            options_.push_back({message, appendable, holdsBackup});
            return choice_;
        });
        wizard_->SetEraser([this](bool quick) {
            erases_.push_back(quick);
            return eraseWorks_ && wizard_->Burner()->Erase(quick ? 1 : 0);
        });
    }
    // What WaitForUsableDisc answers once the writer is selected.
    int Wait(DWORD required, bool nextDisc = false)
    {
        EXPECT_TRUE(wizard_->Burner()->Initialize());
        EXPECT_TRUE(wizard_->InitDestinationDevice());
        return wizard_->WaitForUsableDisc(required, nextDisc);
    }
    // The drive's disc as an image that holds the folder (its session at block 32).
    void DiscHoldingFolder(DiscState state, const std::string& folder)
    {
        const std::string image = dir_.file("disc" + std::to_string(++images_) + ".iso");
        const std::string file = dir_.file("one");
        std::ofstream(file) << "one";
        ASSERT_EQ(testsupport::RunToolAnswer({"xorriso", "-outdev", image, "-volid", "BACKUP_1", "-map", file,
                                              "/" + folder + "/one.jpg", "-commit"})
                      .status,
                  0);
        const DWORD blocks = DWORD(std::filesystem::file_size(image) / 2048);
        InsertDisc(*drive_, state, false, true, blocks);
        drive_->discImage = image;
        Session& first = drive_->toc.sessions.front();
        first.address = 32;
        first.tracks.front().start = 32;
        first.tracks.front().length = blocks - 32;
    }

    struct Offer {
        UINT message;
        bool appendable;
        bool holdsBackup;
        bool operator==(const Offer&) const = default;
    };

    FakeBay bay_;
    FakeDrive* drive_ = nullptr;
    testsupport::TempDir dir_;
    std::unique_ptr<CBackupWizard> wizard_;
    std::vector<std::string> boxes_;
    std::vector<UINT> asked_;
    std::vector<UINT> reports_;
    std::deque<int> answers_;
    std::function<void()> change_;
    std::vector<Offer> options_;
    int choice_ = -1;
    std::vector<bool> erases_;
    bool eraseWorks_ = true;
    int images_ = 0;
    bool openedThreads_ = false;
};

TEST_F(DiscWait, EachDiscIsAcceptedOrRefusedAsItsStateAsks)
{
    const auto unusable = [](FakeDrive& d) { d.medium.status = kStatusUnusable; };
    const auto incompatible = [](FakeDrive& d) { d.toc.sessions.front().tracks.push_back(Track()); };
    const struct Case {
        const char* name;
        DiscState state;
        bool dvd;
        DWORD free; // 0: as inserted
        std::function<void(FakeDrive&)> change;
        int choice;
        int result;
        std::vector<Offer> offers;
        std::vector<UINT> asked;
    } cases[] = {
        {"blank CD", DiscState::Blank, false, 0, {}, -1, 1, {}, {}},
        {"used CD, add", DiscState::Appendable, false, 0, {}, 3, 1, {{11439, true, false}}, {}},
        {"used DVD, add", DiscState::Appendable, true, 0, {}, 3, 0, {{11439, true, false}}, {11506}},
        {"used CD, options refused", DiscState::Appendable, false, 0, {}, -1, 0, {{11439, true, false}}, {}},
        {"used CD, eject", DiscState::Appendable, false, 0, {}, 0, 0, {{11439, true, false}}, {11411}},
        {"incompatible CD", DiscState::Appendable, false, 0, incompatible, 3, 0, {{11440, false, false}}, {}},
        {"closed CD", DiscState::Closed, false, 0, {}, -1, 0, {{11438, false, false}}, {}},
        {"not writable", DiscState::Closed, false, 0, unusable, -1, 0, {}, {11412}},
        {"too small", DiscState::Blank, false, 8000, {}, -1, 0, {}, {11413}},
        {"full",
         DiscState::Appendable,
         false,
         0,
         [](FakeDrive& d) { d.toc.freeBlocks = 0; },
         3,
         0,
         {{11439, true, false}},
         {11404}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InsertDisc(*drive_, c.state, c.dvd, false);
        if (c.free)
            drive_->toc.freeBlocks = c.free;
        if (c.change)
            c.change(*drive_);
        Fresh();
        options_.clear();
        asked_.clear();
        choice_ = c.choice;
        EXPECT_EQ(Wait(9000), c.result);
        EXPECT_EQ(options_, c.offers);
        EXPECT_EQ(asked_, c.asked) << "and Cancel in the wait gives up";
    }
}

TEST_F(DiscWait, NoDiscAsksForOneAndTheNextDiscAsksForTheNextOne)
{
    for (const auto& [next, message] : {std::pair{false, 11411u}, std::pair{true, 11471u}}) {
        drive_->inserted = false;
        Fresh();
        asked_.clear();
        answers_ = {IDOK};
        change_ = [this] { InsertDisc(*drive_, DiscState::Blank, false, false); };
        EXPECT_EQ(Wait(9000, next), 1);
        EXPECT_EQ(asked_, std::vector<UINT>{message});
    }
}

TEST_F(DiscWait, AClosedDiscIsErasedOrTheWaitEndsWhenTheEraseFails)
{
    for (const bool works : {true, false}) {
        SCOPED_TRACE(works);
        InsertDisc(*drive_, DiscState::Closed, false, true);
        Fresh();
        erases_.clear();
        reports_.clear();
        eraseWorks_ = works;
        choice_ = 1;
        EXPECT_EQ(Wait(9000), works ? 1 : 0);
        EXPECT_EQ(erases_, std::vector<bool>{true}) << "choice 1 is the quick erase";
        EXPECT_EQ(reports_, works ? std::vector<UINT>{} : std::vector<UINT>{11442});
    }
}

TEST_F(DiscWait, AnUpdateOntoAClosedDiscWithASetAsksForANewDisc)
{
    DiscHoldingFolder(DiscState::Closed, "LumvexBK_2004-05-06");
    Fresh();
    // An update: the wizard updates an existing set.
    WelcomePage welcome;
    welcome.updateEnabled = true;
    welcome.updateChoice = true;
    wizard_->ApplyWelcomePage(welcome);
    ASSERT_TRUE(wizard_->UpdateChosen());
    answers_ = {IDOK};
    change_ = [this] { InsertDisc(*drive_, DiscState::Blank, false, false); };
    EXPECT_EQ(Wait(9000), 1);
    EXPECT_EQ(asked_, (std::vector<UINT>{11441}));
    EXPECT_TRUE(options_.empty()) << "no erase is offered for a disc that holds a set";

    // A new set is offered the erase, with the warning.
    DiscHoldingFolder(DiscState::Closed, "LumvexBK_2004-05-06");
    Fresh();
    asked_.clear();
    EXPECT_EQ(Wait(9000), 0);
    EXPECT_EQ(options_, (std::vector<Offer>{{11438, false, true}}));
}

TEST_F(DiscWait, WithoutAChosenBurnerNothingIsWaitedFor)
{
    wizard_->SetDiscSettings(0, 0, false);
    EXPECT_EQ(wizard_->WaitForUsableDisc(1, false), 0);
    EXPECT_EQ(reports_, std::vector<UINT>{11468});
}

TEST_F(DiscWait, TheWritePageOffersTheSpeedsFastestFirst)
{
    const struct {
        bool dvd;
        std::vector<DWORD> speeds;
        std::vector<WritePage::Speed> shown;
    } cases[] = {
        {false, {4, 8, 16}, {{"16x (2400 KB/s)", 16}, {"8x (1200 KB/s)", 8}, {"4x (600 KB/s)", 4}}},
        {true, {3, 4}, {{"4x (600 KB/s)", 4}, {"2.4x (360 KB/s)", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dvd);
        InsertDisc(*drive_, DiscState::Blank, c.dvd, false);
        drive_->speeds = c.speeds;
        Fresh();
        WritePage page;
        ASSERT_EQ(wizard_->InitWriteOptions(page), 1);
        EXPECT_EQ(page.speeds, c.shown);
        EXPECT_EQ(page.selection, 0);
        EXPECT_EQ(page.finalise, c.dvd) << "a DVD is closed after its one session";
        EXPECT_EQ(page.finaliseEnabled, !c.dvd);
        EXPECT_EQ(page.dvdNoteShown, c.dvd);
        wizard_->ApplyWriteOptions(page);
        EXPECT_EQ(wizard_->WriteSpeed(), std::int32_t(c.shown.front().data));
        EXPECT_EQ(wizard_->Finalise(), c.dvd);
    }
    WritePage none;
    wizard_->ApplyWriteOptions(none);
    EXPECT_EQ(wizard_->WriteSpeed(), 80) << "no speed chosen";
}

TEST_F(DiscWait, TheWritePageCannotGoOnWithoutADisc)
{
    drive_->inserted = false;
    Fresh();
    WritePage page;
    EXPECT_EQ(wizard_->InitWriteOptions(page), 0);
    EXPECT_EQ(asked_, std::vector<UINT>{11411});
    EXPECT_TRUE(page.speeds.empty());
}

TEST_F(DiscWait, AnAppendedDiscGetsTheNextFreeSetFolderAndOnlyTheLaterItemsMove)
{
    CBurnerWrapper& burner = *wizard_->Burner();
    ASSERT_TRUE(burner.Initialize());
    ASSERT_TRUE(wizard_->InitDestinationDevice());
    ASSERT_TRUE(burner.LoadMedium());
    ASSERT_TRUE(burner.CreateFileSystem());
    const std::string source = dir_.file("x.jpg");
    std::ofstream(source) << "x";
    for (std::string taken : {"LumvexBK_2004-05-06\\x.jpg", "LumvexBK_2004-05-06(1)\\x.jpg"})
        ASSERT_TRUE(burner.AddFileToImage(source, taken, 0)) << burner.LastError;
    wizard_->Unit().location = "/media/cdrom/LumvexBK_2004-05-06";
    std::vector<CDBBackupItemRec>& items = wizard_->Items();
    for (const char* destination : {"/LumvexBK_2004-05-06/a.jpg", "/LumvexBK_2004-05-06/b.jpg",
                                    "/LumvexBK_2004-05-06/Pictures/LumvexBK_2004-05-06/c.jpg"}) {
        CDBBackupItemRec item;
        item.destination = destination;
        items.push_back(item);
    }
    ASSERT_EQ(wizard_->MakeUniqueDiscFolder(1), 1);
    EXPECT_EQ(wizard_->Unit().location, "/media/cdrom/LumvexBK_2004-05-06(2)");
    EXPECT_EQ(items[0].destination, "/LumvexBK_2004-05-06/a.jpg") << "items before the index stay";
    EXPECT_EQ(items[1].destination, "/LumvexBK_2004-05-06(2)/b.jpg");
    EXPECT_EQ(items[2].destination, "/LumvexBK_2004-05-06(2)/Pictures/LumvexBK_2004-05-06/c.jpg")
        << "only the leading set folder is renamed";
}

TEST(BackupProgressMapping, NothingChangesWithoutATotalAndPositionsNeverGoBack)
{
    uitest::TestApplication();
    CBackupProgressPage page;
    StartBackupStage(20);
    EXPECT_EQ(BackupProgress(&page, 50, 100, nullptr), 1);
    EXPECT_EQ(page.Position(), 60);
    page.SetProgress(0);
    EXPECT_EQ(BackupProgress(&page, 5, 0, nullptr), 1);
    EXPECT_EQ(page.Position(), 0) << "a total of 0 changes nothing";
    EXPECT_EQ(BackupProgress(&page, 30, 100, "BURN2"), 1);
    EXPECT_EQ(page.Position(), 60) << "never back within a stage";
    EXPECT_EQ(GetDlgItemText(&page, IDC_BACKUP_TASK), BackupText(6229));
    BackupProgress(&page, 100, 100, "BURN3");
    EXPECT_EQ(page.Position(), 100);
    EXPECT_EQ(GetDlgItemText(&page, IDC_BACKUP_TASK), BackupText(11421));
    page.OnReset();
    EXPECT_EQ(BackupProgress(&page, 100, 100, nullptr), 0) << "a cancel answers 0";
    EXPECT_TRUE(BackupCancelled());
    StartBackupStage(0);
}

} // namespace
