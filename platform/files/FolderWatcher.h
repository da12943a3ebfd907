#pragma once
// Change notification for one folder (its direct entries) over inotify.
//
// Start and Stop are called by the owning thread. The callback runs on the watcher's
// own thread, one event at a time, and must not call Start or Stop of the same
// watcher. Stop (and the destructor) wakes the thread, waits for it to end and returns
// only when no callback is running any more.

#include "platform/base/Errors.h"

#include <functional>
#include <string>
#include <thread>

namespace files {

enum class FolderChange {
    Added,        // created, or moved in
    Removed,      // deleted, or moved out
    Modified,     // content written and closed, or attributes changed
    RenamedFrom,  // an entry left under this name: renamed, or moved out of the folder
    RenamedTo,    // an entry arrived under this name: renamed, or moved in
    Overflow,     // events were lost: look at the whole folder again
    FolderGone,   // the folder itself was deleted or moved away; no events follow
};

class FolderWatcher {
public:
    using Callback = std::function<void(FolderChange change, const std::string& name)>;

    FolderWatcher() = default;
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Starts watching; a watcher that runs already is stopped first.
    LONG Start(const std::string& folder, Callback callback);
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }

private:
    void Run();
    void Dispatch(const char* buffer, long length, bool* gone);

    int inotify_ = -1;
    int wake_ = -1;  // an eventfd that Stop signals
    Callback callback_;
    std::thread thread_;
};

}  // namespace files
