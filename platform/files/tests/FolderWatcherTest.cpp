#include "platform/files/AtomicFile.h"
#include "platform/files/FolderWatcher.h"
#include "platform/files/Paths.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Collects events and lets the test wait for one with a deadline.
class EventLog {
public:
    files::FolderWatcher::Callback Callback()
    {
        return [this](files::FolderChange change, const std::string& name) {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.emplace_back(change, name);
            changed_.notify_all();
        };
    }

    bool WaitFor(files::FolderChange change, const std::string& name)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const auto& e : events_) {
                if (e.first == change && e.second == name)
                    return true;
            }
            return false;
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<files::FolderChange, std::string>> events_;
};

}  // namespace

TEST(FolderWatcher, ReportsChangesInTheFolder)
{
    testsupport::TempDir dir;
    EventLog log;
    files::FolderWatcher watcher;
    ASSERT_EQ(watcher.Start(dir.path(), log.Callback()), ERROR_SUCCESS);
    EXPECT_TRUE(watcher.IsRunning());

    ASSERT_EQ(files::CreateNewFile(dir.file("a.jpg")), ERROR_SUCCESS);
    EXPECT_TRUE(log.WaitFor(files::FolderChange::Added, "a.jpg"));
    EXPECT_TRUE(log.WaitFor(files::FolderChange::Modified, "a.jpg"));
    ASSERT_EQ(std::rename(dir.file("a.jpg").c_str(), dir.file("b.jpg").c_str()), 0);
    EXPECT_TRUE(log.WaitFor(files::FolderChange::RenamedFrom, "a.jpg"));
    EXPECT_TRUE(log.WaitFor(files::FolderChange::RenamedTo, "b.jpg"));
    ASSERT_EQ(std::remove(dir.file("b.jpg").c_str()), 0);
    EXPECT_TRUE(log.WaitFor(files::FolderChange::Removed, "b.jpg"));

    watcher.Stop();
    EXPECT_FALSE(watcher.IsRunning());
    watcher.Stop();  // twice is harmless
}

TEST(FolderWatcher, NoticesTheFolderGoingAway)
{
    testsupport::TempDir dir;
    std::string folder = dir.file("watched");
    ASSERT_EQ(files::CreateFolders(folder), ERROR_SUCCESS);
    EventLog log;
    files::FolderWatcher watcher;
    ASSERT_EQ(watcher.Start(folder, log.Callback()), ERROR_SUCCESS);
    ASSERT_EQ(files::RemoveFolderTree(folder), ERROR_SUCCESS);
    EXPECT_TRUE(log.WaitFor(files::FolderChange::FolderGone, ""));
    // The destructor stops the finished thread.
}

TEST(FolderWatcher, RefusesAMissingFolder)
{
    testsupport::TempDir dir;
    files::FolderWatcher watcher;
    EXPECT_EQ(watcher.Start(dir.file("missing"), [](files::FolderChange, const std::string&) {}),
              ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(watcher.IsRunning());
}
