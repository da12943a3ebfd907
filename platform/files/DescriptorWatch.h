#pragma once
// A thread that waits on one descriptor and hands each readiness to a handler: the common
// ground of the folder and mount watchers.
//
// Start and Stop are called by the owning thread. The handler runs on the watch's own thread
// and must not call Start or Stop of the same watch. Stop (and the destructor) wakes the thread,
// waits for it to end, closes the descriptor and returns only when no handler is running.

#include "platform/base/Errors.h"

#include <functional>
#include <thread>

namespace files {

class DescriptorWatch {
public:
    // Gets the descriptor and the poll result's events; answers false to end the watch.
    using Handler = std::function<bool(int fd, short revents)>;

    DescriptorWatch() = default;
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

    // Takes the descriptor over (closed by Stop, or now when starting fails) and starts waiting
    // for `events` on it; a watch that runs already is stopped first.
    LONG Start(int fd, short events, Handler handler);
    void Stop();
    // True from Start to Stop, also after the handler ended the watch.
    bool IsRunning() const { return thread_.joinable(); }

private:
    void Run();

    int fd_ = -1;
    int wake_ = -1;  // an eventfd that Stop signals
    short events_ = 0;
    Handler handler_;
    std::thread thread_;
};

}  // namespace files
