// The browser frame's IBrowser operations and the notifications they send to its observers.

#include "browser/Browser.h"

#include "browser/AnimateControl.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserFileListHost.h"
#include "browser/filelist/BrowserFileListController.h"
#include "core/PathUtils.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "model/EntrySelection.h"
#include "platform/base/Debug.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>

// ---- Notifying ----

void CBrowser::NotifyCode(std::int32_t code)
{
    BrowserNotification hint;
    hint.code = code;
    Notify(&hint);
}

void CBrowser::NotifyTable(std::int32_t code, const CDirRefTable& entries)
{
    CDirRefTable copy(entries);
    BrowserNotification hint;
    hint.code = code;
    hint.entries = &copy;
    Notify(&hint);
}

void CBrowser::OnCatalogueChange(WPARAM flags)
{
    FlagsNotification hint;
    hint.code = kNotifyCatalogueChange;
    hint.value = static_cast<std::intptr_t>(flags);
    Notify(&hint);
}

// ---- Browsing ----

// After every browse the file list learns what to say while it is empty.
void CBrowser::AfterBrowse()
{
    if (list_)
        list_->SetViewFilterMode(static_cast<UINT>(viewFilter_->GetEmptyListTextId()), true);
}

void CBrowser::ApplyFilterState(const CHistoryItem& item)
{
    viewFilter_->ApplyState(item);
    AfterBrowse();
}

void CBrowser::BrowseFolders(const CDirRefTable& folders, int value)
{
    viewFilter_->SetFolders(folders, value);
    AfterBrowse();
}

void CBrowser::BrowseCategories(const std::vector<CCategory>& categories, int value, int matchMode,
                                const std::vector<int>& ratings)
{
    viewFilter_->SetCategories(categories, static_cast<std::uint32_t>(matchMode), ratings, value);
    AfterBrowse();
}

void CBrowser::BrowseDateRanges(const std::vector<CCalendarDateRange>& ranges, int flag)
{
    viewFilter_->SetDateRanges(ranges);
    AfterBrowse();
}

void CBrowser::SetFilterCategories(const std::vector<CCategory>& categories)
{
    viewFilter_->SetCategoryFilter(categories);
}

int CBrowser::NavigateToPath(const char* path)
{
    path_ = path ? path : "";
    const int result = viewFilter_->BrowseToPath(path_);
    RevealFirstFolder();
    AfterBrowse();
    return result;
}

void CBrowser::ResetListAndReload()
{
    NotifyCode(kNotifyResetList);
    AfterBrowse();
}

void CBrowser::StartSearch(const SearchRequestNotification& request)
{
    StopFolderWatch();
    Notify(const_cast<SearchRequestNotification*>(&request));
    AfterBrowse();
}

void CBrowser::EndSearch()
{
    SearchRequestNotification end;
    end.code = kNotifySearchEnd;
    Notify(&end);
    AfterBrowse();
    StopBusyAnimation();
}

int CBrowser::GetFilterStateWord()
{
    return viewFilter_->HasMode(kFilterFolders) && viewFilter_->GetMode() == kFilterFolders &&
                   viewFilter_->GetFolders().GetCount() == 1
               ? 1
               : 0;
}

void CBrowser::IsDateRangeBrowsing(int* out)
{
    if (viewFilter_ && out)
        *out = (viewFilter_->GetMode() & kFilterCalendar) ? 1 : 0;
}

bool CBrowser::GetSingleFilterFolder(DirEntryRefCountPtr* folder)
{
    const std::uint32_t mode = viewFilter_->GetMode();
    if (!(mode & kFilterFolders) || (mode & (kFilterCategories | kFilterCalendar)) ||
        viewFilter_->GetFolders().GetCount() != 1)
        return false;
    if (folder)
        *folder = viewFilter_->GetFolders()[0];
    return true;
}

void CBrowser::GetFilterSelection(CDirRefTable& folders, std::vector<CCategory>& categories,
                                  std::vector<CCalendarDateRange>& ranges)
{
    const std::uint32_t mode = viewFilter_->GetMode();
    if (mode & (kFilterFolders | kFilterSelective))
        viewFilter_->CopySelectedFolders(folders, true);
    if (mode & (kFilterCategories | kFilterSelective))
        viewFilter_->CopyCategories(categories);
    if (mode & (kFilterCalendar | kFilterSelective))
        viewFilter_->CopyDateRanges(ranges);
}

IBrowseAndScanManager* CBrowser::GetBrowseAndScanManager()
{
    return browseManager_.get();
}

// ---- Catalogue answers for the view filter, from the window's data-manager context ----

