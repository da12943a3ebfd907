// The browser frame's commands on the selected entries and on its panes: delete in whichever
// pane has the focus, captions, the image basket, going to a file's folder, browsing into a
// folder, removing a folder or a month from the selective-browsing range, removing category
// assignments, rebuilding thumbnails, the desktop wallpaper, the path box's list and the
// keyboard focus moving from pane to pane.

#include "browser/Browser.h"

#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserTools.h"
#include "browser/filelist/FileListResources.h"
#include "browser/viewfilter/PathBox.h"
#include "browser/viewfilter/ViewFilterCtrl.h"
#include "core/OptionsPanes.h"
#include "model/Category.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

class EntryWaitCursorScope {
public:
    EntryWaitCursorScope() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~EntryWaitCursorScope() { QGuiApplication::restoreOverrideCursor(); }
    EntryWaitCursorScope(const EntryWaitCursorScope&) = delete;
    EntryWaitCursorScope& operator=(const EntryWaitCursorScope&) = delete;
};

} // namespace

void CBrowser::RegisterEntryCommands()
{
    CommandMap& map = Commands();
    map.On(ID_EDIT_DELETE, [this] { OnDelete(); });
    map.On(ID_EDIT_SET_CAPTION, [this] { OnSetCaption(); });
    map.On(ID_EDIT_ADD_TO_BASKET, [this] { OnAddToImageBasket(); });
    map.On(ID_EDIT_GO_TO_FILE, [this] { OnGoToFile(); });
    map.On(ID_ENTRY_BROWSE, [this] { OnBrowseSelected(); });
    // Offered for one selected folder, the only selection it browses into.
    map.OnUpdate(ID_ENTRY_BROWSE, [this](CmdUI& ui) {
        const CSelectionProperties* s = GetFocusedSelectionProperties();
        ui.Enable(s && s->itemCount == 1 && s->someIsContainer);
    });
    map.On(ID_SCOPE_REMOVE_FOLDER, [this] { OnRemoveFolderFromRange(); });
    map.On(ID_SCOPE_REMOVE_MONTH, [this] { OnRemoveMonthFromRange(); });
    map.On(ID_CATEGORY_REMOVE_ALL, [this] { OnRemoveAllCategories(); });
    map.OnUpdate(ID_CATEGORY_REMOVE_ALL, [this](CmdUI& ui) {
        int count = 0;
        GetEntryCount(kSourceFocused, &count);
        ui.Enable(count > 0);
    });
    map.On(ID_ENTRY_REBUILD_THUMBNAILS, [this] { OnRebuildThumbnails(); });
    map.OnRange(ID_WALLPAPER_CENTRE, ID_WALLPAPER_RESTORE, [this](UINT id) { OnWallpaper(id); });
    map.On(ID_PATH_BOX_DROP_DOWN, [this] { OnPathBoxDropDown(); });
    map.On(ID_FOCUS_NEXT_PANE, [this] { CyclePaneFocus(1); });
    map.On(ID_FOCUS_PREVIOUS_PANE, [this] { CyclePaneFocus(0); });
}

int CBrowser::GetFolderWatchCount() const
{
    return watcher_ ? watcher_->GetWatchCount() : 0;
}

// ---- Delete ----

// The file list's rules: the trash unless the options (or Shift) say for good; questions
// unless the options (or Ctrl) waive them.
void CBrowser::DeleteEntriesFromDisk(const CDirRefTable& entries)
{
    if (entries.GetCount() == 0 || !context_)
        return;
    FileOperationRequest request;
    request.owner = frame_;
    request.entries = std::make_unique<CDirRefTable>(entries);
    request.operation = FILEOP_DELETE;
    request.flags = FILEOP_NO_NOTIFY;
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    const bool shift = keys & Qt::ShiftModifier;
    const bool ctrl = keys & Qt::ControlModifier;
    WithOptions(options_, &COptions::GetFileOperationOptions, [&](CFileOperationOptions& o) {
        if (!o.useRecycleBin || shift)
            request.flags |= FILEOP_PERMANENT;
        if (!o.confirmDelete || ctrl)
            request.flags |= FILEOP_NO_CONFIRM_FILES;
        if (!o.confirmDirectoryDelete || ctrl)
            request.flags |= FILEOP_NO_CONFIRM_FOLDERS;
        if (!o.confirmReadOnly)
            request.flags |= FILEOP_NO_CONFIRM_READONLY;
    });
    request.target = entries[0]->GetFolder(false);
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        paths.push_back(entries[i]->GetPath(false));
    const int result = request.target ? request.target->DoFileOperation(&request, context_) : FILEOP_FAILED;
    if (result == FILEOP_DONE)
        BrowseEntryList(paths);
    else if (result == FILEOP_FAILED)
        MessageBox(frame_, FileListString(IDS_DELETE_FAILED), QCoreApplication::applicationName().toUtf8().constData(),
                   MB_OK);
}

