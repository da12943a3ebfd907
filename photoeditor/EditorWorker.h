#pragma once
// The serial worker of one editor window: long work of the window (decoding, effects,
// filters, saving, acquiring) runs here as jobs, one after another, so one window's work never
// holds up another window. A job's result comes back to the main thread through its done
// function, which runs only while the worker still exists.
//
// Threads: Post, IsBusy and the destructor on the main thread; jobs on the worker's thread.
// The destructor lets the running job end and drops the jobs not yet started.

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>

class CQORPhotoEditorThread : public QObject {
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

private:
    QThread thread_;
    QObject* jobTarget_ = nullptr; // lives on thread_
    int pending_ = 0;              // main thread
    std::atomic<bool> stop_{false};
};
