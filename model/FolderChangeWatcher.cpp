#include "model/FolderChangeWatcher.h"

#include "platform/files/FolderWatcher.h"

FolderChangeWatcher::FolderChangeWatcher() = default;

FolderChangeWatcher::~FolderChangeWatcher()
{
    std::lock_guard<std::mutex> guard(lock_);
    // Each Stop wakes the thread and joins it, so no watch thread outlives the watcher.
    watches_.clear();
}

int FolderChangeWatcher::Watch(const StringTable& paths, HWND window)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (std::int32_t i = 0; i < paths.GetCount(); ++i) {
        const std::string path = paths[i];
        if (path.empty())
            continue;
        // A second watch of a path replaces the first, whose thread must end before its
        // record goes: otherwise nothing could stop it any more.
        StopLocked(path);
        auto watch = std::make_unique<files::FolderWatcher>();
        const LONG started = watch->Start(path, [window, path](files::FolderChange, const std::string&) {
            PostMessage(window, WM_FOLDER_CHANGED, 0, std::make_unique<PayloadOf<std::string>>(path));
        });
        if (started == ERROR_SUCCESS)
            watches_[path] = std::move(watch);
    }
    return paths.GetCount();
}

int FolderChangeWatcher::Unwatch(const StringTable& paths)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (std::int32_t i = 0; i < paths.GetCount(); ++i)
        StopLocked(paths[i]);
    return paths.GetCount();
}

int FolderChangeWatcher::GetWatchCount()
{
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(watches_.size());
}

void FolderChangeWatcher::StopLocked(const std::string& path)
{
    auto it = watches_.find(path);
    if (it == watches_.end())
        return;
    it->second->Stop();
    watches_.erase(it);
}
