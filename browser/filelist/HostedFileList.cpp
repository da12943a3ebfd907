#include "browser/filelist/HostedFileList.h"

#include "browser/filelist/FileListControl.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/DataManagerContext.h"
#include "model/EntryClipboard.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Dialogs.h"

#include <QResizeEvent>

#include <algorithm>

void EnableSelectionButtons(CFileListControllerBase* list, QWidget* window, int removeId, int towardsStartId,
                            int towardsEndId)
{
    const bool some = list && list->GetSelectedCount() > 0;
    EnableDlgItem(window, removeId, some);
    EnableDlgItem(window, towardsStartId, some && !list->IsFirstItemSelected());
    EnableDlgItem(window, towardsEndId, some && !list->IsLastItemSelected());
}

CHostedFileList::CHostedFileList(IBrowser* browser, QWidget* parent)
    : QWidget(parent), CFileListControllerBase(browser, 0)
{
}

CHostedFileList::~CHostedFileList()
{
    // The thumbnail thread calls the derived list's functions: it ends before they are gone.
    StopFetchThread(INFINITE);
    if (control_) {
        SetListCtrl(nullptr);
        delete control_;
        control_ = nullptr;
    }
}

bool CHostedFileList::CreateControl(UINT controlId)
{
    control_ = new FileListControl();
    if (!control_->Create(this, controlId, this, false)) {
        delete control_;
        control_ = nullptr;
        return false;
    }
    control_->setGeometry(0, 0, width(), height());
    SetListCtrl(control_);
    return true;
}

SIZE CHostedFileList::GetThumbCellSize()
{
    SIZE size{80, 60};
    if (COptions* options = GetOptions()) {
        LockHolder<CThumbnailOptions> thumbs(options->GetThumbnailOptions());
        if (thumbs.Get())
            thumbs->GetThumbnailSize(&size, true);
    }
    return size;
}

SharedDib* CHostedFileList::GetItemThumbnailState(int item, int flag)
{
    if (SharedDib* state = CFileListControllerBase::GetItemThumbnailState(item, flag))
        return state;
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    SharedDib* thumbnail = nullptr;
    if (!entry || !entry->GetThumbnail(entry, &thumbnail, 1, 0, true))
        return nullptr;
    return thumbnail;
}

bool CHostedFileList::ReadDroppedEntries(const QMimeData* data, CDirRefTable& entries,
                                         const std::function<bool(const DirEntryRefCountPtr&)>& accept)
{
    DropDataReader reader;
    reader.ReadFormats(data);
    if (!reader.HasFiles() || !reader.CollectEntries(false, false))
        return false;
    CDataManagerContext* context = GetDataContext();
    for (const std::string& path : reader.GetFiles()) {
        DirEntryRefCountPtr entry = context ? context->GetEntry(path) : DirEntryRefCountPtr();
        if (!entry || !accept(entry))
            return false;
        entries.Add(entry);
    }
    return entries.GetCount() > 0;
}

std::vector<int> CHostedFileList::SelectedItems()
{
    std::vector<int> selected;
    CFileListCtrl* list = GetListCtrl();
    const int count = GetItemCount(true);
    for (int i = 0; list && i < count; ++i)
        if (list->IsItemSelected(i))
            selected.push_back(i);
    return selected;
}

void CHostedFileList::MoveSelectionBefore(int insertion, bool unmovedFocusStays)
{
    // Each selected item above the mark leaves a place the block no longer counts.
    const std::vector<int> selected = SelectedItems();
    const auto above = std::count_if(selected.begin(), selected.end(), [insertion](int i) { return i < insertion; });
    PlaceSelection(selected, insertion - static_cast<int>(above), unmovedFocusStays);
}

void CHostedFileList::PlaceSelection(const std::vector<int>& selected, int start, bool unmovedFocusStays)
{
    CFileListCtrl* list = GetListCtrl();
    const int n = static_cast<int>(selected.size());
    if (!list || n == 0)
        return;
    CDirRefTable entries;
    GetEntries(entries, true);
    const int focused = list->GetFocusedItem();
    // Taken out from the lowest index up: each removal moves the later ones down by one.
    CDirRefTable moved;
    int focusOffset = -1;
    for (int k = 0; k < n; ++k) {
        moved.Add(entries[selected[k] - k]);
        if (selected[k] == focused)
            focusOffset = k;
        entries.RemoveAt(selected[k] - k);
    }
    start = std::clamp(start, 0, static_cast<int>(entries.GetCount()));
    for (int k = 0; k < n; ++k)
        entries.InsertAt(start + k, moved[k]);
    SetEntries(entries);
    const int newFocus = focusOffset >= 0 ? start + focusOffset : unmovedFocusStays ? focused : start;
    list->Reload(newFocus);
    for (int k = 0; k < n; ++k)
        list->SetItemSelected(start + k, true);
    list->SetSelectionMark(newFocus);
    list->SetItemSelected(newFocus, true);
    list->SetFocusedItem(newFocus);
}

void CHostedFileList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (control_)
        control_->setGeometry(0, 0, event->size().width(), event->size().height());
}

DWORD CHostedFileList::RunDragLoop(QMimeData* data, DWORD allowedEffects)
{
    return RunDragFrom(control_, data, allowedEffects);
}
