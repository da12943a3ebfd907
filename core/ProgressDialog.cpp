#include "core/ProgressDialog.h"

#include "core/WindowUtils.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <string>

namespace {

const char kCancelText[] = "取消";
const char kProgressCaption[] = "進度";

// A string resource read through the 80-character buffer the dialog gives it.
std::string ResourceText(HINSTANCE instance, UINT id)
{
    const char* text = FindResourceString(instance, id);
    std::string result = text ? text : "";
    if (result.size() > 79)
        result.resize(79);
    return result;
}

// A wrapped message may take more lines than the window was made for (a long text, a larger
// text size): the window grows to them at its width; it never shrinks.
void GrowToFit(QDialog& window)
{
    const int needed = window.heightForWidth(window.width());
    if (needed > window.height())
        window.resize(window.width(), needed);
}

class ProgressWindow : public QDialog {
public:
    explicit ProgressWindow(QWidget* owner, ProgressDialog* progress, bool secondLine)
        : QDialog(owner, Qt::Dialog), progress_(progress)
    {
        setWindowTitle(QString::fromUtf8(kProgressCaption));
        auto* layout = new QVBoxLayout(this);
        auto* frame = new QGroupBox(this);
        auto* inner = new QVBoxLayout(frame);
        auto* message = new QLabel(frame);
        message->setWordWrap(!secondLine);
        SetDlgCtrlID(message, IDC_PROGRESS_MESSAGE);
        inner->addWidget(message);
        if (secondLine) {
            auto* detail = new QLabel(frame);
            SetDlgCtrlID(detail, IDC_PROGRESS_DETAIL);
            inner->addWidget(detail);
        }
        auto* bar = new QProgressBar(frame);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        SetDlgCtrlID(bar, IDC_PROGRESS_BAR);
        inner->addWidget(bar);
        layout->addWidget(frame);
        auto* cancel = new QPushButton(QString::fromUtf8(kCancelText), this);
        SetDlgCtrlID(cancel, IDCANCEL);
        layout->addWidget(cancel, 0, Qt::AlignHCenter);
        connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
        resize(310, 150);
    }

    void reject() override
    {
        // Cancel ends the dialog; the operation sees the flag at its next pump.
        progress_->Cancel();
        progress_->Hide();
    }

private:
    ProgressDialog* progress_;
};

} // namespace

ProgressDialog::~ProgressDialog()
{
    Close();
}

bool ProgressDialog::Create(HINSTANCE instance, HWND owner, DWORD delayMs, int unused, bool secondLine)
{
    Close();
    cancelled_ = 0;
    lastPosition_ = 0;
    lastRange_ = 100;
    subFrom_ = subTo_ = subTotal_ = 0;
    instance_ = instance;
    owner_ = owner;
    delay_ = delayMs;
    unused_ = unused;
    // Not the owner's child: disabling the owner would disable the dialog with it.
    dialog_ = new ProgressWindow(nullptr, this, secondLine);
    dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
    CenterWindowOverParent(WindowHandle(dialog_), owner);
    if (delay_) {
        timer_ = new QTimer(dialog_);
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, dialog_, [this] { OnTimer(); });
        timer_->start(static_cast<int>(delay_));
        if (QWidget* ownerWidget = WidgetFromHandle(owner))
            ownerWidget->update();
    } else {
        Show();
    }
    return true;
}

void ProgressDialog::OnTimer()
{
    Show();
    PumpMessages();
}

bool ProgressDialog::IsVisible() const
{
    return dialog_ && dialog_->isVisible();
}

void ProgressDialog::SetOwnerEnabled(bool enabled)
{
    if (QWidget* owner = WidgetFromHandle(owner_))
        owner->setEnabled(enabled);
}

void ProgressDialog::SetTitle(const char* text)
{
    if (dialog_)
        dialog_->setWindowTitle(QString::fromUtf8(text ? text : ""));
}

void ProgressDialog::SetTitleRes(UINT id)
{
    SetTitle(ResourceText(instance_, id).c_str());
}

void ProgressDialog::SetMessage(const char* text)
{
    if (!dialog_)
        return;
    SetDlgItemText(dialog_.data(), IDC_PROGRESS_MESSAGE, text ? text : "");
    GrowToFit(*dialog_);
}

void ProgressDialog::SetMessageRes(UINT id)
{
    SetMessage(ResourceText(instance_, id).c_str());
}

void ProgressDialog::SetDetail(const char* text)
{
    auto* detail = dialog_ ? dynamic_cast<QLabel*>(GetDlgItem(dialog_.data(), IDC_PROGRESS_DETAIL)) : nullptr;
    if (!detail)
        return;
    QString full = QString::fromUtf8(text ? text : "");
    int width = std::max(detail->width(), 200);
    detail->setText(QFontMetrics(detail->font()).elidedText(full, Qt::ElideMiddle, width));
    detail->setToolTip(full);
}

