// The browser frame's command routing (the properties pane first), the focused-pane test, the
// command-state ids 0-41 that the task pane shows, and the frame's timers.

#include "browser/Browser.h"

#include "browser/BrowserFileList.h"
#include "browser/BrowserFileListHost.h"
#include "browser/filelist/FileListControl.h"
#include "browser/BrowserResources.h"
#include "model/VirtualFolder.h"

#include <QApplication>

// ---- Command states ----

int FolderPaneState(const CSelectionProperties* summary, CDirEntry* selected)
{
    if (!summary || summary->itemCount <= 0 || !selected)
        return 3;
    if (selected->IsShortcut() || !selected->IsContainer())
        return 2;
    RefCountPtr<CVirtualFolder> folder;
    selected->OpenAsFolder(folder);
    if (!folder)
        return 0;
    return folder->IsOfflineMedia() ? 1 : 0;
}

int CategoryPaneState(const CategoryTreeItem& item, const std::string& categoriesHeadText)
{
    using K = CategoryTreeItem;
    if (item.kind == K::kImageWell || item.kind == K::kUncategorized || (item.kind == K::kRating && item.rating == 0))
        return 7;
    if (item.kind == K::kCategory)
        return (item.attributes & 1) ? 5 : 6;
    if (item.kind == K::kHead && item.text == categoriesHeadText)
        return 5;
    return 4;
}

int CalendarPaneState(int viewMode, int current)
{
    switch (viewMode) {
    case 0: return 10;
    case 1: return 9;
    case 2: return 8;
    default: return current;
    }
}

int ImageBasketState(const CSelectionProperties* s)
{
    if (!s || s->itemCount <= 0)
        return 19;
    if (s->itemCount == 1)
        return s->someInArchive ? 22 : s->someOnOfflineMedia ? 21 : 20;
    return s->someInArchive ? 25 : s->someOnOfflineMedia ? 24 : 23;
}

// In an archive wins over on offline media, which wins over not encodable.
int FileListState(const CSelectionProperties* s)
{
    if (!s || s->itemCount <= 0)
        return 18;
    const bool single = s->itemCount == 1;
    if (s->everyIsPlainPicture) {
        if (s->someInArchive)
            return single ? 31 : 35;
        if (s->someOnOfflineMedia)
            return single ? 30 : 34;
        if (s->someCannotBeWritten)
            return single ? 29 : 33;
        return single ? 28 : 32;
    }
    if (single && s->someIsContainer)
        return s->someInArchive ? 38 : s->someOnOfflineMedia ? 37 : 36;
    return s->someInArchive ? 41 : s->someOnOfflineMedia ? 40 : 39;
}

int PropertiesPaneState(const CSelectionProperties* s)
{
    if (!s || s->itemCount <= 0)
        return 11;
    const bool noEdit = s->someInArchive || s->someOnOfflineMedia;
    if (s->everyIsPlainPicture)
        return s->itemCount == 1 ? (noEdit ? 13 : 12) : (noEdit ? 15 : 14);
    return noEdit ? 17 : 16;
}

// ---- Routing ----

CommandTarget* CBrowser::PriorityCommandTarget() const
{
    return propertiesPane_;
}

// The innermost window wins: a control inside a pane is the pane's.
int CBrowser::GetFocusedPaneKind() const
{
    const std::pair<QWidget*, int> panes[] = {
        {list_ ? list_->ListWindow() : nullptr, kFileListPane},    {folderPane_, kFolderPane}, {categoryPane_, kCategoryPane},
        {basketPane_, kImageBasketPane}, {calendarPane_, kCalendarPane}, {searchPane_, kSearchPane},
        {propertiesPane_, kPropertiesPane},
    };
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        for (const auto& [pane, kind] : panes)
            if (pane && pane == w)
                return kind;
    return kNoPane;
}

CSelectionProperties* CBrowser::GetFocusedSelectionProperties()
{
    switch (GetFocusedPaneKind()) {
    case kFolderPane: return folderPane_->GetSelectionProperties();
    case kCategoryPane: return categoryPane_->GetSelectionProperties();
    case kImageBasketPane: return basketPane_->GetSelectionProperties();
    default: return list_->GetSelectionProperties();
    }
}

void CBrowser::UpdateCommandState()
{
    const int current = taskPane_->GetCurrentStateId();
    int id = current;
    switch (GetFocusedPaneKind()) {
    case kFolderPane: {
        DirEntryRefCountPtr selected = folderPane_->GetSelectedEntry();
        id = FolderPaneState(folderPane_->GetSelectionProperties(), selected.GetOrNull());
        break;
    }
    case kCategoryPane:
        // Without its tree the pane has no state of its own: the current one stays.
        if (categoryPane_->GetSelectionProperties())
            id = CategoryPaneState(categoryPane_->GetSelectedItem(), BrowserString(IDS_BROWSER_CATEGORIES_HEAD));
        break;
    case kCalendarPane: id = CalendarPaneState(calendarPane_->GetViewMode(), current); break;
    case kImageBasketPane: id = ImageBasketState(basketPane_->GetSelectionProperties()); break;
    case kFileListPane: id = FileListState(list_->GetSelectionProperties()); break;
    case kSearchPane: id = 27; break;
    case kPropertiesPane: id = PropertiesPaneState(list_->GetSelectionProperties()); break;
    default: break;
    }
    taskPane_->SetState(id);
    UpdateWindowTitle();
}

// ---- Timers ----

bool CBrowser::IsTimerRunning(UINT_PTR id) const
{
    return std::find(runningTimers_.begin(), runningTimers_.end(), id) != runningTimers_.end();
}

void CBrowser::StartTimer(UINT_PTR id, UINT elapseMs)
{
    SetTimer(frame_, id, elapseMs);
    if (!IsTimerRunning(id))
        runningTimers_.push_back(id);
}

void CBrowser::StopTimer(UINT_PTR id)
{
    KillTimer(frame_, id);
    std::erase(runningTimers_, id);
}

void CBrowser::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kPendingPasteTimer:
        if (!ClipboardHoldsText(pendingPasteText_))
            FinishPendingPaste();
        break;
    case kRefreshAllTimer:
        StopTimer(kRefreshAllTimer);
        refreshAllowed_ = 1;
        break;
    case kChangedFolderTimer: {
        StopTimer(kChangedFolderTimer);
        std::vector<std::string> queue;
        queue.swap(changedFolders_);
        for (const std::string& path : queue)
            RefreshFolderIfBrowsed(path);
        break;
    }
    case kCommandStateTimer: UpdateCommandState(); break;
    case kListFocusTimer:
        StopTimer(kListFocusTimer);
        list_->FocusList();
        break;
    default: break;
    }
}
