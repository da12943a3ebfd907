// The browser frame's file and list commands: opening pictures with the open dialog, copying
// or moving the selection to a folder, a new shortcut, renaming, the extra sort column of the
// custom-sort menu, and the enabling and text rules of the exclude-folder and share commands.
// The frame stops its folder watch while it changes files itself, and tells the view filter
// and its observers what changed instead of browsing again.

#include "browser/Browser.h"

#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserPopupMenus.h"
#include "browser/BrowserResources.h"
#include "browser/BrowserTools.h"
#include "core/ShellUtils.h"
#include "model/DataManagerContext.h"
#include "model/EntrySelection.h"
#include "model/FileFolder.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"

#include <filesystem>

namespace {

std::string PathOfList(LPCITEMIDLIST list)
{
    return list ? shell::PathFromItemIdList(list) : std::string();
}

// The text with its "%s" replaced by the argument.
std::string Formatted(const char* text, const std::string& argument)
{
    std::string out = text ? text : "";
    const std::size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, argument);
    return out;
}

} // namespace

void CBrowser::RegisterFileCommands()
{
    CommandMap& map = Commands();
    map.On(ID_FILE_OPEN, [this] { OnFileOpen(); });
    map.On(ID_EDIT_COPY_TO_FOLDER, [this] { OnCopyOrMoveToFolder(0); });
    map.On(ID_EDIT_MOVE_TO_FOLDER, [this] { OnCopyOrMoveToFolder(1); });
    map.On(ID_FILE_NEW_SHORTCUT, [this] { OnNewShortcut(); });
    map.On(ID_EDIT_RENAME, [this] { OnRename(); });
    map.On(ID_SORT_PICK_EXTRA, [this] { OnPickExtraSortColumn(); });
    map.On(ID_SORT_EXTRA, [this] { OnSortByExtraColumn(); });
    map.OnUpdate(ID_SORT_EXTRA, [this](CmdUI& ui) { OnUpdateSortByExtraColumn(ui); });
    map.OnUpdate(ID_DATABASE_EXCLUDE_FOLDER, [this](CmdUI& ui) { OnUpdateExcludeFolder(ui); });
    map.OnUpdate(ID_SHARE, [this](CmdUI& ui) { OnUpdateShare(ui); });
}

// ---- Open ----

FolderTreeListing ReadFolderTreeListing(COptions* options)
{
    FolderTreeListing listing;
    listing.showArchives =
        WithOptions(options, &COptions::GetBrowserOptions, [](CBrowserOptions& o) { return o.showArchivesInTree; });
    listing.showHidden =
        WithOptions(options, &COptions::GetFileListOptions, [](CFileListOptions& o) { return o.showHiddenFiles; });
    return listing;
}

std::string FixedDefaultFolder(COptions* options, CDataManagerContext* context)
{
    // The stored folder serves only on a local disk where it still exists; otherwise the
    // user's pictures folder takes its place and is stored.
    std::string start = WithOptions(options, &COptions::GetBrowserOptions, [](CBrowserOptions& o) {
        LPITEMIDLIST list = nullptr;
        o.GetDefaultFolderIDList(&list);
        std::string path = PathOfList(list);
        shell::FreeItemIdList(list);
        return path;
    });
    DirEntryRefCountPtr entry = context && !start.empty() ? context->GetEntry(start) : DirEntryRefCountPtr();
    RefCountPtr<CVirtualFolder> folder;
    if (entry)
        entry->OpenAsFolder(folder);
    std::error_code error;
    if (!folder || folder->GetDriveType() != DRIVE_FIXED || !std::filesystem::is_directory(start, error)) {
        LPITEMIDLIST pictures = nullptr;
        GetMyPicturesIDList(&pictures);
        start = PathOfList(pictures);
        WithOptions(options, &COptions::GetBrowserOptions,
                    [pictures](CBrowserOptions& o) { o.SetDefaultFolderIDList(pictures); });
        shell::FreeItemIdList(pictures);
    }
    return start;
}

void CBrowser::OnFileOpen()
{
    const std::string start = FixedDefaultFolder(options_, context_);

    IBrowserTools::OpenRequest request;
    request.title = BrowserString(IDS_OPEN_TITLE);
    request.folder = start;
    WithOptions(options_, &COptions::GetBrowserOptions, [&request](CBrowserOptions& o) {
        request.showPreview = o.showOpenDialogPreview;
        request.filterIndex = o.getOpenDialogDefaultFilter;
    });
    WithOptions(options_, &COptions::GetDisplayOptions, [&request](CDisplayOptions& o) {
        if (o.useGamma)
            request.gamma = o.gammaVal;
    });
    if (!Tools().RunOpenDialog(this, request)) {
        if (request.refused)
            MessageBox(frame_, BrowserString(IDS_UNKNOWN_FORMAT), nullptr, MB_OK | MB_ICONWARNING);
        return;
    }
    WithOptions(options_, &COptions::GetBrowserOptions, [&request](CBrowserOptions& o) {
        o.showOpenDialogPreview = request.showPreview;
        o.getOpenDialogDefaultFilter = request.filterIndex;
    });
    CDirRefTable pictures;
    for (const std::string& file : request.files)
        if (DirEntryRefCountPtr chosen = context_ ? context_->GetEntry(file) : DirEntryRefCountPtr())
            if (chosen->IsImage())
                pictures.Add(chosen);
    if (pictures.GetCount() > 0)
        OpenEntries(pictures, 0, 0, 0, 0);
    else
        MessageBox(frame_, BrowserString(IDS_UNKNOWN_FORMAT), nullptr, MB_OK | MB_ICONWARNING);
}

