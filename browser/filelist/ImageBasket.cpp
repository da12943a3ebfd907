#include "browser/filelist/ImageBasket.h"

#include "browser/filelist/FileListControl.h"
#include "browser/filelist/FileListResources.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/DataManagerContext.h"
#include "model/EntryClipboard.h"
#include "model/EntrySelection.h"
#include "model/EntryTree.h"
#include "model/VirtualFolder.h"
#include "platform/base/Debug.h"
#include "platform/ui/Dialogs.h"

#include <QMouseEvent>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// The basket takes every dropped file that has an entry.
bool AnyEntry(const DirEntryRefCountPtr&)
{
    return true;
}

} // namespace

CImageBasket::CImageBasket(IBrowser* browser, QWidget* parent) : CHostedFileList(browser, parent)
{
    setObjectName(QStringLiteral("ImageBasket"));
    SetFullPathTips(true);
    SetFixedSizeFetch(true);
    if (CreateControl(100))
        Control()->SetEmptyTextId(int(IDS_BASKET_EMPTY_TEXT));
}

// ---- The entries

bool CImageBasket::FindEntry(const DirEntryRefCountPtr& entry, int* item)
{
    if (!entry)
        return false;
    if (FindItemById(entry->GetSerial(), item))
        return true;
    const std::string path = entry->GetPath();
    for (int i = 0, count = GetItemCount(true); i < count; ++i) {
        DirEntryRefCountPtr held = GetEntryForFetch(i);
        if (held && held->GetPath() == path) {
            *item = i;
            return true;
        }
    }
    return false;
}

void CImageBasket::AddEntries(const CDirRefTable& entries)
{
    CDirRefTable added;
    std::set<std::string> adding;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        const DirEntryRefCountPtr& entry = entries.GetAtOrNull(i);
        int item = -1;
        if (!entry || FindEntry(entry, &item) || !adding.insert(entry->GetPath()).second)
            continue;
        added.Add(entry);
    }
    AppendEntries(added);
    ReloadKeepFocus();
    std::vector<LONG> keys;
    for (std::int32_t i = 0; i < added.GetCount(); ++i)
        keys.push_back(added.GetAtOrNull(i)->GetSerial());
    if (!keys.empty())
        SelectEntries(keys);
    OnSelectionChanged();
}

bool CImageBasket::Contains(const CDirRefTable& entries)
{
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        int item = -1;
        if (!FindEntry(entries.GetAtOrNull(i), &item))
            return false;
    }
    return true;
}

void CImageBasket::ReloadClamped(int focused)
{
    focused = std::min(focused, GetItemCount(true) - 1);
    if (CFileListCtrl* list = GetListCtrl())
        list->Reload(std::max(focused, 0));
    CDirRefTable selected;
    GetSelectedEntries(selected);
    ComputeEntrySelection(selection_, selected);
}

void CImageBasket::RemoveSelected()
{
    CFileListCtrl* list = GetListCtrl();
    if (!list)
        return;
    const int focused = list->GetFocusedItem();
    CDirRefTable entries;
    GetEntries(entries, true);
    for (std::int32_t i = entries.GetCount() - 1; i >= 0; --i)
        if (list->IsItemSelected(i))
            entries.RemoveAt(i);
    SetEntries(entries);
    ReloadClamped(focused);
}

void CImageBasket::RemoveEntries(const CDirRefTable& gone)
{
    std::set<std::string> paths;
    for (std::int32_t i = 0; i < gone.GetCount(); ++i)
        if (gone.GetAtOrNull(i))
            paths.insert(gone.GetAtOrNull(i)->GetPath());
    CDirRefTable entries;
    GetEntries(entries, true);
    bool matched = false;
    for (std::int32_t i = entries.GetCount() - 1; i >= 0; --i)
        if (paths.count(entries.GetAtOrNull(i)->GetPath())) {
            entries.RemoveAt(i);
            matched = true;
        }
    if (!matched)
        return;
    const int focused = GetListCtrl() ? GetListCtrl()->GetFocusedItem() : 0;
    SetEntries(entries);
    ReloadClamped(focused);
}

