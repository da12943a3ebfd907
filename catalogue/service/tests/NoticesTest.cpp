// Change notices from the business layer to the windows: one message per request with the
// OR of what it changed, every registered window told (the newest first), a repeated notice
// held back by the queue delivered on the connection manager's next tick.

#include "catalogue/service/CommunicationLayer.h"

#include "catalogue/service/testing/ScriptedConnection.h"
#include "platform/ui/TestHarness.h"

#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

using Received = std::vector<std::pair<int, WPARAM>>; // (window, flags)

class FakeWindow : public IBrowser {
public:
    FakeWindow(int id, Received* log) : id_(id), object_(std::make_unique<QObject>())
    {
        frame_ = WindowHandle(object_.get());
        SetMessageProc(frame_, [this, log](Message& m) {
            if (m.message == WM_CATALOGCHANGE)
                log->emplace_back(id_, m.wParam);
            return LRESULT(0);
        });
    }
    HWND GetFrameWndFromIBrowser() override { return frame_; }

private:
    int id_;
    std::unique_ptr<QObject> object_;
    HWND frame_;
};

// A sink that keeps the flags it is told.
class RecordingSink : public INotificationHandler {
public:
    int Notify(const ChangeNotice& notice) override
    {
        flags.push_back(notice.payload);
        return 1;
    }
    std::vector<int> flags;
};

class NoticesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.SetConnectionFactory(script.Factory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager.SetTiming(timing);
    }
    void TearDown() override { layer.Shutdown(); }

    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    ChangeNoticeQueue queue{[this] { return now; }};
    scripted::Script script{&queue};
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};
    CLocalDatabase db{"/catalogues/Main", &layer.GetProtocols()};
};

} // namespace

TEST_F(NoticesTest, TheWritesOfOneRequestReachEveryWindowAsOneMessageNewestFirst)
{
    uitest::TestApplication();
    Received log;
    FakeWindow first(1, &log), second(2, &log), third(3, &log);
    CDBNotificationHandlers handlers;
    handlers.AddHandler(&first);
    handlers.AddHandler(&second);
    handlers.AddHandler(&third);
    ASSERT_EQ(layer.Start(&handlers), 1);

    // An update of many assets writes their creation and modification times.
    script.hooks.UpdateAssets = [&](CDBAssetRec*, std::int32_t count, std::int32_t*, std::int32_t, int) {
        for (std::int32_t i = 0; i < count; ++i) {
            queue.Add(std::make_unique<CDBChangeNotice>("/catalogues/Main/", 1));
            queue.Add(std::make_unique<CDBChangeNotice>("/catalogues/Main/", 2));
        }
        return 1013;
    };
    CDBAssetRec records[3];
    std::int32_t notFound = 0;
    EXPECT_EQ(layer.UpdateAssets(&db, records, 3, &notFound, 0), 513);
    uitest::RunPending();
    EXPECT_EQ(log, (Received{{3, 3}, {2, 3}, {1, 3}}));
    for (FakeWindow* window : {&first, &second, &third})
        handlers.RemoveHandler(window);
}

TEST_F(NoticesTest, ARepeatedNoticeWithin500MsArrivesOnTheNextTick)
{
    RecordingSink sink;
    ASSERT_EQ(layer.Start(&sink), 1);
    script.SetNotice("EditCategory", 16);
    CDBCategoryRec category;
    EXPECT_EQ(layer.EditCategory(&db, &category), 513);
    EXPECT_EQ(sink.flags, (std::vector<int>{16}));

    now += 100ms;
    EXPECT_EQ(layer.EditCategory(&db, &category), 513);
    EXPECT_EQ(sink.flags.size(), 1u); // held back: the same flags too soon
    manager.TimeoutTick();
    EXPECT_EQ(sink.flags.size(), 1u);

    now += 450ms;
    manager.TimeoutTick(); // no request ran since
    EXPECT_EQ(sink.flags, (std::vector<int>{16, 16}));
}

TEST_F(NoticesTest, OtherFlagsPassAtOnceAndAFailedRequestStillDelivers)
{
    RecordingSink sink;
    ASSERT_EQ(layer.Start(&sink), 1);
    script.SetNotice("EditCategory", 16);
    script.SetNotice("AddAssetsToCategory", 32);
    CDBCategoryRec category;
    EXPECT_EQ(layer.EditCategory(&db, &category), 513);
    EXPECT_EQ(layer.AddAssetsToCategory(&db, 4, nullptr, 0), 513);
    EXPECT_EQ(sink.flags, (std::vector<int>{16, 32}));

    queue.Add(std::make_unique<CDBChangeNotice>("/catalogues/Main/", 255));
    script.SetStatus("DeleteCategory", DB_STATUS_IN_USE);
    EXPECT_EQ(layer.DeleteCategory(&db, 4, 0), DB_STATUS_IN_USE);
    EXPECT_EQ(sink.flags, (std::vector<int>{16, 32, 255}));
}

TEST_F(NoticesTest, NotificationsOfAnOptimizedConnectionArriveWhenItCloses)
{
    RecordingSink sink;
    ASSERT_EQ(layer.Start(&sink), 1);
    script.SetNotice("AddAsset", 4);
    int ticket = 0;
    ASSERT_EQ(layer.OpenOptimizedConnection(&db, 7, &ticket), 513);
    CLocalDatabase bulk("/catalogues/Main", &layer.GetProtocols());
    bulk.SetConnectionMode(ticket);
    CDBAssetRec asset;
    EXPECT_EQ(layer.AddAsset(&bulk, &asset), 513);
    EXPECT_EQ(layer.AddAsset(&bulk, &asset), 513);
    EXPECT_TRUE(sink.flags.empty());
    EXPECT_EQ(layer.CloseOptimizedConnection(&bulk), 513);
    EXPECT_EQ(sink.flags, (std::vector<int>{4}));

    // One that wrote nothing pushes nothing.
    ASSERT_EQ(layer.OpenOptimizedConnection(&db, 7, &ticket), 513);
    bulk.SetConnectionMode(ticket);
    EXPECT_EQ(layer.CloseOptimizedConnection(&bulk), 513);
    now += 1s;
    manager.TimeoutTick();
    EXPECT_EQ(sink.flags.size(), 1u);
}

TEST_F(NoticesTest, WithoutASinkNoticesWaitInTheQueue)
{
    ASSERT_EQ(layer.Start(nullptr), 1);
    script.SetNotice("EditCategory", 16);
    CDBCategoryRec category;
    EXPECT_EQ(layer.EditCategory(&db, &category), 513);
    manager.TimeoutTick();
    std::unique_ptr<CDBChangeNotice> waiting = queue.TakeNext();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->GetMask(), 16u);
}
