// The progress queue between a job and its client, the progress reporter over it, the job
// record and the change-notice queue.

#include "catalogue/tables/ChangeNoticeQueue.h"
#include "catalogue/tables/ProgressQueue.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A payload that counts its deletions.
struct Batch : ProgressPayload {
    explicit Batch(int* deletions) : deletions(deletions) {}
    ~Batch() override { ++*deletions; }
    int* deletions;
};

struct Received {
    void* payload = nullptr;
    int status = -1;
    int progress = -1;
};

Received ReceiveOne(ProgressQueue& queue)
{
    Received r;
    EXPECT_TRUE(queue.Receive(r.payload, r.status, r.progress));
    return r;
}

// Whether the future is ready within a short while (for posts that must not block).
template <class T> bool ReadySoon(std::future<T>& f)
{
    return f.wait_for(5s) == std::future_status::ready;
}

TEST(ProgressQueue, MessagesArriveInOrderAndTheEndIsFinal)
{
    ProgressQueue queue(3);
    EXPECT_TRUE(queue.IsOpen());
    ASSERT_NE(queue.Post(nullptr, 0, 40), 0);
    ASSERT_NE(queue.Post(nullptr, DB_SERVICE_SUCCESS, 100), 0);
    Received first = ReceiveOne(queue);
    EXPECT_EQ(first.payload, nullptr);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.progress, 40);
    Received last = ReceiveOne(queue);
    EXPECT_EQ(last.status, DB_SERVICE_SUCCESS);
    EXPECT_EQ(last.progress, 100);
    // Nothing comes after the job's final message: a poll answers at once instead of waiting
    // for ever, and so it does once the client closed the queue.
    void* payload = nullptr;
    int status = 0, progress = 0;
    EXPECT_FALSE(queue.Receive(payload, status, progress));
    EXPECT_TRUE(queue.Close());
    EXPECT_FALSE(queue.Receive(payload, status, progress));
    EXPECT_FALSE(queue.IsOpen());
    EXPECT_FALSE(queue.Close());
}

TEST(ProgressQueue, AThirdPostWaitsUntilTheClientTakesOne)
{
    ProgressQueue queue(0);
    ASSERT_NE(queue.Post(nullptr, 0, 1), 0);
    ASSERT_NE(queue.Post(nullptr, 0, 2), 0);
    std::atomic<bool> posted{false};
    auto third = std::async(std::launch::async, [&] {
        int r = queue.Post(nullptr, 0, 3);
        posted = true;
        return r;
    });
    EXPECT_EQ(third.wait_for(100ms), std::future_status::timeout);
    EXPECT_FALSE(posted);
    EXPECT_EQ(ReceiveOne(queue).progress, 1);
    ASSERT_TRUE(ReadySoon(third));
    EXPECT_NE(third.get(), 0);
    EXPECT_EQ(ReceiveOne(queue).progress, 2);
    EXPECT_EQ(ReceiveOne(queue).progress, 3);
}

TEST(ProgressQueue, CloseFailsAWaitingPostAndLeavesItsPayloadToThePoster)
{
    int deletions = 0;
    ProgressQueue queue(1);
    ASSERT_NE(queue.Post(new Batch(&deletions), 0, 1), 0);
    ASSERT_NE(queue.Post(nullptr, 0, 2), 0);
    Batch* waiting = new Batch(&deletions);
    auto third = std::async(std::launch::async, [&] { return queue.Post(waiting, 0, 3); });
    EXPECT_EQ(third.wait_for(100ms), std::future_status::timeout);
    EXPECT_TRUE(queue.Close());
    ASSERT_TRUE(ReadySoon(third));
    EXPECT_EQ(third.get(), 0);
    EXPECT_EQ(deletions, 1); // the queued batch, not the refused one
    delete waiting;
    // The job stopped: later posts are refused, and a poll no longer waits or reopens.
    EXPECT_EQ(queue.Post(nullptr, 0, 4), 0);
    void* payload = nullptr;
    int status = 0, progress = 0;
    EXPECT_FALSE(queue.Receive(payload, status, progress));
    EXPECT_FALSE(queue.IsOpen());
}

