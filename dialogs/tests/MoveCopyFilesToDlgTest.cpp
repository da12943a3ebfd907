// The move/copy destination: typed paths resolved and normalised, a folder never moved into
// itself, a missing destination made only after yes, the history newest first without
// duplicates, the folder tree beside it, a new folder, and the collision choice kept for the
// operation.

#include "dialogs/MoveCopyFilesToDlg.h"

#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "core/ProgramHelp.h"
#include "model/FileOperation.h"
#include "model/testing/TestContext.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace move_copy_files_to_dlg_test {

namespace {

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\MoveCopyTest";

TEST(MoveCopyDestination, TypedPathsAreResolvedAndNormalised)
{
    struct Case {
        const char* typed;
        const char* resolved;
    };
    for (const Case c : {Case{"Sub", "/pics/Sub"}, Case{" /data/out/ ", "/data/out"}, Case{"../x/./y", "/x/y"},
                         Case{"/pics/../../etc", "/etc"}, Case{"", ""}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ResolveDestination(c.typed, "/pics"), c.resolved);
    }
    EXPECT_TRUE(IsInsideFolder("/pics/Photos", "/pics/Photos"));
    EXPECT_TRUE(IsInsideFolder("/pics/Photos/Best", "/pics/Photos/"));
    EXPECT_FALSE(IsInsideFolder("/pics/Photos2", "/pics/Photos"));
    EXPECT_FALSE(IsInsideFolder("/backup/pics/Photos", "/pics/Photos")) << "a prefix, not a substring";
}

class MoveCopyDialog : public ::testing::Test {
protected:
    // The user picks the folder in the tree.
    static void Choose(CMoveCopyFilesToDlg& dialog, const std::string& path)
    {
        ASSERT_TRUE(dialog.FolderTree()->Select(path));
        dialog.FolderTree()->selectionChanged();
    }
    void SetUp() override
    {
        uitest::TestApplication();
        RegDeleteTree(HKEY_CURRENT_USER, kKeyPath);
        options_ = std::make_unique<COptions>(kKeyPath);
        std::filesystem::create_directories(dir_.file("src/Photos"));
        std::filesystem::create_directories(dir_.file("out/a"));
        std::filesystem::create_directories(dir_.file("out/b"));
        std::ofstream(dir_.file("src/one.jpg")) << "x";
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return answer_;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    std::unique_ptr<FileOperationRequest> Request(const char* name, int operation)
    {
        auto request = std::make_unique<FileOperationRequest>();
        request->operation = operation;
        request->entries = std::make_unique<CDirRefTable>();
        request->entries->Add(context_.GetEntry(dir_.file(std::string("src/") + name)));
        return request;
    }
    // Opens the dialog, types the destination and presses OK; whether it closed.
    bool Accept(FileOperationRequest& request, const std::string& typed, int collide = -1)
    {
        CMoveCopyFilesToDlg dialog(nullptr, &request, &context_, options_.get());
        dialog.OnInitDialog();
        dialog.DestinationBox()->setEditText(QString::fromStdString(typed));
        if (collide >= 0)
            qobject_cast<QComboBox*>(dialog.Item(3065))->setCurrentIndex(collide);
        dialog.OnOK();
        return dialog.result() == IDOK;
    }
    std::vector<std::string> History()
    {
        auto request = Request("one.jpg", FILEOP_COPY);
        CMoveCopyFilesToDlg dialog(nullptr, request.get(), &context_, options_.get());
        dialog.OnInitDialog();
        std::vector<std::string> items;
        for (int i = 0; i < dialog.DestinationBox()->count(); ++i)
            items.push_back(dialog.DestinationBox()->itemText(i).toStdString());
        return items;
    }

    testsupport::TempDir dir_;
    modeltest::TestPlugIns plugIns_;
    modeltest::FolderModelScope model_{&plugIns_};
    modeltest::TestDataManagerContext context_;
    std::unique_ptr<COptions> options_;
    std::vector<std::string> messages_;
    int answer_ = IDOK;
};

TEST_F(MoveCopyDialog, HistoryKeepsTheLastDestinationsInOrderWithoutDuplicates)
{
    for (const char* folder : {"out/a", "out/b", "out/a"}) {
        auto request = Request("one.jpg", FILEOP_COPY);
        ASSERT_TRUE(Accept(*request, dir_.file(folder))) << folder;
        ASSERT_TRUE(request->target);
        EXPECT_EQ(request->target->GetPath(), dir_.file(folder));
    }
    EXPECT_EQ(History(), (std::vector<std::string>{dir_.file("out/a"), dir_.file("out/b")}));
    EXPECT_TRUE(messages_.empty());
}

// A destination the user removed from the history with the remove button stays removed once
// the dialog is accepted.
TEST_F(MoveCopyDialog, AHistoryEntryTheUserRemovedStaysRemoved)
{
    for (const char* folder : {"out/a", "out/b"}) {
        auto request = Request("one.jpg", FILEOP_COPY);
        ASSERT_TRUE(Accept(*request, dir_.file(folder))) << folder;
    }
    auto request = Request("one.jpg", FILEOP_COPY);
    CMoveCopyFilesToDlg dialog(nullptr, request.get(), &context_, options_.get());
    dialog.OnInitDialog();
    QTreeWidget* list = dialog.HistoryList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    ASSERT_EQ(list->topLevelItem(1)->text(0).toStdString(), dir_.file("out/a"));
    list->topLevelItem(1)->setSelected(true);
    qobject_cast<QAbstractButton*>(dialog.Item(3063))->click();
    dialog.DestinationBox()->setEditText(QString::fromStdString(dir_.file("out/b")));
    dialog.OnOK();
    ASSERT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(History(), (std::vector<std::string>{dir_.file("out/b")}));
}

TEST_F(MoveCopyDialog, HelpOpensTheDialogsTopicAndThePathsShowTheirIcons)
{
    auto request = Request("one.jpg", FILEOP_COPY);
    ASSERT_TRUE(Accept(*request, dir_.file("out/a")));
    CMoveCopyFilesToDlg dialog(nullptr, request.get(), &context_, options_.get());
    dialog.OnInitDialog();
    ProgramHelpRecorder help;
    qobject_cast<QAbstractButton*>(dialog.Item(IDHELP))->click();
    // F1 on a control: its pop-up, which is the dialog's topic.
    dialog.DestinationBox()->setFocus();
    uitest::PressKey(dialog.DestinationBox(), Qt::Key_F1);
    EXPECT_EQ(help.Topics(), (std::vector<int>{550, 550}));
    EXPECT_FALSE(dialog.Item(3063)->toolTip().isEmpty());
    ASSERT_EQ(dialog.HistoryList()->topLevelItemCount(), 1);
    EXPECT_FALSE(dialog.HistoryList()->topLevelItem(0)->icon(0).isNull());
    EXPECT_FALSE(dialog.DestinationBox()->itemIcon(0).isNull());
}

TEST_F(MoveCopyDialog, CollisionChoiceIsKeptForTheOperationAndComesBack)
{
    auto request = Request("one.jpg", FILEOP_MOVE);
    ASSERT_TRUE(Accept(*request, dir_.file("out/a"), 3));
    {
        LockedSharedPtr<CMoveCopyOptions> area = options_->GetMoveCopyOptions();
        LockHolder<CMoveCopyOptions> o(area);
        EXPECT_EQ(o->collideAction, 3);
    }
    CMoveCopyFilesToDlg again(nullptr, request.get(), &context_, options_.get());
    again.OnInitDialog();
    EXPECT_EQ(qobject_cast<QComboBox*>(again.Item(3065))->currentIndex(), 3);
    EXPECT_EQ(again.windowTitle().toStdString(), "移動檔案");
}

TEST_F(MoveCopyDialog, AFolderIsNeverMovedIntoItself)
{
    for (const char* typed : {"Photos/Best", "Photos", "./Photos/../Photos/x"}) {
        SCOPED_TRACE(typed);
        messages_.clear();
        auto request = Request("Photos", FILEOP_MOVE);
        EXPECT_FALSE(Accept(*request, typed));
        EXPECT_EQ(messages_, std::vector<std::string>{"不能將資料夾複製或移動到自身的位置。"});
        EXPECT_FALSE(request->target);
        EXPECT_FALSE(std::filesystem::exists(dir_.file("src/Photos/Best")));
    }
    auto request = Request("Photos", FILEOP_MOVE);
    answer_ = IDYES;
    EXPECT_TRUE(Accept(*request, "Photos2")) << "a sibling whose name starts the same is fine";
}

TEST_F(MoveCopyDialog, AMissingDestinationIsMadeOnlyAfterYes)
{
    auto request = Request("one.jpg", FILEOP_COPY);
    answer_ = IDNO;
    EXPECT_FALSE(Accept(*request, "New/Deep"));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("src/New")));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("您想要建立它嗎"), std::string::npos);
    answer_ = IDYES;
    EXPECT_TRUE(Accept(*request, "New/Deep"));
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("src/New/Deep")));
    ASSERT_TRUE(request->target);
    EXPECT_EQ(request->target->GetPath(), dir_.file("src/New/Deep"));

    messages_.clear();
    EXPECT_FALSE(Accept(*request, "   "));
    EXPECT_EQ(messages_, std::vector<std::string>{"必須輸入一個目標資料夾。"});
}

