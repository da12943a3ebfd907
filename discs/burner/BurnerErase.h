#pragma once
// CBurnerErase: the worker that erases a rewritable disc for the disc wizard and posts the
// result to a window.
//
// Threads: Start and the destructor belong to the wrapper's thread; the erase runs on a
// thread-library thread that reaches the window only by a posted message. Start is called only
// after the previous erase has posted its result.

#include "core/Locks.h"
#include "core/Observer.h"
#include "platform/ui/Window.h"

#include <memory>

namespace disc {
class Writer;
}

class CBurnerErase {
public:
    CBurnerErase();
    // Asks the worker to quit and waits until no erase runs.
    virtual ~CBurnerErase();
    CBurnerErase(const CBurnerErase&) = delete;
    CBurnerErase& operator=(const CBurnerErase&) = delete;

    // Erases the writer's disc (mode non-zero: quick) on a new thread, which posts (window,
    // message, result, 0). False when the thread cannot be made.
    bool Start(HWND window, UINT message, disc::Writer* writer, int mode);
    // Waits until no erase runs.
    void WaitIdle();

private:
    struct BurnThreadParam;
    static unsigned ThreadMain(void* argument);

    CThreadStore threads_;
    // Shared with the running thread, which decrements it as its last touch of this object.
    std::shared_ptr<CWhenZero<unsigned char>> busy_;
    HWND window_ = nullptr;
    UINT message_ = 0;
    disc::Writer* writer_ = nullptr;
    int mode_ = 0;
};
