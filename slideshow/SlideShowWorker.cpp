#include "slideshow/SlideShow.h"

#include "platform/base/Debug.h"
#include "slideshow/SlideShowWorker.h"
#include "slideshow/Transitions.h"

#include <QTimer>

#include <chrono>
#include <climits>
#include <map>

CSlideShow::Worker::Worker(HWND ownerWindow) : owner(ownerWindow)
{
    thread_ = std::thread([this] { Run(); });
    idle.Wait(INFINITE);
}

CSlideShow::Worker::~Worker()
{
    quit.Set();
    if (thread_.joinable())
        thread_.join();
}

void CSlideShow::Worker::Halt()
{
    abort.Set();
    idle.Wait(INFINITE);
    abort.Reset();
}

void CSlideShow::Worker::Begin(int transitionIndex, int count, WPARAM number)
{
    transition = transitionIndex;
    frameCount = count;
    generation = number;
    // Not idle from here on, so that a halt right after this waits for the worker to see it.
    idle.Reset();
    start.Set();
}

void CSlideShow::Worker::Run()
{
    for (;;) {
        idle.Set();
        WaitObject* const objects[] = {&quit, &start};
        if (WaitForMultipleObjects(2, objects, false, INFINITE) != WAIT_OBJECT_0 + 1)
            break;
        const int n = frameCount;
        bool aborted = false;
        for (int i = 0; i < n; ++i) {
            if (quit.IsSignalled()) {
                idle.Set();
                return;
            }
            if (abort.Wait(0) == WAIT_OBJECT_0) {
                aborted = true;
                break;
            }
            const double progress = double(i + 1) / double(n + 1);
            if (!RenderTransition(transition, *from, *to, progress, &(*frames)[std::size_t(i)]))
                OutputDebugString("Error copying surfaces in slideshow, who knows what the user is seeing now\n");
        }
        if (!aborted)
            PostMessage(owner, WM_SLIDESHOW_FRAMES_READY, generation, 0);
    }
    idle.Set();
}

// ---- Timers

namespace {

class QtSlideShowTimers : public SlideShowTimers {
public:
    DWORD Now() override
    {
        return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
    }
    UINT MaximumPeriod() override { return 1000000; }
    void Start(UINT id, UINT milliseconds, bool periodic) override
    {
        auto& timer = timers_[id];
        if (!timer) {
            timer = std::make_unique<QTimer>();
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer.get(), &QTimer::timeout, [this, id] { Fire(id); });
        }
        timer->setSingleShot(!periodic);
        timer->start(static_cast<int>(std::min<UINT>(milliseconds, INT_MAX)));
    }
    void Stop(UINT id) override
    {
        if (auto it = timers_.find(id); it != timers_.end())
            it->second->stop();
    }
    bool IsRunning(UINT id) const override
    {
        auto it = timers_.find(id);
        return it != timers_.end() && it->second->isActive();
    }

private:
    std::map<UINT, std::unique_ptr<QTimer>> timers_;
};

}  // namespace

std::unique_ptr<SlideShowTimers> MakeSlideShowTimers()
{
    return std::make_unique<QtSlideShowTimers>();
}
