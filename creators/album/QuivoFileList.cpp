#include "creators/album/QuivoFileList.h"

#include "core/DBNotificationHandlers.h"
#include "model/DataManagerContext.h"
#include "model/EntryClipboard.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <memory>
#include <vector>

CQuivoFileList::CQuivoFileList(IBrowser* browser, QWidget* owner, const QRect& rect, bool ordering, int controlId)
    : CHostedFileList(browser, owner), owner_(owner), ordering_(ordering)
{
    setGeometry(rect);
    CreateControl(static_cast<UINT>(controlId));
}

// ---- Entries and moves

CDirRefTable CQuivoFileList::EntriesToAdd(CDataManagerContext* context, const std::vector<std::string>& paths,
                                          const std::function<bool(const DirEntryRefCountPtr&)>& accept,
                                          bool* refused)
{
    CDirRefTable listed;
    CopyEntries(listed);
    CDirRefTable added;
    *refused = false;
    const auto holds = [](const CDirRefTable& table, const DirEntryRefCountPtr& entry) {
        for (std::int32_t i = 0; i < table.GetCount(); ++i)
            if (table[i].Get() == entry.Get())
                return true;
        return false;
    };
    for (const std::string& path : paths) {
        DirEntryRefCountPtr entry = context ? context->GetEntry(path) : DirEntryRefCountPtr();
        if (!entry || !accept(entry)) {
            *refused = true;
            continue;
        }
        if (!holds(listed, entry) && !holds(added, entry))
            added.Add(entry);
    }
    return added;
}

void CQuivoFileList::SetQuivoEntries(const CDirRefTable& entries)
{
    if (ordering_)
        AppendEntries(entries);
    else
        SetEntries(entries);
    ReloadKeepFocus();
}

void CQuivoFileList::TakeFiles(const CorvantineFileTable& files)
{
    CDirRefTable entries;
    for (std::int32_t i = 0; i < files.GetCount(); ++i)
        if (files[i] && files[i]->entry)
            entries.Add(files[i]->entry);
    if (entries.GetCount() > 0)
        SetQuivoEntries(entries);
}

void CQuivoFileList::SyncFiles(CorvantineFileTable& files,
                               const std::function<CCorvantineFile*(const DirEntryRefCountPtr&)>& makeFile)
{
    CDirRefTable entries;
    CopyEntries(entries);
    SyncCorvantineFiles(files, entries, makeFile);
}

void CQuivoFileList::MoveSelectionStep(bool up)
{
    const std::vector<int> selected = SelectedItems();
    if (selected.empty())
        return;
    const int count = GetItemCount(true);
    MoveSelectionTo(up ? std::max(selected.front() - 1, 0) : std::min(selected.back() + 2, count));
}

void CQuivoFileList::MoveSelectionTo(int insertion)
{
    MoveSelectionBefore(insertion, true);
}

// ---- What the list window tells

void CQuivoFileList::OnSelectionChanged()
{
    if (owner_)
        SendMessage(WindowHandle(owner_), kSelectionChangedMessage, 0, 0);
}

void CQuivoFileList::OpenSelection()
{
    if (GetSelectedCount() != 1)
        return;
    DirEntryRefCountPtr entry = GetEntryForFetch(GetFirstSelected());
    if (!entry || !entry->IsContainer(true) || !GetBrowser())
        return;
    CDirRefTable folders;
    folders.Add(entry);
    GetBrowser()->BrowseFolders(folders, 0);
}

// ---- Drops and the list's own drag

bool CQuivoFileList::ReadDroppedPictures(const QMimeData* data, CDirRefTable& entries)
{
    // One item that is no picture refuses the whole drop.
    return ReadDroppedEntries(data, entries, [](const DirEntryRefCountPtr& entry) { return entry->IsImage(); });
}

