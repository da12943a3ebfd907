// The favourites name proposal and the extension OK gives it, the refusal of a bad name, the
// password box's OK and Cancel (the edit hides what is typed), the check box of the Open dialog
// coming back as the read-only flag, and the basket question's preset.

#include "dialogs/FileEntryDialogs.h"

#include "model/testing/TestContext.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(ShortcutName, TitleWithoutTheCharactersANameMayNotHold)
{
    struct Case {
        const char* path;
        const char* name;
    };
    for (const Case c : {Case{"/home/u/Pictures/a.jpg", "a.jpg"}, Case{"/home/u/What? Now: yes", "What Now yes"},
                         Case{"/home/u/Trip/", "Trip"}, Case{"/mnt/\"q\"<a>|b*", "qab"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ProposedShortcutName(c.path), c.name);
    }
}

class FavoritesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        std::filesystem::create_directory(dir_.path() + "/Trip");
        std::ofstream(dir_.path() + "/beach.jpg") << "x";
    }
    void TearDown() override { SetMessageBoxHook({}); }

    testsupport::TempDir dir_;
    modeltest::TestPlugIns plugIns_;
    modeltest::FolderModelScope model_{&plugIns_};
    modeltest::TestDataManagerContext context_;
};

TEST_F(FavoritesDialog, FileGetsLnkAndFolderKeepsItsName)
{
    struct Case {
        const char* name;
        const char* result;
    };
    for (const Case c : {Case{"beach.jpg", "beach.lnk"}, Case{"Trip", "Trip"}}) {
        SCOPED_TRACE(c.name);
        CAddToFavoritesDlg dialog(nullptr, context_.GetEntry(dir_.path() + "/" + c.name));
        dialog.OnInitDialog();
        EXPECT_EQ(GetDlgItemText(&dialog, 3805), c.name);
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(dialog.GetName(), c.result);
    }
}

TEST_F(FavoritesDialog, BadNameKeepsTheDialogOpenWithTheMessage)
{
    std::string shown;
    SetMessageBoxHook([&](QMessageBox& box) {
        shown = box.text().toStdString();
        return IDOK;
    });
    CAddToFavoritesDlg dialog(nullptr, context_.GetEntry(dir_.path() + "/beach.jpg"));
    dialog.OnInitDialog();
    SetDlgItemText(&dialog, 3805, "   ");
    EXPECT_FALSE(dialog.Item(IDOK)->isEnabled());
    SetDlgItemText(&dialog, 3805, "..");
    EXPECT_TRUE(dialog.Item(IDOK)->isEnabled());
    dialog.OnOK();
    EXPECT_NE(shown.find("|"), std::string::npos);
    EXPECT_NE(dialog.result(), IDOK);
    EXPECT_TRUE(dialog.GetName().empty());
}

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