TEST(ProgressQueue, CloseWakesAWaitingReader)
{
    ProgressQueue queue(0);
    auto reader = std::async(std::launch::async, [&] {
        Received r;
        return queue.Receive(r.payload, r.status, r.progress);
    });
    EXPECT_EQ(reader.wait_for(100ms), std::future_status::timeout);
    EXPECT_TRUE(queue.Close());
    ASSERT_TRUE(ReadySoon(reader));
    EXPECT_FALSE(reader.get());
}

TEST(ProgressQueue, AQueueClosedWhileItsJobCanStillPostIsReopenedByTheNextReader)
{
    ProgressQueue queue(0);
    EXPECT_TRUE(queue.Close());
    auto reader = std::async(std::launch::async, [&] { return ReceiveOne(queue); });
    // The reader opened the queue again and waits for the job's next message.
    while (!queue.IsOpen())
        std::this_thread::yield();
    ASSERT_NE(queue.Post(nullptr, 0, 55), 0);
    ASSERT_TRUE(ReadySoon(reader));
    EXPECT_EQ(reader.get().progress, 55);
}

TEST(ProgressQueue, CloseReleasesQueuedPayloadsAsTheKindSays)
{
    // Kinds whose payloads are released, one queued message each; deletions are counted by
    // the sanitizer's leak check for the text kinds and by Batch for the object kinds.
    for (unsigned kind : {0u, 1u, 2u, 10u}) {
        int deletions = 0;
        ProgressQueue queue(kind);
        ASSERT_NE(queue.Post(new Batch(&deletions), 0, 1), 0);
        ASSERT_NE(queue.Post(nullptr, 0, 2), 0); // a null payload is skipped
        EXPECT_TRUE(queue.Close());
        EXPECT_EQ(deletions, 1) << kind;
    }
    for (unsigned kind : {3u, 4u, 5u, 6u, 7u, 9u}) {
        ProgressQueue queue(kind);
        ASSERT_NE(queue.Post(new std::string("text"), 0, 1), 0);
        EXPECT_TRUE(queue.Close());
    }
    {
        ProgressQueue queue(8);
        auto* pair = new ProgressTextList{"text", std::make_unique<std::vector<std::string>>(3, "path")};
        ASSERT_NE(queue.Post(pair, 0, 1), 0);
        EXPECT_TRUE(queue.Close());
    }
    {
        ProgressQueue queue(11);
        auto* map = new ProgressIdMap{{1, "one"}, {2, "two"}};
        ASSERT_NE(queue.Post(map, 0, 1), 0);
        EXPECT_TRUE(queue.Close());
    }
    // Kind 12 owns nothing: the payload stays its poster's.
    int deletions = 0;
    Batch kept(&deletions);
    {
        ProgressQueue queue(12);
        ASSERT_NE(queue.Post(&kept, 0, 1), 0);
        EXPECT_TRUE(queue.Close());
    }
    EXPECT_EQ(deletions, 0);
}

TEST(ProgressQueue, ADeliveredPayloadIsTheReceiversAndADroppedQueueFreesWhatItHolds)
{
    int deletions = 0;
    {
        ProgressQueue queue(1);
        ASSERT_NE(queue.Post(new Batch(&deletions), 0, 1), 0);
        ASSERT_NE(queue.Post(new Batch(&deletions), DB_SERVICE_SUCCESS, 100), 0);
        Received r = ReceiveOne(queue);
        EXPECT_TRUE(queue.Close());
        EXPECT_EQ(deletions, 1);
        delete static_cast<ProgressPayload*>(r.payload);
        EXPECT_EQ(deletions, 2);
        ASSERT_EQ(queue.Post(nullptr, 0, 1), 0);
    }
    {
        ProgressQueue queue(1);
        ASSERT_NE(queue.Post(new Batch(&deletions), 0, 1), 0);
    }
    EXPECT_EQ(deletions, 3);
}

