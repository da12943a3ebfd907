#include "testsupport/Wait.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace testsupport {

void Gate::Open()
{
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    changed_.notify_all();
}

bool Gate::IsOpen() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return open_;
}

bool Gate::Wait(std::chrono::milliseconds deadline) const
{
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, deadline, [this] { return open_; });
}

void CountedEvent::Add(int n)
{
    std::lock_guard<std::mutex> hold(lock_);
    count_ += n;
    changed_.notify_all();
}

int CountedEvent::Count() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return count_;
}

bool CountedEvent::WaitFor(int atLeast, std::chrono::milliseconds deadline) const
{
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, deadline, [&] { return count_ >= atLeast; });
}

bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::chrono::microseconds backoff{50};
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= end)
            return predicate();
        std::this_thread::sleep_for(backoff);
        backoff = std::min<std::chrono::microseconds>(backoff * 2, std::chrono::milliseconds(5));
    }
    return true;
}

pid_t ThisThread()
{
    return gettid();
}

bool ThreadSleeps(pid_t thread)
{
    std::ifstream in("/proc/" + std::to_string(thread) + "/stat");
    std::stringstream text;
    text << in.rdbuf();
    const std::string stat = text.str();
    // The name in parentheses may hold anything; the state follows the last ')'.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

}  // namespace testsupport
