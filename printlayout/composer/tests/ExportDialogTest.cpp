#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/ExportDialog.h"
#include "printlayout/engine/controls/DirTreeCtrl.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ExportChoices : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kProductKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        RegDeleteValue(key, "Shared Templates");
        RegDeleteValue(key, "ExportSubFolder");
        RegCloseKey(key);
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        ExportDialog::SetBrowseHook({});
    }

    static std::string Stored(const char* name)
    {
        std::string value;
        return ReadRegistryString(HKEY_CURRENT_USER, kProductKey, name, 260, &value) ? value : "(none)";
    }

    testsupport::TempDir dir;
    std::vector<std::string> messages;
    int answer = IDOK;
};

TEST_F(ExportChoices, WithoutSettingsThePackageIsTheDesktopsAndSubFoldersAreIncluded)
{
    ExportDialog dialog({});
    dialog.OnInitDialog();
    const std::string desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    EXPECT_EQ(dialog.TargetPath(), desktop + "/TPFShare.tpf");
    EXPECT_TRUE(dialog.IncludeSubFolders());
}

TEST_F(ExportChoices, StoredChoicesAreTakenAndOnlyCheckedIncludesSubFolders)
{
    const std::pair<const char*, bool> cases[] = {{"Checked", true}, {"UnChecked", false}, {"checked", false}};
    for (const auto& [text, included] : cases) {
        ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, kProductKey, "ExportSubFolder", text));
        ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, kProductKey, "Shared Templates", dir.file("last.tpf")));
        ExportDialog dialog({});
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.TargetPath(), dir.file("last.tpf"));
        EXPECT_EQ(dialog.IncludeSubFolders(), included) << text;
    }
}

TEST_F(ExportChoices, ABrowsedNameAlwaysEndsInTheTemplatePackageExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/d/share", "/d/share.tpf"}, {"/d/share.zip", "/d/share.tpf"}, {"/d/share.tpf", "/d/share.tpf"},
        {"/d.x/share", "/d.x/share.tpf"},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(ExportDialog::WithPackageExtension(typed), expected) << typed;
    ExportDialog::SetBrowseHook([this](const std::string&, const std::string&) { return dir.file("mine"); });
    ExportDialog dialog({});
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.OnCommand(1087));
    EXPECT_EQ(dialog.TargetPath(), dir.file("mine.tpf"));
}

TEST_F(ExportChoices, ATargetInAMissingFolderIsRefusedBeforeAnythingIsSaved)
{
    ExportDialog dialog({});
    dialog.OnInitDialog();
    dialog.SetTargetPath(dir.file("missing/share.tpf"));
    dialog.OnOK();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "匯出位置無效。");
    EXPECT_NE(dialog.result(), IDOK);
    EXPECT_EQ(Stored("Shared Templates"), "(none)");
}

TEST_F(ExportChoices, AnExistingTargetIsReplacedOnlyAfterTheUserAgrees)
{
    const std::string target = dir.file("share.tpf");
    std::ofstream(target) << "older";
    for (const int reply : {IDCANCEL, IDOK}) {
        answer = reply;
        messages.clear();
        ExportDialog dialog({});
        dialog.OnInitDialog();
        dialog.SetTargetPath(target);
        dialog.OnOK();
        EXPECT_EQ(messages.size(), 1u);
        if (reply == IDCANCEL) {
            EXPECT_NE(dialog.result(), IDOK);
            EXPECT_EQ(Stored("Shared Templates"), "(none)");
        } else {
            EXPECT_EQ(dialog.result(), IDOK);
            EXPECT_EQ(Stored("Shared Templates"), target);
            EXPECT_EQ(Stored("ExportSubFolder"), "Checked");
        }
    }
}

TEST_F(ExportChoices, TheFolderTreeIsEmptyWithoutATemplateFolder)
{
    CDirTreeCtrl tree;
    tree.Init("");
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    tree.Init(dir.file("missing"));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    fs::create_directories(dir.file("Cards/Birthday"));
    tree.Init(dir.path());
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.GetCurrentPath(), dir.path());
    EXPECT_TRUE(tree.ExpandPath(dir.file("Cards/Birthday"), true));
    EXPECT_EQ(tree.GetCurrentPath(), dir.file("Cards/Birthday"));
    EXPECT_FALSE(tree.ExpandPath(dir.file("Other"), true));
}

} // namespace
