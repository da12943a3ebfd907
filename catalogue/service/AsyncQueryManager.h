#pragma once
// CAsyncQueryManager runs the database work of one asynchronous catalogue job on a thread of its
// own (the job's DB thread): the work posts progress messages to the job's ProgressQueue, which
// holds at most two, so the work waits whenever the job stops fetching. The job fetches the
// messages on its own thread and may cancel the work by closing the queue. A timeout thread
// ticks once a second: a job that has not fetched for 60 ticks is cancelled, and a query whose
// work has ended and whose queue is closed is taken out of the table and freed 60 ticks later
// (a fetch or cancel that found it just before still holds a valid object).
//
// Threads: StartQuery, FetchNext and CancelQuery may be called from any thread; one query is
// fetched from by one thread. The table is guarded by its readers-writer lock, each query's
// countdown by the query's lock, the queue by its own lock. The completion callback runs on the
// DB thread after the work. UnInit runs at shut-down, on the thread that shuts the catalogue
// layer down; SetCompletionCallback starts the manager again after it.

#include "catalogue/service/ServiceConnection.h"
#include "catalogue/tables/ProgressQueue.h"
#include "core/Locks.h"
#include "platform/base/Types.h"

#include <atomic>
#include <functional>
#include <shared_mutex>
#include <vector>

// One started job.
struct AsyncQuery {
    explicit AsyncQuery(unsigned messageType) : queue(messageType) { lock.Unlock(); }

    ProgressQueue queue;
    std::atomic<DWORD> dbThread{0}; // 0 once the work has ended
    // Set once the work has ended and its connection was given back; the caller's final fetch
    // waits for it, so a job started from the final callback finds the catalogue free.
    std::atomic<bool> completed{false};
    int countdown = -1;             // -1 while a fetch waits and before the first; 60 after each fetch
    SemaphoreLock lock;             // guards countdown
};

// The database work of a job: runs on the DB thread with the job's connection and queue, posts
// its progress and ends with a message of non-zero status. Answers the business call's status,
// or 0 when the connection had no interface for it; when no final message was posted, the DB
// thread posts one with that status (512 for 0), so the job never waits for a message that will
// not come. Destroyed on the DB thread after it ran, which frees the arguments it holds.
using QueryWork = std::function<int(ServiceConnection* connection, ProgressQueue* queue)>;
// Gives the job's connection back after the work (and closes the special connection that the
// job opened when closeFlag is set).
using QueryCompletion = std::function<void(ServiceConnection* connection, int ticket, int closeFlag)>;

class CAsyncQueryManager {
public:
    struct Timing {
        DWORD tickMilliseconds = 1000;
        int fetchTimeoutTicks = 60;
        int retirementTicks = 60;
        DWORD shutdownPollMilliseconds = 100;
        // How long UnInit waits for DB threads still running before it goes on without them.
        DWORD shutdownLimitMilliseconds = 30000;
    };

    CAsyncQueryManager() = default;
    ~CAsyncQueryManager();
    CAsyncQueryManager(const CAsyncQueryManager&) = delete;
    CAsyncQueryManager& operator=(const CAsyncQueryManager&) = delete;

    void SetTiming(const Timing& timing) { timing_ = timing; }
    // Stores the completion callback, sets the manager running (again, after an UnInit) and, when
    // asked, starts the timeout thread "CAsyncQueryManager TimeoutThreadFunc" (without it, the
    // caller ticks with Tick). 1 when started, 0 otherwise.
    int SetCompletionCallback(QueryCompletion completion, bool startTimeoutThread = true);

    // 513 with the new query in *query; 613 when the connection is not connected, there is no
    // work or the thread could not be started; 614 when memory or the thread could not be had.
    // On failure nothing is left behind and the work (with its arguments) stays the caller's.
    int StartQuery(AsyncQuery** query, ServiceConnection* connection, int ticket, unsigned messageType,
                   QueryWork& work, int closeFlag);
    // Waits for the next message: 1 with its status, progress and payload (which becomes the
    // caller's); 0 when the manager is not running, the query is not in the table, or no message
    // will come. A message of non-zero status is the last: the queue is then closed.
    int FetchNext(AsyncQuery* query, int* status, int* progress, void** payload);
    // Closes the query's queue: 1, or 0 when the query is not in the table.
    int CancelQuery(AsyncQuery* query);
    // One tick of the timeout thread.
    void Tick();
    // Stops the manager: fetches answer 0, every queue is closed, and it waits (bounded, see
    // Timing) until every DB thread has ended; then it stops the timeout thread.
    void UnInit();

    std::size_t GetQueryCount();
    std::size_t GetRetiredCount();
    int GetState() const { return state_.load(); }

private:
    static unsigned DBThreadFunc(void* arguments);
    static unsigned TimeoutThreadFunc(void* manager);
    void RunTimeoutThread();
    bool Contains(AsyncQuery* query);
    // Takes the queries whose queue is closed and whose work has ended out of the table onto the
    // retirement list. Under the table's write lock.
    void RetireFinished();
    void FreeRetired();

    Timing timing_;
    QueryCompletion completion_;
    std::shared_mutex tableLock_;
    std::vector<AsyncQuery*> table_;
    std::vector<AsyncQuery*> retired_; // under tableLock_
    std::atomic<int> state_{0};        // 0 running, 1 stopping, 2 stopped
    std::atomic<DWORD> timeoutThread_{0};
    SemaphoreLock stopSignal_;
    SemaphoreLock exitSignal_;
};