TEST_F(MoveCopyDialog, NewFolderButtonMakesAFolderUnderTheDestination)
{
    auto request = Request("one.jpg", FILEOP_COPY);
    CMoveCopyFilesToDlg dialog(nullptr, request.get(), &context_, options_.get());
    dialog.OnInitDialog();
    dialog.SetDestination(dir_.file("out/b"));
    ASSERT_TRUE(dialog.CreateNewFolder());
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("out/b/新資料夾")));
    EXPECT_EQ(dialog.GetDestination(), dir_.file("out/b/新資料夾"));
    ASSERT_TRUE(dialog.CreateNewFolder());
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("out/b/新資料夾/新資料夾")));
}

TEST_F(MoveCopyDialog, TheFolderTreeAndTheDestinationFollowEachOther)
{
    auto request = Request("one.jpg", FILEOP_COPY);
    CMoveCopyFilesToDlg dialog(nullptr, request.get(), &context_, options_.get());
    dialog.OnInitDialog();
    // Without a history the tree opens at the source folder.
    EXPECT_EQ(dialog.TreeFolder(), dir_.file("src"));
    EXPECT_TRUE(dialog.FolderTree()->Widget()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.HistoryList()->isVisibleTo(&dialog));

    Choose(dialog, dir_.file("out/a"));
    EXPECT_EQ(dialog.GetDestination(), dir_.file("out/a"));
    EXPECT_TRUE(dialog.Item(IDOK)->isEnabled());

    // A destination picked in the box selects its folder in the tree.
    dialog.SetDestination(dir_.file("out/b"));
    EXPECT_EQ(dialog.TreeFolder(), dir_.file("out/b"));

    // A folder that takes no files (no file can be made in /proc, not even by root) leaves
    // nothing to accept and nowhere to make a folder.
    Choose(dialog, "/proc");
    ASSERT_EQ(dialog.TreeFolder(), "/proc");
    EXPECT_EQ(dialog.GetDestination(), "");
    EXPECT_FALSE(dialog.Item(IDOK)->isEnabled());
    EXPECT_FALSE(dialog.Item(3134)->isEnabled());
}

