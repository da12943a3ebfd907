// The password box's OK and Cancel (the edit hides what is typed), the check box of the Open
// dialog coming back as the read-only flag, and the basket question's preset.

#include "dialogs/FileEntryDialogs.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class PasswordDialog : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
};

TEST_F(PasswordDialog, OkOnlyWithATypedPasswordAndCancelEmptiesIt)
{
    CArcPasswordDlg dialog(nullptr);
    dialog.SetPrompt("trip.zip");
    dialog.OnInitDialog();
    EXPECT_EQ(GetDlgItemText(&dialog, 3823), "trip.zip");
    auto* edit = qobject_cast<QLineEdit*>(dialog.Item(3822));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.Item(IDOK)->isEnabled());
    edit->setText("s3cret");
    EXPECT_TRUE(dialog.Item(IDOK)->isEnabled());
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.GetPassword(), "s3cret");

    CArcPasswordDlg cancelled(nullptr);
    cancelled.OnInitDialog();
    SetDlgItemText(&cancelled, 3822, "typed");
    cancelled.OnCancel();
    EXPECT_EQ(cancelled.result(), 0);
    EXPECT_TRUE(cancelled.GetPassword().empty());
}

TEST_F(PasswordDialog, TheArchiveQuestionRunsTheDialog)
{
    SetDialogShownHook([](HWND handle) {
        if (auto* dialog = dynamic_cast<CArcPasswordDlg*>(WidgetFromHandle(handle))) {
            SetDlgItemText(dialog, 3822, "pw");
            dialog->OnOK();
        }
    });
    std::string password;
    EXPECT_TRUE(AskArchivePassword("a.zip", &password));
    EXPECT_EQ(password, "pw");
    SetDialogShownHook([](HWND handle) {
        if (auto* dialog = dynamic_cast<CArcPasswordDlg*>(WidgetFromHandle(handle)))
            dialog->OnCancel();
    });
    password.clear();
    EXPECT_FALSE(AskArchivePassword("a.zip", &password));
    EXPECT_TRUE(password.empty());
    SetDialogShownHook({});
}

TEST(CheckBoxFileDialog, TheBoxCarriesTheCaptionAndComesBackAsReadOnly)
{
    uitest::TestApplication();
    CCheckBoxFileDialog dialog(true, "ion", "descript.ion", 0, "Descript.ion|*.ion||", nullptr);
    dialog.SetCheckBoxText("包括子資料夾");
    EXPECT_EQ(dialog.CheckBox()->text().toStdString(), "包括子資料夾");
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.GetFlags() & OFN_READONLY, 0u);
    dialog.CheckBox()->setChecked(true);
    EXPECT_EQ(dialog.GetFlags() & OFN_READONLY, DWORD{OFN_READONLY});
}

TEST(ImageBasketDeleteDialog, OpensWithTheLastChoiceAndReturnsTheNewOne)
{
    uitest::TestApplication();
    for (int preset : {0, 1}) {
        CImageBasketDeleteDialog dialog(nullptr);
        dialog.deletePermanently = preset;
        dialog.OnInitDialog();
        EXPECT_EQ(IsDlgButtonChecked(&dialog, 10085), preset ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(&dialog, 10086), preset ? BST_UNCHECKED : BST_CHECKED);
        CheckDlgButton(&dialog, preset ? 10086 : 10085, BST_CHECKED);
        CheckDlgButton(&dialog, preset ? 10085 : 10086, BST_UNCHECKED);
        dialog.OnOK();
        EXPECT_EQ(dialog.deletePermanently, 1 - preset);
    }
}

} // namespace
