#pragma once
// Waiting in tests without fixed sleeps: a gate a test opens, a count a worker raises, and, for
// state that nothing announces, a predicate watched until a deadline.
//
// Threads: every member may be used from any thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/types.h>

namespace testsupport {

// Longer than any wait a passing case makes, even on a loaded two-core machine.
constexpr std::chrono::milliseconds kWaitDeadline{10000};

// A door that stays shut until Open: a test double waits at it, the test opens it.
class Gate {
public:
    void Open();
    bool IsOpen() const;
    // True when the gate opened within the deadline.
    bool Wait(std::chrono::milliseconds deadline = kWaitDeadline) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool open_ = false;
};

// A count that only rises (calls made, items seen); waiters wake at each rise.
class CountedEvent {
public:
    void Add(int n = 1);
    int Count() const;
    // True when the count reached atLeast within the deadline.
    bool WaitFor(int atLeast, std::chrono::milliseconds deadline = kWaitDeadline) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    int count_ = 0;
};

// Watches predicate until it holds or the deadline passes; answers whether it held. Only for
// state that no event announces (a file another program writes, a value the code keeps with no
// observer, a process's lock the kernel reports only when asked): there is nothing to wait on,
// so it looks again after a short back-off that grows to a few milliseconds. Whatever the code
// under test signals (an observer, a callback, a posted message, a Qt signal) is waited on
// instead.
bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds deadline = kWaitDeadline);

// The calling thread's kernel id, for ThreadSleeps.
pid_t ThisThread();
// True while the thread (or the main thread of the child process) is blocked in the kernel (on
// a lock, a condition, a descriptor): how a test learns that the thread under test has reached
// its wait before it wakes or ends it, where the code offers no hook inside that wait. Watched
// with WaitUntil.
bool ThreadSleeps(pid_t thread);

}  // namespace testsupport