void ProgressDialog::SetProgress(int position, int total)
{
    if (subTotal_) {
        position = total > 0 ? subFrom_ + MulDiv(subTo_ - subFrom_, position, total) : subFrom_;
        total = subTotal_;
    }
    auto* bar = dialog_ ? dynamic_cast<QProgressBar*>(GetDlgItem(dialog_.data(), IDC_PROGRESS_BAR)) : nullptr;
    if (total != lastRange_) {
        // The bar's 16-bit range message holds totals up to 32767; larger ones need the other.
        if (total > 32767)
            ++wideRanges_;
        lastRange_ = total;
        if (bar)
            bar->setRange(0, total);
    }
    if (position != lastPosition_) {
        lastPosition_ = position;
        if (bar)
            bar->setValue(position);
    }
}

void ProgressDialog::SetSubRange(int from, int to, int total)
{
    subFrom_ = from;
    subTo_ = to;
    subTotal_ = total;
}

void ProgressDialog::SetSmoothBar(bool smooth)
{
    // Qt's bar is always drawn smooth; the choice is kept for the callers that ask.
    if (auto* bar = dialog_ ? GetDlgItem(dialog_.data(), IDC_PROGRESS_BAR) : nullptr)
        bar->setProperty("smooth", smooth);
}

void ProgressDialog::ShowCancelButton(bool show)
{
    if (QWidget* button = dialog_ ? GetDlgItem(dialog_.data(), IDCANCEL) : nullptr) {
        button->setEnabled(show);
        button->setVisible(show);
    }
}

void ProgressDialog::ShowBar(bool show)
{
    if (QWidget* bar = dialog_ ? GetDlgItem(dialog_.data(), IDC_PROGRESS_BAR) : nullptr) {
        bar->setEnabled(show);
        bar->setVisible(show);
    }
}

bool ProgressDialog::PumpMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !cancelled_;
}

int ProgressDialog::ProgressCallback(void* context, int done, int total)
{
    auto* dialog = static_cast<ProgressDialog*>(context);
    dialog->SetProgress(done, total);
    return dialog->PumpMessages() ? 1 : 0;
}

void ProgressDialog::Show()
{
    if (!dialog_)
        return;
    if (timer_)
        timer_->stop();
    dialog_->show();
    SetOwnerEnabled(false);
}

void ProgressDialog::Hide()
{
    if (timer_)
        timer_->stop();
    SetOwnerEnabled(true);
    if (dialog_)
        dialog_->hide();
}

void ProgressDialog::Close()
{
    SetOwnerEnabled(true);
    timer_ = nullptr;
    if (dialog_) {
        QDialog* dialog = dialog_;
        dialog_ = nullptr;
        dialog->hide();
        delete dialog;
    }
}

// ---- ProgressDialogCallback ----------------------------------------------------------------------

ProgressDialogCallback::ProgressDialogCallback(HWND owner, HINSTANCE instance) : owner_(owner), instance_(instance)
{
    dialog_ = new ProgressDialog;
    dialog_->Create(instance, owner, 0, 0, false);
}

ProgressDialogCallback::~ProgressDialogCallback()
{
    delete dialog_;
}

bool ProgressDialogCallback::GoOn()
{
    return dialog_ ? dialog_->PumpMessages() : false;
}

void ProgressDialogCallback::UpdateBar()
{
    // The bar moves evenly from start to end.
    if (dialog_)
        dialog_->SetProgress(current_ - start_, end_ - start_);
}

bool ProgressDialogCallback::Begin(const char* title, int start, int end, int step, const char* message,
                                   bool showCancel)
{
    if (!dialog_)
        return false;
    dialog_->SetTitle(title);
    dialog_->SetMessage(message);
    start_ = start;
    end_ = end;
    step_ = step;
    current_ = start;
    dialog_->SetSubRange(start, end, end + 1);
    dialog_->ShowCancelButton(showCancel);
    UpdateBar();
    return GoOn();
}

bool ProgressDialogCallback::SetMessage(const char* text)
{
    if (dialog_)
        dialog_->SetMessage(text);
    return GoOn();
}

bool ProgressDialogCallback::SetMessageAndStep(const char* text, int steps)
{
    SetMessage(text);
    return Step(steps);
}

bool ProgressDialogCallback::Step(int steps)
{
    current_ += steps * step_;
    UpdateBar();
    return GoOn();
}

bool ProgressDialogCallback::SetPosition(int position)
{
    current_ = position;
    UpdateBar();
    return GoOn();
}

double ProgressDialogCallback::FractionDone()
{
    // A true fraction: whole-number division would answer 0 until the very end.
    return end_ ? static_cast<double>(current_) / end_ : 0.0;
}

bool ProgressDialogCallback::IsCancelled()
{
    return !GoOn();
}

bool ProgressDialogCallback::Show()
{
    if (dialog_)
        dialog_->Show();
    return GoOn();
}

bool ProgressDialogCallback::Hide()
{
    if (dialog_)
        dialog_->Hide();
    return GoOn();
}

void ProgressDialogCallback::Finish()
{
    SetPosition(end_);
}

void ProgressDialogCallback::Destroy()
{
    if (!dialog_)
        return;
    dialog_->Hide();
    dialog_->PumpMessages();
    dialog_->Close();
    delete dialog_;
    dialog_ = nullptr;
}
