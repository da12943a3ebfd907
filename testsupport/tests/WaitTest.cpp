// The waits the tests share: each returns as soon as what it waits for has happened, and gives
// up at its deadline.

#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(Wait, AGateOpenedByAnotherThreadLetsEveryWaiterThroughAndStaysOpen)
{
    testsupport::Gate gate;
    EXPECT_FALSE(gate.Wait(1ms));
    std::thread opener([&] { gate.Open(); });
    EXPECT_TRUE(gate.Wait());
    opener.join();
    EXPECT_TRUE(gate.IsOpen());
    EXPECT_TRUE(gate.Wait(0ms));
}

TEST(Wait, ACountedEventWakesAtTheCountAskedFor)
{
    testsupport::CountedEvent count;
    std::thread adder([&] {
        for (int i = 0; i < 5; ++i)
            count.Add();
    });
    EXPECT_TRUE(count.WaitFor(5));
    adder.join();
    EXPECT_EQ(count.Count(), 5);
    EXPECT_FALSE(count.WaitFor(6, 1ms));
}

TEST(Wait, WaitUntilAnswersTheStateAtItsDeadline)
{
    std::atomic<bool> set{false};
    std::thread setter([&] { set = true; });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return set.load(); }));
    setter.join();
    EXPECT_FALSE(testsupport::WaitUntil([] { return false; }, 1ms));
}

// A thread is seen asleep only while it waits, never while it runs.
TEST(Wait, AThreadIsSeenAsleepWhileItWaits)
{
    EXPECT_FALSE(testsupport::ThreadSleeps(testsupport::ThisThread()));
    testsupport::Gate release;
    std::atomic<pid_t> waiter{0};
    std::thread blocked([&] {
        waiter = testsupport::ThisThread();
        release.Wait();
    });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return waiter != 0 && testsupport::ThreadSleeps(waiter); }));
    release.Open();
    blocked.join();
}

} // namespace