// The preview lets go of its file and the watch stops for the length of the delete, whichever
// pane it reaches (none included).
void CBrowser::OnDelete()
{
    StopFolderWatch();
    previewPane_->Record("ReleasePicture");
    switch (GetFocusedPaneKind()) {
    case kFolderPane:
        folderPane_->RunTreeCommand(ID_EDIT_DELETE, "DeleteFocusedFolder");
        break;
    case kCategoryPane:
        if (categoryPane_->GetSelectionProperties())
            categoryPane_->Record("DeleteSelected");
        break;
    case kFileListPane: {
        CDirRefTable selected;
        list_->GetEntries(selected, false);
        DeleteEntriesFromDisk(selected);
        break;
    }
    case kImageBasketPane: {
        bool fromDisk = WithOptions(options_, &COptions::GetBrowserOptions,
                                    [](CBrowserOptions& o) { return o.imageBasketDeleteFromFileSystem != 0; });
        if (Tools().AskBasketDelete(this, &fromDisk) == kToolCancel)
            break;
        WithOptions(options_, &COptions::GetBrowserOptions,
                    [fromDisk](CBrowserOptions& o) { o.imageBasketDeleteFromFileSystem = fromDisk ? 1 : 0; });
        CDirRefTable selected(basketPane_->GetSelected());
        if (fromDisk)
            DeleteEntriesFromDisk(selected);
        RemoveBasketSelection(*basketPane_);
        break;
    }
    default:
        break;
    }
    previewPane_->Record("ReloadPicture");
    StartFolderWatch();
}

// ---- Captions and the image basket ----

void CBrowser::OnSetCaption()
{
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    bool stored = true;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        CDirEntry& entry = *entries[i].Get();
        std::string caption = entry.GetCaption(0);
        bool all = false;
        if (Tools().AskCaption(this, caption, entry.GetTitle(), i == 0 && entries.GetCount() >= 2, &all) == kToolCancel)
            break;
        if (all) {
            for (std::int32_t j = 0; j < entries.GetCount(); ++j)
                stored = entries[j]->SetCaption(caption, 1) && stored;
            break;
        }
        stored = entry.SetCaption(caption, 1) && stored;
    }
    NotifyEntriesChanged(entries);
    if (!stored)
        TellCatalogueChangeNotStored(frame_);
}

void CBrowser::OnAddToImageBasket()
{
    CDirRefTable selected;
    GetEntries(kSourceFileList, selected, 1);
    if (basketPane_->isHidden()) {
        basketPane_->show();
        basketPane_->raise();
    }
    CDirRefTable pictures;
    for (std::int32_t i = 0; i < selected.GetCount(); ++i)
        if (selected[i]->IsImage() && !basketPane_->Holds(selected[i]))
            pictures.Add(selected[i]);
    basketPane_->AddEntries(pictures);
}

// ---- Going to entries and folders ----

void CBrowser::OnGoToFile()
{
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    if (entries.GetCount() != 1)
        return;
    CDirEntry& entry = *entries[0].Get();
    DirEntryRefCountPtr parent;
    if (!entry.GetParentEntry(parent, true) || !parent)
        return;
    if (!entry.IsShortcut())
        pendingSelectionKeys_.push_back(static_cast<int>(entry.GetSerial()));
    else if (DirEntryRefCountPtr target = entry.GetShortcutTarget())
        pendingSelectionKeys_.push_back(static_cast<int>(target->GetSerial()));
    CDirRefTable folders;
    folders.Add(parent);
    BrowseFolders(folders, 0);
}

void CBrowser::OnBrowseSelected()
{
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    if (entries.GetCount() == 1 && entries[0]->IsContainer())
        BrowseFolders(entries, 0);
}

void CBrowser::OnRemoveFolderFromRange()
{
    if (scopeMenuItem_.kind != 3 || !scopeMenuItem_.folder)
        return;
    const DirEntryRefCountPtr folder = scopeMenuItem_.folder;
    // The tree's own check-box selection drives the new browse when it held the folder.
    if (folderPane_->GetSelectionProperties() && folderPane_->RemoveFolderFromSelection(folder))
        return;
    CDirRefTable folders;
    viewFilter_->CopySelectedFolders(folders, true);
    CDirRefTable kept;
    for (std::int32_t i = 0; i < folders.GetCount(); ++i)
        if (!folders[i]->IsSame(folder))
            kept.Add(folders[i]);
    BrowseFolders(kept, 1);
}

