#include "browser/filelist/HostedFileList.h"

#include "browser/filelist/FileListControl.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/DataManagerContext.h"
#include "model/EntryClipboard.h"
#include "model/VirtualFolder.h"

#include <QResizeEvent>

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
