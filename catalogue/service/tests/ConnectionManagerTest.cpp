// The connection manager over scripted connections: pooling and waiting in line, special
// connections and their tickets, the timeout tick, the engine log of an earlier run, and
// shutting down while callers wait or hold connections.

#include "catalogue/service/ConnectionManager.h"

#include "catalogue/service/testing/ScriptedConnection.h"
#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

namespace connection_manager_test {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kA = "/catalogues/A";
const std::string kB = "/catalogues/B";

// The manager's records and counts have no notice of their own.
template <class Condition> bool WaitFor(Condition condition)
{
    return testsupport::WaitUntil(condition);
}

class ConnectionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.SetConnectionFactory(script.Factory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 20;
        timing.shutdownWaitMilliseconds = 200;
        manager.SetTiming(timing);
    }
    void TearDown() override
    {
        if (!manager.IsShuttingDown())
            manager.UnInit();
    }

    // A connection held on the calling thread.
    ServiceConnection* Obtain(const std::string& path, int ticket = 0, int expected = 513)
    {
        ServiceConnection* connection = nullptr;
        EXPECT_EQ(manager.ObtainConnection(path, &connection, ticket), expected);
        return connection;
    }

    // An obtain on its own thread: its status, after which the connection is given back.
    std::future<int> ObtainAndRelease(const std::string& path, ServiceConnection** got = nullptr)
    {
        return std::async(std::launch::async, [this, path, got] {
            ServiceConnection* connection = nullptr;
            const int status = manager.ObtainConnection(path, &connection, 0);
            if (got)
                *got = connection;
            if (connection)
                manager.ReleaseConnection(connection);
            return status;
        });
    }

    ChangeNoticeQueue queue;
    scripted::Script script{&queue};
    CConnectionManager manager;
};

} // namespace

TEST_F(ConnectionManagerTest, AGivenBackConnectionIsParkedAndReused)
{
    manager.Init(10, false);
    ServiceConnection* first = Obtain(kA);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDBPath(), kA + "/");
    EXPECT_EQ(manager.ReleaseConnection(first), 1);
    EXPECT_EQ(manager.GetIdleCount(), 1);
    ServiceConnection* again = Obtain(kA + "/");
    EXPECT_EQ(again, first);
    manager.ReleaseConnection(again);
    EXPECT_EQ(script.Made(), 1);
}

TEST_F(ConnectionManagerTest, TheEleventhRequestOnAPoolOfTenIsServedByTheFirstConnectionGivenBack)
{
    manager.Init(10, false);
    std::vector<ServiceConnection*> held;
    for (int i = 0; i < 10; ++i)
        held.push_back(Obtain(kA));
    ServiceConnection* got = nullptr;
    std::future<int> eleventh = ObtainAndRelease(kA, &got);
    ASSERT_TRUE(WaitFor([&] { return manager.GetWaiterCount() == 1; }));
    manager.ReleaseConnection(held[3]);
    EXPECT_EQ(eleventh.get(), 513);
    EXPECT_EQ(got, held[3]);
    EXPECT_EQ(script.Made(), 10);
    for (int i = 0; i < 10; ++i)
        if (i != 3)
            manager.ReleaseConnection(held[i]);
    EXPECT_EQ(manager.GetPoolCount(), 10u);
    EXPECT_EQ(manager.GetIdleCount(), 10);
}

TEST_F(ConnectionManagerTest, TheTwentyFirstWaiterIsRefusedAtOnce)
{
    manager.Init(1, false);
    ServiceConnection* held = Obtain(kA);
    std::vector<std::future<int>> waiters;
    for (int i = 0; i < 20; ++i)
        waiters.push_back(ObtainAndRelease(kA));
    ASSERT_TRUE(WaitFor([&] { return manager.GetWaiterCount() == 20; }));
    ServiceConnection* refused = nullptr;
    EXPECT_EQ(manager.ObtainConnection(kA, &refused, 0), 618);
    EXPECT_EQ(refused, nullptr);
    manager.ReleaseConnection(held);
    for (std::future<int>& waiter : waiters)
        EXPECT_EQ(waiter.get(), 513);
    EXPECT_EQ(script.Made(), 1);
}

