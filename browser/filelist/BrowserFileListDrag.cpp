// Dragging in the browser's file list: drops into folders (a file item stands for the folder
// the browser shows), and reordering the items of a folder with its own order.

#include "browser/filelist/BrowserFileListController.h"

#include "browser/filelist/FileListControl.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// A drag that has not left this square around the press point marks no insertion.
constexpr int kReorderDeadZone = 25;

} // namespace

int InsertionIndexAt(CFileListCtrl& list, POINT point)
{
    auto pastMiddle = [&](int item) {
        RECT bounds{};
        if (!list.GetItemBounds(item, &bounds))
            return item;
        if (list.IsReportOrListView())
            return point.y > (bounds.top + bounds.bottom) / 2 ? item + 1 : item;
        return point.x > (bounds.left + bounds.right) / 2 ? item + 1 : item;
    };
    int item = list.HitTest(point);
    if (item >= 0)
        return pastMiddle(item);
    const int spacing = list.GetItemSpacing();
    item = list.HitTest(POINT{point.x + spacing / 2, point.y});
    if (item >= 0)
        return item;
    item = list.HitTest(POINT{point.x, point.y - spacing / 2});
    if (item >= 0)
        return pastMiddle(item);
    return list.GetItemCount();
}

std::vector<int> ReorderedItems(int count, const std::vector<int>& selected, int p)
{
    std::vector<int> order;
    std::vector<bool> moving(static_cast<std::size_t>(std::max(count, 0)), false);
    for (int item : selected)
        if (item >= 0 && item < count)
            moving[std::size_t(item)] = true;
    for (int item = 0; item < count; ++item) {
        if (!moving[std::size_t(item)])
            order.push_back(item);
        else if (item < p)
            --p;
    }
    p = std::clamp(p, 0, static_cast<int>(order.size()));
    std::vector<int> moved;
    for (int item = 0; item < count; ++item)
        if (moving[std::size_t(item)])
            moved.push_back(item);
    order.insert(order.begin() + p, moved.begin(), moved.end());
    return order;
}

bool CFileListController::SinglePlainFolder()
{
    return GetBrowser() && GetBrowser()->GetFilterStateWord() != 0;
}

void CFileListController::OnDragLeave(HWND window)
{
    CFileListControllerBase::OnDragLeave(window);
    DrawInsertMark(marked_, true);
    insertion_ = -1;
    marked_ = -1;
}

DWORD CFileListController::OnDragOver(HWND window, const QMimeData* data, DWORD keys, POINT point)
{
    const DWORD effect = CFileListControllerBase::OnDragOver(window, data, keys, point);
    CFileListCtrl* list = GetListCtrl();
    if (!ownDrag_ || effect != 0 || !SinglePlainFolder() || !list) {
        insertion_ = -1;
        return effect;
    }
    const POINT press = list->GetLastPressPoint();
    if (std::abs(point.x - press.x) < kReorderDeadZone && std::abs(point.y - press.y) < kReorderDeadZone)
        return 0;
    insertion_ = InsertionIndexAt(*list, point);
    if (marked_ != insertion_) {
        DrawInsertMark(marked_, true);
        DrawInsertMark(insertion_, false);
        marked_ = insertion_;
    }
    return DROPEFFECT_MOVE;
}

bool CFileListController::OnDrop(HWND window, const QMimeData* data, DWORD effect, POINT point)
{
    DrawInsertMark(marked_, true);
    if (ownDrag_ && insertion_ != -1)
        return true;
    IBrowser* browser = GetBrowser();
    if (browser)
        browser->StopFolderWatch();
    const bool dropped = CFileListControllerBase::OnDrop(window, data, effect, point);
    if (browser)
        browser->StartFolderWatch();
    if (dropped && browser && (effect == DROPEFFECT_MOVE || effect == DROPEFFECT_COPY)) {
        DirEntryRefCountPtr target = HitTestDropTarget(&point, -1);
        if (effect == DROPEFFECT_MOVE) {
            std::vector<std::string> gone;
            for (std::int32_t i = 0; i < DroppedEntries().GetCount(); ++i) {
                const std::string path = DroppedEntries().GetAtOrNull(i)->GetPath();
                if (!files::Exists(path))
                    gone.push_back(path);
            }
            if (!gone.empty())
                browser->BrowseEntryList(gone);
        }
        if (target)
            browser->UpdateEntry(target, CreatedEntries(), 1);
        if (SourceEntries().GetCount() > 0)
            browser->NotifyEntriesChanged(SourceEntries());
        browser->ScanCurrentFolder();
    }
    CreatedEntries().RemoveAll();
    DroppedEntries().RemoveAll();
    SourceEntries().RemoveAll();
    return dropped;
}

