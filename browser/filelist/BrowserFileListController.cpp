#include "browser/filelist/BrowserFileListController.h"

#include "browser/filelist/FileListControl.h"
#include "core/AlphaBitmaps.h"
#include "core/DBRecords.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/Category.h"
#include "model/EntrySelection.h"
#include "model/EntryTree.h"
#include "platform/base/Debug.h"
#include "platform/ui/Window.h"

#include <QWidget>

#include <algorithm>

namespace {

// The notification codes the list answers.
enum : int {
    kEntriesInserted = 14,
    kPathsRemoved = 15,
    kEntriesReapplied = 16,
    kEntriesUpdated = 17,
    kFetchAgain = 20,
    kFetchAgainToo = 30,
    kListCleared = 28,
    kBrowseEnded = 29,
    kOptionsChanged = 32,
    kLastBatch = 33,
    kFurtherBatch = 34,
};

bool IsResetCode(int code)
{
    switch (code) {
    case 18:
    case 21:
    case 26:
    case 38:
    case 39:
    case 40:
    case 41:
        return true;
    default:
        return false;
    }
}

// Any of the browsed folders counts, not only a single one; the folders are compared as the
// view filter compares them when it takes a folder's new entries into its results.
bool IsFilterFolder(IBrowser& browser, const DirEntryRefCountPtr& folder)
{
    CDirRefTable folders;
    std::vector<CCategory> categories;
    std::vector<CCalendarDateRange> ranges;
    browser.GetFilterSelection(folders, categories, ranges);
    for (std::int32_t i = 0; i < folders.GetCount(); ++i)
        if (folders.GetAtOrNull(i)->IsSame(folder))
            return true;
    return false;
}

} // namespace

CFileListController::CFileListController(IBrowser* browser) : CFileListControllerBase(browser, 1)
{
    selection_.Preset(0, 1, 1, 1, 1, 0, 0, 0);
    // The fetch thread sizes thumbnails by the option "ThumbWidth".
    SetFixedSizeFetch(false);
}

CFileListController::~CFileListController()
{
    // The thumbnail thread calls this list's own functions: it ends before they are gone.
    StopFetchThread(INFINITE);
    for (HBITMAP& bitmap : bitmaps_) {
        if (bitmap)
            DeleteObject(bitmap);
        bitmap = nullptr;
    }
    SetListCtrl(nullptr);
    delete control_.data();
}

FileListControl* CFileListController::GetListControl() const
{
    return control_.data();
}

bool CFileListController::CreateViews(QWidget* parent)
{
    auto* control = new FileListControl();
    if (!control->Create(parent, 110, this, false)) {
        delete control;
        return false;
    }
    control_ = control;
    SetListCtrl(control);
    // The list goes with its parent when the frame closes first: the controller forgets it.
    CFileListCtrl* asList = control;
    QObject::connect(control, &QObject::destroyed, [this, asList] {
        if (GetListCtrl() == asList)
            SetListCtrl(nullptr);
    });
    SetViewMode(GetViewMode());
    HINSTANCE module = OverlayIconModule();
    const UINT icons[11] = {IDI_OVERLAY_RATING1,     IDI_OVERLAY_RATING1 + 1, IDI_OVERLAY_RATING1 + 2,
                            IDI_OVERLAY_RATING1 + 3, IDI_OVERLAY_RATING1 + 4, IDI_OVERLAY_METADATA,
                            IDI_OVERLAY_CATEGORIES,  IDI_OVERLAY_AUDIO,       IDI_OVERLAY_AUDIO_PLAYING,
                            IDI_OVERLAY_OFFLINE,     IDI_OVERLAY_EXCLUDED};
    for (int i = 0; i < 11; ++i)
        bitmaps_[std::size_t(i)] = LoadIconAsAlphaBitmap(module, icons[i], 16, 16, false);
    LayoutOverlayRects();
    ReloadKeepFocus();
    return true;
}

// ---- Notifications

bool CFileListController::Update(Observable* observable, void* hint)
{
    return OnNotify(observable, hint) != 0;
}

