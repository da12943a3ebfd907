// The phone wizard's pages driven through the sheet: the welcome page's checks, the copy
// page's listing and passes with pause, Back and Next, and the finish page's count.

#include "acquire/wizard/MobilePhoneWizard.h"

#include "WizardTestSupport.h"
#include "acquire/wizard/AcquireResources.h"
#include "platform/settings/Registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace acquirewizardtest {
namespace {

namespace fs = std::filesystem;

constexpr char kKey[] = "Software\\Lumvex Tests\\MobilePhoneSync";

class FolderBrowser : public browsertest::RecordingBrowser {
public:
    using RecordingBrowser::RecordingBrowser;
    void BrowseFolders(const CDirRefTable& folders, int) override
    {
        for (std::int32_t i = 0; i < folders.GetCount(); ++i)
            browsed.push_back(folders[i]->GetPath());
    }
    std::vector<std::string> browsed;
};

class MobilePhoneWizardTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        RegDeleteTree(HKEY_CURRENT_USER, kKey);
        Write("phone/a.jpg", "aaaa");
        Write("phone/DCIM/b.jpg", "bbbbbb");
        folderBrowser_ = std::make_unique<FolderBrowser>(context_.get());
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return answer_;
        });
    }
    void TearDown() override
    {
        folderBrowser_.reset();
        RegDeleteTree(HKEY_CURRENT_USER, kKey);
        WizardTest::TearDown();
    }
    std::string Phone() const { return card_.path() + "/phone"; }
    std::string Pictures() const { return card_.path() + "/pictures"; }

    struct Run {
        explicit Run(FolderBrowser* browser)
            : state(browser, kKey), sheet(&state, nullptr)
        {
            sheet.OnInitDialog();
            sheet.show();
            uitest::RunPending();
        }
        MobilePhoneWizardState state;
        CMobilePhoneWizardSheet sheet;
    };
    // Next from the welcome page, then until the copy page's pass has ended.
    static void NextAndCopy(Run& run)
    {
        const int passes = run.sheet.Copy()->PassesEnded();
        run.sheet.PressNext();
        ASSERT_EQ(run.sheet.ActiveIndex(), 1);
        ASSERT_TRUE(uitest::RunUntil([&] { return run.sheet.Copy()->PassesEnded() > passes; }));
    }

    std::unique_ptr<FolderBrowser> folderBrowser_;
    std::vector<std::string> messages_;
    int answer_ = IDOK;
};

TEST_F(MobilePhoneWizardTest, DestinationInsidePhoneFolderStaysOnWelcome)
{
    Run run(folderBrowser_.get());
    run.sheet.Welcome()->SetPhoneFolder(Phone());
    run.sheet.Welcome()->SetDestination(Phone() + "/saved");
    run.sheet.PressNext();
    EXPECT_EQ(run.sheet.ActiveIndex(), 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "目的地資料夾必須處於行動電話資料夾之外。");
    EXPECT_FALSE(fs::exists(Phone() + "/saved"));
}

TEST_F(MobilePhoneWizardTest, CopiesListsCountsAndBrowsesTheTarget)
{
    Run run(folderBrowser_.get());
    run.sheet.Welcome()->SetPhoneFolder(Phone());
    run.sheet.Welcome()->SetDestination(Pictures());
    run.sheet.Welcome()->SubfolderBox()->setChecked(false);
    NextAndCopy(run);
    ASSERT_TRUE(uitest::RunUntil([&] { return run.sheet.Copy()->List()->GetItemCount(true) == 2; }));
    EXPECT_EQ(run.sheet.Copy()->Progress()->value(), 2);
    run.sheet.PressNext();
    ASSERT_EQ(run.sheet.ActiveIndex(), 2);
    EXPECT_EQ(run.sheet.Finish()->CountLine()->text().toStdString(), "已複製相片: 2");
    EXPECT_FALSE(run.sheet.Finish()->FailedLine()->isVisible());
    run.sheet.Finish()->BrowseBox()->setChecked(true);
    run.sheet.PressButton(PSBTN_FINISH);
    EXPECT_EQ(folderBrowser_->browsed, std::vector<std::string>{Pictures()});
    EXPECT_TRUE(fs::exists(Pictures() + "/DCIM/b.jpg"));
}

TEST_F(MobilePhoneWizardTest, BackThenSameOrAnotherDestination)
{
    Run run(folderBrowser_.get());
    run.sheet.Welcome()->SetPhoneFolder(Phone());
    run.sheet.Welcome()->SetDestination(Pictures());
    NextAndCopy(run);
    const std::string first = run.state.TargetFolder();
    run.sheet.PressBack();
    ASSERT_EQ(run.sheet.ActiveIndex(), 0);
    // Next without change continues: nothing new, so nothing more is copied.
    NextAndCopy(run);
    EXPECT_EQ(run.state.TargetFolder(), first);
    EXPECT_EQ(run.state.ListedCount(), 0);
    run.sheet.PressBack();
    run.sheet.Welcome()->SetDestination(card_.path() + "/other");
    NextAndCopy(run);
    EXPECT_NE(run.state.TargetFolder(), first);
    EXPECT_EQ(run.state.CopiedCount(), 2);
    EXPECT_TRUE(fs::exists(run.state.TargetFolder() + "/a.jpg"));
}

} // namespace
} // namespace acquirewizardtest
