#include "core/FolderPrompts.h"

#include "core/PathUtils.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

const StringResource kStrings[] = {
    {3001, "建立新資料夾失敗"},
};

// Answers the next folder dialog: remembers where it opened and whether it offered a new
// folder, then chooses the given folder (or cancels for an empty one).
struct FolderDialogDriver {
    QString openedAt;
    bool offeredNewFolder = false;
    bool seen = false;

    void AnswerNext(const QString& choose)
    {
        QTimer::singleShot(0, [this, choose] { Answer(choose); });
    }

    void Answer(const QString& choose)
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(5, [this, choose] { Answer(choose); });
            return;
        }
        seen = true;
        openedAt = dialog->directory().absolutePath();
        offeredNewFolder = !dialog->testOption(QFileDialog::ReadOnly);
        if (choose.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(choose);
        dialog->selectFile(choose);
        QMetaObject::invokeMethod(dialog, "accept");
    }
};

class FolderPrompts : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    void TearDown() override { SetMessageBoxHook({}); }
    testsupport::TempDir dir_;
};

}  // namespace

TEST_F(FolderPrompts, CreateFolderReportsFailureUnlessQuiet)
{
    std::vector<std::string> shown;
    SetMessageBoxHook([&](QMessageBox& box) {
        shown.push_back(box.windowTitle().toStdString() + "|" + box.text().toStdString());
        return IDOK;
    });
    std::string blocker = dir_.file("file");
    std::ofstream(blocker) << "x";
    const std::string nested = dir_.file("a/b/c");

    EXPECT_TRUE(CreateFolderOrReport(nested.c_str(), false));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(shown.empty());

    const std::string impossible = blocker + "/sub";
    EXPECT_FALSE(CreateFolderOrReport(impossible.c_str(), true));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(CreateFolderOrReport(impossible.c_str(), false));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, shown[0].find('|')), "New Folder Failed");
    EXPECT_GT(shown[0].size(), std::string("New Folder Failed|").size());

    HINSTANCE module = RegisterStringTable("FolderPromptsTest", kStrings);
    EXPECT_FALSE(CreateFolderOrReportRes(impossible.c_str(), module, nullptr));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].substr(0, shown[1].find('|')), "建立新資料夾失敗");
}

TEST_F(FolderPrompts, BrowseStartsAtNearestExistingFolderAndWritesTheChoiceBack)
{
    const std::string existing = dir_.file("photos");
    const std::string chosen = dir_.file("photos/2004");
    std::filesystem::create_directories(chosen);

    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s/missing/deeper", existing.c_str());
    FolderDialogDriver driver;
    driver.AnswerNext(QString::fromStdString(chosen));
    EXPECT_TRUE(BrowseForFolderPath(nullptr, path, "選擇資料夾", false));
    EXPECT_TRUE(driver.seen);
    EXPECT_EQ(driver.openedAt.toStdString(), existing);
    EXPECT_FALSE(driver.offeredNewFolder);
    EXPECT_STREQ(path, chosen.c_str());

    FolderDialogDriver cancel;
    cancel.AnswerNext(QString());
    EXPECT_FALSE(BrowseForFolderPath(nullptr, path, "選擇資料夾", true));
    EXPECT_TRUE(cancel.offeredNewFolder);
    EXPECT_STREQ(path, chosen.c_str());
}

TEST_F(FolderPrompts, BrowseByListAnswersTheChosenFoldersList)
{
    const std::string start = dir_.file("start");
    const std::string chosen = dir_.file("start/picked");
    std::filesystem::create_directories(chosen);
    LPITEMIDLIST startList = shell::ItemIdListFromPath(start);
    ASSERT_NE(startList, nullptr);

    FolderDialogDriver driver;
    driver.AnswerNext(QString::fromStdString(chosen));
    LPITEMIDLIST result = nullptr;
    EXPECT_TRUE(BrowseForFolderIDList(nullptr, "title", startList, &result, true));
    EXPECT_EQ(driver.openedAt.toStdString(), start);
    shell::ItemIdRecord record;
    ASSERT_TRUE(shell::ItemIdListToRecord(result, &record));
    EXPECT_EQ(record.root, shell::ShellRoot::FileSystem);
    EXPECT_EQ(record.path, chosen);
    shell::FreeItemIdList(result);
    shell::FreeItemIdList(startList);
}