int CFileListController::OnNotify(Observable*, void* hint)
{
    auto* notice = static_cast<BrowserNotification*>(hint);
    if (!notice)
        return 0;
    CFileListCtrl* list = GetListCtrl();
    const int code = notice->code;
    if (IsResetCode(code)) {
        ResetList();
        return 0;
    }
    switch (code) {
    case kEntriesInserted: {
        // The folder whose new entries follow travels in the second handle.
        if (!notice->entry2 || !GetBrowser() || !IsFilterFolder(*GetBrowser(), notice->entry2))
            return 1;
        RefillFromFilter(true);
        if (notice->value && notice->entries) {
            std::vector<LONG> ids;
            for (std::int32_t i = 0; i < notice->entries->GetCount(); ++i)
                ids.push_back(notice->entries->GetAtOrNull(i)->GetSerial());
            SelectEntries(ids);
        }
        return 1;
    }
    case kPathsRemoved:
        RemovePaths(reinterpret_cast<const StringTable*>(notice->value));
        return 1;
    case kEntriesReapplied:
    case kEntriesUpdated:
        if (notice->entries)
            RedrawEntries(*notice->entries);
        if (code == kEntriesReapplied)
            RequestVisibleThumbnails();
        return 1;
    case kFetchAgain:
    case kFetchAgainToo:
        if (list)
            list->ShowBusyIndicator(false);
        RefillFromFilter(false);
        if (list) {
            list->Reload(0);
            list->UpdateColumnHeaders(false);
            UpdateWindow(list->GetSafeHwnd());
        }
        return 0;
    case kListCleared:
        if (list)
            list->ShowBusyIndicator(true);
        ClearEntries();
        if (list)
            list->Reload(0);
        return 0;
    case kBrowseEnded:
        if (list) {
            list->ShowBusyIndicator(false);
            list->Reload(0);
        }
        return 0;
    case kOptionsChanged: {
        const auto flags = static_cast<DWORD>(notice->value);
        if ((flags & 0x1E00) || (flags & 0x48))
            OptionsUpdated(flags);
        else if (flags & 0x100)
            InvalidateList();
        return 1;
    }
    case kLastBatch:
    case kFurtherBatch:
        AppendBatch(reinterpret_cast<const CDirRefTable*>(notice->value), code == kLastBatch);
        return 0;
    default:
        return 0;
    }
}

void CFileListController::ResetList()
{
    if (CFileListCtrl* list = GetListCtrl()) {
        list->CancelLabelEdit();
        list->ScrollToOrigin();
        list->EnsureVisible(0);
    }
    ClearEntries();
    if (CFileListCtrl* list = GetListCtrl()) {
        list->Reload(0);
        list->ShowBusyIndicator(true);
    }
}

void CFileListController::RefillFromFilter(bool keepFocus)
{
    CDirRefTable entries;
    CopyFilterEntries(entries);
    SetEntries(entries);
    if (keepFocus)
        ReloadKeepFocus();
}

void CFileListController::CopyFilterEntries(CDirRefTable& out)
{
    if (GetBrowser())
        GetBrowser()->GetEntries(4, out, 0);
}

void CFileListController::ReloadFromViewFilter()
{
    RefillFromFilter(true);
}

// A browse's first batch (a further batch with the flag clear, or a single last batch)
// replaces the entries; later batches append. Appending indexes only the new entries, so the
// work of a batch grows with the batch.
void CFileListController::AppendBatch(const CDirRefTable* batch, bool last)
{
    CFileListCtrl* list = GetListCtrl();
    // A further batch after the first one only adds rows to those the list counted.
    const bool appending = batch_ != 0 && !last;
    if (last)
        SetBrowseOrder(true);
    if (!batch_) {
        ClearEntries();
        if (list)
            list->ShowBusyIndicator(false);
    }
    if (last) {
        if (list)
            list->UpdateColumnHeaders(false);
    } else {
        batch_ = 1;
    }
    if (batch)
        AppendEntries(*batch);
    if (list && appending)
        list->UpdateItemCountAppended();
    else if (list)
        list->UpdateItemCount();
    if (last) {
        // The total comes from the frame's size worker (SetTotalSize), which counts these entries.
        selectionSize_ = 0;
        InvalidateList();
        batch_ = 0;
    }
}

// Removes, for each path, the last entry with exactly that path (paths differ by case on
// this system), keeping the focus on the item it was on.
void CFileListController::RemovePaths(const StringTable* paths)
{
    CFileListCtrl* list = GetListCtrl();
    int focused = list ? list->GetFocusedItem() : -1;
    if (paths) {
        CDirRefTable entries;
        GetEntries(entries, true);
        for (std::int32_t p = 0; p < paths->GetCount(); ++p) {
            const char* path = paths->GetAtOrNull(p);
            if (!path)
                continue;
            for (std::int32_t i = entries.GetCount() - 1; i >= 0; --i) {
                if (entries.GetAtOrNull(i)->GetPath() != path)
                    continue;
                entries.RemoveAt(i);
                if (i < focused && focused > 0)
                    --focused;
                break;
            }
        }
    }
    RefillFromFilter(true);
    if (!list)
        return;
    focused = std::min(focused, GetItemCount(true) - 1);
    if (focused >= 0) {
        list->SetItemSelected(focused, true);
        list->SetFocusedItem(focused);
    }
    InvalidateList();
}

// ---- Commands

