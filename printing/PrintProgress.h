#pragma once
// What a print job or an output run shows while it works: a message line, a bar and a cancelled
// flag, written by the job's thread and mirrored into a progress dialog by the user-interface
// thread; and the questions the job asks, which always run on the user-interface thread.
//
// Threads: every operation of PrintProgress may be called from any thread; Mirror belongs to the
// user-interface thread. AskUser blocks the calling worker until the user-interface thread has
// answered, so it is never called while that thread waits for the worker.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class ProgressDialog;

class PrintProgress {
public:
    void SetMessage(const std::string& text);
    std::string Message() const;
    void SetBar(int position, int total);
    int Position() const { return position_.load(); }
    int Total() const { return total_.load(); }
    void Cancel() { cancelled_.store(true); }
    bool IsCancelled() const { return cancelled_.load(); }
    // The imaging library's progress callback (context: the progress): non-zero goes on.
    static int Callback(void* context, int done, int total);
    // Copies the line and the bar into the dialog and takes its Cancel.
    void Mirror(ProgressDialog& dialog);

private:
    mutable std::mutex lock_;
    std::string message_;  // under lock_
    std::atomic<int> position_{0}, total_{1};
    std::atomic<bool> cancelled_{false};
};

// Runs the question on the user-interface thread (at once when called there) and answers what
// it answered.
int AskOnUserInterfaceThread(const std::function<int()>& ask);
// A message box on the user-interface thread; its answer (IDOK, IDCANCEL, IDYES, IDNO).
int AskUser(HWND owner, const std::string& text, const std::string& caption, UINT type);
