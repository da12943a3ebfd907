#include "catalogue/service/AsyncQueryManager.h"

#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "platform/base/Debug.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace {

struct DBThreadArguments {
    ServiceConnection* connection;
    int ticket;
    int closeFlag;
    AsyncQuery* query;
    QueryWork work;
    QueryCompletion completion;
};

constexpr int kNotValid = 613;
constexpr int kNotMade = 614;

} // namespace

CAsyncQueryManager::~CAsyncQueryManager()
{
    if (state_.load() != 2)
        UnInit();
    FreeRetired();
}

int CAsyncQueryManager::SetCompletionCallback(QueryCompletion completion, bool startTimeoutThread)
{
    completion_ = std::move(completion);
    // The layer is started again after a shut-down when the program makes a new application in
    // the same process: a manager left stopped would answer every fetch with 0.
    state_.store(0);
    if (!startTimeoutThread)
        return 1;
    const DWORD id = ThreadLib::CreateThread(&TimeoutThreadFunc, this, true);
    if (id == 0)
        return 0;
    ThreadLib::SetThreadName(id, "CAsyncQueryManager TimeoutThreadFunc");
    timeoutThread_.store(id);
    if (!ThreadLib::StartThread(id)) {
        ThreadLib::TerminateThread(id);
        timeoutThread_.store(0);
        return 0;
    }
    return 1;
}

int CAsyncQueryManager::StartQuery(AsyncQuery** query, ServiceConnection* connection, int ticket,
                                   unsigned messageType, QueryWork& work, int closeFlag)
{
    *query = nullptr;
    if (!connection || !connection->IsConnected() || !work)
        return kNotValid;
    std::unique_ptr<AsyncQuery> made(new (std::nothrow) AsyncQuery(messageType));
    std::unique_ptr<DBThreadArguments> arguments(new (std::nothrow) DBThreadArguments{
        connection, ticket, closeFlag, made.get(), std::move(work), completion_});
    if (!made || !arguments)
        return kNotMade;
    const DWORD id = ThreadLib::CreateThread(&DBThreadFunc, arguments.get(), true);
    if (id == 0) {
        work = std::move(arguments->work);
        return kNotMade;
    }
    ThreadLib::SetThreadName(id, "CAsyncQueryManager DBThreadFunc");
    made->dbThread.store(id);
    {
        std::unique_lock lock(tableLock_);
        table_.push_back(made.get());
    }
    if (!ThreadLib::StartThread(id)) {
        // A thread that never started ends without running: its arguments are still ours.
        ThreadLib::TerminateThread(id);
        std::unique_lock lock(tableLock_);
        table_.erase(std::find(table_.begin(), table_.end(), made.get()));
        work = std::move(arguments->work);
        return kNotValid;
    }
    arguments.release(); // the DB thread's now
    *query = made.release();
    return DB_SERVICE_SUCCESS;
}

unsigned CAsyncQueryManager::DBThreadFunc(void* pointer)
{
    std::unique_ptr<DBThreadArguments> arguments(static_cast<DBThreadArguments*>(pointer));
    AsyncQuery* query = arguments->query;
    if (arguments->connection && arguments->work && arguments->completion) {
        const int status = arguments->work(arguments->connection, &query->queue);
        if (!query->queue.HasEnded())
            query->queue.Post(nullptr, status == 0 ? 512 : status == DB_STATUS_SUCCESS ? DB_SERVICE_SUCCESS : status, 100);
        arguments->work = nullptr; // frees the job's arguments here, on the DB thread
        arguments->completion(arguments->connection, arguments->ticket, arguments->closeFlag);
    }
    arguments.reset();
    // The query may be retired and freed once dbThread reads 0: the notice goes first.
    query->completed.store(true);
    query->completed.notify_all();
    query->dbThread.store(0);
    return 0;
}

bool CAsyncQueryManager::Contains(AsyncQuery* query)
{
    std::shared_lock lock(tableLock_);
    return std::find(table_.begin(), table_.end(), query) != table_.end();
}