void CFileListController::DeleteSelection()
{
    CDirRefTable selected;
    if (GetSelectedEntries(selected) > 0)
        DeleteEntries(selected, false, false);
}

bool CFileListController::BeginRename()
{
    const int item = GetFirstSelected();
    return item >= 0 && GetListCtrl() && GetListCtrl()->EditLabel(item);
}

void CFileListController::SetViewMode(int mode)
{
    CFileListCtrl* list = GetListCtrl();
    const int focused = list ? list->GetFocusedItem() : -1;
    if (COptions* options = GetOptions()) {
        LockHolder<CFileListOptions> fileList(options->GetFileListOptions());
        if (fileList.Get())
            fileList->flStyle = mode;
    }
    if (list)
        list->ApplyViewMode();
    LayoutOverlayRects();
    if (list && focused >= 0)
        list->EnsureVisible(focused);
}

void CFileListController::UpdateSelectionProperties()
{
    CDirRefTable selected;
    GetSelectedEntries(selected);
    ComputeEntrySelection(selection_, selected);
}

void CFileListController::ComputeTotalSize()
{
    selectionSize_ = 0;
    totalSize_ = 0;
    CDirRefTable entries;
    GetEntries(entries, true);
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        double size = 0;
        if (entries.GetAtOrNull(i)->GetSize(&size, 0) && size > 0)
            totalSize_ += static_cast<std::uint64_t>(size);
    }
}

void CFileListController::ComputeSelectionSize(const CDirRefTable& entries)
{
    selectionSize_ = 0;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        double size = 0;
        if (entries.GetAtOrNull(i)->GetSize(&size, 0) && size > 0)
            selectionSize_ += static_cast<std::uint64_t>(size);
    }
}

void CFileListController::RedrawEntries(const CDirRefTable& entries)
{
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (const DirEntryRefCountPtr& entry = entries.GetAtOrNull(i))
            OnThumbnailArrived(entry->GetSerial());
}

void CFileListController::InvalidateList()
{
    if (GetListCtrl())
        GetListCtrl()->RedrawWindow();
}

void CFileListController::ClearCutMarks()
{
    if (GetListCtrl())
        GetListCtrl()->ClearItemStates(LVIS_CUT, false);
}

void CFileListController::OptionsUpdated(DWORD flags)
{
    OutputDebugString("CFileListController::OptionsUpdated\n");
    if (CFileListCtrl* list = GetListCtrl()) {
        list->OptionsChanged();
        list->Reload(0);
    }
    if (flags & 0x40000) {
        CDirRefTable entries;
        GetEntries(entries, true);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            entries.GetAtOrNull(i)->GetAssetID(2);
    }
}

// ---- What the list tells

void CFileListController::ZoomThumbnails(bool larger)
{
    COptions* options = GetOptions();
    if (!options)
        return;
    {
        LockHolder<CThumbnailOptions> thumbs(options->GetThumbnailOptions());
        if (!thumbs.Get())
            return;
        thumbs->thumbWidth = std::max(25, thumbs->thumbWidth + (larger ? 20 : -20));
    }
    if (GetListCtrl())
        GetListCtrl()->ApplyViewMode();
    LayoutOverlayRects();
}

void CFileListController::OnListSetFocus()
{
    CDirRefTable selected;
    GetSelectedEntries(selected);
    if (GetBrowser())
        GetBrowser()->NotifyFocusedBasketEntry(selected);
}

void CFileListController::OnSelectionChanged()
{
    UpdateSelectionProperties();
    CDirRefTable selected;
    GetSelectedEntries(selected);
    ComputeSelectionSize(selected);
    if (GetBrowser())
        GetBrowser()->NotifyFocusedBasketEntry(selected);
}

void CFileListController::OnHotItemChanged(int, int item)
{
    if (GetBrowser())
        GetBrowser()->SetHotEntry(item >= 0 ? GetEntryForFetch(item) : DirEntryRefCountPtr());
}

void CFileListController::OnColumnClick(int column)
{
    int sorted = -1;
    if (GetSortColumn(&sorted) && sorted == column) {
        SetSortReversed(!IsSortReversed());
    } else {
        SetSortColumn(column);
        SetSortReversed(false);
    }
    if (GetBrowser())
        GetBrowser()->SetViewModeWaiting(0);
    if (GetListCtrl())
        GetListCtrl()->UpdateColumnHeaders(false);
    RebuildIndex();
}

bool CFileListController::ShowShortcutOverlay()
{
    COptions* options = GetOptions();
    if (!options)
        return true;
    LockHolder<CThumbnailOptions> thumbs(options->GetThumbnailOptions());
    return thumbs.Get() ? thumbs->GetOverlayFlag(7) != 0 : true;
}