void CBrowser::OnRemoveMonthFromRange()
{
    if (scopeMenuItem_.kind == 10 && categoryPane_)
        NotifyDateRangeRemoved(scopeMenuItem_.range);
}

void CBrowser::NotifyDateRangeRemoved(const CCalendarDateRange& range)
{
    DateRangeRemovedNotification hint;
    hint.range = range;
    Notify(&hint);
}

void CBrowser::OnRemoveAllCategories()
{
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    if (entries.GetCount() == 0 || !context_)
        return;
    if (CCategoryManager* categories = context_->GetCategoryManager())
        categories->UncategorizeEntries(&entries);
    NotifyEntriesChanged(entries);
    RefreshCategoryCounts();
}

// ---- Thumbnails and wallpaper ----

void CBrowser::OnRebuildThumbnails()
{
    EntryWaitCursorScope wait;
    IBrowserJobs* jobs = GetJobs();
    if (jobs && jobs->HasRunningJob()) {
        if (browseManager_)
            browseManager_->CancelAllJobs();
        StopBusyAnimation();
        rescanPending_ = 1;
    }
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        RefCountPtr<CVirtualFolder> folder = entries[i]->GetFolder();
        std::string path;
        if (folder && folder->IsOfflineMedia() && !folder->GetDisplayPath(entries[i]->GetPath(), path, 0, 0, 0))
            continue;
        entries[i]->InvalidateThumbnails(entries[i]);
    }
    const int readMetadata =
        WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { return o.importExifMetadata; });
    if (jobs)
        jobs->StartEntryScan(MakeScanRequest(true, readMetadata, false), frame_, entries);
    list_->RequestVisibleThumbnails();
}

// Only a copy made for reading (a member extracted from an archive) is deleted afterwards: the
// path of a shortcut's target differs from the shortcut's own too, and is the user's picture.
void CBrowser::OnWallpaper(UINT id)
{
    EntryWaitCursorScope wait;
    if (id == ID_WALLPAPER_RESTORE) {
        Tools().SetWallpaper(this, nullptr, 0, 1.0);
        return;
    }
    DirEntryRefCountPtr entry;
    GetFocusedEntry(kSourceFocused, &entry);
    if (!entry)
        return;
    const std::string own = entry->GetPath();
    const std::string target = entry->GetPath(true);
    std::string readable;
    if (!entry->GetDisplayName(readable, 2) || readable.empty())
        return;
    int flags = 0;
    if (id == ID_WALLPAPER_TILE)
        flags = 1;
    else if (WithOptions(options_, &COptions::GetGenericOptions, [](CGenericOptions& o) { return o.stretchWallpaper; }))
        flags = 0x10;
    double gamma = 1.0;
    WithOptions(options_, &COptions::GetDisplayOptions, [&gamma](CDisplayOptions& o) {
        if (o.useGamma)
            gamma = o.gammaVal;
    });
    Tools().SetWallpaper(this, readable.c_str(), flags, gamma);
    RefCountPtr<CVirtualFolder> folder = entry->GetFolder(true);
    const bool extracted = folder && folder->IsArchiveFolder() && readable != own && readable != target;
    if (extracted)
        std::remove(readable.c_str());
}

void CBrowser::OnPathBoxDropDown()
{
    CViewFilterCtrl* control = viewFilter_->GetControl();
    CPathBox* box = control ? control->GetPathBox() : nullptr;
    if (!box)
        return;
    box->ShowDropDown(!box->IsDroppedDown() && !viewFilter_->HasMode(kFilterSearch));
}

// ---- Focus from pane to pane ----

// The cycle: folders, organise, calendar, the file list, the basket, the path box, properties,
// search; panes that do not exist or are hidden are passed over.
void CBrowser::CyclePaneFocus(int forward)
{
    CViewFilterCtrl* control = viewFilter_->GetControl();
    QWidget* pathBox = control ? control->GetPathBox() : nullptr;
    const std::vector<QWidget*> cycle{
        folderPane_ ? folderPane_->Content() : nullptr,         categoryPane_ ? categoryPane_->Content() : nullptr,
        calendarPane_ ? calendarPane_->Content() : nullptr,     list_->ListWindow(),
        basketPane_ ? basketPane_->Content() : nullptr,         pathBox,
        propertiesPane_ ? propertiesPane_->Content() : nullptr, searchPane_ ? searchPane_->Content() : nullptr,
    };
    const int n = static_cast<int>(cycle.size());
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i)
        if (cycle[i] && HasFocusIn(cycle[i]))
            at = i;
    if (at < 0) {
        list_->FocusList();
        return;
    }
    for (int step = 1; step < n; ++step) {
        QWidget* next = cycle[(at + (forward ? step : n - step)) % n];
        if (next && next->isVisible()) {
            next->setFocus();
            return;
        }
    }
}
