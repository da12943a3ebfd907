#pragma once
// Keeps a viewer in step with a folder: whenever an entry of the folder (not of its
// subfolders) changes, the folder's current pictures are listed again and posted to the
// owner window as WM_VIEWER_FOLDER_ENTRIES, the list owned by the message. The watch thread
// never waits for the owner, so stopping it (from the owner's thread) wakes it and joins it.

#include "platform/files/FolderWatcher.h"
#include "platform/ui/Window.h"

#include <functional>
#include <string>
#include <vector>

class SyncFolderWatcher {
public:
    // Whether a path names a picture; called on the watch thread.
    using PictureTest = std::function<bool(const std::string& path)>;
    using EntryList = std::vector<std::string>;

    SyncFolderWatcher() = default;
    ~SyncFolderWatcher() { StopWatch(); }
    SyncFolderWatcher(const SyncFolderWatcher&) = delete;
    SyncFolderWatcher& operator=(const SyncFolderWatcher&) = delete;

    // The window that receives the lists, and with which message.
    void SetOwner(HWND owner, UINT listMessage);
    void SetFolder(const std::string& folder) { folder_ = folder; }
    const std::string& GetFolder() const { return folder_; }

    // Posts the folder's list once, stops a running watch and watches the folder. True when
    // the watch runs; a folder that cannot be watched still had its one list posted.
    bool StartWatch(PictureTest isPicture);
    void StopWatch();
    bool IsWatching() const { return watcher_.IsRunning(); }

    // The folder's pictures, full paths in name order.
    static EntryList Scan(const std::string& folder, const PictureTest& isPicture);

private:
    void PostList() const;

    HWND owner_ = nullptr;
    UINT listMessage_ = 0;
    std::string folder_;
    PictureTest isPicture_;
    files::FolderWatcher watcher_;
};