TEST(ProgressQueue, PostTextCopiesTextsOnlyIntoTextQueues)
{
    ProgressQueue texts(5);
    ASSERT_NE(texts.PostText("匯出", 0, 10), 0);
    ASSERT_NE(texts.PostText("", 0, 20), 0);
    Received r = ReceiveOne(texts);
    std::unique_ptr<std::string> text(static_cast<std::string*>(r.payload));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "匯出");
    EXPECT_EQ(ReceiveOne(texts).payload, nullptr);
    texts.Close();
    EXPECT_EQ(texts.PostText("refused", 0, 30), 0); // the copy is freed (leak check)

    ProgressQueue batches(1);
    ASSERT_NE(batches.PostText("not a batch", 0, 10), 0);
    r = ReceiveOne(batches);
    EXPECT_EQ(r.payload, nullptr);
    EXPECT_EQ(r.progress, 10);
}

// One job posting its progress and results while a client polls and another thread closes on a
// time-out: every message that is delivered is in order, nothing is lost or freed twice.
TEST(ProgressQueue, AJobAndItsClientsOnSeveralThreads)
{
    for (int round = 0; round < 20; ++round) {
        ProgressQueue queue(1);
        std::atomic<int> deletions{0};
        struct Counted : ProgressPayload {
            explicit Counted(std::atomic<int>* d) : d(d) {}
            ~Counted() override { ++*d; }
            std::atomic<int>* d;
        };
        int posted = 0, refused = 0;
        testsupport::CountedEvent posts;
        std::thread job([&] {
            for (int i = 1; i <= 100; ++i) {
                auto* batch = new Counted(&deletions);
                if (!queue.Post(batch, i == 100 ? DB_SERVICE_SUCCESS : 0, i)) {
                    delete batch;
                    ++refused;
                    return;
                }
                ++posted;
                posts.Add();
            }
        });
        int received = 0, last = 0;
        // Odd rounds close after a later post each time (5, 15, ... 95).
        std::thread closer([&] {
            if (round % 2) {
                posts.WaitFor(5 * round);
                queue.Close();
            }
        });
        void* payload = nullptr;
        int status = 0, progress = 0;
        while (queue.Receive(payload, status, progress)) {
            delete static_cast<ProgressPayload*>(payload);
            EXPECT_GT(progress, last);
            last = progress;
            ++received;
            if (status != 0) {
                queue.Close();
                break;
            }
        }
        job.join();
        closer.join();
        queue.Close();
        EXPECT_EQ(deletions, posted + refused) << round;
        EXPECT_LE(received, posted);
        if (round % 2 == 0) {
            EXPECT_EQ(received, 100);
        }
    }
}

// ---- the reporter

struct Message {
    std::string text;
    bool hasText = false;
    int status = 0;
    int progress = 0;
};

std::vector<Message> Drain(ProgressQueue& queue, int count)
{
    std::vector<Message> messages;
    for (int i = 0; i < count; ++i) {
        Received r = ReceiveOne(queue);
        std::unique_ptr<std::string> text(static_cast<std::string*>(r.payload));
        messages.push_back({text ? *text : "", text != nullptr, r.status, r.progress});
    }
    return messages;
}