TEST_F(ConnectionManagerTest, AConnectionGivenBackWhileAnotherCataloguesCallerWaitsIsDestroyed)
{
    manager.Init(1, false);
    ServiceConnection* a = Obtain(kA);
    ServiceConnection* got = nullptr;
    std::future<int> b = ObtainAndRelease(kB, &got);
    ASSERT_TRUE(WaitFor([&] { return manager.GetWaiterCount() == 1; }));
    manager.ReleaseConnection(a);
    EXPECT_EQ(b.get(), 513);
    EXPECT_EQ(script.Destroyed(), 1);
    EXPECT_EQ(script.Made(), 2);
    ASSERT_EQ(manager.GetIdleCount(), 1);
    EXPECT_EQ(manager.GetPoolCount(), 1u);
    ServiceConnection* parked = Obtain(kB);
    EXPECT_EQ(parked, got);
    manager.ReleaseConnection(parked);
}

TEST_F(ConnectionManagerTest, AFullPoolEvictsTheOldestParkedConnectionBeforeAnyoneWaits)
{
    manager.Init(2, false);
    ServiceConnection* a = Obtain(kA);
    ServiceConnection* b = Obtain(kB);
    manager.ReleaseConnection(a);
    manager.ReleaseConnection(b);
    ServiceConnection* c = Obtain("/catalogues/C");
    EXPECT_EQ(script.Destroyed(), 1);
    EXPECT_EQ(manager.GetIdleCount(), 1);
    EXPECT_EQ(Obtain(kB), b); // the newer one stayed
    manager.ReleaseConnection(b);
    manager.ReleaseConnection(c);
}

TEST_F(ConnectionManagerTest, AConnectionThatCannotConnectIsNotCounted)
{
    manager.Init(10, false);
    script.connectAnswer = [](const std::string&, int) { return int(DB_STATUS_CATALOGUE_BUSY); };
    ServiceConnection* none = nullptr;
    EXPECT_EQ(manager.ObtainConnection(kA, &none, 0), DB_STATUS_CATALOGUE_BUSY);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(manager.GetPoolCount(), 0u);
    EXPECT_EQ(script.Destroyed(), 1);
    // The failed request left the catalogue's gate open: an exclusive open goes through.
    script.connectAnswer = nullptr;
    int ticket = 0;
    EXPECT_EQ(manager.OpenExclusiveConnection(kA, &ticket, 2), 513);
    EXPECT_EQ(manager.CloseExclusiveConnection(kA, ticket), 513);
}

TEST_F(ConnectionManagerTest, AnEmptyPathHasNoRecord)
{
    manager.Init(10, false);
    ServiceConnection* none = nullptr;
    EXPECT_EQ(manager.ObtainConnection("", &none, 0), 614);
    int ticket = 0;
    EXPECT_EQ(manager.OpenOptimizedConnection("", 0, &ticket), 614);
    EXPECT_EQ(manager.OpenExclusiveConnection(kA, &ticket, 0), 620);
}

TEST_F(ConnectionManagerTest, AnExclusiveOpenWaitsForEverySharerAndKeepsNewRequestsWaitingUntilItCloses)
{
    CConnectionManager::Timing timing;
    timing.shutdownRoundSleepMilliseconds = 20;
    timing.shutdownWaitMilliseconds = 200;
    timing.exclusivePollMilliseconds = 20;
    manager.SetTiming(timing);
    manager.Init(10, false);
    ServiceConnection* running = Obtain(kA);
    int ticket = 0;
    std::future<int> open =
        std::async(std::launch::async, [&] { return manager.OpenExclusiveConnection(kA, &ticket, 2); });
    ASSERT_TRUE(WaitFor([&] { return manager.GetRecordFlags(kA) == 2; }));
    EXPECT_EQ(open.wait_for(100ms), std::future_status::timeout);

    std::atomic<bool> served{false};
    std::future<int> later = std::async(std::launch::async, [&] {
        ServiceConnection* connection = nullptr;
        const int status = manager.ObtainConnection(kA, &connection, 0);
        served = true;
        if (connection)
            manager.ReleaseConnection(connection);
        return status;
    });
    manager.ReleaseConnection(running);
    ASSERT_EQ(open.get(), 513);
    ASSERT_NE(ticket, 0);
    // The exclusive connection is the catalogue's only one: the parked one went.
    EXPECT_EQ(manager.GetIdleCount(), 0);
    ServiceConnection* exclusive = Obtain(kA, ticket);
    ASSERT_NE(exclusive, nullptr);
    EXPECT_EQ(exclusive->GetConnectType(), 2);
    manager.ReleaseConnection(exclusive);
    std::this_thread::sleep_for(70ms); // the interval under test: a few looks of the waiting request
    EXPECT_FALSE(served.load());

    const auto closed = Clock::now();
    EXPECT_EQ(manager.CloseExclusiveConnection(kA, ticket), 513);
    EXPECT_EQ(later.get(), 513);
    EXPECT_LT(Clock::now() - closed, 2s);
}