namespace {

DataManager::CDBFSAccess* CatalogueOf(CDataManagerContext* context)
{
    auto* manager = dynamic_cast<DataManager::CDataManagerContext*>(context);
    return manager ? manager->GetDBFSAccess() : nullptr;
}

} // namespace

// A field the catalogue keeps no column for has id 0: no query can be made on it.
bool CBrowser::GetDatabaseFieldID(int, int tag, std::int64_t* id)
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(context_);
    DataManager::CMetadataManager* metadata = context ? context->GetMetadataManager() : nullptr;
    std::int64_t found = 0;
    if (!id || !metadata || !metadata->GetDatabaseFieldID(tag, &found) || found == 0)
        return false;
    *id = found;
    return true;
}

// The image well holds the catalogue's pictures: assets of the "Image" asset type.
std::int64_t CBrowser::GetImageWellAssetTypeID()
{
    DataManager::CDBFSAccess* catalogue = CatalogueOf(context_);
    return catalogue ? catalogue->GetAssetTypeID(DataManager::CDBFSAccess::AssetKind::Image) : 0;
}

bool CBrowser::GetCatalogueFolderPath(std::int64_t folderId, std::string* path)
{
    DataManager::CDBFSAccess* catalogue = CatalogueOf(context_);
    return catalogue && path && catalogue->GetFolderPath(folderId, path);
}

void CBrowser::LayOutFileListPane()
{
    if (list_)
        list_->Relayout();
}

// The browse workers call it when they replace or extend the filter's entries: the thumbnails
// asked for the rows as they were are not wanted any more. The controller goes only after the
// workers have stopped, and its mailbox takes a clear from any thread.
void CBrowser::DropThumbnailRequests()
{
    if (windowAlive_.load() && listController_)
        listController_->CancelThumbnailRequests();
}

// The filter dropped hidden files from its entries: the list shows what is left.
void CBrowser::ReloadFileList()
{
    if (listController_)
        listController_->ReloadFromViewFilter();
}

// ---- Notifications ----

void CBrowser::NotifyFolderNamesChanged(const CDirRefTable& entries)
{
    FlagsNotification hint;
    hint.code = kNotifyFolderNames;
    hint.value = reinterpret_cast<std::intptr_t>(&entries);
    Notify(&hint);
}

void CBrowser::NotifyCategoriesChanged(const CDirRefTable& entries)
{
    FlagsNotification hint;
    hint.code = kNotifyCategoriesChanged;
    hint.value = reinterpret_cast<std::intptr_t>(&entries);
    Notify(&hint);
}

void CBrowser::ClearCalendarSelection()
{
    NotifyCode(kNotifyClearCalendar);
}

void CBrowser::ReloadCategoryTree()
{
    NotifyCode(kNotifyReloadCategoryTree);
}

void CBrowser::RefreshCategoryCounts()
{
    NotifyCode(kNotifyCategoryCounts);
}

void CBrowser::RefreshPreview()
{
    if (previewPane_)
        previewPane_->Reload();
    NotifyCode(kNotifyRefreshPreview);
}

void CBrowser::NotifyOptionsChanged(int flags)
{
    OptionsNotification hint;
    hint.flags = flags;
    hint.value = flags;
    hint.options = options_;
    hint.browser = this;
    Notify(&hint);
    ScanCurrentFolder();
}

void CBrowser::UpdateSelectionProperties(const CDirRefTable& entries)
{
    // The entries' own facts (files on disc, pictures, what their folders allow): a summary
    // made from the count alone leaves cut, copy and delete off.
    if (CSelectionProperties* summary = GetFocusedSelectionProperties())
        ComputeEntrySelection(*summary, entries);
}

// ---- Current folder ----

void CBrowser::GetCurrentFolder(DirEntryRefCountPtr* folder)
{
    if (folder)
        *folder = currentFolder_;
}

// The same entry object changes nothing; any other (an empty handle too) becomes current and
// observers hear code 13 with it.
void CBrowser::SetCurrentFolder(const DirEntryRefCountPtr& folder)
{
    if (folder.GetOrNull() == currentFolder_.GetOrNull())
        return;
    currentFolder_ = folder;
    BrowserNotification hint;
    hint.code = kNotifyCurrentFolder;
    hint.entry = folder;
    Notify(&hint);
}

// ---- Entry sources ----

bool CBrowser::HasFocusIn(QWidget* pane) const
{
    QWidget* focus = QApplication::focusWidget();
    return pane && focus && (focus == pane || pane->isAncestorOf(focus));
}

