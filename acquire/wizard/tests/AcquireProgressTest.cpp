// The transfer over a folder-backed card: names kept or made by the template, taken names met
// by the remembered choice, failed files listed and keeping the device whole, the bar that
// stays still below a thousand bytes, and the copies entered for the browser.

#include "acquire/wizard/tests/WizardTestSupport.h"

#include "acquire/wizard/AcquireResources.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace acquirewizardtest {
namespace {

namespace fs = std::filesystem;

class ProgressTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        SetAcquire([](CAcquireOptions& o) {
            o.showWelcome = 0;
            o.autoRotate = 0;
            o.renameFiles = 0;
            o.deleteFiles = 0;
        });
        drives_.Add(card_.path(), true, true, 0x99);
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDYES;
        });
        SetDialogShownHook([this](HWND window) {
            QObject* object = WindowFromHandle(window);
            if (auto* conflict = dynamic_cast<CAcquireDuplicateNameDlg*>(object)) {
                ++conflicts;
                if (conflictAnswer < 0) {
                    conflict->EndDialog(IDCANCEL);
                    return;
                }
                conflict->SetChoice(conflictAnswer);
                conflict->OnOK();
            } else if (auto* failed = dynamic_cast<CAquireErrorDlg*>(object)) {
                failedList = qobject_cast<QPlainTextEdit*>(GetDlgItem(failed, 3442))->toPlainText().toStdString();
                failed->EndDialog(IDOK);
            }
        });
    }
    // Runs the wizard for the card into the target folder until the transfer has ended; the
    // hook may change the card on the naming page.
    std::unique_ptr<CAcquireWizard> Transfer(const std::function<void(CAcquireWizard&)>& beforeCopy = {})
    {
        AcquireRequest request{0, card_.path()};
        auto wizard = std::make_unique<CAcquireWizard>(browser_.get(), &request, 0);
        Show(*wizard);
        wizard->PressNext();
        EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_NAME);
        wizard->NamePage()->AddFolder(target_.path(), true);
        wizard->NamePage()->SubFolderCombo()->setEditText(QString());
        if (beforeCopy)
            beforeCopy(*wizard);
        wizard->PressNext();
        EXPECT_TRUE(uitest::RunUntil([&] { return wizard->ProgressPage()->IsFinished(); }, 10000));
        uitest::RunPending();
        return wizard;
    }
    std::vector<std::string> TargetNames()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(target_.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> Acquired(CAcquireWizard& wizard)
    {
        std::vector<std::string> names;
        const CDirRefTable& entries = wizard.GetAcquiredEntries();
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            names.push_back(fs::path(entries.GetAtOrNull(i)->GetPath()).filename().string());
        return names;
    }
    void Rename(const std::string& nameTemplate)
    {
        SetAcquire([&](CAcquireOptions& o) {
            o.renameFiles = 1;
            o.nameTemplate = nameTemplate;
        });
    }

    testsupport::TempDir target_{"lumvex-acquire-target"};
    std::vector<std::string> messages;
    int conflictAnswer = acquire::kConflictUnique;
    int conflicts = 0;
    std::string failedList;
};

TEST_F(ProgressTest, CopiesTheCheckedFilesUnderTheirNamesAndEntersThem)
{
    Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    Write("DCIM/100ABCDE/IMG_0002.JPG", "two");
    Write("DCIM/100ABCDE/IMG_0003.JPG", "three");
    std::vector<std::string> copyOrder;
    auto wizard = Transfer([&](CAcquireWizard& w) {
        CAcquireFLController* card = w.GetController();
        for (int i = 0; i < card->GetItemCount(true); ++i) {
            if (card->GetItemFileName(i) == "IMG_0002.JPG")
                card->SetItemCheck(i, 0);
            else
                copyOrder.push_back(card->GetItemFileName(i));
        }
    });
    EXPECT_EQ(TargetNames(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0003.JPG"}));
    EXPECT_EQ(Acquired(*wizard), copyOrder) << "in the order of the card's list";
    EXPECT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_FINISH);
    EXPECT_EQ(wizard->ProgressPage()->Bar()->value(), 0) << "eight bytes never move the bar";
    EXPECT_TRUE(fs::exists(card_.file("DCIM/100ABCDE/IMG_0001.JPG"))) << "nothing deleted unless asked";
    EXPECT_TRUE(failedList.empty());
}

TEST_F(ProgressTest, ABarOverAThousandBytesMovesToItsEnd)
{
    Write("DCIM/100ABCDE/IMG_0001.JPG", std::string(5000, 'a'));
    auto wizard = Transfer();
    EXPECT_EQ(wizard->ProgressPage()->Bar()->value(), 1000);
}

TEST_F(ProgressTest, TwoEqualExpansionsMeetTheConflictRule)
{
    struct Case {
        const char* name;
        int answer;
        std::vector<std::string> target;
        std::vector<std::string> acquired;
    } const cases[] = {
        {"unique name", acquire::kConflictUnique, {"same (2).JPG", "same.JPG"}, {"same.JPG", "same (2).JPG"}},
        {"skip deletes the fresh copy", acquire::kConflictSkip, {"same.JPG"}, {"same.JPG"}},
        {"replace", acquire::kConflictReplace, {"same.JPG"}, {"same.JPG", "same.JPG"}},
    };
    Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    Write("DCIM/100ABCDE/IMG_0002.JPG", "two");
    Rename("same");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : TargetNames())
            fs::remove(target_.file(name));
        conflictAnswer = c.answer;
        conflicts = 0;
        auto wizard = Transfer();
        EXPECT_EQ(conflicts, 1);
        EXPECT_EQ(TargetNames(), c.target);
        EXPECT_EQ(Acquired(*wizard), c.acquired);
    }
}