void CImageBasket::RemovePaths(const std::vector<std::string>& paths)
{
    const std::set<std::string> gone(paths.begin(), paths.end());
    CDirRefTable entries;
    GetEntries(entries, true);
    for (std::int32_t i = entries.GetCount() - 1; i >= 0; --i)
        if (gone.count(entries.GetAtOrNull(i)->GetPath()))
            entries.RemoveAt(i);
    SetEntries(entries);
    ReloadKeepFocus();
}

bool CImageBasket::ConfirmRemoveAll()
{
    return MessageBox(GetListCtrl() ? GetListCtrl()->GetSafeHwnd() : nullptr, FileListString(IDS_BASKET_REMOVE_ALL),
                      FileListString(IDS_IMAGE_BASKET), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CImageBasket::RemoveSelectedOrAll()
{
    if (GetSelectedCount() > 0) {
        RemoveSelected();
        return;
    }
    if (!ConfirmRemoveAll())
        return;
    ClearEntries();
    if (CFileListCtrl* list = GetListCtrl())
        list->Reload(0);
}

void CImageBasket::OptionsUpdated()
{
    OutputDebugString("CImageBasket::OptionsUpdated\n");
    if (CFileListCtrl* list = GetListCtrl()) {
        list->UpdateColumnHeaders(true);
        list->OptionsChanged();
        list->Reload(0);
    }
}

void CImageBasket::MoveSelectedTo(int position)
{
    CFileListCtrl* list = GetListCtrl();
    if (!list)
        return;
    CDirRefTable entries;
    GetEntries(entries, true);
    std::vector<LONG> keys;
    CDirRefTable moved;
    for (std::int32_t i = entries.GetCount() - 1; i >= 0; --i) {
        if (!list->IsItemSelected(i))
            continue;
        moved.InsertAt(0, entries.GetAtOrNull(i));
        entries.RemoveAt(i);
        if (i < position)
            --position;
    }
    position = std::clamp(position, 0, static_cast<int>(entries.GetCount()));
    for (std::int32_t i = 0; i < moved.GetCount(); ++i) {
        entries.InsertAt(position + i, moved.GetAtOrNull(i));
        keys.push_back(moved.GetAtOrNull(i)->GetSerial());
    }
    SetEntries(entries);
    list->Reload(0);
    SelectEntries(keys);
}

// ---- Observer

bool CImageBasket::Update(Observable*, void* hint)
{
    auto* notice = static_cast<BrowserNotification*>(hint);
    if (!notice)
        return false;
    switch (notice->code) {
    case 15: {
        std::vector<std::string> paths;
        if (const auto* list = reinterpret_cast<const StringTable*>(notice->value))
            for (std::int32_t i = 0; i < list->GetCount(); ++i)
                if (const char* path = list->GetAtOrNull(i))
                    paths.emplace_back(path);
        RemovePaths(paths);
        return false;
    }
    case 16:
        if (notice->entries)
            for (std::int32_t i = 0; i < notice->entries->GetCount(); ++i)
                if (const DirEntryRefCountPtr& entry = notice->entries->GetAtOrNull(i))
                    OnThumbnailArrived(entry->GetSerial());
        RequestVisibleThumbnails();
        return true;
    case 32:
        if (notice->value & (0x40 | 0x200 | 0x1000))
            OptionsUpdated();
        return false;
    default:
        return false;
    }
}

// ---- The list's operations

void CImageBasket::OnListSetFocus()
{
    if (GetBrowser())
        GetBrowser()->NotifyFocusedBasketEntry(CDirRefTable());
}

void CImageBasket::OnSelectionChanged()
{
    CDirRefTable selected;
    GetSelectedEntries(selected);
    ComputeEntrySelection(selection_, selected);
    if (GetBrowser())
        GetBrowser()->NotifyFocusedBasketEntry(CDirRefTable());
}

void CImageBasket::OpenSelection()
{
    if (GetSelectedCount() <= 0 || !GetBrowser())
        return;
    CDirRefTable all;
    GetEntries(all, true);
    const int focused = GetListCtrl() ? GetListCtrl()->GetFocusedItem() : 0;
    GetBrowser()->OpenEntries(all, std::max(focused, 0), 1, 0, 0);
}

COLORREF CImageBasket::GetSchemeColor2(int item)
{
    return item < GetItemCount(true) ? RGB(255, 0, 0) : CFileListControllerBase::GetSchemeColor2(item);
}

// ---- Drops and the basket's own drag

void CImageBasket::OnDragLeave(HWND window)
{
    CFileListControllerBase::OnDragLeave(window);
    DrawInsertMark(previousInsertion_, true);
    insertion_ = -1;
    previousInsertion_ = -1;
}

DWORD CImageBasket::OnDragOver(HWND, const QMimeData* data, DWORD, POINT point)
{
    CDirRefTable entries;
    if (!ReadDroppedEntries(data, entries, AnyEntry))
        return DROPEFFECT_NONE;
    DWORD effect = Contains(entries) ? DROPEFFECT_NONE : DROPEFFECT_LINK;
    TrackInsertMark(point.x, point.y);
    if (insertion_ != -1 && ownDrag_)
        effect = DROPEFFECT_LINK;
    return effect;
}

void CImageBasket::TrackInsertMark(int x, int y)
{
    CFileListCtrl* list = GetListCtrl();
    if (!ownDrag_ || !list) {
        insertion_ = -1;
        return;
    }
    const int spacing = list->GetItemSpacing();
    int index = list->HitTest(POINT{x, y});
    if (index < 0)
        index = list->HitTest(POINT{x + spacing / 2, y});
    if (index < 0)
        index = list->HitTest(POINT{x, y - spacing / 2});
    if (index < 0) {
        index = list->GetItemCount();
    } else {
        RECT bounds{};
        if (list->GetItemBounds(index, &bounds)) {
            if (list->IsReportOrListView())
                index += y > (bounds.top + bounds.bottom) / 2 ? 1 : 0;
            else
                index += x > (bounds.left + bounds.right) / 2 ? 1 : 0;
        }
    }
    insertion_ = index;
    if (insertion_ != previousInsertion_) {
        DrawInsertMark(previousInsertion_, true);
        DrawInsertMark(insertion_, false);
        previousInsertion_ = insertion_;
    }
}

bool CImageBasket::OnDrop(HWND window, const QMimeData* data, DWORD, POINT)
{
    DrawInsertMark(previousInsertion_, true);
    if (ownDrag_ && insertion_ != -1)
        return true;
    CDirRefTable entries;
    if (ReadDroppedEntries(data, entries, AnyEntry)) {
        AddEntries(entries);
        return true;
    }
    OnDragLeave(window);
    return false;
}

int CImageBasket::OnDropEx(HWND window, const QMimeData* data, DWORD defaultEffect, DWORD, POINT point)
{
    return OnDrop(window, data, defaultEffect, point) ? int(defaultEffect) : 0;
}

bool CImageBasket::BeginDrag()
{
    ownDrag_ = 1;
    insertion_ = -1;
    previousInsertion_ = -1;
    CDirRefTable selected;
    if (GetSelectedEntries(selected) > 0) {
        auto data = std::make_unique<DirEntriesDataObject>();
        if (data->SetEntries(selected)) {
            RunDragLoop(data.get(), data->GetAllowedEffects());
            if (insertion_ != -1)
                MoveSelectedTo(insertion_);
        }
    }
    ownDrag_ = 0;
    insertion_ = -1;
    previousInsertion_ = -1;
    return true;
}

// ---- The window

void CImageBasket::focusInEvent(QFocusEvent* event)
{
    if (Control())
        Control()->SetFocus();
    QWidget::focusInEvent(event);
}

void CImageBasket::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        QWidget::mousePressEvent(event);
}