TEST_F(ConnectionManagerTest, OneOptimizedConnectionPerCatalogueAndAnExclusiveOpenWaitsForItsClose)
{
    manager.Init(10, false);
    int optimized = 0;
    ASSERT_EQ(manager.OpenOptimizedConnection(kA, 6, &optimized), 513);
    EXPECT_EQ(script.CountCalls("StartOptimization"), 1);
    int second = 0;
    EXPECT_EQ(manager.OpenOptimizedConnection(kA, 6, &second), 618);
    EXPECT_EQ(second, 0);
    // Normal requests go on beside it.
    ServiceConnection* normal = Obtain(kA);
    manager.ReleaseConnection(normal);

    // An open for an operation that always opens its own is refused instead.
    int exclusive = 0;
    EXPECT_EQ(manager.OpenOwnExclusiveConnection(kA, &exclusive, 2), 618);
    EXPECT_EQ(manager.GetRecordFlags(kA), 1);
    std::future<int> open =
        std::async(std::launch::async, [&] { return manager.OpenExclusiveConnection(kA, &exclusive, 2); });
    ASSERT_TRUE(WaitFor([&] { return manager.GetRecordFlags(kA) == 3; }));
    EXPECT_EQ(open.wait_for(100ms), std::future_status::timeout);
    EXPECT_EQ(manager.CloseOptimizedConnection(kA, optimized), 513);
    EXPECT_EQ(script.CountCalls("EndOptimization"), 1);
    ASSERT_EQ(open.get(), 513);
    EXPECT_EQ(manager.CloseExclusiveConnection(kA, exclusive), 513);
    EXPECT_EQ(manager.GetRecordFlags(kA), 0);
}

TEST_F(ConnectionManagerTest, ATicketAfterTheCloseOrAfter9000IdleTicksIsRefused)
{
    manager.Init(10, false);
    int ticket = 0;
    ASSERT_EQ(manager.OpenExclusiveConnection(kA, &ticket, 2), 513);
    manager.ReleaseConnection(Obtain(kA, ticket));
    EXPECT_EQ(manager.CloseExclusiveConnection(kA, ticket), 513);
    Obtain(kA, ticket, 617);
    EXPECT_EQ(manager.CloseExclusiveConnection(kA, ticket), 613);
    EXPECT_EQ(manager.CloseExclusiveConnection(kA, 0), 617);

    ASSERT_EQ(manager.OpenOptimizedConnection(kA, 0, &ticket), 513);
    // One in use is never counted down.
    ServiceConnection* inUse = Obtain(kA, ticket);
    for (int i = 0; i < 9500; ++i)
        manager.TimeoutTick();
    manager.ReleaseConnection(inUse);
    for (int i = 0; i < 8999; ++i)
        manager.TimeoutTick();
    manager.ReleaseConnection(Obtain(kA, ticket));
    for (int i = 0; i < 9000; ++i)
        manager.TimeoutTick();
    Obtain(kA, ticket, 617);
    EXPECT_EQ(manager.GetRecordFlags(kA), 0);
    // The optimized connection timed out into the pool.
    EXPECT_EQ(manager.GetIdleCount(), 1);
    EXPECT_EQ(script.CountCalls("EndOptimization"), 1);
}

