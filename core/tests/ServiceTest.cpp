#include "core/Service.h"
#include "core/ThreadLib.h"
#include "core/tests/ThreadTestSupport.h"
#include "platform/base/SystemLog.h"
#include "platform/sync/SystemThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using threadtest::LibThread;
using threadtest::WaitUntil;

namespace {

constexpr LONG kAnsweredAfterStop = -1;
constexpr ServiceArgument kThrow = 99;
constexpr ServiceArgument kStopItself = 50;  // the handler tries to stop its own service

// Requests carry (code, value); the handler answers value + 100. A value marked as blocking
// waits until it is released, or until the service or its thread is asked to stop, and then
// answers kAnsweredAfterStop.
class TestService : public Service {
public:
    TestService(LONG model, LONG bound, const char* name = "TestService")
        : Service(ServiceSettings{name, model, bound})
    {
    }

    void Block(ServiceArgument value) { blocked_[value] = true; }
    void Release(ServiceArgument value) { blocked_[value] = false; }

    std::atomic<bool> startResult{true};
    std::atomic<bool> holdWorkerStart{false};
    std::atomic<int> workerStarts{0};
    std::atomic<int> workerEnds{0};
    std::atomic<int> frontDeskStarts{0};
    std::atomic<int> frontDeskEnds{0};
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};

    std::vector<ServiceArgument> Handled()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return handled_;
    }
    std::set<DWORD> HandlerThreads()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return handlerThreads_;
    }

protected:
    bool OnStart() override { return startResult; }
    void OnFrontDeskStart() override { ++frontDeskStarts; }
    void OnFrontDeskEnd() override { ++frontDeskEnds; }
    void OnWorkerStart() override
    {
        ++workerStarts;
        WaitUntil([&] { return !holdWorkerStart.load(); });
    }
    void OnWorkerEnd() override { ++workerEnds; }

    LONG HandleRequest(DWORD requesterId, LONG argumentCount, const ServiceArgument* arguments) override
    {
        ServiceArgument value = argumentCount > 1 ? arguments[1] : 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            handled_.push_back(value);
            handlerThreads_.insert(GetCurrentThreadId());
        }
        if (value == kThrow)
            throw std::runtime_error("handler failed");
        int now = ++running;
        int seen = maxRunning.load();
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
        }
        LONG result = static_cast<LONG>(value + 100);
        if (value == kStopItself)
            result = Stop() ? 1 : 0;
        if (value >= 0 && value < 16 && blocked_[value]) {
            // A stop is a flag the handler looks at, with no notice to wait on.
            while (!WaitUntil([&] { return !blocked_[value] || IsStopping() || ThreadLib::IsStopRequested(); })) {
            }
            if (blocked_[value])
                result = kAnsweredAfterStop;
        }
        --running;
        if (GetModel() != SingleThreaded)
            AnswerRequest(requesterId, result);
        return result;
    }

private:
    std::atomic<bool> blocked_[16] = {};
    std::mutex lock_;
    std::vector<ServiceArgument> handled_;
    std::set<DWORD> handlerThreads_;
};

// A client on its own library thread sending one request.
class Client {
public:
    Client(Service& service, ServiceArgument value, ServiceArgument code = 5)
        : arguments_{code, value}, thread_([this, &service] {
              result_ = Service::SendRequest(&service, 2, arguments_);
              answered_ = true;
          })
    {
    }

    DWORD Id() const { return thread_.Id(); }
    bool Answered() const { return answered_; }
    LONG Result() const { return result_; }
    // Waits until the front desk took its request (or it was answered).
    bool Taken() const
    {
        return WaitUntil([&] { return answered_ || ThreadLib::GetThreadState(Id()) == kThreadAwaitingReply; });
    }
    bool WaitAnswered() const { return WaitUntil([&] { return answered_.load(); }); }

private:
    ServiceArgument arguments_[2];
    std::atomic<LONG> result_{-12345};
    std::atomic<bool> answered_{false};
    LibThread thread_;
};