TEST(CDBProgressStepper, PostsEachChangeAndTheFinalMessage)
{
    ProgressQueue queue(6);
    {
        CDBProgressStepper reporter(&queue);
        EXPECT_TRUE(reporter.Begin(0, 4, 1, "first"));
        EXPECT_TRUE(reporter.SetText("first")); // the same text posts nothing
        EXPECT_TRUE(reporter.SetText("second"));
        std::vector<Message> got = Drain(queue, 2);
        EXPECT_EQ(got[0].text, "first");
        EXPECT_EQ(got[0].progress, 0);
        EXPECT_EQ(got[1].text, "second");
        EXPECT_EQ(reporter.Step(2), 1);
        EXPECT_EQ(reporter.AddMessage("third", 1), 1);
        got = Drain(queue, 2);
        EXPECT_EQ(got[0].text, "second");
        EXPECT_EQ(got[0].progress, 50);
        EXPECT_EQ(got[1].text, "third");
        EXPECT_EQ(got[1].progress, 75);
        EXPECT_TRUE(reporter.SetPosition(1));
        EXPECT_EQ(Drain(queue, 1)[0].progress, 25);
        EXPECT_TRUE(reporter.SetText(""));
        EXPECT_FALSE(Drain(queue, 1)[0].hasText);
        reporter.SetStatus(DB_STATUS_CANCELLED);
    }
    Message end = Drain(queue, 1)[0];
    EXPECT_EQ(end.status, DB_STATUS_CANCELLED);
    EXPECT_EQ(end.progress, 100);
    EXPECT_FALSE(end.hasText);
}

TEST(CDBProgressStepper, AnUntouchedReporterEndsWithSuccessAndACancelledClientIsHeard)
{
    ProgressQueue queue(4);
    {
        CDBProgressStepper reporter(&queue);
    }
    Message end = Drain(queue, 1)[0];
    EXPECT_EQ(end.status, DB_SERVICE_SUCCESS);
    EXPECT_EQ(end.progress, 100);

    ProgressQueue cancelled(4);
    cancelled.Close();
    CDBProgressStepper reporter(&cancelled);
    EXPECT_FALSE(reporter.SetText("gone"));
    EXPECT_EQ(reporter.AddMessage("gone too", 1), 0);

    // Without a queue nothing is posted and the work goes on; an empty range posts 0 percent.
    CDBProgressStepper alone(nullptr);
    EXPECT_TRUE(alone.Begin(3, 3, 1, "x"));
    EXPECT_EQ(alone.Step(1), 1);
    EXPECT_EQ(alone.Percent(), 0);
}

TEST(CDBProgressStepper, AStepOfThreeOverTenReachesTheReaderInOrderThroughTheFullQueue)
{
    // The operation runs ahead until two messages wait, then waits for the reader.
    ProgressQueue queue(6);
    std::thread operation([&queue] {
        CDBProgressStepper stepper(&queue);
        stepper.Begin(0, 10, 3, "export");
        for (int i = 0; i < 3; ++i)
            stepper.Step(1);
        stepper.StepWithText("more", 0);
        stepper.Finish();
        EXPECT_FALSE(stepper.IsCancelled());
    });
    std::vector<Message> got = Drain(queue, 7);
    operation.join();
    std::vector<int> positions;
    for (const Message& m : got)
        positions.push_back(m.progress);
    EXPECT_EQ(positions, (std::vector<int>{0, 30, 60, 90, 90, 100, 100}));
    EXPECT_EQ(got[4].text, "more");
    EXPECT_EQ(got[5].status, 0);
    EXPECT_EQ(got.back().status, DB_SERVICE_SUCCESS);
    EXPECT_EQ(got.back().text, "more");
}

TEST(AsyncJobRef, HoldsAJobPointer)
{
    AsyncJob job;
    job.queue = std::make_unique<ProgressQueue>(1);
    AsyncJobRef ref;
    AsyncJob* got = &job;
    EXPECT_FALSE(ref.GetJob(got));
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(ref.SetJob(nullptr));
    EXPECT_TRUE(ref.SetJob(&job));
    AsyncJobRef copy;
    copy.Assign(ref);
    EXPECT_TRUE(copy.GetJob(got));
    EXPECT_EQ(got, &job);
}

// ---- change notices

