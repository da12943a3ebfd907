#pragma once
// System threads: start one with a chosen stack size, join or detach it, the kernel's id of
// the calling thread, and per-thread scheduling niceness.
//
// Threads cannot be killed or suspended here; whoever needs a thread to stop asks it through
// a flag or an event that the thread checks, then joins it.

#include "platform/base/Types.h"

#include <cstddef>

// The kernel's id of the calling thread: unique among the threads alive on the machine, and
// never 0. An id may be used again once its thread has ended.
DWORD GetCurrentThreadId();

// Sets the nice value (-20 highest .. 19 lowest) of one thread of this process. Lowering a
// thread's priority always works; raising it needs privileges and answers false without them.
bool SetThreadNiceValue(DWORD threadId, int nice);
// The thread's nice value; 0 when it cannot be read.
int GetThreadNiceValue(DWORD threadId);

// One system thread running function(context). Used by the thread that made it; the thread
// it runs touches only what the function does.
class SystemThread {
public:
    using Function = void (*)(void* context);

    SystemThread() = default;
    // Joins a thread that was started and neither joined nor detached (detaches it when the
    // object ends on that thread).
    ~SystemThread();
    SystemThread(const SystemThread&) = delete;
    SystemThread& operator=(const SystemThread&) = delete;

    // stackBytes 0 gives the default stack; a smaller size than the system allows is raised to
    // that minimum. False when a thread is held already or none could be made.
    bool Start(Function function, void* context, std::size_t stackBytes = 0);
    // Waits without time-out until the thread has ended. False when no thread is held or when
    // called on the thread itself (it would wait for ever).
    bool Join();
    // Lets the thread end on its own; false when no thread is held.
    bool Detach();
    bool IsHeld() const { return held_; }

private:
    unsigned long handle_ = 0;  // pthread_t
    bool held_ = false;
};