LONG Send(Service& service, ServiceArgument code, ServiceArgument value = 0)
{
    ServiceArgument arguments[] = {code, value};
    return Service::SendRequest(&service, 2, arguments);
}

}  // namespace

TEST(Service, BoundsByModel)
{
    const struct {
        LONG model;
        LONG bound;
        LONG expected;
    } cases[] = {
        {SingleThreaded, 5, 0},         {MultiUnboundedNonpool, 5, 0},   {MultiBoundedNonpool, 0, 20},
        {MultiStaticPool, 0, 20},       {MultiBoundedDynamicPool, 7, 7}, {MultiBoundedNonpool, -1, -1},
    };
    for (const auto& c : cases) {
        TestService service(c.model, c.bound);
        EXPECT_EQ(service.GetBound(), c.expected) << c.model << "/" << c.bound;
    }

    TestService pool(MultiStaticPool, 0);
    ASSERT_TRUE(pool.Start());
    EXPECT_EQ(pool.GetWorkerCount(), 20);
    EXPECT_TRUE(WaitUntil([&] { return pool.workerStarts.load() == 20; }));
    EXPECT_TRUE(pool.Stop());
    EXPECT_EQ(pool.workerEnds.load(), 20);
    EXPECT_EQ(pool.GetWorkerCount(), 0);

    TestService unknown(9, 1);
    EXPECT_FALSE(unknown.Start());
    TestService negative(MultiBoundedNonpool, -1);
    EXPECT_FALSE(negative.Start());
    EXPECT_EQ(negative.GetFrontDeskThreadId(), 0u);
}

TEST(Service, StartTwiceAndRefusedStart)
{
    TestService service(SingleThreaded, 0);
    ASSERT_TRUE(service.Start());
    EXPECT_TRUE(service.IsStarted());
    DWORD frontDesk = service.GetFrontDeskThreadId();
    EXPECT_FALSE(service.Start()) << "running already";
    EXPECT_EQ(service.GetFrontDeskThreadId(), frontDesk);
    EXPECT_EQ(Send(service, 5, 1), 101) << "still running";
    EXPECT_TRUE(service.Stop());
    EXPECT_FALSE(service.IsStarted());
    EXPECT_EQ(ThreadLib::GetThreadState(frontDesk), kThreadEnded) << "Stop waits for the front desk";
    EXPECT_EQ(service.frontDeskEnds.load(), 1);

    for (LONG model : {SingleThreaded, MultiStaticPool}) {
        TestService refused(model, 3);
        refused.startResult = false;
        EXPECT_FALSE(refused.Start());
        EXPECT_FALSE(refused.IsStarted());
        EXPECT_EQ(refused.GetFrontDeskThreadId(), 0u);
        EXPECT_EQ(refused.frontDeskEnds.load(), 1);
        EXPECT_EQ(refused.workerEnds.load(), refused.workerStarts.load()) << "the pool ended with the front desk";
        EXPECT_EQ(Send(refused, 5, 1), kServiceRequestRefused);
        EXPECT_FALSE(refused.Stop()) << "nothing to stop";
    }
}

