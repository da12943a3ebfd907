// The browser frame keeps its list in step with the disk and the catalogue: the scans of the
// listed entries, the watch of the browsed folders (auto refresh, command 2399), the refresh
// of a folder whose contents changed (timer 8 and command 2398) and the file changes that the
// frame's own tools report.

#include "browser/Browser.h"

#include "browser/BrowserFileList.h"
#include "browser/BrowserFileListHost.h"
#include "browser/BrowserOptionAccess.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"

#include <filesystem>
#include <unordered_set>

namespace {

// Whether anything (a dangling link too) stands at the path now.
bool ExistsOnDisk(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    return !error && status.type() != std::filesystem::file_type::not_found;
}

// The entry's asset is looked up and its stored thumbnails go, in the catalogue and in the
// context's thumbnail cache, so that the scan makes them again.
void ForgetThumbnails(const DirEntryRefCountPtr& entry, CDataManagerContext* context)
{
    if (const std::int64_t assetId = entry->GetAssetID(1))
        if (CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr)
            catalogue->DeleteThumbnails(assetId);
    if (context)
        context->RemoveThumbnail(entry);
}

} // namespace

DataManager::CScanParam CBrowser::MakeScanRequest(bool withCallback, int readMetadata, bool alwaysThumbnails)
{
    DataManager::CScanParam request;
    if (withCallback) {
        request.priorityCallback = &CBrowser::GetListTopIndex;
        request.callbackArgument = this;
        request.useEmbeddedThumbnails = WithOptions(options_, &COptions::GetFileListOptions,
                                                    [](CFileListOptions& o) { return o.useEmbeddedThumbnails; });
        request.thumbnailsOnFolders = WithOptions(options_, &COptions::GetThumbnailOptions,
                                                  [](CThumbnailOptions& o) { return o.showThumbOnFolder; });
    }
    request.readMetadata = readMetadata;
    const int style = WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { return o.flStyle; });
    request.makeThumbnails = alwaysThumbnails || style == 0 || style == 4 || style == 5 ? 1 : 0;
    request.reserved = 0;
    WithOptions(options_, &COptions::GetFileListOptions, [&](CFileListOptions& o) {
        request.dateMode = o.dateMode;
        if (o.dateMode == 3)
            request.fixedDate = o.specificDateTime;
    });
    return request;
}

// ---- Scans ----

void CBrowser::ScanCurrentFolder()
{
    IBrowserJobs* jobs = GetJobs();
    if (!jobs)
        return;
    const DataManager::CScanParam request = MakeScanRequest(true, 1, false);
    CDirRefTable entries;
    viewFilter_->CopyFilterEntries(entries);
    jobs->StartScan(request, frame_, entries);
}

void CBrowser::ScanSelectionIntoDatabase(const CDirRefTable& entries, int)
{
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        ForgetThumbnails(entries[i], context_);
    if (IBrowserJobs* jobs = GetJobs())
        jobs->QueueScan(MakeScanRequest(false, 1, true), entries);
}

// ---- Folder watch ----

void CBrowser::RestartFolderWatch()
{
    if (!watchedFolders_.empty()) {
        StopFolderWatch();
        watchedFolders_.clear();
    }
    if (!WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { return o.autoRefresh; }))
        return;
    CDirRefTable folders;
    viewFilter_->CopySelectedFolders(folders, false);
    for (std::int32_t i = 0; i < folders.GetCount(); ++i)
        watchedFolders_.push_back(folders[i]->GetPath());
    if (!watchedFolders_.empty())
        StartFolderWatch();
}

void CBrowser::OnAutoRefresh()
{
    const int on = WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) {
        o.autoRefresh = o.autoRefresh ? 0 : 1;
        return o.autoRefresh;
    });
    if (on) {
        RestartFolderWatch();
        return;
    }
    StopFolderWatch();
    watchedFolders_.clear();
}

// ---- Refresh ----

void CBrowser::RefreshFolderIfBrowsed(const std::string& path)
{
    // Only the latest are kept: a folder written all the time is refreshed for the frame's
    // whole life.
    if (refreshedFolders_.size() >= kRefreshedFoldersKept)
        refreshedFolders_.erase(refreshedFolders_.begin());
    refreshedFolders_.push_back(path);
    CDirRefTable folders;
    viewFilter_->CopySelectedFolders(folders, false);
    for (std::int32_t i = 0; i < folders.GetCount(); ++i) {
        if (folders[i]->GetPath() != path)
            continue;
        if (browseManager_)
            browseManager_->CancelAllJobs();
        RefreshFolder(context_ ? context_->GetEntry(path) : folders[i]);
        return;
    }
}