TEST_F(MoveCopyDialog, NewFolderIsMadeUnderTheTreesFolderAndTheLastTabComesBack)
{
    auto request = Request("one.jpg", FILEOP_COPY);
    {
        CMoveCopyFilesToDlg dialog(nullptr, request.get(), &context_, options_.get());
        dialog.OnInitDialog();
        Choose(dialog, dir_.file("out/a"));
        ASSERT_TRUE(dialog.CreateNewFolder());
        EXPECT_TRUE(std::filesystem::is_directory(dir_.file("out/a/新資料夾")));
        EXPECT_EQ(dialog.GetDestination(), dir_.file("out/a/新資料夾"));
        EXPECT_EQ(dialog.TreeFolder(), dir_.file("out/a/新資料夾")) << "the tree moves to the new folder";
        qobject_cast<QTabBar*>(dialog.Item(3064))->setCurrentIndex(1);
        EXPECT_TRUE(dialog.HistoryList()->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.Item(3063)->isVisibleTo(&dialog)) << "removing history belongs to its tab";
        dialog.OnOK();
        ASSERT_EQ(dialog.result(), IDOK);
        ASSERT_TRUE(request->target);
        EXPECT_EQ(request->target->GetPath(), dir_.file("out/a/新資料夾"));
    }
    CMoveCopyFilesToDlg again(nullptr, request.get(), &context_, options_.get());
    again.OnInitDialog();
    EXPECT_EQ(again.CurrentTab(), 1);
    EXPECT_FALSE(again.FolderTree()->Widget()->isVisibleTo(&again));
    EXPECT_EQ(again.TreeFolder(), dir_.file("out/a/新資料夾")) << "the tree opens at the last destination";
    // Cancel remembers the tab too, and nothing else.
    qobject_cast<QTabBar*>(again.Item(3064))->setCurrentIndex(0);
    again.OnCancel();
    CMoveCopyFilesToDlg third(nullptr, request.get(), &context_, options_.get());
    third.OnInitDialog();
    EXPECT_EQ(third.CurrentTab(), 0);
    EXPECT_TRUE(third.FolderTree()->Widget()->isVisibleTo(&third));
}

} // namespace

} // namespace move_copy_files_to_dlg_test