// Three requests that block until released, sent at once to each model: the number running
// together, the workers made and the threads that ran them follow the model.
TEST(Service, EachModelRunsRequestsOnItsThreads)
{
    const struct {
        const char* name;
        LONG model;
        int workersAtStart;
        int concurrent;
        int workersMade;
    } cases[] = {
        {"single-threaded: the front desk runs each in turn", SingleThreaded, 0, 1, 0},
        {"unbounded: a new worker each", MultiUnboundedNonpool, 0, 3, 3},
        {"bounded non-pool: two workers, the third request queued", MultiBoundedNonpool, 0, 2, 2},
        {"static pool: two workers made at start", MultiStaticPool, 2, 2, 2},
        {"dynamic pool: two workers made on demand", MultiBoundedDynamicPool, 0, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestService service(c.model, 2);
        for (ServiceArgument value : {1, 2, 3})
            service.Block(value);
        ASSERT_TRUE(service.Start());
        EXPECT_TRUE(WaitUntil([&] { return service.workerStarts.load() == c.workersAtStart; }));
        EXPECT_EQ(service.GetWorkerCount(), c.workersAtStart);

        std::vector<std::unique_ptr<Client>> clients;
        for (ServiceArgument value : {1, 2, 3}) {
            clients.push_back(std::make_unique<Client>(service, value));
            if (c.model != SingleThreaded) {
                ASSERT_TRUE(clients.back()->Taken());
            }
        }
        ASSERT_TRUE(WaitUntil([&] { return service.running.load() == c.concurrent; }));
        EXPECT_EQ(service.workerStarts.load(), c.workersMade);
        for (ServiceArgument value : {1, 2, 3})
            service.Release(value);
        for (std::size_t i = 0; i < clients.size(); ++i) {
            ASSERT_TRUE(clients[i]->WaitAnswered());
            EXPECT_EQ(clients[i]->Result(), static_cast<LONG>(101 + i));
        }
        EXPECT_EQ(service.maxRunning.load(), c.concurrent);
        EXPECT_EQ(service.workerStarts.load(), c.workersMade);
        std::set<DWORD> threads = service.HandlerThreads();
        EXPECT_EQ(static_cast<int>(threads.size()), std::max(c.workersMade, 1));
        if (c.model == SingleThreaded) {
            EXPECT_EQ(*threads.begin(), service.GetFrontDeskThreadId());
        }
        if (c.model == MultiUnboundedNonpool || c.model == MultiBoundedNonpool)
            EXPECT_TRUE(WaitUntil([&] { return service.GetWorkerCount() == 0; })) << "workers end when idle";
        else
            EXPECT_EQ(service.GetWorkerCount(), c.model == SingleThreaded ? 0 : 2) << "pool workers stay";

        EXPECT_TRUE(service.Stop());
        EXPECT_EQ(service.workerEnds.load(), service.workerStarts.load());
        EXPECT_EQ(service.GetWorkerCount(), 0);
    }
}

TEST(Service, BoundedNonPoolOfOneHandlesQuickRequestsInTurnThenEnds)
{
    TestService service(MultiBoundedNonpool, 1);
    ASSERT_TRUE(service.Start());
    service.holdWorkerStart = true;
    std::vector<std::unique_ptr<Client>> clients;
    for (ServiceArgument value : {1, 2, 3}) {
        clients.push_back(std::make_unique<Client>(service, value));
        ASSERT_TRUE(clients.back()->Taken());
    }
    EXPECT_EQ(service.GetWorkerCount(), 1);
    service.holdWorkerStart = false;
    for (auto& client : clients)
        ASSERT_TRUE(client->WaitAnswered());
    EXPECT_TRUE(WaitUntil([&] { return service.workerEnds.load() == 1; })) << "ends once the queue is empty";
    EXPECT_EQ(service.workerStarts.load(), 1);
    EXPECT_EQ(service.Handled(), (std::vector<ServiceArgument>{1, 2, 3}));
    EXPECT_EQ(service.maxRunning.load(), 1);
    EXPECT_EQ(service.GetWorkerCount(), 0);
    EXPECT_TRUE(service.Stop());
}

TEST(Service, StaticPoolQueuesAThirdRequestUntilAWorkerAsks)
{
    TestService service(MultiStaticPool, 2);
    service.Block(1);
    service.Block(2);
    ASSERT_TRUE(service.Start());
    Client first(service, 1);
    Client second(service, 2);
    ASSERT_TRUE(WaitUntil([&] { return service.running.load() == 2; }));
    Client third(service, 3);
    ASSERT_TRUE(third.Taken());
    EXPECT_FALSE(third.Answered());
    EXPECT_EQ(service.Handled().size(), 2u) << "queued, not handled";
    service.Release(2);
    ASSERT_TRUE(third.WaitAnswered());
    EXPECT_EQ(third.Result(), 103);
    ASSERT_TRUE(second.WaitAnswered());
    EXPECT_EQ(second.Result(), 102);
    EXPECT_FALSE(first.Answered());
    service.Release(1);
    ASSERT_TRUE(first.WaitAnswered());
    EXPECT_EQ(service.workerStarts.load(), 2);
    EXPECT_TRUE(service.Stop());
}

// One busy worker and two queued requests: a cancel answers the queued ones at once and lets
// the busy one finish; a later stop ends the worker.
TEST(Service, CancelAnswersQueuedRequestsAndLetsBusyOnesFinish)
{
    for (LONG model : {MultiBoundedNonpool, MultiStaticPool, MultiBoundedDynamicPool}) {
        SCOPED_TRACE(model);
        TestService service(model, 1);
        service.Block(1);
        ASSERT_TRUE(service.Start());
        Client busy(service, 1);
        ASSERT_TRUE(WaitUntil([&] { return service.running.load() == 1; }));
        Client queued(service, 2);
        Client alsoQueued(service, 3);
        ASSERT_TRUE(queued.Taken());
        ASSERT_TRUE(alsoQueued.Taken());

        EXPECT_TRUE(service.Cancel());
        EXPECT_TRUE(service.IsStopping());
        ASSERT_TRUE(queued.WaitAnswered());
        ASSERT_TRUE(alsoQueued.WaitAnswered());
        EXPECT_EQ(queued.Result(), kServiceRequestRefused);
        EXPECT_EQ(alsoQueued.Result(), kServiceRequestRefused);
        EXPECT_EQ(service.Handled(), std::vector<ServiceArgument>{1});
        EXPECT_FALSE(service.Cancel()) << "stopping already";
        EXPECT_EQ(Send(service, 5, 4), kServiceRequestRefused);
        EXPECT_EQ(Send(service, kServiceStart), kServiceRequestRefused);

        EXPECT_TRUE(busy.WaitAnswered());
        EXPECT_EQ(busy.Result(), kAnsweredAfterStop) << "the handler saw the service stopping";
        EXPECT_TRUE(WaitUntil([&] { return service.workerEnds.load() == 1; })) << "told to finish when it asked";
        EXPECT_TRUE(service.Stop());
        EXPECT_FALSE(service.IsStopping());
        EXPECT_EQ(service.workerEnds.load(), service.workerStarts.load());
    }
}

TEST(Service, StopAnswersEveryRequestAndWaitsForTheWorkers)
{
    for (LONG model : {MultiUnboundedNonpool, MultiBoundedNonpool, MultiStaticPool, MultiBoundedDynamicPool}) {
        SCOPED_TRACE(model);
        TestService service(model, 1);
        for (ServiceArgument value : {1, 2, 3})
            service.Block(value);
        ASSERT_TRUE(service.Start());
        std::vector<std::unique_ptr<Client>> clients;
        for (ServiceArgument value : {1, 2, 3}) {
            clients.push_back(std::make_unique<Client>(service, value));
            ASSERT_TRUE(clients.back()->Taken());
        }
        int busy = model == MultiUnboundedNonpool ? 3 : 1;
        ASSERT_TRUE(WaitUntil([&] { return service.running.load() == busy; }));

        EXPECT_TRUE(service.Stop());
        EXPECT_EQ(service.running.load(), 0);
        EXPECT_EQ(service.workerEnds.load(), service.workerStarts.load()) << "no worker runs once Stop returns";
        for (std::size_t i = 0; i < clients.size(); ++i) {
            ASSERT_TRUE(clients[i]->WaitAnswered());
            LONG expected = static_cast<int>(i) < busy ? kAnsweredAfterStop : kServiceRequestRefused;
            EXPECT_EQ(clients[i]->Result(), expected) << i;
        }
        EXPECT_EQ(Send(service, 5, 1), kServiceRequestRefused) << "stopped";
    }
}

TEST(Service, RefusedRequests)
{
    TestService service(SingleThreaded, 0);
    EXPECT_EQ(Send(service, 5, 1), kServiceRequestRefused) << "not started";
    EXPECT_FALSE(service.Stop()) << "never started";
    ASSERT_TRUE(service.Start());
    ServiceArgument code = 5;
    EXPECT_EQ(Service::SendRequest(&service, 0, &code), kServiceRequestRefused) << "no arguments";
    EXPECT_EQ(Service::SendRequest(&service, 1, nullptr), kServiceRequestRefused);
    EXPECT_EQ(Service::SendRequest(nullptr, 1, &code), kServiceRequestRefused);
    EXPECT_EQ(Service::SendRequest(&service, 1, &code), 100);
    EXPECT_EQ(Send(service, 5, kStopItself), 0) << "a stop from the front desk would wait for itself";
    EXPECT_TRUE(service.Cancel());
    EXPECT_EQ(Send(service, 5, 1), kServiceRequestRefused) << "stopping";
    EXPECT_TRUE(service.Stop()) << "a stop is still delivered";

    // A front desk that is gone answers nobody: its requesters are woken with a refusal, not
    // with the word they sent.
    TestService crashing(SingleThreaded, 0);
    SystemEventSink previous = SetSystemEventSink([](const char*, const char*) {});
    ASSERT_TRUE(crashing.Start());
    EXPECT_EQ(Send(crashing, 5, kThrow), kServiceRequestRefused);
    EXPECT_TRUE(WaitUntil([&] { return ThreadLib::GetThreadState(crashing.GetFrontDeskThreadId()) == kThreadEnded; }));
    EXPECT_EQ(Send(crashing, 5, 1), kServiceRequestRefused);
    EXPECT_FALSE(crashing.Stop());
    SetSystemEventSink(previous);
}

namespace {

std::mutex g_eventsLock;
std::vector<std::string> g_events;

void CollectEvent(const char* source, const char* text)
{
    std::lock_guard<std::mutex> guard(g_eventsLock);
    g_events.emplace_back(std::string(source) + "|" + text);
}

}  // namespace

// A handler that throws on a worker: its requester is answered, the exception is reported
// under the worker's thread name, and the service goes on with a new worker (a static pool
// too, which would otherwise queue requests for a worker that never comes).
TEST(Service, AThrowingHandlerDoesNotLeaveItsRequesterWaiting)
{
    const struct {
        LONG model;
        const char* threadName;
    } cases[] = {
        {MultiUnboundedNonpool, "Svc::Worker_MultiUnBoundedNonPool_ThreadFunc()"},
        {MultiBoundedNonpool, "Service::Worker_MultiBoundedNonPool_ThreadFunc"},
        {MultiStaticPool, "Service::Worker_MultiPool_ThreadFunc"},
        {MultiBoundedDynamicPool, "Service::Worker_MultiPool_ThreadFunc"},
    };
    SystemEventSink previous = SetSystemEventSink(&CollectEvent);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threadName);
        {
            std::lock_guard<std::mutex> guard(g_eventsLock);
            g_events.clear();
        }
        TestService service(c.model, 1, "Svc");
        ASSERT_TRUE(service.Start());
        EXPECT_EQ(Send(service, 5, kStopItself), 0) << "a stop from a worker would wait for itself";
        EXPECT_EQ(Send(service, 5, kThrow), kServiceRequestRefused);
        ASSERT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(g_eventsLock);
            return !g_events.empty();
        }));
        {
            std::lock_guard<std::mutex> guard(g_eventsLock);
            EXPECT_EQ(g_events, std::vector<std::string>{std::string("ThreadLib|ThreadLib::Thread Exception::") +
                                                         c.threadName});
        }
        EXPECT_TRUE(WaitUntil([&] { return service.GetWorkerCount() == 0; })) << "its row went with it";
        EXPECT_EQ(Send(service, 5, 1), 101) << "a new worker takes its place";
        int workersLeft = c.model >= MultiStaticPool ? 1 : 0;
        EXPECT_TRUE(WaitUntil([&] { return service.GetWorkerCount() == workersLeft; }));
        EXPECT_TRUE(service.Stop());
    }
    SetSystemEventSink(previous);
}
