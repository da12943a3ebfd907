#include "browser/filelist/HostedFileList.h"

#include "browser/filelist/FileListControl.h"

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

void CHostedFileList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (control_)
        control_->setGeometry(0, 0, event->size().width(), event->size().height());
}

DWORD CHostedFileList::RunDragLoop(QMimeData* data, DWORD allowedEffects)
{
    CDropSource* source = CreateDropSource(data);
    const DWORD effect = control_ ? source->DoDragDrop(control_, allowedEffects) : 0;
    source->Release();
    return effect;
}