int CQuivoFileList::FindDropIndex(POINT point)
{
    CFileListCtrl* list = GetListCtrl();
    const int spacing = list->GetItemSpacing();
    const bool rows = list->IsReportOrListView();
    RECT bounds{};
    int index = list->HitTest(point);
    if (index >= 0) {
        if (list->GetItemBounds(index, &bounds))
            index += rows ? (point.y > (bounds.top + bounds.bottom) / 2) : (point.x > (bounds.left + bounds.right) / 2);
        return index;
    }
    if ((index = list->HitTest(POINT{point.x + spacing / 2, point.y})) >= 0)
        return index;
    if ((index = list->HitTest(POINT{point.x, point.y - spacing / 2})) >= 0) {
        if (list->GetItemBounds(index, &bounds))
            index += rows ? ((bounds.top + bounds.bottom) / 2 < point.y) : ((bounds.left + bounds.right) / 2 < point.x);
        return index;
    }
    return list->GetItemCount();
}

void CQuivoFileList::OnDragLeave(HWND window)
{
    CFileListControllerBase::OnDragLeave(window);
    DrawInsertMark(markIndex_, true);
    markIndex_ = -1;
}

DWORD CQuivoFileList::OnDragOver(HWND, const QMimeData* data, DWORD, POINT point)
{
    if (!ordering_ || !GetListCtrl())
        return DROPEFFECT_NONE;
    CDirRefTable entries;
    if (!ReadDroppedPictures(data, entries))
        return DROPEFFECT_NONE;
    dropIndex_ = FindDropIndex(point);
    if (dropIndex_ != markIndex_) {
        DrawInsertMark(markIndex_, true);
        DrawInsertMark(dropIndex_, false);
        markIndex_ = dropIndex_;
    }
    // Dropped files are referenced, never copied or moved.
    return DROPEFFECT_LINK;
}

bool CQuivoFileList::OnDrop(HWND window, const QMimeData* data, DWORD, POINT point)
{
    if (!ordering_)
        return false;
    DrawInsertMark(markIndex_, true);
    markIndex_ = -1;
    // The list's own drag: the move happens when BeginDrag regains control.
    if (internalDrag_ && dropIndex_ != -1)
        return true;
    CDirRefTable dropped;
    if (!ReadDroppedPictures(data, dropped)) {
        OnDragLeave(window);
        return false;
    }
    if (dropIndex_ < 0 && GetListCtrl())
        dropIndex_ = FindDropIndex(point);
    CDirRefTable entries;
    GetEntries(entries, true);
    int at = std::clamp(dropIndex_, 0, static_cast<int>(entries.GetCount()));
    for (std::int32_t i = 0; i < dropped.GetCount(); ++i)
        entries.InsertAt(at++, dropped[i]);
    SetEntries(entries);
    ReloadKeepFocus();
    dropIndex_ = -1;
    return true;
}

int CQuivoFileList::OnDropEx(HWND window, const QMimeData* data, DWORD defaultEffect, DWORD, POINT point)
{
    if (internalDrag_ && ordering_ && dropIndex_ != -1) {
        OnDrop(window, data, defaultEffect, point);
        return int(DROPEFFECT_COPY);
    }
    return OnDrop(window, data, defaultEffect, point) ? int(DROPEFFECT_LINK) : 0;
}

bool CQuivoFileList::BeginDrag()
{
    internalDrag_ = true;
    dropIndex_ = -1;
    markIndex_ = -1;
    CDirRefTable selected;
    if (GetSelectedEntries(selected) > 0) {
        auto data = std::make_unique<DirEntriesDataObject>();
        if (data->SetEntries(selected)) {
            dragging_ = true;
            RunDragLoop(data.get(), data->GetAllowedEffects());
            dragging_ = false;
            if (dropIndex_ != -1)
                MoveSelectionTo(dropIndex_);
        }
    }
    internalDrag_ = false;
    dropIndex_ = -1;
    markIndex_ = -1;
    return true;
}