TEST_F(ConnectionManagerTest, AnExclusiveConnectionThatTimedOutLetsWaitingRequestsOn)
{
    CConnectionManager::Timing timing;
    timing.exclusivePollMilliseconds = 10;
    timing.shutdownRoundSleepMilliseconds = 20;
    manager.SetTiming(timing);
    manager.Init(10, false);
    int ticket = 0;
    ASSERT_EQ(manager.OpenExclusiveConnection(kA, &ticket, 2), 513);
    std::future<int> waiting = ObtainAndRelease(kA);
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
    for (int i = 0; i < CConnectionManager::kSpecialTimeoutTicks; ++i)
        manager.TimeoutTick();
    EXPECT_EQ(waiting.get(), 513);
    EXPECT_EQ(script.CountCalls("Disconnect"), 1);
}

TEST_F(ConnectionManagerTest, ClosingWithTheOtherKindsCallIsRefused)
{
    manager.Init(10, false);
    int ticket = 0;
    ASSERT_EQ(manager.OpenExclusiveConnection(kA, &ticket, 2), 513);
    EXPECT_EQ(manager.CloseOptimizedConnection(kA, ticket), 613);
    EXPECT_EQ(manager.GetRecordFlags(kA), 2);
    EXPECT_EQ(manager.CloseExclusiveConnection(kA, ticket), 513);
}

TEST_F(ConnectionManagerTest, AnExclusiveOpenOnAFolderWithoutCatalogueLeavesNoConnectionBehind)
{
    manager.Init(10, false);
    script.RemoveCatalogue(kA + "/");
    int ticket = 0;
    EXPECT_EQ(manager.OpenExclusiveConnection(kA, &ticket, 2), DB_STATUS_NO_CATALOGUE);
    EXPECT_EQ(ticket, 0);
    EXPECT_EQ(manager.GetRecordFlags(kA), 0);
    EXPECT_EQ(manager.GetPoolCount(), 0u);
    // Normal requests are not kept waiting.
    ServiceConnection* normal = Obtain(kA, 0, DB_STATUS_NO_CATALOGUE);
    manager.ReleaseConnection(normal);
}

TEST_F(ConnectionManagerTest, ReleasingIdleConnectionsDestroysOnlyThatCatalogues)
{
    manager.Init(10, false);
    ServiceConnection* a1 = Obtain(kA);
    ServiceConnection* a2 = Obtain(kA);
    ServiceConnection* b = Obtain(kB);
    for (ServiceConnection* connection : {a1, a2, b})
        manager.ReleaseConnection(connection);
    EXPECT_EQ(manager.ReleaseIdleConnections(kA), 513);
    EXPECT_EQ(script.Destroyed(), 2);
    EXPECT_EQ(manager.GetIdleCount(), 1);
    EXPECT_EQ(manager.GetPoolCount(), 1u);
}

TEST_F(ConnectionManagerTest, TheEngineLogOfAnEarlierRunGoesAtTheFirstUseOnly)
{
    manager.Init(10, false);
    testsupport::TempDir folder;
    const std::string log = folder.path() + "/C4.log";
    std::ofstream(log) << "earlier run";
    manager.ReleaseConnection(Obtain(folder.path()));
    EXPECT_FALSE(std::filesystem::exists(log));
    std::ofstream(log) << "this run";
    manager.ReleaseConnection(Obtain(folder.path()));
    EXPECT_TRUE(std::filesystem::exists(log));

    // A new run starts with new records, also on a thread that used the old ones.
    manager.UnInit();
    manager.Init(10, false);
    ServiceConnection* connection = Obtain(folder.path());
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(manager.GetRowCount(), 1);
    manager.ReleaseConnection(connection);
    EXPECT_EQ(manager.GetIdleCount(), 1);
}

