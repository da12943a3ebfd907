#include "platform/sync/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <thread>
#include <vector>

namespace sync_test {

namespace {

constexpr DWORD kLongWait = 10000;  // a deadline for waits that must succeed

}  // namespace

TEST(Interlocked, AnswerTheWin32Values)
{
    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9);  // no match: unchanged
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);
    LONG top = INT_MAX;
    EXPECT_EQ(InterlockedIncrement(&top), INT_MIN);  // wraps as the processor does
}

TEST(Interlocked, CountsFromManyThreadsLoseNothing)
{
    LONG count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&count] {
            for (int i = 0; i < 10000; ++i) {
                InterlockedIncrement(&count);
                InterlockedIncrement(&count);
                InterlockedDecrement(&count);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(count, 80000);
}

TEST(CriticalSection, IsReentrantForItsOwnerOnly)
{
    CRITICAL_SECTION cs;
    cs.Enter();
    EXPECT_TRUE(cs.TryEnter());
    auto tryFromOther = [&cs] {
        auto attempt = [&cs] {
            bool got = cs.TryEnter();
            if (got)
                cs.Leave();
            return got;
        };
        return std::async(std::launch::async, attempt).get();
    };
    cs.Leave();
    EXPECT_FALSE(tryFromOther()) << "entered twice, left once: still owned";
    cs.Leave();
    EXPECT_TRUE(tryFromOther());
    cs.Leave();  // not owned: ignored
    EXPECT_TRUE(tryFromOther());
}

TEST(CriticalSection, ExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    int shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                cs.Enter();
                cs.Enter();
                ++shared;
                cs.Leave();
                cs.Leave();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared, 80000);
}

TEST(Event, ManualAndAutoResetTable)
{
    const struct {
        bool manual;
        bool initial;
        DWORD firstWait;
        DWORD secondWait;
    } cases[] = {
        {true, true, WAIT_OBJECT_0, WAIT_OBJECT_0},  // stays set
        {false, true, WAIT_OBJECT_0, WAIT_TIMEOUT},  // one waiter takes it
        {true, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {false, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const auto& c : cases) {
        Event e(c.manual, c.initial);
        EXPECT_EQ(e.Wait(0), c.firstWait) << c.manual << c.initial;
        EXPECT_EQ(e.Wait(1), c.secondWait) << c.manual << c.initial;
        e.Set();
        EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
        e.Reset();
        EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);
    }
}

TEST(Event, SetReleasesAWaitingThread)
{
    Event e(false, false);
    auto waiter = std::async(std::launch::async, [&e] { return e.Wait(INFINITE); });
    e.Set();
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
    EXPECT_FALSE(e.IsSignalled());
}

TEST(Event, ManualResetReleasesEveryWaiter)
{
    Event e(true, false);
    std::vector<std::future<DWORD>> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.push_back(std::async(std::launch::async, [&e] { return e.Wait(kLongWait); }));
    e.Set();
    for (auto& w : waiters)
        EXPECT_EQ(w.get(), WAIT_OBJECT_0);
}

TEST(Semaphore, CountsAndRefusesToPassItsMaximum)
{
    Semaphore s(1, 3);
    LONG previous = -1;
    EXPECT_TRUE(s.Release(2, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(s.Release(1, &previous));
    EXPECT_EQ(previous, 1) << "a refused release reports nothing";
    EXPECT_FALSE(s.Release(0));
    EXPECT_EQ(s.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(s.Wait(5), WAIT_TIMEOUT);
    EXPECT_TRUE(s.Release(3));
}

TEST(Semaphore, HandsEveryUnitToExactlyOneWaiter)
{
    Semaphore s(0, 1000);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                if (s.Wait(kLongWait) == WAIT_OBJECT_0)
                    ++taken;
        });
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(s.Release(1)) << i;  // never more than the maximum outstanding
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(taken.load(), 1000);
    EXPECT_EQ(s.GetCount(), 0);
}

TEST(WaitForMultipleObjects, AnyAnswersTheLowestSignalledIndexAndTakesOnlyIt)
{
    Event a(false, false), b(false, true), c(true, true);
    Semaphore s(2, 2);
    WaitObject* objects[] = {&a, &b, &c, &s};
    EXPECT_EQ(WaitForMultipleObjects(4, objects, false, 0), WAIT_OBJECT_0 + 1);
    EXPECT_FALSE(b.IsSignalled());
    EXPECT_EQ(WaitForMultipleObjects(4, objects, false, 0), WAIT_OBJECT_0 + 2);
    EXPECT_TRUE(c.IsSignalled()) << "manual reset stays set";
    c.Reset();
    EXPECT_EQ(WaitForMultipleObjects(4, objects, false, 0), WAIT_OBJECT_0 + 3);
    EXPECT_EQ(s.GetCount(), 1);
}

TEST(WaitForMultipleObjects, AllTakesEverythingTogetherOrNothing)
{
    Event a(false, true), b(false, false);
    Semaphore s(1, 1);
    WaitObject* objects[] = {&a, &b, &s};
    EXPECT_EQ(WaitForMultipleObjects(3, objects, true, 5), WAIT_TIMEOUT);
    EXPECT_TRUE(a.IsSignalled()) << "a failed wait for all takes nothing";
    EXPECT_EQ(s.GetCount(), 1);
    b.Set();
    EXPECT_EQ(WaitForMultipleObjects(3, objects, true, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(a.IsSignalled());
    EXPECT_FALSE(b.IsSignalled());
    EXPECT_EQ(s.GetCount(), 0);
}

TEST(WaitForMultipleObjects, WakesWhenAnotherThreadSignals)
{
    Event work(false, false), stop(true, false);
    WaitObject* objects[] = {&work, &stop};
    auto any = std::async(std::launch::async, [&] { return WaitForMultipleObjects(2, objects, false, INFINITE); });
    stop.Set();
    EXPECT_EQ(any.get(), WAIT_OBJECT_0 + 1);

    Event first(false, false), second(false, false);
    WaitObject* both[] = {&first, &second};
    auto all = std::async(std::launch::async, [&] { return WaitForMultipleObjects(2, both, true, kLongWait); });
    first.Set();
    second.Set();
    EXPECT_EQ(all.get(), WAIT_OBJECT_0);
}

TEST(WaitForMultipleObjects, RefusesBadArguments)
{
    Event a(true, true);
    WaitObject* twice[] = {&a, &a};
    WaitObject* withNull[] = {&a, nullptr};
    EXPECT_EQ(WaitForMultipleObjects(0, twice, false, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, withNull, false, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, true, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, false, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, twice, false, 0), WAIT_FAILED);
}

TEST(WaitForMultipleObjects, ManyWaitersShareUnitsWithoutLoss)
{
    // Several threads wait on two semaphores at once while others release them.
    Semaphore a(0, 100000), b(0, 100000);
    WaitObject* objects[] = {&a, &b};
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 4; ++t)
        waiters.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                if (WaitForMultipleObjects(2, objects, false, kLongWait) != WAIT_TIMEOUT)
                    ++taken;
        });
    std::thread releaser([&] {
        for (int i = 0; i < 1000; ++i) {
            a.Release(1);
            b.Release(1);
        }
    });
    releaser.join();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(taken.load(), 2000);
    EXPECT_EQ(a.GetCount() + b.GetCount(), 0);
}

} // namespace sync_test