int CAsyncQueryManager::FetchNext(AsyncQuery* query, int* status, int* progress, void** payload)
{
    if (state_.load() != 0)
        return 0;
    *status = 0;
    *progress = 0;
    *payload = nullptr;
    if (!query || !Contains(query))
        return 0;
    query->lock.Lock();
    query->countdown = -1;
    query->lock.Unlock();
    std::unique_ptr<ProgressMessage> message = query->queue.Take();
    if (!message)
        return 0;
    *status = message->status;
    *progress = message->progress;
    *payload = message->payload;
    if (message->status != 0) {
        query->queue.Close();
        // The final message is posted before the DB thread gives the job's connection back (and
        // closes the exclusive one it opened): a caller that starts the next job on the same
        // catalogue from its final callback must not find that connection still held.
        query->completed.wait(false);
    }
    query->lock.Lock();
    query->countdown = timing_.fetchTimeoutTicks;
    query->lock.Unlock();
    return 1;
}

int CAsyncQueryManager::CancelQuery(AsyncQuery* query)
{
    std::shared_lock lock(tableLock_);
    if (std::find(table_.begin(), table_.end(), query) == table_.end())
        return 0;
    query->queue.Close();
    return 1;
}

void CAsyncQueryManager::RetireFinished()
{
    for (auto it = table_.begin(); it != table_.end();) {
        AsyncQuery* query = *it;
        if (!query->queue.IsOpen() && query->dbThread.load() == 0) {
            // The caller's last fetch may still be on its way out and writing the countdown.
            query->lock.Lock();
            query->countdown = timing_.retirementTicks;
            query->lock.Unlock();
            retired_.push_back(query);
            it = table_.erase(it);
        } else {
            ++it;
        }
    }
}

void CAsyncQueryManager::Tick()
{
    std::unique_lock lock(tableLock_);
    for (auto it = retired_.begin(); it != retired_.end();) {
        (*it)->lock.Lock();
        const bool expired = --(*it)->countdown <= 0;
        (*it)->lock.Unlock();
        if (expired) {
            delete *it;
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
    for (AsyncQuery* query : table_) {
        if (!query->queue.IsOpen())
            continue;
        query->lock.Lock();
        // Nobody fetched for the whole countdown: the job is cancelled.
        const bool expired = query->countdown != -1 && --query->countdown <= 0;
        query->lock.Unlock();
        if (expired)
            query->queue.Close();
    }
    RetireFinished();
}

unsigned CAsyncQueryManager::TimeoutThreadFunc(void* manager)
{
    static_cast<CAsyncQueryManager*>(manager)->RunTimeoutThread();
    return 0;
}

void CAsyncQueryManager::RunTimeoutThread()
{
    for (;;) {
        if (stopSignal_.LockTimeout(timing_.tickMilliseconds) && state_.load() == 2)
            break;
        Tick();
    }
    exitSignal_.Unlock();
}

void CAsyncQueryManager::FreeRetired()
{
    std::unique_lock lock(tableLock_);
    for (AsyncQuery* query : retired_)
        delete query;
    retired_.clear();
}

void CAsyncQueryManager::UnInit()
{
    state_.store(1);
    {
        std::shared_lock lock(tableLock_);
        for (AsyncQuery* query : table_)
            query->queue.Close();
    }
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock lock(tableLock_);
            RetireFinished();
            if (table_.empty())
                break;
        }
        if (std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(timing_.shutdownLimitMilliseconds)) {
            // The queries left stay allocated: their DB threads may still use them.
            OutputDebugString("CAsyncQueryManager::UnInit DB threads still running, going on without them");
            std::unique_lock lock(tableLock_);
            table_.clear();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(timing_.shutdownPollMilliseconds));
    }
    state_.store(2);
    if (const DWORD id = timeoutThread_.load()) {
        stopSignal_.Unlock();
        if (!exitSignal_.LockTimeout(1000))
            ThreadLib::TerminateThread(id);
        ThreadLib::WaitForThreadEnd(id, INFINITE);
        timeoutThread_.store(0);
    }
    // The retired queries are freed with the manager: a job's fetch that found one just before
    // may still be on its way out of it.
}

std::size_t CAsyncQueryManager::GetQueryCount()
{
    std::shared_lock lock(tableLock_);
    return table_.size();
}

std::size_t CAsyncQueryManager::GetRetiredCount()
{
    std::shared_lock lock(tableLock_);
    return retired_.size();
}