void CBrowser::OnRefreshFileList()
{
    CDirRefTable folders;
    viewFilter_->CopySelectedFolders(folders, false);
    for (std::int32_t i = 0; i < folders.GetCount(); ++i)
        RefreshFolder(folders[i]);
}

// The folder is listed again and compared with what was browsed there by exact path. A path
// that vanished is looked at once more before its catalogue record goes: an editor that saves
// by deleting and writing the file again may have put it back meanwhile, and its caption,
// rating and categories must stay.
void CBrowser::RefreshFolder(DirEntryRefCountPtr folder)
{
    IBrowserJobs* jobs = GetJobs();
    CDirRefTable browsed;
    if (!folder || !context_ || !jobs || !jobs->FindMasterListEntries(folder->GetPath(), browsed))
        return;
    ItemIDListHolder ids;
    folder->GetIDList(ids);
    CDirRefTable members;
    BrowseSwitches switches;
    switches.showArchives = 1;
    if (context_->BrowseFolder(folder->GetPath(), ids.Get(), members, switches) == -1)
        return;
    std::unordered_set<std::string> memberPaths, browsedPaths;
    for (std::int32_t i = 0; i < members.GetCount(); ++i)
        memberPaths.insert(members[i]->GetPath());
    std::vector<std::string> vanished;
    for (std::int32_t i = 0; i < browsed.GetCount(); ++i) {
        const std::string path = browsed[i]->GetPath();
        browsedPaths.insert(path);
        if (!memberPaths.count(path))
            vanished.push_back(path);
    }
    CDirRefTable created;
    for (std::int32_t i = 0; i < members.GetCount(); ++i)
        if (!browsedPaths.count(members[i]->GetPath()))
            created.Add(members[i]);

    if (created.GetCount() > 0) {
        CDirRefTable selected;
        GetEntries(kSourceFocused, selected, 1);
        std::vector<int> keys;
        for (std::int32_t i = 0; i < selected.GetCount(); ++i)
            keys.push_back(static_cast<int>(selected[i]->GetSerial()));
        const int select =
            WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { return o.autoSelectNewFiles; });
        UpdateEntry(folder, created, select);
        if (!select && list_)
            list_->SelectItemsByKey(keys);
    }
    std::vector<std::string> gone;
    for (const std::string& path : vanished)
        if (!ExistsOnDisk(path))
            gone.push_back(path);
    if (!gone.empty()) {
        for (const std::string& path : gone)
            if (DirEntryRefCountPtr entry = context_->GetEntry(path))
                context_->RemoveEntryFromCatalogue(entry, true, true);
        BrowseEntryList(gone);
    }
    ScanCurrentFolder();
}

// ---- Changes reported by the frame's own tools ----

void CBrowser::ApplyFileChanges(const std::vector<std::string>& modified, const std::vector<std::string>& created,
                                const std::vector<std::string>& deleted)
{
    if (!context_)
        return;
    CDirRefTable changed;
    for (const std::string& path : modified)
        if (DirEntryRefCountPtr entry = context_->GetEntry(path))
            changed.Add(entry);
    if (changed.GetCount() > 0)
        NotifyEntriesModified(changed);

    CDirRefTable group;
    DirEntryRefCountPtr groupFolder;
    std::string groupPath;
    auto deliver = [&] {
        if (groupFolder && group.GetCount() > 0)
            UpdateEntry(groupFolder, group, WithOptions(options_, &COptions::GetFileListOptions,
                                                        [](CFileListOptions& o) { return o.autoSelectNewFiles; }));
        group.RemoveAll();
    };
    for (const std::string& path : created) {
        DirEntryRefCountPtr entry = context_->GetEntry(path);
        if (!entry)
            continue;
        const std::string folderPath = entry->GetFolderPath();
        if (folderPath != groupPath || !groupFolder) {
            deliver();
            groupPath = folderPath;
            groupFolder.Release();
            entry->GetParentEntry(groupFolder);
        }
        group.Add(entry);
    }
    deliver();

    for (const std::string& path : deleted)
        if (DirEntryRefCountPtr entry = context_->GetEntry(path))
            context_->RemoveEntryFromCatalogue(entry, true, true);
    ScanCurrentFolder();
}
