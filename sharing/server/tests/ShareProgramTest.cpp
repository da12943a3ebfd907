// The server program's run: its named events follow its state, its stop socket answers 1 and
// the run ends within two seconds; a second server does not start beside a running one.

#include "sharing/server/ShareProgram.h"
#include "platform/ui/TestHarness.h"
#include "sharing/server/ShareMonitor.h"
#include "sharing/server/tests/ShareServerFixture.h"

#include <chrono>
#include <condition_variable>
#include <future>

#include <QCoreApplication>
#include <QTimer>

namespace sharetest {
namespace {

class ShareProgramRun : public ShareServerTest {
protected:
    // Starts the program in a thread; its settings source holds the start until Release.
    void Start()
    {
        program = std::make_unique<ShareProgram>(
            [this] {
                std::unique_lock<std::mutex> lock(gateMutex);
                reachedSettings = true;
                gate.notify_all();
                gate.wait(lock, [this] { return released; });
                return settings;
            },
            0);
        run = std::async(std::launch::async, [this] {
            return program->Run([this](int bound) {
                std::lock_guard<std::mutex> lock(gateMutex);
                port = bound;
                gate.notify_all();
            });
        });
    }

    bool WaitFor(const std::function<bool()>& condition)
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        return gate.wait_for(lock, std::chrono::seconds(10), condition);
    }

    void Release()
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        released = true;
        gate.notify_all();
    }

    void TearDown() override
    {
        Release();
        if (program)
            program->RequestStop();
        if (run.valid())
            run.wait();
        ShareServerTest::TearDown();
    }

    std::unique_ptr<ShareProgram> program;
    std::future<int> run;
    std::mutex gateMutex;
    std::condition_variable gate;
    bool reachedSettings = false;
    bool released = false;
};

TEST_F(ShareProgramRun, EventsFollowTheStateAndTheStopSocketEndsTheRun)
{
    EXPECT_EQ(ShareEventState(), 2);
    Start();
    ASSERT_TRUE(WaitFor([this] { return reachedSettings; }));
    EXPECT_EQ(ShareEventState(), 0);
    Release();
    ASSERT_TRUE(WaitFor([this] { return port > 0; }));
    EXPECT_EQ(ShareEventState(), 1);
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get("/");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("Lumvex Share"), std::string::npos);

    // A second server finds the first one's running event and does not start.
    ShareProgram second([this] { return settings; }, 0);
    EXPECT_EQ(second.Run(), 1);
    EXPECT_EQ(ShareEventState(), 1);

    EXPECT_TRUE(SendStopRequest(kShareStopName, 2000));
    ASSERT_EQ(run.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(run.get(), 0);
    EXPECT_EQ(ShareEventState(), 2);
    EXPECT_FALSE(SendStopRequest(kShareStopName, 2000)) << "nothing listens after the end";
}

TEST_F(ShareProgramRun, CatalogueThatCannotOpenEndsTheStartAndClearsTheEvents)
{
    settings.paths.dbPath = dir.path() + "/no-catalogue/";
    released = true;
    Start();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(run.get(), 1);
    EXPECT_EQ(ShareEventState(), 2);
}

} // namespace
} // namespace sharetest

namespace sharetest {
namespace {

// The monitor shows the server's state, its stop item ends the server within two seconds, and
// its own stop socket answers 1 and ends the monitor's loop.
TEST_F(ShareProgramRun, MonitorShowsTheStateAndStopsTheServer)
{
    uitest::TestApplication();
    ShareMonitor monitor([] { return true; });
    ASSERT_TRUE(monitor.Start());
    EXPECT_EQ(monitor.ShownState(), 2);
    EXPECT_FALSE(monitor.StopAction()->isEnabled());
    released = true;
    Start();
    ASSERT_TRUE(WaitFor([this] { return port > 0; }));
    monitor.Update();
    EXPECT_EQ(monitor.ShownState(), 1);
    ASSERT_TRUE(monitor.StopAction()->isEnabled());
    monitor.StopAction()->trigger();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(run.get(), 0);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    // The server it watched has stopped: the monitor ends with it, at its next look.
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the monitor outlived the server";
    EXPECT_EQ(monitor.ShownState(), 2);

    ShareMonitor second([] { return true; });
    EXPECT_FALSE(second.Start()) << "one monitor listens at a time";
    EXPECT_TRUE(SendStopRequest(kMonitorStopName, 2000));
    // The answer came with the quit posted: the loop ends at once, not by the guard.
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A monitor that no notification area can show could be neither seen nor ended; one that has
// not seen the server yet stays for it.
TEST_F(ShareProgramRun, MonitorEndsWithoutANotificationAreaAndWaitsForAServerItHasNotSeen)
{
    uitest::TestApplication();
    ShareMonitor hidden([] { return false; });
    EXPECT_FALSE(hidden.Start());

    ShareMonitor monitor([] { return true; });
    ASSERT_TRUE(monitor.Start());
    EXPECT_EQ(monitor.ShownState(), 2);
    // Its looks at a server that was never there post no quit: the guard ends the loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(2500);
    EXPECT_EQ(QCoreApplication::exec(), 7);
}

} // namespace
} // namespace sharetest
