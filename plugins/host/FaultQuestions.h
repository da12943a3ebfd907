#pragma once
// Where the fault reaction talks to the user. Windows are built on the user-interface thread
// only: a fault met there asks at once; a fault met on a worker (a decode thread, a thumbnail
// fetcher) hands its question to the user-interface thread by a posted message and waits for
// the answer holding none of the host's locks. The wait is bounded: a user-interface thread
// that is itself waiting for that worker would never take the question up, so a worker whose
// question is not on the screen within a few seconds goes on as if the user had said no, and
// the question is not shown any more; once on the screen, the user has minutes to answer (a
// later answer still takes effect). Notices (the fault dialog) are posted without waiting. A
// process without an application object has no user-interface thread: there the calling
// thread asks.
//
// Threads: Open, Close and the destructor on the user-interface thread; Ask and Tell on any
// thread.

#include "platform/base/Types.h"

#include <functional>
#include <memory>

class QObject;

class FaultQuestions {
public:
    // How long the user-interface thread has to take a question up, and the user to answer it.
    static constexpr DWORD kTakeTimeoutMs = 10000;
    static constexpr DWORD kAnswerTimeoutMs = 300000;

    FaultQuestions();
    ~FaultQuestions();
    FaultQuestions(const FaultQuestions&) = delete;
    FaultQuestions& operator=(const FaultQuestions&) = delete;

    // Makes the receiver of posted questions when called on the application's thread.
    void Open();
    // Questions and notices not yet delivered are dropped; their askers get no at once.
    void Close();

    // The question's answer; false when it could not be asked or was not answered in time.
    bool Ask(std::function<bool()> question);
    // Runs the notice on the user-interface thread, at once when called there.
    void Tell(std::function<void()> notice);
    void SetTakeTimeout(DWORD milliseconds);

    // True on the application's thread, and in a process without an application object.
    static bool OnUserInterfaceThread();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    QObject* receiver_ = nullptr;
};
