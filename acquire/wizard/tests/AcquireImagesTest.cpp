// The files page's buttons, the duplicate-name dialog's warning, the template editor's sequence
// button and preview, and the finish page's browse box.

#include "acquire/wizard/tests/WizardTestSupport.h"

#include "acquire/wizard/AcquireResources.h"
#include "core/RegKey.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace acquirewizardtest {
namespace {

class ImagesTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        SetAcquire([](CAcquireOptions& o) { o.showWelcome = 0; });
        Write("DCIM/100ABCDE/IMG_0001.JPG", "one");
        Write("DCIM/100ABCDE/IMG_0002.JPG", "two");
        drives_.Add(card_.path(), true, true, 0x88);
    }
    std::unique_ptr<CAcquireWizard> OpenCard()
    {
        AcquireRequest request{0, card_.path()};
        auto wizard = std::make_unique<CAcquireWizard>(browser_.get(), &request, 0);
        Show(*wizard);
        return wizard;
    }
    static bool NextEnabled(CAcquireWizard& wizard)
    {
        uitest::RunPending();
        return wizard.Button(ID_WIZNEXT)->isEnabled();
    }
};

TEST_F(ImagesTest, NextNeedsACheckedFile)
{
    auto wizard = OpenCard();
    ASSERT_EQ(ActiveTemplate(*wizard), IDD_ACQUIRE_IMAGES);
    CAcquireFLController* controller = wizard->ImagesPage()->Controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(NextEnabled(*wizard)) << "every file starts checked";
    qobject_cast<QPushButton*>(GetDlgItem(wizard->ImagesPage(), 3129))->click();
    EXPECT_FALSE(NextEnabled(*wizard));
    EXPECT_FALSE(wizard->Button(ID_WIZBACK)->isEnabled()) << "the first page of the sheet";
    controller->SetItemCheck(1, 1);
    wizard->ImagesPage()->UpdateWizardButtons();
    EXPECT_TRUE(NextEnabled(*wizard));
    qobject_cast<QPushButton*>(GetDlgItem(wizard->ImagesPage(), 3127))->click();
    EXPECT_EQ(controller->IsItemChecked(0) + controller->IsItemChecked(1), 2);
    wizard->OnCancel();
}

TEST_F(ImagesTest, ReplacingAsksFirstAndNoKeepsTheDialogOpen)
{
    int answer = IDNO;
    std::vector<std::string> questions;
    SetMessageBoxHook([&](QMessageBox& box) {
        questions.push_back(box.text().toStdString());
        return answer;
    });
    CAcquireDuplicateNameDlg dialog(nullptr);
    dialog.show();
    dialog.SetChoice(acquire::kConflictReplace);
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Choice(), acquire::kConflictUnique) << "unchanged";
    EXPECT_EQ(questions, std::vector<std::string>{"目標驅動器中的檔案將被永久覆寫。您確定要這樣做?"});
    answer = IDYES;
    dialog.OnOK();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Choice(), acquire::kConflictReplace);

    CAcquireDuplicateNameDlg skip(nullptr);
    skip.show();
    skip.SetChoice(acquire::kConflictSkip);
    skip.OnOK();
    EXPECT_FALSE(skip.isVisible()) << "other choices close at once";
    EXPECT_EQ(questions.size(), 2u);
}

TEST_F(ImagesTest, TheSequenceButtonInsertsAtTheCaret)
{
    CAcquireEditTemplateDlg dialog(context_.get(), nullptr);
    dialog.SetTemplate("IMG_");
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.PreviewText(), AcquireString(IDS_NOT_AVAILABLE)) << "no device entry to show";
    dialog.Edit()->setCursorPosition(3);
    dialog.OnCommand(3407);
    dialog.OnCommand(3407);
    EXPECT_EQ(dialog.Template(), "IMG##_");
    dialog.Edit()->undo();
    EXPECT_EQ(dialog.Template(), "IMG_") << "the insertions can be undone";

    dialog.SetSampleEntry(context_->GetEntry(Write("a.jpg", "a")));
    dialog.SetTemplate("IMG_###");
    EXPECT_EQ(dialog.PreviewText(), "IMG_001");
}

TEST_F(ImagesTest, TheFinishBoxIsStoredAsBrowseImages)
{
    SetAcquire([](CAcquireOptions& o) { o.browseImages = 1; });
    std::string keyPath;
    HKEY root = nullptr;
    {
        auto wizard = OpenCard();
        keyPath = ReadAcquire([](CAcquireOptions& o) { return o.GetKeyPath(); });
        root = ReadAcquire([](CAcquireOptions& o) { return o.GetRootKey(); });
        CAcquireFinish* finish = wizard->FinishPage();
        wizard->ShowFinishPage();
        EXPECT_TRUE(finish->BrowseBox()->isChecked());
        finish->BrowseBox()->setChecked(false);
        EXPECT_TRUE(finish->OnWizardFinish());
        EXPECT_EQ(ReadAcquire([](CAcquireOptions& o) { return o.browseImages; }), 0);
    }
    RegKey key;
    key.Open(root, keyPath.c_str());
    EXPECT_EQ(key.ReadDword("AcquireBrowseImages", 9), 0u) << "saved when the wizard goes";
}

} // namespace
} // namespace acquirewizardtest
