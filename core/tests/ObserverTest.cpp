#include "core/Observer.h"
#include "core/ThreadLib.h"
#include "core/tests/ThreadTestSupport.h"
#include "platform/sync/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using threadtest::LibThread;
using threadtest::WaitUntil;

namespace {

// Records its calls into a shared log and runs an action on its first call only.
class RecordingObserver : public Observer {
public:
    RecordingObserver(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

    bool Update(Observable* observable, void* hint) override
    {
        lastObservable_ = observable;
        lastHint_ = hint;
        log_->push_back(name_);
        if (action_) {
            auto action = std::move(action_);
            action_ = nullptr;
            action(observable);
        }
        return true;
    }

    std::function<void(Observable*)> action_;
    Observable* lastObservable_ = nullptr;
    void* lastHint_ = nullptr;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

std::vector<std::string> Notified(Observable& observable, std::vector<std::string>& log)
{
    log.clear();
    EXPECT_TRUE(observable.Notify(nullptr));
    return log;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(Observable, NotifiesInOrderOfAttachmentWithTheHint)
{
    std::vector<std::string> log;
    Observable observable;
    EXPECT_TRUE(observable.Notify(nullptr)) << "no observers";
    EXPECT_TRUE(log.empty());

    RecordingObserver a("a", &log);
    RecordingObserver b("b", &log);
    EXPECT_FALSE(observable.Detach(&a)) << "not attached";
    ASSERT_TRUE(observable.Attach(&a));
    ASSERT_TRUE(observable.Attach(&b));
    ASSERT_TRUE(observable.Attach(&a));
    struct Hint {
        LONG code;
    } hint{7};
    EXPECT_TRUE(observable.Notify(&hint));
    EXPECT_EQ(log, (Names{"a", "b", "a"})) << "attached twice: notified twice";
    EXPECT_EQ(b.lastObservable_, &observable);
    EXPECT_EQ(b.lastHint_, &hint);

    EXPECT_TRUE(observable.Detach(&a));
    EXPECT_EQ(Notified(observable, log), (Names{"b", "a"})) << "the first attachment goes";
    observable.ClearObservers();
    EXPECT_EQ(Notified(observable, log), Names{});
}

// What an Update may do to its own observable. Each case gives the observers' names, what
// the first one named "x" does on its first call, and the calls of two notifications.
TEST(Observable, UpdateMayAttachDetachOrNotifyOnItsOwnObservable)
{
    enum Action { kDetachSelf, kAttachNew, kDetachLater, kDetachEarlier, kNotifyAgain, kClearAll };
    const struct {
        const char* name;
        Names observers;
        Action action;
        Names first;
        Names second;
    } cases[] = {
        {"detaches itself", {"x", "b"}, kDetachSelf, {"x", "b"}, {"b"}},
        {"attaches another", {"x", "b"}, kAttachNew, {"x", "b"}, {"x", "b", "new"}},
        {"detaches a later one", {"x", "b", "c"}, kDetachLater, {"x", "c"}, {"x", "c"}},
        {"detaches an earlier one", {"a", "x", "b"}, kDetachEarlier, {"a", "x", "b"}, {"x", "b"}},
        {"notifies again", {"x", "b"}, kNotifyAgain, {"x", "x", "b", "b"}, {"x", "b"}},
        {"clears every observer", {"a", "x", "b"}, kClearAll, {"a", "x"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        Observable observable;
        std::vector<std::unique_ptr<RecordingObserver>> observers;
        for (const std::string& name : c.observers)
            observers.push_back(std::make_unique<RecordingObserver>(name, &log));
        RecordingObserver added("new", &log);
        RecordingObserver* x = nullptr;
        for (std::size_t i = 0; i < observers.size(); ++i) {
            ASSERT_TRUE(observable.Attach(observers[i].get()));
            if (c.observers[i] == "x")
                x = observers[i].get();
        }
        ASSERT_NE(x, nullptr);
        RecordingObserver* first = observers.front().get();
        RecordingObserver* afterX = observers[1].get();
        switch (c.action) {
        case kDetachSelf:
            x->action_ = [x](Observable* o) { EXPECT_TRUE(o->Detach(x)); };
            break;
        case kAttachNew:
            x->action_ = [&added](Observable* o) { EXPECT_TRUE(o->Attach(&added)); };
            break;
        case kDetachLater:
            x->action_ = [afterX](Observable* o) { EXPECT_TRUE(o->Detach(afterX)); };
            break;
        case kDetachEarlier:
            x->action_ = [first](Observable* o) { EXPECT_TRUE(o->Detach(first)); };
            break;
        case kNotifyAgain:
            x->action_ = [](Observable* o) { EXPECT_TRUE(o->Notify(nullptr)); };
            break;
        case kClearAll:
            x->action_ = [](Observable* o) { o->ClearObservers(); };
            break;
        }
        EXPECT_EQ(Notified(observable, log), c.first);
        EXPECT_EQ(Notified(observable, log), c.second);
        observable.ClearObservers();
    }
}

TEST(Observable, DetachFromAnotherThreadWaitsForTheRunningUpdate)
{
    std::vector<std::string> log;
    Observable observable;
    auto observer = std::make_unique<RecordingObserver>("slow", &log);
    Event inUpdate(true, false);
    Event finishUpdate(true, false);
    observer->action_ = [&](Observable*) {
        inUpdate.Set();
        finishUpdate.Wait(INFINITE);
    };
    ASSERT_TRUE(observable.Attach(observer.get()));
    std::thread notifier([&] { observable.Notify(nullptr); });
    ASSERT_EQ(inUpdate.Wait(threadtest::kDeadlineMs), WAIT_OBJECT_0);

    auto detached = std::async(std::launch::async, [&] { return observable.Detach(observer.get()); });
    EXPECT_EQ(detached.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "the observer is still in its Update";
    // Attaching and notifying are not held up meanwhile.
    RecordingObserver other("other", &log);
    EXPECT_TRUE(observable.Attach(&other));
    finishUpdate.Set();
    EXPECT_TRUE(detached.get());
    notifier.join();
    observer.reset();  // safe once Detach has returned
    EXPECT_TRUE(observable.Notify(nullptr));
    EXPECT_EQ(log, (Names{"slow", "other"}));
    EXPECT_TRUE(observable.Detach(&other));
}

TEST(Observable, ManyThreadsAttachDetachAndNotify)
{
    Observable observable;
    std::atomic<bool> stop{false};
    std::atomic<long> updates{0};
    class Counter : public Observer {
    public:
        explicit Counter(std::atomic<long>* updates) : updates_(updates) {}
        bool Update(Observable*, void*) override
        {
            ++*updates_;
            return true;
        }

    private:
        std::atomic<long>* updates_;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop) {
                auto counter = std::make_unique<Counter>(&updates);
                observable.Attach(counter.get());
                observable.Notify(nullptr);
                EXPECT_TRUE(observable.Detach(counter.get()));
            }
        });
    }
    EXPECT_TRUE(WaitUntil([&] { return updates.load() > 2000; }));
    stop = true;
    for (auto& thread : threads)
        thread.join();
}

TEST(CQuitThread, SetQuitTakesExactlyOne)
{
    CThreadStore::CQuitThread quit;
    EXPECT_FALSE(quit.IsQuitRequested());
    EXPECT_EQ(quit.SetQuit(1), 0);
    EXPECT_TRUE(quit.IsQuitRequested());
    EXPECT_EQ(quit.SetQuit(2), 1) << "2 clears the flag";
    EXPECT_FALSE(quit.IsQuitRequested());
    EXPECT_EQ(quit.SetQuit(-1), 0);
    EXPECT_FALSE(quit.IsQuitRequested());
    EXPECT_EQ(quit.GetThreadId(), 0u);
    EXPECT_FALSE(quit.HasStore());
}

namespace {

// A window's background worker made the usual way: a quit object, a library thread with a
// copy of the handle, registered in the store, then started.
class Worker {
public:
    Worker(CThreadStore& store, std::function<void(CThreadStore::CQuitThread&)> body)
        : quit_(new CThreadStore::CQuitThread),
          thread_(
              [quit = quit_, body = std::move(body)] {
                  body(*quit);
                  quit->Unregister();
              },
              false)
    {
        ThreadLib::SetThreadPriority(thread_.Id(), kThreadPriorityLowest);
        store.Add(quit_, thread_.Id());
        thread_.Start();
    }

    CThreadStore::CQuitThread& Quit() { return *quit_; }
    DWORD Id() const { return thread_.Id(); }
    bool Ended() { return ThreadLib::WaitForThreadEnd(thread_.Id(), 0); }
    bool Join() { return thread_.Join(); }

private:
    RefCountPtr<CThreadStore::CQuitThread> quit_;
    LibThread thread_;
};

// Workers poll their quit flag: it has no notice to wait on.
void UntilQuit(CThreadStore::CQuitThread& quit)
{
    while (!testsupport::WaitUntil([&] { return quit.IsQuitRequested(); })) {
    }
}

}  // namespace

TEST(CThreadStore, QuitAllWithoutWaitingFlagsRaisesAndEmpties)
{
    CThreadStore store;
    Event release(true, false);
    auto body = [&](CThreadStore::CQuitThread&) { release.Wait(INFINITE); };
    Worker first(store, body);
    Worker second(store, body);
    EXPECT_EQ(store.GetCount(), 2);
    EXPECT_EQ(first.Quit().GetThreadId(), first.Id());
    EXPECT_TRUE(first.Quit().HasStore());

    store.QuitAll(false);
    EXPECT_EQ(store.GetCount(), 0);
    for (Worker* worker : {&first, &second}) {
        EXPECT_TRUE(worker->Quit().IsQuitRequested());
        EXPECT_FALSE(worker->Quit().HasStore()) << "detached: its Unregister leaves the store alone";
        EXPECT_FALSE(worker->Ended()) << "returned at once";
        EXPECT_EQ(ThreadLib::GetThreadPriority(worker->Id()), kThreadPriorityAboveNormal);
    }

    // A new worker may be registered while the old ones finish.
    Worker third(store, [](CThreadStore::CQuitThread&) {});
    release.Set();
    ASSERT_TRUE(first.Join());
    ASSERT_TRUE(second.Join());
    ASSERT_TRUE(third.Join());
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(first.Quit().GetThreadId(), 0u);
}

TEST(CThreadStore, AWorkerThatEndsRemovesOnlyItsOwnEntry)
{
    CThreadStore store;
    Event release(true, false);
    Worker staying(store, [&](CThreadStore::CQuitThread& quit) { release.Wait(INFINITE); });
    Worker leaving(store, [](CThreadStore::CQuitThread&) {});
    Worker alsoStaying(store, [&](CThreadStore::CQuitThread& quit) { release.Wait(INFINITE); });
    ASSERT_TRUE(leaving.Join());
    EXPECT_EQ(store.GetCount(), 2);
    EXPECT_FALSE(leaving.Quit().HasStore());
    EXPECT_EQ(leaving.Quit().GetThreadId(), 0u);
    EXPECT_TRUE(staying.Quit().HasStore());
    EXPECT_TRUE(alsoStaying.Quit().HasStore());
    release.Set();
    ASSERT_TRUE(staying.Join());
    ASSERT_TRUE(alsoStaying.Join());
    EXPECT_EQ(store.GetCount(), 0);
}

TEST(CThreadStore, QuitAllWithWaitingEndsPromptlyWhenWorkersHonourTheFlag)
{
    CThreadStore store;
    Worker first(store, UntilQuit);
    Worker second(store, UntilQuit);
    store.QuitAll(true);
    EXPECT_TRUE(first.Ended());
    EXPECT_TRUE(second.Ended());
    EXPECT_EQ(store.GetCount(), 0);
}

TEST(CThreadStore, QuitAllWithWaitingWaitsForSlowWorkers)
{
    // Slower than the two seconds a worker used to be given before it was left running
    // against a window that was going away.
    CThreadStore store;
    std::atomic<bool> finished{false};
    testsupport::Gate slowDone;
    Worker slow(store, [&](CThreadStore::CQuitThread& quit) {
        UntilQuit(quit);
        // The interval under test: longer than the two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        finished = true;
        slowDone.Open();
    });
    // One that ends without unregistering is waited for until it has ended all the same; it
    // ends only after the slow one, so it still runs when the store comes to it.
    std::atomic<bool> forgetfulFinished{false};
    auto quit = RefCountPtr<CThreadStore::CQuitThread>(new CThreadStore::CQuitThread);
    LibThread forgetful(
        [&, quit] {
            UntilQuit(*quit);
            slowDone.Wait();
            forgetfulFinished = true;
        },
        false);
    store.Add(quit, forgetful.Id());
    forgetful.Start();

    store.QuitAll(true);
    EXPECT_TRUE(finished.load());
    EXPECT_TRUE(forgetfulFinished.load());
    EXPECT_TRUE(slow.Ended());
}

TEST(CThreadStore, DestroyingTheStoreWaitsForItsWorkers)
{
    std::atomic<int> ended{0};
    std::vector<std::unique_ptr<Worker>> workers;
    {
        CThreadStore store;
        for (int i = 0; i < 4; ++i) {
            workers.push_back(std::make_unique<Worker>(store, [&](CThreadStore::CQuitThread& quit) {
                UntilQuit(quit);
                ++ended;
            }));
        }
    }
    EXPECT_EQ(ended.load(), 4);
}

TEST(CThreadStore, WorkersUnregisterWhileTheWindowQuits)
{
    for (int round = 0; round < 50; ++round) {
        CThreadStore store;
        std::vector<std::unique_ptr<Worker>> workers;
        for (int i = 0; i < 4; ++i)
            workers.push_back(std::make_unique<Worker>(store, [](CThreadStore::CQuitThread&) {}));
        store.QuitAll(round % 2 == 0);
        for (auto& worker : workers)
            ASSERT_TRUE(worker->Join());
        EXPECT_EQ(store.GetCount(), 0);
    }
}
