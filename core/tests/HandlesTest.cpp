#include "core/Handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// Counts its deletions, so that "deleted exactly once" can be checked.
struct Counted {
    explicit Counted(std::atomic<int>* deletions) : deletions_(deletions) {}
    virtual ~Counted() { ++*deletions_; }
    int value = 0;
    std::atomic<int>* deletions_;
};

struct Derived : Counted {
    Derived(std::atomic<int>* deletions, std::atomic<int>* derivedDeletions)
        : Counted(deletions), derivedDeletions_(derivedDeletions)
    {
    }
    ~Derived() override { ++*derivedDeletions_; }
    std::atomic<int>* derivedDeletions_;
};

// Runs body on another thread; false when it has not finished within the deadline (the
// thread is then left to finish on its own).
template <class Body>
bool FinishesOnAnotherThread(Body body, std::chrono::milliseconds deadline)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([body, done] {
        body();
        done->set_value();
    }).detach();
    return finished.wait_for(deadline) == std::future_status::ready;
}

constexpr std::chrono::seconds kDeadline(10);
constexpr std::chrono::milliseconds kBlockedFor(30);

}  // namespace

TEST(RefCountPtr, TheLastReleaseDeletesTheObjectOnceThroughItsVirtualDestructor)
{
    std::atomic<int> deletions{0}, derivedDeletions{0};
    {
        RefCountPtr<Counted> a(new Derived(&deletions, &derivedDeletions));
        RefCountPtr<Counted> b(a);
        RefCountPtr<Counted> c;
        c = b;
        auto& same = c;
        c = same;
        EXPECT_EQ(a.Get(), c.Get());
        a.Release();
        EXPECT_FALSE(a);
        b.Reset(nullptr);
        EXPECT_FALSE(b);
        EXPECT_EQ(deletions.load(), 0);
        c.Reset(c.Get());  // the same object: kept, not deleted
        EXPECT_EQ(deletions.load(), 0);
        ASSERT_TRUE(c);
        c->value = 5;
    }
    EXPECT_EQ(deletions.load(), 1);
    EXPECT_EQ(derivedDeletions.load(), 1);
}

TEST(RefCountPtr, AssigningOverTheLastHandleDeletesTheOldObject)
{
    std::atomic<int> deletions{0};
    RefCountPtr<Counted> a(new Counted(&deletions));
    RefCountPtr<Counted> b(new Counted(&deletions));
    Counted* second = b.Get();
    a = b;
    EXPECT_EQ(deletions.load(), 1);
    EXPECT_EQ(a.Get(), second);
    RefCountPtr<Counted> empty;
    a = empty;
    EXPECT_FALSE(a);
    EXPECT_EQ(deletions.load(), 1);
}

TEST(RefCountPtr, SharedBy8ThreadsDeletesItsObjectOnce)
{
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> deletions{0};
        std::atomic<bool> go{false};
        {
            RefCountPtr<Counted> shared(new Counted(&deletions));
            std::vector<std::thread> threads;
            for (int t = 0; t < 8; ++t)
                threads.emplace_back([copy = shared, &go]() mutable {
                    while (!go.load())
                        std::this_thread::yield();
                    for (int i = 0; i < 200; ++i) {
                        RefCountPtr<Counted> local(copy);
                        RefCountPtr<Counted> other;
                        other = local;
                    }
                    copy.Release();
                });
            shared.Release();
            go.store(true);
            for (auto& t : threads)
                t.join();
        }
        ASSERT_EQ(deletions.load(), 1) << "round " << round;
    }
}

TEST(LockedSharedPtr, TheLastReleaseFreesTheLockButNotTheObject)
{
    std::atomic<int> deletions{0};
    auto* object = new Counted(&deletions);
    {
        LockedSharedPtr<Counted> a(object);
        LockedSharedPtr<Counted> b;
        b = a;
        a.Reset(nullptr);
        EXPECT_TRUE(a.IsEmpty());
        EXPECT_EQ(MakeLockHolder(b).Get(), object);
    }
    EXPECT_EQ(deletions.load(), 0) << "the owner deletes the object";
    delete object;  // the lock itself was freed: the leak checker would see it otherwise
}

TEST(LockedSharedPtr, OwnedHandlesDeleteTheObjectWithTheLastHandleOnAnyThread)
{
    std::atomic<int> deletions{0};
    LockedSharedPtr<Counted> worker;
    {
        LockedSharedPtr<Counted> owner;
        owner.ResetOwned(new Counted(&deletions));
        worker = owner;
    }
    EXPECT_EQ(deletions.load(), 0) << "the worker's handle keeps the object alive";
    std::thread([held = worker] {
        auto holder = MakeLockHolder(held);
        holder.Get()->value = 7;
    }).join();
    EXPECT_EQ(MakeLockHolder(worker).Get()->value, 7);
    {
        auto holder = MakeLockHolder(worker);
        holder.Get();
        worker.Release();
        EXPECT_EQ(deletions.load(), 0) << "a holder counts as a handle";
    }
    EXPECT_EQ(deletions.load(), 1);
}

TEST(LockHolder, LocksOnFirstGetOnlyAndLeavesOnce)
{
    std::atomic<int> deletions{0};
    Counted object(&deletions);
    LockedSharedPtr<Counted> shared(&object);
    auto lockElsewhere = [shared] {
        auto holder = MakeLockHolder(shared);
        holder.Get()->value++;
    };
    std::promise<void> keptOutDone;
    std::thread keptOut;
    {
        auto holder = MakeLockHolder(shared);
        EXPECT_FALSE(shared.IsLockedByCurrentThread());
        EXPECT_TRUE(FinishesOnAnotherThread(lockElsewhere, kDeadline)) << "no Get: not locked";
        EXPECT_EQ(holder.Get(), &object);
        EXPECT_EQ(holder.Get(), &object);
        EXPECT_TRUE(shared.IsLockedByCurrentThread());
        {
            auto inner = MakeLockHolder(shared);
            EXPECT_EQ(inner.Get(), &object) << "re-entrant for the same thread";
        }
        EXPECT_TRUE(shared.IsLockedByCurrentThread());
        keptOut = std::thread([&] {
            lockElsewhere();
            keptOutDone.set_value();
        });
        EXPECT_EQ(keptOutDone.get_future().wait_for(kBlockedFor), std::future_status::timeout)
            << "held while in scope";
    }
    // Entered once and left once: the thread that was kept out gets in now.
    EXPECT_FALSE(shared.IsLockedByCurrentThread());
    keptOut.join();
    EXPECT_EQ(MakeLockHolder(shared).Get()->value, 2);
}

TEST(LockHolder, OfAnEmptyHandleAnswersNull)
{
    LockedSharedPtr<Counted> empty;
    auto holder = MakeLockHolder(empty);
    EXPECT_EQ(holder.Get(), nullptr);
}

TEST(LockHolder, KeepsTheLockAliveWhenTheLastHandleGoesFirst)
{
    std::atomic<int> deletions{0};
    Counted object(&deletions);
    auto holder = MakeLockHolder(LockedSharedPtr<Counted>(&object));  // the handle is a temporary
    EXPECT_EQ(holder.Get(), &object);
}
