#pragma once
// CBurnerRecord: the worker that writes the sessions of a table of contents, for the disc
// wizard, from the image reader to a writer, and reports to a window: progress (percentage of
// the disc written, estimated milliseconds left) and completion (success, then 1 on the final
// report; several (0, 0) reports may come before a failed final one).
//
// Threads: Start and the destructor belong to the wrapper's thread; the write runs on a
// thread-library thread that reaches the window only by posted messages. The reader, writer
// and cancel event are the wrapper's, untouched by it until the final report has arrived.

#include "core/Locks.h"
#include "core/Observer.h"
#include "platform/disc/Disc.h"
#include "platform/ui/Window.h"

#include <memory>

class Event;

class CBurnerRecord {
public:
    CBurnerRecord();
    // Asks the worker to quit and waits until no write runs.
    virtual ~CBurnerRecord();
    CBurnerRecord(const CBurnerRecord&) = delete;
    CBurnerRecord& operator=(const CBurnerRecord&) = delete;

    struct Job {
        HWND window = nullptr;
        UINT progressMessage = 0;
        UINT completionMessage = 0;
        disc::DeviceManager* manager = nullptr;
        disc::Reader* reader = nullptr;
        disc::Writer* writer = nullptr;
        disc::DeviceInfo device;
        disc::Toc toc;
        DWORD transferBlocks = 0;
        Event* cancel = nullptr;
        int speed = 0;
        bool dvd = false;
    };
    // Writes on a new thread; false when the thread cannot be made.
    bool Start(Job job);
    void WaitIdle();
    bool IsIdle() { return busy_->ZeroEvent().IsSignalled(); }

    // A speed code counts 150 KiB/s; the estimate for the blocks still to write, in whole
    // seconds, as milliseconds (0 for an unknown speed).
    static DWORD RemainingMs(DWORD blocksLeft, int speed);

private:
    struct BurnThreadParam;
    static unsigned ThreadMain(void* argument);

    CThreadStore threads_;
    std::shared_ptr<CWhenZero<unsigned char>> busy_;
    Job job_;
};
