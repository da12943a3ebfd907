#pragma once
// CGenericProgressDlg: a small modal dialog with a text and a moving snake while a worker
// runs on a thread of the thread library. The worker gets the job record, whose first field
// the dialog fills with its own window; it checks the job's quit flag and posts message 10143
// to that window when it ends, which closes the dialog (IDOK). Cancel only asks the worker to
// quit.
//
// Threads: the dialog on the user-interface thread; the worker on its own.

#include "core/ThreadLib.h"
#include "platform/ui/Dialogs.h"

#include <atomic>

class CEZSnakeCtrl;

enum : UINT { WM_GENERIC_PROGRESS_DONE = 10143, IDD_GENERIC_PROGRESS = 274 };

// The head of every job the dialog runs; callers may derive their own record from it.
struct GenericProgressJob {
    HWND window = nullptr;
    std::atomic<int> quit{0};
};

class CGenericProgressDlg : public DialogBase {
public:
    // text and title are ids in the module's string table (title 0: the program's title).
    CGenericProgressDlg(QWidget* parent, HINSTANCE module, UINT textId, UINT titleId, ThreadFunction worker,
                        GenericProgressJob* job);
    ~CGenericProgressDlg() override;

    // Fills the job's window field and starts the worker; FALSE when no thread could be made.
    BOOL OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(Message& message) override;

    CEZSnakeCtrl* Snake() const { return snake_; }

private:
    CEZSnakeCtrl* snake_ = nullptr;
    UINT_PTR timer_ = 0;
    ThreadFunction worker_;
    GenericProgressJob* job_;
    DWORD thread_ = 0;
};