class NoticeQueueTest : public ::testing::Test {
protected:
    std::unique_ptr<CDBChangeNotice> Notice(const char* path, std::uint32_t mask)
    {
        return std::make_unique<CDBChangeNotice>(path, mask);
    }

    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    ChangeNoticeQueue queue{[this] { return now; }};
};

TEST_F(NoticeQueueTest, NoticesOfOneCatalogueMergeAndOthersStayApart)
{
    EXPECT_TRUE(queue.Add(Notice("/cat/a/", 16)));
    EXPECT_TRUE(queue.Add(Notice("/cat/b/", 32)));
    EXPECT_TRUE(queue.Add(Notice("/cat/a/", 32)));
    EXPECT_TRUE(queue.Add(Notice("/cat/b/", 1)));
    std::unique_ptr<CDBChangeNotice> first = queue.TakeNext();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPath(), "/cat/a/");
    EXPECT_EQ(first->GetMask(), 48u);
    std::unique_ptr<CDBChangeNotice> second = queue.TakeNext();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPath(), "/cat/b/");
    EXPECT_EQ(second->GetMask(), 33u);
    EXPECT_EQ(queue.TakeNext(), nullptr);
}

TEST_F(NoticeQueueTest, AnEqualNoticeWaitsHalfASecondAfterTheLastTake)
{
    queue.Add(Notice("/cat/a/", 255));
    queue.Add(Notice("/cat/b/", 255));
    ASSERT_NE(queue.TakeNext(), nullptr);
    now += 499ms;
    EXPECT_EQ(queue.TakeNext(), nullptr);
    // A different mask goes at once.
    queue.Add(Notice("/cat/c/", 16));
    now += 1ms;
    std::unique_ptr<CDBChangeNotice> next = queue.TakeNext();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetPath(), "/cat/b/");
    next = queue.TakeNext();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetPath(), "/cat/c/");
}

TEST(ChangeNotice, MergesOnlyChangeNoticesAndCarriesItsMaskAsFourBytes)
{
    CDBChangeNotice notice("/cat/", 4);
    CDBNoticeBase other(2, "/cat/");
    EXPECT_FALSE(notice.Merge(other));
    EXPECT_EQ(notice.GetMask(), 4u);
    EXPECT_TRUE(notice.Merge(CDBChangeNotice("/cat/", 8)));
    EXPECT_EQ(notice.GetMask(), 12u);
    EXPECT_EQ(notice.Serialize(), 1);
    ASSERT_EQ(notice.GetBuffer().size(), 4u);
    CDBChangeNotice copy("/cat/", 0);
    EXPECT_EQ(copy.Deserialize(), 0);
    copy.SetBuffer(notice.GetBuffer());
    EXPECT_EQ(copy.Deserialize(), 1);
    EXPECT_EQ(copy.GetMask(), 12u);
    EXPECT_EQ(other.Serialize(), 0);
}

TEST(ChangeNoticeQueue, TheProcessQueueIsSharedByThreads)
{
    ChangeNoticeQueue& queue = ChangeNoticeQueue::Instance();
    EXPECT_EQ(&queue, &ChangeNoticeQueue::Instance());
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&queue, t] {
            for (int i = 0; i < 50; ++i)
                queue.Add(std::make_unique<CDBChangeNotice>("/cat/" + std::to_string(t % 2) + "/", 1u << (i % 6)));
        });
    for (std::thread& w : writers)
        w.join();
    std::uint32_t masks[2] = {};
    int taken = 0;
    // The second notice has the first's mask and waits out the repeat interval on the
    // process's clock; the queue is only ever asked, so it is asked again until then.
    testsupport::WaitUntil([&] {
        if (std::unique_ptr<CDBChangeNotice> notice = queue.TakeNext()) {
            masks[notice->GetPath() == "/cat/1/"] |= notice->GetMask();
            ++taken;
        }
        return taken == 2;
    });
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(masks[0], 63u);
    EXPECT_EQ(masks[1], 63u);
    EXPECT_EQ(queue.TakeNext(), nullptr);
}

} // namespace