TEST_F(ProgressTest, ABlankExpansionNamesTheCopyByDateAndTime)
{
    Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    Rename(" ");
    const std::string before = acquire::NowFileName();
    auto wizard = Transfer();
    const std::string after = acquire::NowFileName();
    const std::vector<std::string> names = TargetNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0] == before + ".JPG" || names[0] == after + ".JPG") << names[0];
}

TEST_F(ProgressTest, ACancelledConflictStopsTheTransfer)
{
    Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    Write("DCIM/100ABCDE/IMG_0002.JPG", "two");
    std::ofstream(target_.file("IMG_0001.JPG")) << "mine";
    std::ofstream(target_.file("IMG_0002.JPG")) << "mine too";
    SetAcquire([](CAcquireOptions& o) { o.deleteFiles = 1; });
    conflictAnswer = -1;
    auto wizard = Transfer();
    EXPECT_EQ(conflicts, 1) << "asked once, then stopped";
    EXPECT_TRUE(wizard->ProgressPage()->IsCancelled());
    EXPECT_TRUE(Acquired(*wizard).empty());
    EXPECT_TRUE(fs::exists(card_.file("DCIM/100ABCDE/IMG_0001.JPG"))) << "nothing deleted after a cancel";
    EXPECT_FALSE(wizard->isVisible()) << "the sheet closed as cancelled";
}

TEST_F(ProgressTest, AFailedLastFileIsListedAndDeletesNothingFromTheDevice)
{
    Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    Write("DCIM/100ABCDE/IMG_0002.JPG", "two");
    SetAcquire([](CAcquireOptions& o) { o.deleteFiles = 1; });
    std::string first, last;
    auto wizard = Transfer([&](CAcquireWizard& w) {
        CAcquireFLController* card = w.GetController();
        first = card->GetItemSourcePath(0);
        last = card->GetItemSourcePath(1);
        fs::remove(last);
    });
    const std::string lastName = fs::path(last).filename().string();
    EXPECT_EQ(failedList, lastName + "\n") << "one name a line";
    EXPECT_EQ(TargetNames(), std::vector<std::string>{fs::path(first).filename().string()});
    EXPECT_TRUE(fs::exists(first)) << "the last step failed: the device stays whole";
    EXPECT_EQ(wizard->GetController()->IsItemChecked(1), 0) << "the failed file is unticked";
}

TEST_F(ProgressTest, DeleteAfterwardsRemovesTheCopiedFilesFromTheCard)
{
    const std::string first = Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
    const std::string companion = Write("DCIM/100ABCDE/IMG_0001.THM", "t");
    const std::string kept = Write("DCIM/100ABCDE/IMG_0002.JPG", "two");
    SetAcquire([](CAcquireOptions& o) { o.deleteFiles = 1; });
    auto wizard = Transfer([&](CAcquireWizard& w) {
        CAcquireFLController* card = w.GetController();
        for (int i = 0; i < card->GetItemCount(true); ++i)
            card->SetItemCheck(i, card->GetItemFileName(i) == "IMG_0001.JPG");
    });
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(companion));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ProgressTest, ManyFilesAreDeletedUnderTheDeletionsProgressWindow)
{
    // From ten files on the deletion shows its progress window, a widget the worker may not make.
    std::vector<std::string> files;
    for (int i = 1; i <= 10; ++i)
        files.push_back(Write("DCIM/100ABCDE/IMG_00" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".JPG",
                              "picture"));
    SetAcquire([](CAcquireOptions& o) { o.deleteFiles = 1; });
    auto wizard = Transfer();
    EXPECT_EQ(Acquired(*wizard).size(), files.size());
    for (const std::string& file : files)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(messages.empty());
}

TEST_F(ProgressTest, DeviceNamesStayInsideTheDestinationAndOverlongPathsFail)
{
    // A destination so deep that a longer name no longer makes a path the system takes.
    // Exactly 4000 bytes, whatever the temporary folder's own length: deep enough that the long
    // name passes 4095, and still a folder the system can make.
    std::string deep = target_.path();
    while (deep.size() + 201 < 4000)
        deep += "/" + std::string(200, 'd');
    deep += "/" + std::string(4000 - deep.size() - 1, 'd');
    fs::create_directories(deep);
    const std::string overlong(100, 'L');
    stillImage_.makers["camera"] = [&] {
        return std::make_unique<ScriptedDevice>(
            stillimage::kCameraDevice,
            std::vector<ScriptedDevice::File>{
                {"../../up.jpg", "up"}, {"..", "dots"}, {overlong + ".jpg", "long"}, {"ok.jpg", "ok"}});
    };
    AcquireRequest request{1, "camera"};
    CAcquireWizard wizard(browser_.get(), &request, 0);
    Show(wizard);
    wizard.PressNext();
    ASSERT_EQ(ActiveTemplate(wizard), IDD_ACQUIRE_NAME);
    wizard.NamePage()->AddFolder(deep, true);
    wizard.NamePage()->SubFolderCombo()->setEditText(QString());
    wizard.PressNext();
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard.ProgressPage()->IsFinished(); }, 10000));
    std::vector<std::string> copied;
    for (const auto& entry : fs::directory_iterator(deep))
        copied.push_back(entry.path().filename().string());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"ok.jpg", "up.jpg"}));
    EXPECT_FALSE(fs::exists(fs::path(deep).parent_path() / "up.jpg"));
    EXPECT_EQ(failedList, "..\n" + overlong + ".jpg\n");
}

} // namespace
} // namespace acquirewizardtest
