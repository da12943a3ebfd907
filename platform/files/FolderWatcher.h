#pragma once
// Change notification for one folder (its direct entries) over inotify.
//
// Start and Stop are called by the owning thread. The callback runs on the watcher's
// own thread, one event at a time, and must not call Start or Stop of the same
// watcher. Stop (and the destructor) wakes the thread, waits for it to end and returns
// only when no callback is running any more.

#include "platform/base/Errors.h"
#include "platform/files/DescriptorWatch.h"

#include <functional>
#include <string>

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
    bool IsRunning() const { return watch_.IsRunning(); }

private:
    // Reads and reports the pending events; false once the folder is gone or reading failed.
    bool ReadEvents(int inotify);
    void Dispatch(const char* buffer, long length, bool* gone);

    Callback callback_;
    DescriptorWatch watch_;
};

}  // namespace files
