#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/SavePageDialog.h"
#include "printlayout/engine/controls/DirTreeCtrl.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SavePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "TemplateDir", dir.path()));
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    static std::string Field(CSavePageDlg& dialog)
    {
        auto* edit = qobject_cast<QLineEdit*>(dialog.Item(1095));
        return edit ? edit->text().toStdString() : "(none)";
    }

    testsupport::TempDir dir;
    std::vector<std::string> messages;
};

TEST_F(SavePage, TheNameIsOfferedWithoutItsExtensionInTheGivenFolder)
{
    fs::create_directories(dir.file("Cards"));
    CSavePageDlg dialog(dir.file("Cards"), "Birthday.xml");
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(Field(dialog), "Birthday");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.Folder(), dir.file("Cards"));
    EXPECT_EQ(dialog.Name(), "Birthday");
}

TEST_F(SavePage, ADeepFolderShortensTheNameSoThePathFits)
{
    std::string deep = dir.path();
    while (deep.size() < 200)
        deep += "/folder-of-templates";
    fs::create_directories(deep);
    const std::string longName(120, 'n');
    CSavePageDlg dialog(deep, longName);
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.Folder(), deep);
    EXPECT_EQ(Field(dialog).size(), static_cast<std::size_t>(CSavePageDlg::NameLimit(deep)));
    EXPECT_LE((deep + "/" + Field(dialog) + ".xml").size(), 260u);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SavePage, AFolderTooDeepForAnyNameIsSaidSoAndTheDialogStays)
{
    std::string deep = dir.path();
    while (deep.size() < 260)
        deep += "/folder-of-templates";
    fs::create_directories(deep);
    EXPECT_EQ(CSavePageDlg::NameLimit(deep), 0);
    CSavePageDlg dialog(deep, "page.xml");
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(Field(dialog), "");
    dialog.OnOK();
    EXPECT_NE(dialog.result(), IDOK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "檔案名稱及路徑太長。");
}

TEST_F(SavePage, WithoutATemplateFolderTheTreeStaysEmpty)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kProductKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegDeleteValue(key, "TemplateDir");
    RegCloseKey(key);
    CSavePageDlg dialog({}, "page");
    EXPECT_FALSE(dialog.OnInitDialog());
    ASSERT_NE(dialog.Tree(), nullptr);
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 0);
}

TEST_F(SavePage, NewFolderMakesAFolderUnderTheChosenOneAndChoosesIt)
{
    CSavePageDlg dialog(dir.path(), "page");
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_TRUE(dialog.OnCommand(1096));
    EXPECT_EQ(dialog.Tree()->GetCurrentPath(), dir.file("新資料夾"));
    ASSERT_TRUE(dialog.Tree()->ExpandPath(dir.path(), true));
    EXPECT_TRUE(dialog.OnCommand(1096));
    EXPECT_TRUE(fs::is_directory(dir.file("新資料夾")));
    EXPECT_EQ(dialog.Tree()->GetCurrentPath(), dir.file("新資料夾 (2)"));
}

} // namespace
