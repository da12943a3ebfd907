#include "model/FolderChangeWatcher.h"

#include "platform/files/Paths.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QObject>

#include <fstream>
#include <string>
#include <vector>

using uitest::RunUntil;
using uitest::TestApplication;

namespace {

// A window that keeps the paths of the change messages it receives.
class ChangeReceiver {
public:
    ChangeReceiver()
    {
        TestApplication();
        handle_ = WindowHandle(&window_);
        SetMessageProc(handle_, [this](Message& message) -> LRESULT {
            if (message.message == WM_FOLDER_CHANGED)
                if (auto* path = message.PayloadAs<std::string>())
                    paths_.push_back(*path);
            return 0;
        });
    }
    HWND Handle() const { return handle_; }
    const std::vector<std::string>& Paths() const { return paths_; }
    void Clear() { paths_.clear(); }

private:
    QObject window_;
    HWND handle_ = nullptr;
    std::vector<std::string> paths_;
};

StringTable Paths(std::initializer_list<std::string> paths)
{
    StringTable table;
    table.SetOwnsItems(true);
    for (const std::string& path : paths)
        table.Add(NewStringCopy(path.c_str()));
    return table;
}

} // namespace

TEST(FolderChangeWatcher, CopyingAFileInPostsTheFolderPath)
{
    testsupport::TempDir dir;
    ASSERT_EQ(files::CreateFolders(dir.file("sub")), ERROR_SUCCESS);
    ChangeReceiver receiver;
    FolderChangeWatcher watcher;
    EXPECT_EQ(watcher.Watch(Paths({dir.path(), ""}), receiver.Handle()), 2);
    EXPECT_EQ(watcher.GetWatchCount(), 1) << "an empty path starts nothing";

    std::ofstream(dir.file("sub/inner.jpg")) << "x";
    RunUntil([] { return false; }, 200);  // the interval under test: a notice would have come within it
    EXPECT_TRUE(receiver.Paths().empty()) << "a change in a subfolder posts nothing";

    std::ofstream(dir.file("new.jpg")) << "picture";
    ASSERT_TRUE(RunUntil([&] { return !receiver.Paths().empty(); }, 1000));
    EXPECT_EQ(receiver.Paths().front(), dir.path());
}

TEST(FolderChangeWatcher, WatchingTwiceThenUnwatchingLeavesNoWatch)
{
    testsupport::TempDir dir;
    ChangeReceiver receiver;
    FolderChangeWatcher watcher;
    watcher.Watch(Paths({dir.path()}), receiver.Handle());
    watcher.Watch(Paths({dir.path()}), receiver.Handle());
    EXPECT_EQ(watcher.GetWatchCount(), 1);
    EXPECT_EQ(watcher.Unwatch(Paths({dir.file("never-watched")})), 1) << "unwatching a stranger does nothing";
    EXPECT_EQ(watcher.GetWatchCount(), 1);
    watcher.Unwatch(Paths({dir.path()}));
    EXPECT_EQ(watcher.GetWatchCount(), 0);

    std::ofstream(dir.file("after.jpg")) << "x";
    RunUntil([] { return false; }, 200);  // the interval under test: a notice would have come within it
    EXPECT_TRUE(receiver.Paths().empty()) << "a stopped watch posts nothing, the replaced one included";
}

TEST(FolderChangeWatcher, MissingFolderIsLeftOutAndDestructorStopsTheRest)
{
    testsupport::TempDir dir;
    ChangeReceiver receiver;
    {
        FolderChangeWatcher watcher;
        watcher.Watch(Paths({dir.file("missing"), dir.path()}), receiver.Handle());
        EXPECT_EQ(watcher.GetWatchCount(), 1);
    }
    std::ofstream(dir.file("after.jpg")) << "x";
    RunUntil([] { return false; }, 200);  // the interval under test: a notice would have come within it
    EXPECT_TRUE(receiver.Paths().empty());
}
