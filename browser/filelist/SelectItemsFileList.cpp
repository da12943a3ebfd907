#include "browser/filelist/SelectItemsFileList.h"

#include "model/DataManagerContext.h"
#include "model/EntryClipboard.h"
#include "model/VirtualFolder.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A plain picture: no archive, and no format whose decoder makes it something else.
bool IsPlainPicture(const DirEntryRefCountPtr& entry)
{
    return entry && entry->IsImage() && !entry->IsArchive() && !entry->HasDecoderFlag4() && !entry->HasDecoderFlag8();
}

} // namespace

CSelectItemsFileList::CSelectItemsFileList(const CxChooseRequest* request, IBrowser* owner, QWidget* parent, int mode)
    : CHostedFileList(owner, parent), request_(request), mode_(mode)
{
    CreateControl(100);
}

// ---- Entries

bool CSelectItemsFileList::Keeps(const DirEntryRefCountPtr& entry)
{
    if (!entry)
        return false;
    if (request_ && request_->applyFilter && request_->filter)
        return !passes_ || passes_(*entry.Get());
    return mode_ == 0 || IsPlainPicture(entry);
}

void CSelectItemsFileList::FilterEntries(const CDirRefTable& source, CDirRefTable& destination)
{
    for (std::int32_t i = 0; i < source.GetCount(); ++i) {
        DirEntryRefCountPtr entry = source[i];
        if (Keeps(entry))
            destination.Add(entry);
    }
}

void CSelectItemsFileList::SetEntriesFiltered(const CDirRefTable& entries)
{
    CDirRefTable kept;
    FilterEntries(entries, kept);
    if (mode_ == 1)
        AppendEntries(kept);
    else
        SetEntries(kept);
    ReloadKeepFocus();
}

void CSelectItemsFileList::MoveSelectionTo(int target)
{
    MoveSelectionBefore(target, false);
}

void CSelectItemsFileList::MoveSelection(bool towardsStart)
{
    // The block's first item goes one place towards the start or the end of what the other
    // items leave; a block already at an end stays there.
    const std::vector<int> selected = SelectedItems();
    if (selected.empty())
        return;
    const int first = selected.front();
    const int others = GetItemCount(true) - static_cast<int>(selected.size());
    PlaceSelection(selected, towardsStart ? std::max(first - 1, 0) : std::min(first + 1, others), false);
}

DirEntryRefCountPtr CSelectItemsFileList::GetFocusedItemEntry()
{
    return GetFocusedEntry();
}

bool CSelectItemsFileList::HasSelection()
{
    return GetSelectedCount() > 0;
}

void CSelectItemsFileList::RedrawItem(int item)
{
    if (CFileListCtrl* list = GetListCtrl())
        list->RedrawItem(item, false);
}

void CSelectItemsFileList::OpenSelection()
{
    CFileListCtrl* list = GetListCtrl();
    if (!list || GetSelectedCount() != 1)
        return;
    DirEntryRefCountPtr entry = GetEntryForFetch(GetFirstSelected());
    if (entry && entry->IsContainer(true) && onOpenFolder)
        onOpenFolder(entry);
}

// ---- Drops and the list's own drag

bool CSelectItemsFileList::ReadDroppedPictures(const QMimeData* data, CDirRefTable& entries)
{
    // Every dragged item must be a plain picture, or nothing is taken.
    return ReadDroppedEntries(data, entries, IsPlainPicture);
}

void CSelectItemsFileList::TrackInsertMark(int x, int y)
{
    CFileListCtrl* list = GetListCtrl();
    if (!list)
        return;
    const int spacing = list->GetItemSpacing();
    int index = list->HitTest(POINT{x, y});
    RECT bounds{};
    if (index >= 0) {
        if (list->GetItemBounds(index, &bounds))
            index += list->IsReportOrListView() ? (y > (bounds.top + bounds.bottom) / 2 ? 1 : 0)
                                                : (x > (bounds.left + bounds.right) / 2 ? 1 : 0);
    } else if ((index = list->HitTest(POINT{x + spacing / 2, y})) >= 0) {
        if (list->GetItemBounds(index, &bounds))
            index += list->IsReportOrListView() ? (y > (bounds.top + bounds.bottom) / 2 ? 1 : 0)
                                                : (x + spacing / 2 > (bounds.left + bounds.right) / 2 ? 1 : 0);
    } else if ((index = list->HitTest(POINT{x, y - spacing / 2})) >= 0) {
        if (list->GetItemBounds(index, &bounds))
            index += list->IsReportOrListView() ? (y > bounds.top ? 1 : 0) : (x > bounds.left ? 1 : 0);
    } else {
        index = list->GetItemCount();
    }
    insertion_ = index;
    if (insertion_ != marked_) {
        DrawInsertMark(marked_, true);
        DrawInsertMark(insertion_, false);
        marked_ = insertion_;
    }
}

void CSelectItemsFileList::OnDragLeave(HWND window)
{
    CFileListControllerBase::OnDragLeave(window);
    DrawInsertMark(marked_, true);
    marked_ = -1;
}

DWORD CSelectItemsFileList::OnDragOver(HWND, const QMimeData* data, DWORD, POINT point)
{
    if (mode_ == 0)
        return DROPEFFECT_NONE;
    CDirRefTable entries;
    if (!ReadDroppedPictures(data, entries))
        return DROPEFFECT_NONE;
    TrackInsertMark(point.x, point.y);
    // Dropped files are referenced, never copied or moved.
    return DROPEFFECT_LINK;
}

bool CSelectItemsFileList::OnDrop(HWND window, const QMimeData* data, DWORD, POINT point)
{
    if (mode_ == 0)
        return false;
    DrawInsertMark(marked_, true);
    marked_ = -1;
    if (ownDrag_ && insertion_ != -1)
        return true;
    CDirRefTable dropped;
    if (!ReadDroppedPictures(data, dropped)) {
        OnDragLeave(window);
        return false;
    }
    if (insertion_ < 0)
        TrackInsertMark(point.x, point.y);
    CDirRefTable entries;
    GetEntries(entries, true);
    int at = std::clamp(insertion_, 0, static_cast<int>(entries.GetCount()));
    for (std::int32_t i = 0; i < dropped.GetCount(); ++i)
        entries.InsertAt(at++, dropped[i]);
    SetEntries(entries);
    ReloadKeepFocus();
    insertion_ = -1;
    return true;
}

int CSelectItemsFileList::OnDropEx(HWND window, const QMimeData* data, DWORD defaultEffect, DWORD, POINT point)
{
    return OnDrop(window, data, defaultEffect, point) ? int(DROPEFFECT_LINK) : 0;
}

bool CSelectItemsFileList::BeginDrag()
{
    ownDrag_ = true;
    insertion_ = -1;
    marked_ = -1;
    CDirRefTable selected;
    if (GetSelectedEntries(selected) > 0) {
        auto data = std::make_unique<DirEntriesDataObject>();
        if (data->SetEntries(selected)) {
            RunDragLoop(data.get(), data->GetAllowedEffects());
            // A drag inside the chosen list reorders it.
            if (mode_ == 1 && insertion_ != -1)
                MoveSelectionTo(insertion_);
        }
    }
    ownDrag_ = false;
    insertion_ = -1;
    marked_ = -1;
    return true;
}