bool CBrowser::ImageBasketQualifies() const
{
    return basketPane_ && HasFocusIn(basketPane_) && basketPane_->isVisible() && basketPane_->GetItems().GetCount() > 0;
}

void CBrowser::GetEntries(int kind, CDirRefTable& entries, int selectedOnly)
{
    switch (kind) {
    case kSourceFileList:
        // Panes shown while the frame is still being made ask before the list exists.
        if (list_)
            list_->GetEntries(entries, selectedOnly == 0);
        break;
    case kSourceImageBasket: {
        const CDirRefTable& from = selectedOnly ? basketPane_->GetSelected() : basketPane_->GetItems();
        for (std::int32_t i = 0; i < from.GetCount(); ++i)
            entries.Add(from[i]);
        break;
    }
    case kSourceCurrentFolder:
        if (currentFolder_)
            entries.Add(currentFolder_);
        break;
    case kSourceFolderTree:
        if (DirEntryRefCountPtr folder = folderPane_->GetFocusedFolder())
            entries.Add(folder);
        break;
    case kSourceViewFilter: viewFilter_->CopyFilterEntries(entries); break;
    case kSourceFocused:
        if (ImageBasketQualifies())
            GetEntries(kSourceImageBasket, entries, selectedOnly);
        else if (HasFocusIn(folderPane_))
            GetEntries(kSourceFolderTree, entries, selectedOnly);
        else
            GetEntries(kSourceFileList, entries, selectedOnly);
        break;
    default: break;
    }
}

void CBrowser::GetEntryCount(int kind, int* count)
{
    if (!count)
        return;
    *count = 0;
    switch (kind) {
    case kSourceFileList:
        *count = list_->GetSelectedCount();
        break;
    case kSourceImageBasket: *count = basketPane_->isVisible() ? basketPane_->GetItems().GetCount() : 0; break;
    case kSourceCurrentFolder: *count = currentFolder_ ? 1 : 0; break;
    case kSourceFocused:
        GetEntryCount(ImageBasketQualifies() ? kSourceImageBasket : kSourceFileList, count);
        break;
    default: break;
    }
}

void CBrowser::GetFocusedEntry(int kind, DirEntryRefCountPtr* entry)
{
    if (!entry)
        return;
    if (HasFocusIn(folderPane_)) {
        *entry = folderPane_->GetFocusedFolder();
        return;
    }
    if (kind == kSourceFocused)
        kind = ImageBasketQualifies() ? kSourceImageBasket : kSourceFileList;
    if (kind == kSourceFileList)
        *entry = list_->GetFocusedEntry();
    else if (kind == kSourceImageBasket)
        *entry = basketPane_->GetFocusedItem();
}

// ---- Pending paste ----

void CBrowser::SetPendingPasteText(const std::string& text)
{
    pendingPasteText_ = text;
    StartTimer(kPendingPasteTimer, 1000);
}

bool CBrowser::ClipboardHoldsText(const std::string& text)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText() && data->text().toStdString() == text;
}

void CBrowser::HandlePaste(int succeeded, int moved)
{
    if (!succeeded) {
        OutputDebugString("CFileListController::HandlePaste - the paste operation failed\n");
        return;
    }
    if (moved)
        OutputDebugString(
            "CFileListController::HandlePaste - this should never happen!  the move should already have happened.\n");
    FinishPendingPaste();
}

// The cut's files are gone from where they were: the folder tree and the list show it.
void CBrowser::FinishPendingPaste()
{
    if (!pendingPasteText_.empty()) {
        folderPane_->Record("Reload");
        if (list_)
            list_->ClearCutMarks();
        OnRefreshFileList();
    }
    StopTimer(kPendingPasteTimer);
    pendingPasteText_.clear();
    pendingPasteEntry_.Release();
}

// ---- Folder watch ----

void CBrowser::StartFolderWatch()
{
    StringTable paths;
    paths.SetOwnsItems(true);
    for (const std::string& path : watchedFolders_)
        if (!path.empty())
            paths.Add(StrDupNew(path.c_str()));
    watcher_->Watch(paths, frame_);
}

void CBrowser::StopFolderWatch()
{
    StringTable paths;
    paths.SetOwnsItems(true);
    for (const std::string& path : watchedFolders_)
        paths.Add(StrDupNew(path.c_str()));
    watcher_->Unwatch(paths);
}

// ---- The frame ----

void CBrowser::ShowSearchPane(const std::string& searchTemplate)
{
    searchPane_->show();
    searchPane_->raise();
    searchPane_->SetTemplate(searchTemplate);
    searchPane_->Record("SearchForCategory");
}
