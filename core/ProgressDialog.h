#pragma once
// ProgressDialog: the small modeless progress window of long operations that run on the
// user-interface thread - a title, a message line, an optional second line, a bar and a
// Cancel button. The operation drives it, pumps the message queue through it and polls it
// for cancellation. Made with a delay, it shows only when the operation outlasts the delay,
// so short operations never flash it; while it shows, its owner is disabled.
//
// ProgressDialogCallback wraps one in IProgress, the progress interface that the online
// services call while they connect.
//
// Threads: the thread that made the dialog (the user-interface thread) only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"

#include <QDialog>
#include <QPointer>

class QTimer;

enum : int {
    IDD_PROGRESS = 3003,
    IDD_PROGRESS_DETAIL = 3007,
    IDC_PROGRESS_MESSAGE = 3004,
    IDC_PROGRESS_BAR = 3005,
    IDC_PROGRESS_DETAIL = 3006,
};

class ProgressDialog {
public:
    ProgressDialog() = default;
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // Makes the dialog (with the second line when secondLine is set); with a delay it stays
    // hidden until the delay has passed. unused is kept and has no effect.
    bool Create(HINSTANCE instance, HWND owner, DWORD delayMs, int unused, bool secondLine);
    void SetTitle(const char* text);
    void SetTitleRes(UINT id);
    void SetMessage(const char* text);
    void SetMessageRes(UINT id);
    // The second line, shortened in the middle when long; nothing without one.
    void SetDetail(const char* text);
    // Moves the bar; with a sub-range, position of total maps into from .. to of the sub-range's
    // total. Unchanged values are not sent again.
    void SetProgress(int position, int total);
    // A total of 0 switches the sub-range off.
    void SetSubRange(int from, int to, int total);
    void SetSmoothBar(bool smooth);
    void ShowCancelButton(bool show);
    void ShowBar(bool show);
    // Handles every waiting message; true while not cancelled.
    bool PumpMessages();
    // The imaging library's progress callback (context: the dialog): non-zero goes on.
    static int ProgressCallback(void* context, int done, int total);
    void Cancel() { cancelled_ = 1; }
    bool IsCancelled() const { return cancelled_ != 0; }
    void Show();
    void Hide();
    void Close();

    QDialog* Dialog() const { return dialog_; }
    bool IsVisible() const;
    // The bar as last sent, and how many ranges needed the 32-bit range message (above 32767).
    int BarRange() const { return lastRange_; }
    int BarPosition() const { return lastPosition_; }
    int WideRangeCount() const { return wideRanges_; }

private:
    void SetOwnerEnabled(bool enabled);
    void OnTimer();

    int cancelled_ = 0;
    HINSTANCE instance_ = nullptr;
    HWND owner_ = nullptr;
    QPointer<QDialog> dialog_;
    QTimer* timer_ = nullptr;
    DWORD delay_ = 0;
    int unused_ = 0;
    int lastPosition_ = 0;
    int lastRange_ = 100;
    int subFrom_ = 0;
    int subTo_ = 0;
    int subTotal_ = 0;
    int wideRanges_ = 0;
};

// The progress interface of the online-services library; the "go on" answers are true while
// not cancelled.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual bool Begin(const char* title, int start, int end, int step, const char* message, bool showCancel) = 0;
    virtual bool SetMessage(const char* text) = 0;
    virtual bool SetMessageAndStep(const char* text, int steps) = 0;
    virtual bool Step(int steps) = 0;
    virtual bool SetPosition(int position) = 0;
    virtual double FractionDone() = 0;
    virtual bool IsCancelled() = 0;
    virtual bool Show() = 0;
    virtual bool Hide() = 0;
    virtual void Finish() = 0;
    virtual void Destroy() = 0;
};

class ProgressDialogCallback : public IProgress {
public:
    // Makes its dialog at once, without delay or second line.
    ProgressDialogCallback(HWND owner, HINSTANCE instance);
    ~ProgressDialogCallback() override;

    bool Begin(const char* title, int start, int end, int step, const char* message, bool showCancel) override;
    bool SetMessage(const char* text) override;
    bool SetMessageAndStep(const char* text, int steps) override;
    bool Step(int steps) override;
    bool SetPosition(int position) override;
    double FractionDone() override;
    bool IsCancelled() override;
    bool Show() override;
    bool Hide() override;
    void Finish() override;
    void Destroy() override;

    ProgressDialog* Dialog() { return dialog_; }

private:
    bool GoOn();
    void UpdateBar();

    HWND owner_;
    HINSTANCE instance_;
    ProgressDialog* dialog_ = nullptr;
    int start_ = 0;
    int end_ = 1;
    int step_ = 1;
    int current_ = 0;
};
