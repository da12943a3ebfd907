#pragma once
// Helpers for the tests of the thread library and what is built on it: the library is opened
// once for the whole test program on the main thread (which becomes the initial thread).

#include "core/ThreadLib.h"
#include "testsupport/Wait.h"

#include <functional>
#include <thread>

namespace threadtest {

constexpr DWORD kDeadlineMs = 10000;

// Thread states and the counts the cases keep have no notice of their own.
using testsupport::WaitUntil;

// A thread-library thread running body. Made waiting; Start lets it run. The destructor asks
// a thread that still runs to stop and waits for it.
class LibThread {
public:
    explicit LibThread(std::function<void()> body, bool start = true);
    ~LibThread();
    LibThread(const LibThread&) = delete;
    LibThread& operator=(const LibThread&) = delete;

    DWORD Id() const { return id_; }
    bool Start() { return ThreadLib::StartThread(id_); }
    // True when the thread ended within the deadline.
    bool Join(DWORD milliseconds = kDeadlineMs) { return ThreadLib::WaitForThreadEnd(id_, milliseconds); }

private:
    static unsigned Run(void* self);

    std::function<void()> body_;
    DWORD id_ = 0;
};

// A plain system thread adopted by the library for its whole life.
class AdoptedThread {
public:
    explicit AdoptedThread(std::function<void()> body);
    ~AdoptedThread() { thread_.join(); }

private:
    std::thread thread_;
};

}  // namespace threadtest
