#include "core/Locks.h"

#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kLongWait = 10000;

std::vector<long> Items(const PointerList& list)
{
    std::vector<long> items;
    for (PointerList::Node* n = list.GetHead(); n; n = n->next)
        items.push_back(reinterpret_cast<long>(n->item));
    return items;
}

std::vector<long> ItemsBackwards(const PointerList& list)
{
    std::vector<long> items;
    for (PointerList::Node* n = list.GetTail(); n; n = n->previous)
        items.insert(items.begin(), reinterpret_cast<long>(n->item));
    return items;
}

void* P(long v)
{
    return reinterpret_cast<void*>(v);
}

}  // namespace

TEST(SemaphoreLock, IsCreatedClosed)
{
    SemaphoreLock lock;
    EXPECT_EQ(lock.GetInitialCount(), 0);
    EXPECT_EQ(lock.GetMaximumCount(), 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(lock.LockTimeout(0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "answers at once";
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.Unlock()) << "open already: the maximum is 1";
    EXPECT_TRUE(lock.LockTimeout(0));
    EXPECT_FALSE(lock.LockTimeout(0)) << "not re-entrant";
}

TEST(SemaphoreLock, LockWaitsUntilAnotherThreadUnlocks)
{
    SemaphoreLock lock;
    std::promise<void> locked;
    std::thread waiter([&] {
        if (lock.Lock())
            locked.set_value();
    });
    auto future = locked.get_future();
    EXPECT_EQ(future.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    EXPECT_TRUE(lock.Unlock());
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    waiter.join();
    EXPECT_TRUE(lock.Unlock()) << "released by a thread that did not take it";
}

TEST(SemaphoreLock, GivenCountsAndClose)
{
    SemaphoreLock lock(2, 3);
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Lock());
    EXPECT_FALSE(lock.LockTimeout(0));
    lock.Close();
    EXPECT_FALSE(lock.Unlock());
    EXPECT_FALSE(lock.Lock());
}

TEST(SemaphoreLock, GuardsAgainstManyThreads)
{
    SemaphoreLock lock;
    lock.Unlock();
    int shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                lock.Lock();
                ++shared;
                lock.Unlock();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared, 20000);
}

TEST(SemaphoreLock, ATimedWaitEndsAtItsTimeOutOrWhenAnotherThreadUnlocks)
{
    SemaphoreLock lock;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(lock.LockTimeout(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

    // Unlocked once this thread sleeps in its wait, so the unlock is what wakes it.
    const pid_t waiter = testsupport::ThisThread();
    std::thread giver([&] {
        testsupport::WaitUntil([&] { return testsupport::ThreadSleeps(waiter); });
        lock.Unlock();
    });
    EXPECT_TRUE(lock.LockTimeout(kLongWait));
    giver.join();
    EXPECT_FALSE(lock.LockTimeout(0)) << "the one release was taken";
}

// A waiter's own signal (a queue node on the waiter's stack) is destroyed by the waiter as
// soon as its wait returns, while the thread that gave it may still be inside Unlock. The two
// threads hand each round over by waiting on the atomics, not by yielding in a loop: on a
// loaded machine a yielding thread waits out other processes' turns, every round.
TEST(SemaphoreLock, ASignalMayBeDestroyedByTheThreadItWoke)
{
    constexpr int kRounds = 20000;
    std::atomic<SemaphoreLock*> handed{nullptr};
    std::atomic<int> destroyed{0};
    std::thread waiter([&] {
        for (int round = 0; round < kRounds; ++round) {
            SemaphoreLock* signal;
            while (!(signal = handed.exchange(nullptr)))
                handed.wait(nullptr);
            signal->Lock();
            delete signal;
            destroyed.store(round + 1);
            destroyed.notify_one();
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        auto* signal = new SemaphoreLock;
        handed.store(signal);
        handed.notify_one();
        signal->Unlock();
        for (int seen = destroyed.load(); seen <= round; seen = destroyed.load())
            destroyed.wait(seen);
    }
    waiter.join();
}

TEST(CWhenZero, EventsFollowTheValue)
{
    CWhenZero<unsigned char> jobs;
    auto zero = [&] { return jobs.ZeroEvent().IsSignalled(); };
    auto nonZero = [&] { return jobs.NonZeroEvent().IsSignalled(); };
    EXPECT_TRUE(zero());
    EXPECT_FALSE(nonZero());

    const struct {
        const char* step;
        int (*apply)(CWhenZero<unsigned char>&);
        int result;
        int value;
        bool zero;
    } steps[] = {
        {"Set(0) on zero", [](CWhenZero<unsigned char>& j) -> int { return j.Set(0); }, 0, 0, true},
        {"Increment from 0", [](CWhenZero<unsigned char>& j) -> int { return j.Increment(); }, 0, 1, false},
        {"Increment to 2", [](CWhenZero<unsigned char>& j) -> int { return j.Increment(); }, 1, 2, false},
        {"Set(2) unchanged", [](CWhenZero<unsigned char>& j) -> int { return j.Set(2); }, 2, 2, false},
        {"Decrement to 1", [](CWhenZero<unsigned char>& j) -> int { return j.Decrement(); }, 2, 1, false},
        {"Decrement to 0", [](CWhenZero<unsigned char>& j) -> int { return j.Decrement(); }, 1, 0, true},
        {"Set(7)", [](CWhenZero<unsigned char>& j) -> int { return j.Set(7); }, 7, 7, false},
        {"Set(0)", [](CWhenZero<unsigned char>& j) -> int { return j.Set(0); }, 0, 0, true},
        {"Decrement wraps", [](CWhenZero<unsigned char>& j) -> int { return j.Decrement(); }, 0, 255, false},
        {"Increment wraps to 0", [](CWhenZero<unsigned char>& j) -> int { return j.Increment(); }, 255, 0, true},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.apply(jobs), s.result) << s.step;
        EXPECT_EQ(jobs.Get(), s.value) << s.step;
        EXPECT_EQ(zero(), s.zero) << s.step;
        EXPECT_EQ(nonZero(), !s.zero) << s.step;
    }
}

TEST(CWhenZero, WaitingOnTheZeroEventSeesEveryJobFinish)
{
    CWhenZero<int> jobs;
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        jobs.Increment();
        workers.emplace_back([&jobs] {
            for (int i = 0; i < 100; ++i) {
                jobs.Increment();
                jobs.Decrement();
            }
            jobs.Decrement();
        });
    }
    EXPECT_EQ(jobs.ZeroEvent().Wait(kLongWait), WAIT_OBJECT_0);
    EXPECT_EQ(jobs.Get(), 0);
    EXPECT_FALSE(jobs.NonZeroEvent().IsSignalled());
    for (auto& w : workers)
        w.join();
}

namespace {

// A hook that throws must not leave the counter locked.
class ThrowingCounter : public CInterlockedType<int> {
protected:
    void OnChange(int newValue, int) override
    {
        if (newValue == 13)
            throw std::runtime_error("unlucky");
    }
};

}  // namespace

TEST(CInterlockedType, AThrowingHookLeavesTheLock)
{
    ThrowingCounter counter;
    EXPECT_THROW(counter.Set(13), std::runtime_error);
    auto other = std::async(std::launch::async, [&] { return counter.Set(1); });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(other.get(), 1);
}

TEST(PointerList, AddsAndRemovesAtBothEnds)
{
    PointerList list;
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.RemoveTail(), nullptr);
    EXPECT_TRUE(list.AddTail(P(2)));
    EXPECT_TRUE(list.AddTail(P(3)));
    EXPECT_TRUE(list.AddHead(P(1)));
    EXPECT_TRUE(list.AddTail(nullptr));  // items may be null
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(Items(list), (std::vector<long>{1, 2, 3, 0}));
    EXPECT_EQ(ItemsBackwards(list), Items(list));
    EXPECT_EQ(list.RemoveTail(), nullptr);
    EXPECT_EQ(list.RemoveHead(), P(1));
    EXPECT_EQ(Items(list), (std::vector<long>{2, 3}));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(PointerList, RemovesItemsAndNodes)
{
    const struct {
        const char* what;
        long remove;
        bool found;
        std::vector<long> left;
    } cases[] = {
        {"head", 1, true, {2, 3, 2}},
        {"middle, first of two", 2, true, {1, 3, 2}},
        {"tail", 4, false, {1, 2, 3, 2}},
        {"missing", 9, false, {1, 2, 3, 2}},
    };
    for (const auto& c : cases) {
        PointerList list;
        for (long v : {1L, 2L, 3L, 2L})
            list.AddTail(P(v));
        EXPECT_EQ(list.RemoveItem(P(c.remove)), c.found) << c.what;
        EXPECT_EQ(Items(list), c.left) << c.what;
        EXPECT_EQ(ItemsBackwards(list), c.left) << c.what;
        EXPECT_EQ(list.GetCount(), static_cast<std::int32_t>(c.left.size())) << c.what;
    }

    PointerList list;
    for (long v : {1L, 2L, 3L})
        list.AddTail(P(v));
    EXPECT_FALSE(list.RemoveNode(nullptr));
    EXPECT_TRUE(list.RemoveNode(list.GetTail()));
    EXPECT_TRUE(list.RemoveNode(list.GetHead()));
    EXPECT_EQ(Items(list), (std::vector<long>{2}));
    EXPECT_EQ(list.GetHead(), list.GetTail());
    EXPECT_TRUE(list.RemoveNode(list.GetHead()));
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    list.AddTail(P(5));
    list.AddTail(P(6));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_TRUE(list.AddTail(P(7)));
    EXPECT_EQ(Items(list), (std::vector<long>{7}));
}
