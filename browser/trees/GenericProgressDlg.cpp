#include "browser/trees/GenericProgressDlg.h"

#include "browser/trees/TreeResources.h"
#include "controls/SmallControls.h"
#include "core/WindowUtils.h"
#include "platform/resources/Resources.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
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
    snake_ = new CEZSnakeCtrl(this);
    SetDlgCtrlID(snake_, IDC_PROGRESS_SNAKE);
    snake_->setMinimumSize(240, 14);
    layout->addWidget(snake_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    layout->addWidget(buttons);
}

CGenericProgressDlg::~CGenericProgressDlg()
{
    if (timer_)
        KillTimer(WindowHandle(this), timer_);
    // The job belongs to the caller: the worker must be done with it before the caller goes on.
    if (thread_) {
        job_->quit = 1;
        ThreadLib::WaitForThreadEnd(thread_, 0xFFFFFFFF);
    }
}

namespace {
constexpr UINT_PTR kGenericStepTimer = 1;
constexpr UINT kGenericStepMilliseconds = 30;
} // namespace

BOOL CGenericProgressDlg::OnInitDialog()
{
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    snake_->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    snake_->SetColors(LightenColor(highlight, 0.5), highlight);
    timer_ = SetTimer(WindowHandle(this), kGenericStepTimer, kGenericStepMilliseconds);
    // Without a worker the bar moves until someone posts the end message.
    if (!job_ || !worker_)
        return TRUE;
    job_->window = WindowHandle(this);
    thread_ = ThreadLib::CreateThread(worker_, job_);
    // The worker yields to the user-interface thread so the bar keeps moving.
    if (thread_)
        ThreadLib::SetThreadPriority(thread_, kThreadPriorityBelowNormal);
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
    if (message.message == WM_TIMER && message.wParam == kGenericStepTimer) {
        snake_->Step();
        return 0;
    }
    if (message.message != WM_GENERIC_PROGRESS_DONE)
        return DialogBase::WindowProc(message);
    if (timer_) {
        KillTimer(WindowHandle(this), timer_);
        timer_ = 0;
    }
    EndDialog(IDOK);
    return 0;
}
