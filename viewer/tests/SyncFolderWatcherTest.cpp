// The folder watcher: lists that follow the folder's pictures, posted to the owner window.

#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "viewer/SyncFolderWatcher.h"
#include "viewer/Viewer.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool IsPpm(const std::string& path)
{
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".ppm") == 0;
}

class SyncWatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        owner_ = std::make_unique<QWidget>();
        handle_ = WindowHandle(owner_.get());
        SetMessageProc(handle_, [this](Message& message) -> LRESULT {
            if (message.message == WM_VIEWER_FOLDER_ENTRIES) {
                const auto* list = message.PayloadAs<SyncFolderWatcher::EntryList>();
                lists_.push_back(list ? *list : SyncFolderWatcher::EntryList{{"<no payload>"}});
            }
            return 0;
        });
        watcher_.SetOwner(handle_, WM_VIEWER_FOLDER_ENTRIES);
    }

    void TearDown() override
    {
        watcher_.StopWatch();
        uitest::RunPending();
    }

    std::string Write(const std::string& name)
    {
        const std::string path = dir_.file(name);
        std::ofstream(path) << "P6\n1 1\n255\nabc";
        return path;
    }

    // Waits until the latest list is the expected one.
    bool ListBecomes(const SyncFolderWatcher::EntryList& expected)
    {
        return uitest::RunUntil([&] { return !lists_.empty() && lists_.back() == expected; }, 1000);
    }

    testsupport::TempDir dir_;
    std::unique_ptr<QWidget> owner_;
    HWND handle_ = nullptr;
    std::vector<SyncFolderWatcher::EntryList> lists_;
    SyncFolderWatcher watcher_;
};

TEST_F(SyncWatch, TheListFollowsPicturesCreatedRenamedRewrittenAndDeleted)
{
    const std::string a = Write("a.ppm");
    Write("notes.txt");
    watcher_.SetFolder(dir_.path());
    ASSERT_TRUE(watcher_.StartWatch(IsPpm));
    ASSERT_TRUE(ListBecomes({a})); // the first list comes at once
    const std::string b = Write("b.ppm");
    ASSERT_TRUE(ListBecomes({a, b}));
    const std::string c = dir_.file("c.ppm");
    std::filesystem::rename(a, c);
    ASSERT_TRUE(ListBecomes({b, c}));
    lists_.clear();
    Write("b.ppm");
    ASSERT_TRUE(ListBecomes({b, c}));
    std::filesystem::remove(b);
    ASSERT_TRUE(ListBecomes({c}));
}

TEST_F(SyncWatch, SubfoldersAreNeitherListedNorWatched)
{
    std::filesystem::create_directory(dir_.file("sub.ppm"));
    watcher_.SetFolder(dir_.path());
    ASSERT_TRUE(watcher_.StartWatch(IsPpm));
    ASSERT_TRUE(ListBecomes({}));
    lists_.clear();
    std::ofstream(dir_.file("sub.ppm/inner.ppm")) << "x";
    uitest::RunUntil([] { return false; }, 300);  // the interval under test: a notice would have come within it
    EXPECT_TRUE(lists_.empty());
}

TEST_F(SyncWatch, ASecondWatchStopsTheFirst)
{
    testsupport::TempDir other;
    watcher_.SetFolder(dir_.path());
    ASSERT_TRUE(watcher_.StartWatch(IsPpm));
    watcher_.SetFolder(other.path());
    ASSERT_TRUE(watcher_.StartWatch(IsPpm));
    uitest::RunPending();
    lists_.clear();
    Write("first.ppm");
    const std::string second = other.file("second.ppm");
    std::ofstream(second) << "x";
    ASSERT_TRUE(ListBecomes({second}));
    for (const auto& list : lists_)
        EXPECT_EQ(list, SyncFolderWatcher::EntryList{second});
}

TEST_F(SyncWatch, AMissingFolderPostsOneEmptyListAndDoesNotWatch)
{
    watcher_.SetFolder(dir_.file("gone"));
    EXPECT_FALSE(watcher_.StartWatch(IsPpm));
    EXPECT_FALSE(watcher_.IsWatching());
    ASSERT_TRUE(ListBecomes({}));
}

// The owner stops the watch while the watch thread is busy posting: stopping must neither wait
// on the owner nor leave the thread running.
TEST_F(SyncWatch, StoppingDuringABurstReturnsPromptlyAndPostsNoMore)
{
    watcher_.SetFolder(dir_.path());
    ASSERT_TRUE(watcher_.StartWatch(IsPpm));
    for (int i = 0; i < 50; ++i)
        Write("burst" + std::to_string(i) + ".ppm");
    const auto before = std::chrono::steady_clock::now();
    watcher_.StopWatch();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_FALSE(watcher_.IsWatching());
    uitest::RunPending();
    const std::size_t seen = lists_.size();
    Write("late.ppm");
    uitest::RunUntil([] { return false; }, 200);  // the interval under test: a notice would have come within it
    EXPECT_EQ(lists_.size(), seen);
}

} // namespace

// ---- The dialog -----------------------------------------------------------------------------

#include "core/Options.h"
#include "core/WindowUtils.h"
#include "viewer/SyncFolderDlg.h"

#include <QComboBox>
#include <QMessageBox>

namespace {

class SyncDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString() + "|" + box.windowTitle().toStdString());
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    std::vector<std::string> History()
    {
        QComboBox combo;
        LoadComboHistory(&combo, kOptionsKeyPath, kSyncHistoryValue);
        std::vector<std::string> texts;
        for (int i = 0; i < combo.count(); ++i)
            texts.push_back(combo.itemText(i).toStdString());
        return texts;
    }

    std::vector<std::string> messages;
    testsupport::TempDir dir;
};

TEST_F(SyncDialog, AMissingPathKeepsTheDialogAndOkPutsTheFolderOnTopOfTheHistory)
{
    const std::string older = dir.file("older"), typed = dir.file("typed");
    std::filesystem::create_directory(older);
    std::filesystem::create_directory(typed);
    {
        CSyncFolderDlg first(nullptr);
        first.folder = older;
        first.OnInitDialog();
        first.OnOK();
        ASSERT_EQ(first.folder, older);
    }
    CSyncFolderDlg dialog(nullptr);
    dialog.switches = SyncSwitches{1, 0, 1};
    dialog.OnInitDialog();
    EXPECT_EQ(IsDlgButtonChecked(&dialog, IDC_SYNC_IGNORE_OPEN), BST_UNCHECKED);
    auto* combo = qobject_cast<QComboBox*>(dialog.Item(IDC_SYNC_FOLDER));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText().toStdString(), older); // the first history entry
    combo->setEditText(QString::fromStdString(dir.file("gone")));
    dialog.OnOK();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string(kSyncBadPathText) + "|" + kSyncBadPathCaption);
    EXPECT_TRUE(dialog.folder.empty());
    combo->setEditText(QString::fromStdString(typed));
    CheckDlgButton(&dialog, IDC_SYNC_IGNORE_OPEN, BST_CHECKED);
    dialog.OnOK();
    EXPECT_EQ(dialog.folder, typed);
    EXPECT_EQ(dialog.switches.ignoreOpenFiles, 1);
    const std::vector<std::string> history = History();
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history[0], typed);
    EXPECT_EQ(history[1], older);
}

} // namespace