TEST_F(ConnectionManagerTest, APoolWithNothingCountedRefusesToDestroy)
{
    ConnectionFactory factory = script.Factory();
    CConnectionPool pool(&factory);
    scripted::Connection stray(&script);
    EXPECT_EQ(pool.ReleaseConnection(&stray), 0);
    EXPECT_EQ(pool.ReleaseConnection(nullptr), 0);
    EXPECT_EQ(script.Destroyed(), 0);
}

// Shutting down ----------------------------------------------------------------------------------

class ConnectionManagerShutdownTest : public ConnectionManagerTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(ThreadLib::Initialize(), 0u);
        ConnectionManagerTest::SetUp();
    }
    void TearDown() override
    {
        ConnectionManagerTest::TearDown();
        ThreadLib::Shutdown();
    }
};

TEST_F(ConnectionManagerShutdownTest, ACallerWaitingInLineGets619WithinASecond)
{
    manager.SetTiming({});
    manager.Init(1, true);
    ServiceConnection* held = Obtain(kA);
    std::future<int> queued = ObtainAndRelease(kB);
    ASSERT_TRUE(WaitFor([&] { return manager.GetWaiterCount() == 1; }));
    const auto started = Clock::now();
    std::future<int> shutdown = std::async(std::launch::async, [&] { return manager.UnInit(); });
    EXPECT_EQ(queued.get(), 619);
    EXPECT_LT(Clock::now() - started, 1500ms);
    EXPECT_EQ(shutdown.get(), 513);
    // Given back after shut-down: only destroyed, and no record is made again for it.
    const int destroyed = script.Destroyed();
    EXPECT_EQ(manager.ReleaseConnection(held), 1);
    EXPECT_EQ(script.Destroyed(), destroyed + 1);
    EXPECT_EQ(manager.GetRowCount(), 0);
}

TEST_F(ConnectionManagerShutdownTest, ARequestWaitingBehindAnExclusiveConnectionGets619)
{
    CConnectionManager::Timing timing;
    timing.shutdownRoundSleepMilliseconds = 20;
    manager.SetTiming(timing);
    manager.Init(10, true);
    int ticket = 0;
    ASSERT_EQ(manager.OpenExclusiveConnection(kA, &ticket, 2), 513);
    ServiceConnection* exclusive = Obtain(kA, ticket);
    std::future<int> waiting = ObtainAndRelease(kA);
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
    const auto started = Clock::now();
    manager.UnInit();
    EXPECT_EQ(waiting.get(), 619);
    EXPECT_LT(Clock::now() - started, 2s);
    // The special connection was in its holder's hands: it goes when it comes back.
    const int destroyed = script.Destroyed();
    manager.ReleaseConnection(exclusive);
    EXPECT_EQ(script.Destroyed(), destroyed + 1);
    Obtain(kA, ticket, 619);
}

TEST_F(ConnectionManagerShutdownTest, TheTimeoutThreadTicksOnItsOwn)
{
    CConnectionManager::Timing timing;
    timing.tickMilliseconds = 5;
    timing.shutdownRoundSleepMilliseconds = 20;
    manager.SetTiming(timing);
    std::atomic<int> ticks{0};
    manager.SetTickHook([&] { ++ticks; });
    manager.Init(10, true);
    ASSERT_TRUE(WaitFor([&] { return ticks.load() >= 3; }));
    manager.UnInit();
    const int after = ticks.load();
    std::this_thread::sleep_for(30ms); // the interval under test: several ticks' time
    EXPECT_EQ(ticks.load(), after);
}

TEST_F(ConnectionManagerTest, ATickHookTakenAwayIsNoLongerRunning)
{
    manager.Init(10, false);
    std::promise<void> entered, leave;
    std::atomic<bool> finished{false};
    manager.SetTickHook([&] {
        entered.set_value();
        leave.get_future().wait();
        finished = true;
    });
    std::thread tick([&] { manager.TimeoutTick(); });
    entered.get_future().wait();
    std::future<void> removed = std::async(std::launch::async, [&] { manager.SetTickHook({}); });
    EXPECT_EQ(removed.wait_for(50ms), std::future_status::timeout);
    leave.set_value();
    removed.get();
    EXPECT_TRUE(finished.load());
    tick.join();
}

} // namespace connection_manager_test