// ---- Copy and move to a folder ----

void CBrowser::OnCopyOrMoveToFolder(int move)
{
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    if (entries.GetCount() == 0 || !context_)
        return;
    // The chooser starts at the last destination, else at the pictures' own folder, never in
    // the process's current folder (the program's, since start-up made it so).
    const std::string historyKey = options_ ? options_->GetKeyPath() : std::string(kOptionsKeyPath);
    std::string destination = TransferStartFolder(historyKey.c_str(), files::ParentPath(entries[0]->GetPath()));
    if (Tools().AskTransferFolder(this, move, entries, &destination) == kToolCancel || destination.empty())
        return;
    RememberTransferDestination(historyKey.c_str(), destination);
    FileOperationRequest request;
    request.owner = frame_;
    request.operation = move ? FILEOP_MOVE : FILEOP_COPY;
    request.entries = std::make_unique<CDirRefTable>(entries);
    context_->CreateFolder(request.target, destination);
    std::vector<std::string> sources;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        sources.push_back(entries[i]->GetPath());

    StopFolderWatch();
    int status = FILEOP_FAILED;
    if (!request.target || !context_->RunFileOperation(&request, true, &status)) {
        StartFolderWatch();
        if (status != FILEOP_PATH_TOO_LONG && status != FILEOP_OVERWRITE_DECLINED && status != FILEOP_CANCELLED)
            MessageBox(frame_, Formatted(BrowserString(IDS_TRANSFER_FAILED), destination).c_str(), nullptr, MB_OK);
        return;
    }
    if (move)
        BrowseEntryList(sources);
    CDirRefTable written;
    for (std::int32_t i = 0; i < request.createdPaths.GetCount(); ++i)
        if (DirEntryRefCountPtr entry =
                context_->GetEntry(files::Join(destination, files::FileName(request.createdPaths[i]))))
            written.Add(entry);
    if (written.GetCount() > 0)
        if (DirEntryRefCountPtr folderEntry = context_->GetEntry(destination))
            UpdateEntry(folderEntry, written, 1);
    // Files written over are read from disk again by the next scan.
    CDirRefTable replaced;
    for (std::int32_t i = 0; i < request.replacedPaths.GetCount(); ++i) {
        DirEntryRefCountPtr entry = context_->GetEntry(request.replacedPaths[i]);
        if (!entry || !entry->Exists(true))
            continue;
        entry->InvalidateThumbnails(entry);
        entry->ClearScanTime();
        replaced.Add(entry);
    }
    if (replaced.GetCount() > 0)
        NotifyEntriesModified(replaced);
    StartFolderWatch();
}

// ---- Shortcut and rename ----

void CBrowser::OnNewShortcut()
{
    const int kind = GetFocusedPaneKind();
    if (kind == kFolderPane) {
        folderPane_->RunTreeCommand(ID_FILE_NEW_SHORTCUT, "CreateShortcut", frame_);
        return;
    }
    DirEntryRefCountPtr folderEntry;
    if (kind != kFileListPane || !SelectionFolderTarget(&folderEntry))
        return;
    StopFolderWatch();
    RefCountPtr<CVirtualFolder> folder;
    folderEntry->OpenAsFolder(folder);
    if (folder)
        CreateNewShortcut(frame_, folder);
    RefreshFolderIfBrowsed(folderEntry->GetPath());
    StartFolderWatch();
}

void CBrowser::OnRename()
{
    previewPane_->Record("ReleasePicture");
    switch (GetFocusedPaneKind()) {
    case kFolderPane:
        folderPane_->RunTreeCommand(ID_EDIT_RENAME, "BeginRename");
        break;
    case kCategoryPane:
        categoryPane_->Record("BeginRename");
        break;
    case kImageBasketPane: {
        CDirRefTable entries;
        GetEntries(kSourceImageBasket, entries, 1);
        RunBatchTool(ID_BATCH_RENAME, entries);
        break;
    }
    case kFileListPane: {
        CDirRefTable entries;
        GetEntries(kSourceFileList, entries, 1);
        if (entries.GetCount() == 1)
            list_->BeginLabelEdit();
        else if (entries.GetCount() > 1)
            RunBatchTool(ID_BATCH_RENAME, entries);
        break;
    }
    default:
        break;
    }
}

