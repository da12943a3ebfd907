#pragma once
// CExcludedFoldersProgressDialog: the modal wait box shown while a worker changes the
// excluded-folders list. A snake runs while the worker works; the worker reports its end
// through the shared done flag (RequestClose), which the box polls, and the box then closes
// itself. The change cannot stop halfway, so the user cannot end the box before that: Escape
// and the close box are ignored while the flag is clear.
//
// Threads: the box on the user-interface thread; RequestClose from any thread.

#include "platform/ui/Dialogs.h"

#include <atomic>
#include <memory>

class CEZSnakeCtrl;

enum : UINT {
    IDD_EXCLUDED_FOLDERS_PROGRESS = 246,
    IDC_EXCLUSION_SNAKE = 3071,
    IDC_EXCLUSION_TEXT = 3614,
};

class CExcludedFoldersProgressDialog : public DialogBase {
public:
    using DoneFlag = std::shared_ptr<std::atomic<int>>;

    explicit CExcludedFoldersProgressDialog(QWidget* parent = nullptr);
    ~CExcludedFoldersProgressDialog() override;

    // The flag shared with the worker; it outlives the box when the worker still holds it.
    const DoneFlag& SharedDoneFlag() const { return done_; }
    // Any thread: the work is done, the box closes at its next tick.
    void RequestClose() { *done_ = 1; }
    // True once the box has closed.
    bool HasClosed() const { return closed_; }

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(Message& message) override;

    CEZSnakeCtrl* Snake() const { return snake_; }

private:
    void Close();

    DoneFlag done_ = std::make_shared<std::atomic<int>>(0);
    CEZSnakeCtrl* snake_ = nullptr;
    UINT_PTR timer_ = 0;
    bool closed_ = false;
};
