#include "browser/trees/GenericProgressDlg.h"

#include "browser/trees/TreeResources.h"
#include "platform/resources/Resources.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CGenericProgressDlg::CGenericProgressDlg(QWidget* parent, HINSTANCE module, UINT textId, UINT titleId,
                                         ThreadFunction worker, GenericProgressJob* job)
    : DialogBase(parent), worker_(worker), job_(job)
{
    const char* title = titleId ? FindResourceString(module, titleId) : nullptr;
    setWindowTitle(title ? QString::fromUtf8(title) : QApplication::applicationDisplayName());
    auto* layout = new QVBoxLayout(this);
    const char* text = FindResourceString(module, textId);
    auto* label = new QLabel(QString::fromUtf8(text ? text : ""), this);
    SetDlgCtrlID(label, IDC_PROGRESS_TEXT);
    layout->addWidget(label);
    // A bar without a range is the style's marquee: it moves by itself.
    auto* marquee = new QProgressBar(this);
    marquee->setRange(0, 0);
    marquee->setTextVisible(false);
    layout->addWidget(marquee);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    layout->addWidget(buttons);
}

CGenericProgressDlg::~CGenericProgressDlg()
{
    // The job belongs to the caller: the worker must be done with it before the caller goes on.
    if (thread_) {
        job_->quit = 1;
        ThreadLib::WaitForThreadEnd(thread_, 0xFFFFFFFF);
    }
}

BOOL CGenericProgressDlg::OnInitDialog()
{
    if (!job_ || !worker_)
        return FALSE;
    job_->window = WindowHandle(this);
    thread_ = ThreadLib::CreateThread(worker_, job_);
    if (!thread_ || !ThreadLib::StartThread(thread_)) {
        thread_ = 0;
        EndDialog(IDCANCEL);
        return FALSE;
    }
    return TRUE;
}

void CGenericProgressDlg::OnCancel()
{
    if (job_)
        job_->quit = 1;
}

LRESULT CGenericProgressDlg::WindowProc(Message& message)
{
    if (message.message != WM_GENERIC_PROGRESS_DONE)
        return DialogBase::WindowProc(message);
    EndDialog(IDOK);
    return 0;
}
