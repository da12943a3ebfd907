// The receiver of catalogue change notices: which notices pass, in which order the windows
// hear of them, and a list that windows join and leave while a worker reports changes.

#include "core/DBNotificationHandlers.h"

#include "platform/ui/TestHarness.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Received = std::vector<std::pair<int, WPARAM>>; // (window, payload)

class FakeWindow : public IBrowser {
public:
    FakeWindow(int id, Received* log) : id_(id), object_(std::make_unique<QObject>())
    {
        frame_ = WindowHandle(object_.get());
        SetMessageProc(frame_, [this, log](Message& m) {
            if (m.message == WM_CATALOGCHANGE) {
                EXPECT_EQ(m.lParam, 0);
                log->emplace_back(id_, m.wParam);
            }
            return LRESULT(0);
        });
    }
    HWND GetFrameWndFromIBrowser() override { return frame_; }

private:
    int id_;
    std::unique_ptr<QObject> object_;
    HWND frame_;
};

class NotificationHandlersTest : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    Received log;
    CDBNotificationHandlers handlers;
};

} // namespace

TEST_F(NotificationHandlersTest, OnlyChangesWithAPayloadArePosted)
{
    FakeWindow a(1, &log);
    handlers.AddHandler(&a);
    EXPECT_EQ(handlers.Notify({2, 7}), 1);
    EXPECT_EQ(handlers.Notify({1, 0}), 1);
    EXPECT_EQ(handlers.Notify({1, -3}), 1);
    uitest::RunPending();
    EXPECT_EQ(log, (Received{{1, static_cast<WPARAM>(static_cast<unsigned>(-3))}}));
    handlers.RemoveHandler(&a);
}

TEST_F(NotificationHandlersTest, TheWindowAddedLastHearsFirst)
{
    FakeWindow a(1, &log), b(2, &log);
    handlers.AddHandler(&a);
    handlers.AddHandler(&b);
    handlers.Notify({1, 5});
    handlers.Notify({1, 6});
    uitest::RunPending();
    EXPECT_EQ(log, (Received{{2, 5}, {1, 5}, {2, 6}, {1, 6}}));
}

TEST_F(NotificationHandlersTest, RemovingTakesOneEntryOfTheWindow)
{
    FakeWindow a(1, &log), b(2, &log);
    handlers.AddHandler(&a);
    handlers.AddHandler(&a);
    handlers.RemoveHandler(&b); // not in the list
    EXPECT_EQ(handlers.GetCount(), 2);
    handlers.RemoveHandler(&a);
    EXPECT_EQ(handlers.GetCount(), 1);
    handlers.Notify({1, 9});
    uitest::RunPending();
    EXPECT_EQ(log, (Received{{1, 9}}));
}

TEST_F(NotificationHandlersTest, AWorkerReportsWhileWindowsComeAndGo)
{
    FakeWindow stays(0, &log);
    handlers.AddHandler(&stays);
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread worker([&] {
        for (int payload = 1; payload < 20000 && (!stop.load() || payload < 50); ++payload) {
            handlers.Notify({1, payload});
            sent = payload;
        }
    });
    for (int round = 0; round < 200; ++round) {
        auto passing = std::make_unique<FakeWindow>(round + 1, &log);
        handlers.AddHandler(passing.get());
        uitest::RunPending();
        handlers.RemoveHandler(passing.get());
        passing.reset(); // its frame is gone; late messages are refused
    }
    stop = true;
    worker.join();
    int last = sent.load();
    ASSERT_TRUE(uitest::RunUntil([&] {
        return !log.empty() && std::any_of(log.begin(), log.end(),
                                           [last](const auto& e) { return e.first == 0 && e.second == WPARAM(last); });
    }));
    WPARAM expected = 1;
    for (const auto& [window, payload] : log) {
        if (window == 0) {
            EXPECT_EQ(payload, expected++);
        }
    }
    EXPECT_EQ(expected, WPARAM(last) + 1);
    handlers.RemoveHandler(&stays);
}
