#include "photoeditor/EditorWorker.h"

#include <QThread>

#include <cassert>
#include <memory>

#include <pthread.h>

namespace {

// A job has ended: its done function is the payload.
constexpr UINT kJobEnded = WM_APP + 1;
// A call the worker's job hands to the main thread.
constexpr UINT kMainThreadCall = WM_APP + 2;

} // namespace

CQORPhotoEditorThread::CQORPhotoEditorThread() : self_(WindowHandle(this)), thread_([this] { RunJobs(); }) {}

CQORPhotoEditorThread::~CQORPhotoEditorThread()
{
    stop_ = true;
    std::deque<std::pair<Job, Job>> dropped;
    {
        std::lock_guard<std::mutex> held(lock_);
        quit_ = true;
        dropped.swap(jobs_);
    }
    wake_.notify_all();
    thread_.join();
}

void CQORPhotoEditorThread::Post(Job job, Job done)
{
    assert(QThread::currentThread() == thread());
    ++pending_;
    {
        std::lock_guard<std::mutex> held(lock_);
        jobs_.emplace_back(std::move(job), std::move(done));
    }
    wake_.notify_one();
}

bool CQORPhotoEditorThread::PostToMainThread(Job call) const
{
    return PostMessage(self_, kMainThreadCall, 0, std::make_unique<PayloadOf<Job>>(std::move(call))) != FALSE;
}

void CQORPhotoEditorThread::RunJobs()
{
    pthread_setname_np(pthread_self(), "photo editor");
    for (;;) {
        std::pair<Job, Job> next;
        {
            std::unique_lock<std::mutex> held(lock_);
            wake_.wait(held, [this] { return quit_ || !jobs_.empty(); });
            if (quit_)
                return;
            next = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (!stop_)
            next.first();
        next.first = nullptr;
        // Handled on the main thread while this worker exists: its destructor joins this thread
        // before the handle goes, and a message still waiting then is dropped with its payload.
        PostMessage(self_, kJobEnded, 0, std::make_unique<PayloadOf<Job>>(std::move(next.second)));
    }
}

LRESULT CQORPhotoEditorThread::WindowProc(Message& message)
{
    if (message.message != kJobEnded && message.message != kMainThreadCall)
        return 0;
    Job* call = message.PayloadAs<Job>();
    if (message.message == kJobEnded)
        --pending_;
    if (call && *call)
        (*call)();
    return 0;
}