// A batch tool runs while the watch is stopped; the paths it reports reach the list.
void CBrowser::RunBatchTool(UINT command, const CDirRefTable& entries)
{
    batchToolsRun_.push_back(command);
    std::vector<std::string> modified, created, deleted;
    StopFolderWatch();
    Tools().RunBatchTool(command, this, entries, modified, created, deleted);
    if (!modified.empty() || !created.empty() || !deleted.empty()) {
        if (!deleted.empty())
            BrowseEntryList(deleted);
        ApplyFileChanges(modified, created, deleted);
    }
    StartFolderWatch();
}

// ---- The extra sort column ----

void CBrowser::OnPickExtraSortColumn()
{
    int tag = -1;
    int group = -1;
    if (!Tools().PickProperty(this, &tag, &group))
        return;
    const bool listed = WithOptions(options_, &COptions::GetFileListOptions, [&](CFileListOptions& o) {
        ColumnInfoTable columns;
        o.GetDetailsColumns(columns);
        for (std::int32_t i = 0; i < columns.GetCount(); ++i) {
            int columnTag = -1;
            int columnGroup = -1;
            o.GetDetailsColumnTag(i, &columnTag);
            o.GetDetailsColumnGroup(i, &columnGroup);
            if (columnTag == tag && columnGroup == group)
                return true;
        }
        return false;
    });
    if (listed) {
        MessageBox(frame_, BrowserString(IDS_SORT_FIELD_LISTED), nullptr, MB_OK | MB_ICONWARNING);
        return;
    }
    WithOptions(options_, &COptions::GetFileListOptions, [&](CFileListOptions& o) {
        o.SetUserSortColumn(group, tag);
        o.SetSortColumn(group, tag);
    });
    SetViewModeWaiting(0);
}

void CBrowser::OnSortByExtraColumn()
{
    const bool defined = WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) {
        int group = -1;
        int tag = -1;
        if (!o.GetUserSortColumn(&group, &tag))
            return false;
        o.SetSortColumn(group, tag);
        return true;
    });
    if (defined)
        SetViewModeWaiting(0);
}

void CBrowser::OnUpdateSortByExtraColumn(CmdUI& ui)
{
    bool current = false;
    const bool defined = WithOptions(options_, &COptions::GetFileListOptions, [&current](CFileListOptions& o) {
        int group = -1, tag = -1, sortGroup = -1, sortTag = -1;
        if (!o.GetUserSortColumn(&group, &tag))
            return false;
        o.GetSortColumn(&sortGroup, &sortTag);
        current = group == sortGroup && tag == sortTag;
        return true;
    });
    ui.Enable(defined);
    ui.SetCheck(defined && current && !CanShowDetails() ? 1 : 0);
}

bool CBrowser::CanShowDetails()
{
    return viewFilter_->HasCustomOrder() && viewFilter_->IsSinglePlainFolder() &&
           WithOptions(options_, &COptions::GetFileListOptions,
                       [](CFileListOptions& o) { return o.noSortColumnLookup != 0; });
}

// ---- Exclude and share ----

void CBrowser::OnUpdateExcludeFolder(CmdUI& ui)
{
    bool on = false;
    switch (GetFocusedPaneKind()) {
    case kFolderPane: {
        DirEntryRefCountPtr selected = folderPane_->GetSelectedEntry();
        RefCountPtr<CVirtualFolder> folder;
        if (selected)
            selected->OpenAsFolder(folder);
        on = folder && !selected->IsExcluded() && folder->IsFileSystemFolder() && !folder->IsDesktop() &&
             !folder->IsMyComputer() && !folder->IsNetwork();
        break;
    }
    case kFileListPane: {
        CDirRefTable selected;
        list_->GetEntries(selected, false);
        on = !AnyEntryExcluded(selected) && !list_->GetSelectionProperties()->someCannotBeCatalogued;
        break;
    }
    default:
        break;
    }
    ui.Enable(on);
}

void CBrowser::OnUpdateShare(CmdUI& ui)
{
    const int kind = GetFocusedPaneKind();
    bool on = false;
    bool shared = false;
    if (kind == kFolderPane || kind == kFileListPane) {
        const CSelectionProperties* s = GetFocusedSelectionProperties();
        DirEntryRefCountPtr entry;
        if (kind == kFolderPane)
            entry = folderPane_->GetSelectedEntry();
        else {
            CDirRefTable selected;
            list_->GetEntries(selected, false);
            if (selected.GetCount() > 0)
                entry = selected[0];
        }
        RefCountPtr<CVirtualFolder> folder;
        if (entry)
            entry->OpenAsFolder(folder);
        on = s && s->itemCount == 1 && s->someIsContainer && s->someIsFileSystemItem && entry && !entry->IsExcluded() &&
             folder && !folder->IsDesktop() && !folder->IsMyComputer() && !folder->IsNetwork();
        shared = on && folder->GetShareDefinitionID() > 0;
    } else if (kind == kCategoryPane) {
        on = categoryPane_->GetSelectedItem().kind == CategoryTreeItem::kCategory;
        shared = on && categoryPane_->Answer("Shared");
    }
    ui.Enable(on);
    ui.SetText(shared ? BrowserString(IDS_STOP_SHARING) : SharingMenuText(ID_SHARE));
}
