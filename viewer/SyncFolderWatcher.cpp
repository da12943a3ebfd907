#include "viewer/SyncFolderWatcher.h"

#include "platform/files/Paths.h"

#include <algorithm>
#include <memory>
#include <strings.h>

void SyncFolderWatcher::SetOwner(HWND owner, UINT listMessage)
{
    owner_ = owner;
    listMessage_ = listMessage;
}

SyncFolderWatcher::EntryList SyncFolderWatcher::Scan(const std::string& folder, const PictureTest& isPicture)
{
    EntryList pictures;
    std::vector<std::string> names;
    if (files::ListFolder(folder, &names) != 0)
        return pictures;
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = strcasecmp(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });
    for (const std::string& name : names) {
        std::string path = files::Join(folder, name);
        if (!files::IsFolder(path) && (!isPicture || isPicture(path)))
            pictures.push_back(std::move(path));
    }
    return pictures;
}

void SyncFolderWatcher::PostList() const
{
    auto list = std::make_unique<PayloadOf<EntryList>>(Scan(folder_, isPicture_));
    PostMessage(owner_, listMessage_, 0, std::move(list));
}

bool SyncFolderWatcher::StartWatch(PictureTest isPicture)
{
    StopWatch();
    isPicture_ = std::move(isPicture);
    PostList();
    // Every change lists the whole folder again: names alone do not tell a file that is
    // still arriving from one that is complete, and the viewer compares full lists.
    const LONG started = watcher_.Start(folder_, [this](files::FolderChange, const std::string&) { PostList(); });
    return started == 0;
}

void SyncFolderWatcher::StopWatch()
{
    watcher_.Stop();
}
