#pragma once
// FolderChangeWatcher: tells a window when the contents of a folder on disk change, so that
// the browser can refresh the folders it shows. Each watched folder has its own watch thread
// (files::FolderWatcher over inotify) that posts WM_FOLDER_CHANGED to the window for every
// change of the folder's own entries; changes inside its subfolders are not reported.
//
// Threads: Watch, Unwatch and the destructor belong to the thread that owns the watcher (the
// browser's user-interface thread). The watch threads only post; they never touch the map,
// so a watch that ends by itself (its folder went away) waits, idle, until it is unwatched or
// the watcher is destroyed, which stops and joins every watch thread.

#include "core/Table.h"
#include "platform/ui/Window.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace files {
class FolderWatcher;
}

// Posted with wParam 0 and a PayloadOf<std::string> holding the folder's path (the receiver
// takes it; an undelivered one is freed with the message).
inline constexpr UINT WM_FOLDER_CHANGED = 32772;

class FolderChangeWatcher {
public:
    FolderChangeWatcher();
    ~FolderChangeWatcher();
    FolderChangeWatcher(const FolderChangeWatcher&) = delete;
    FolderChangeWatcher& operator=(const FolderChangeWatcher&) = delete;

    // Starts one watch per non-empty path, reporting to the window; a path watched already
    // has its old watch stopped first. A folder that cannot be watched (it does not exist, its
    // file system sends no notices) is left out silently. Answers the number of paths given.
    int Watch(const StringTable& paths, HWND window);
    // Stops the watch of each path that has one; answers the number of paths given.
    int Unwatch(const StringTable& paths);
    // The watches that run.
    int GetWatchCount();

private:
    void StopLocked(const std::string& path);

    std::mutex lock_;
    std::map<std::string, std::unique_ptr<files::FolderWatcher>> watches_;
};