int CFileListController::OnDropEx(HWND window, const QMimeData* data, DWORD defaultEffect, DWORD allowedEffects,
                                  POINT point)
{
    if (insertion_ != -1)
        return OnDrop(window, data, defaultEffect, point) ? int(defaultEffect) : 0;
    return CFileListControllerBase::OnDropEx(window, data, defaultEffect, allowedEffects, point);
}

void CFileListController::SetDropHighlight(int item)
{
    CFileListCtrl* list = GetListCtrl();
    if (!list)
        return;
    if (highlighted_ >= 0)
        list->SetItemState(highlighted_, LVIS_DROPHILITED, 0);
    highlighted_ = item;
    if (item >= 0)
        list->SetItemState(item, LVIS_DROPHILITED, LVIS_DROPHILITED);
}

// A drop on a file item (or beside the items) reaches the folder the browser shows, when it
// shows a single one.
DirEntryRefCountPtr CFileListController::HitTestDropTarget(const POINT* point, int effect)
{
    CFileListCtrl* list = GetListCtrl();
    if (!point) {
        SetDropHighlight(-1);
        return {};
    }
    const int item = list ? list->HitTest(*point) : -1;
    DirEntryRefCountPtr target = item >= 0 ? GetEntryForFetch(item) : DirEntryRefCountPtr();
    const bool onContainer = target && target->IsContainer(true, true);
    if (!onContainer) {
        target = {};
        if (GetBrowser())
            GetBrowser()->GetSingleFilterFolder(&target);
        if (list)
            list->ClearItemStates(LVIS_DROPHILITED, true);
    }
    if (effect != -1 && item != highlighted_)
        SetDropHighlight(effect != 0 && onContainer ? item : -1);
    return target;
}

DWORD CFileListController::RunDragLoop(QMimeData* data, DWORD allowedEffects)
{
    return RunDragFrom(control_, data, allowedEffects);
}

bool CFileListController::BeginDrag()
{
    ownDrag_ = 1;
    insertion_ = -1;
    marked_ = -1;
    CDirRefTable selected;
    if (GetSelectedEntries(selected) > 0) {
        if (GetBrowser())
            GetBrowser()->RefreshPreview();
        auto data = std::make_unique<DirEntriesDataObject>();
        if (data->SetEntries(selected)) {
            inDragLoop_ = 1;
            RunDragLoop(data.get(), data->GetAllowedEffects());
            inDragLoop_ = 0;
            if (insertion_ != -1 && SinglePlainFolder())
                ReorderSelection(insertion_);
        }
    }
    ownDrag_ = 0;
    insertion_ = -1;
    marked_ = -1;
    return true;
}

void CFileListController::ReorderSelection(int insertion)
{
    CDirRefTable entries;
    GetEntries(entries, true);
    const int count = entries.GetCount();
    std::vector<int> selected;
    std::vector<LONG> ids;
    CFileListCtrl* list = GetListCtrl();
    for (int item = 0; list && item < count; ++item)
        if (list->IsItemSelected(item)) {
            selected.push_back(item);
            ids.push_back(entries.GetAtOrNull(item)->GetSerial());
        }
    if (selected.empty())
        return;
    CDirRefTable reordered;
    for (int item : ReorderedItems(count, selected, insertion))
        reordered.Add(entries.GetAtOrNull(item));
    SetEntries(reordered);
    for (std::int32_t i = 0; i < reordered.GetCount(); ++i)
        reordered.GetAtOrNull(i)->SetSortOrder(i + 1, true);
    if (IBrowser* browser = GetBrowser()) {
        CDirRefTable moved;
        for (int item : selected)
            moved.Add(entries.GetAtOrNull(item));
        browser->CollectEntryIds(moved);
        browser->ResetDetailsView();
    }
}
