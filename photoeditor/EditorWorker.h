#pragma once
// The serial worker of one editor window: long work of the window (decoding, effects,
// filters, saving, acquiring) runs here as jobs, one after another, so one window's work never
// holds up another window. A job's result comes back to the main thread through its done
// function, which runs only while the worker still exists.
//
// Threads: Post, IsBusy and the destructor on the main thread; jobs on the worker's thread;
// PostToMainThread from either. Jobs go to the worker through a locked queue and done functions
// come back as posted messages with the function as their payload, so that every hand-over is
// one that the race checker of the test runs can follow.
// The destructor lets the running job end and drops the jobs not yet started.

#include "platform/ui/Window.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class CQORPhotoEditorThread : public QObject, public MessageHandler {
public:
    using Job = std::function<void()>;

    CQORPhotoEditorThread();
    ~CQORPhotoEditorThread() override;
    CQORPhotoEditorThread(const CQORPhotoEditorThread&) = delete;
    CQORPhotoEditorThread& operator=(const CQORPhotoEditorThread&) = delete;

    // Queues the job; done (may be empty) runs on the main thread after it.
    void Post(Job job, Job done = nullptr);
    // True from Post until the last queued job's done function has run.
    bool IsBusy() const { return pending_ > 0; }
    // Asks the jobs that look at it to stop early (set by the destructor too).
    bool StopRequested() const { return stop_; }
    // Has the call run on the main thread once the messages posted before it have been
    // handled; false (the call dropped) when the worker is going.
    bool PostToMainThread(Job call) const;

    LRESULT WindowProc(Message& message) override;

private:
    void RunJobs();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::pair<Job, Job>> jobs_; // lock_
    bool quit_ = false;                    // lock_
    int pending_ = 0;                      // main thread
    std::atomic<bool> stop_{false};
    HWND self_ = nullptr; // where the done functions and calls for the main thread go
    std::thread thread_;  // last: it starts once the rest exists
};
