// The thumbnail fetch thread: the mailbox's one slot, the order of a walk on the producer's
// call log (on one thread, where the log is the walk), the message of a stored thumbnail, a
// list emptied under a walk, and a controller destroyed while the producer holds the thread;
// then the walk shared by several threads, whose order shows in the calls they hold at once.

#include "browser/filelist/tests/FileListTestSupport.h"
#include "core/OptionsBrowser.h"
#include "testsupport/Wait.h"

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace filelisttest {
namespace {

TEST(ThumbRequestMailbox, KeepsOnlyTheNewestRequestWithItsDirection)
{
    ThumbRequestMailbox mailbox;
    ThumbRequest request;
    int direction = -1;

    mailbox.Post(10, 20, 2, 2);
    mailbox.Post(10, 20, 3, 3); // equal to the waiting one: dropped
    ASSERT_TRUE(mailbox.Take(&request, &direction));
    EXPECT_EQ(request.itemsPerRow, 2);
    EXPECT_EQ(direction, kThumbDirectionForward) << "against no request";
    EXPECT_FALSE(mailbox.HasPending());

    mailbox.Post(10, 20, 2, 2); // equal to the one taken: dropped
    EXPECT_FALSE(mailbox.HasPending());

    for (int i = 0; i < 10; ++i)
        mailbox.Post(50 - i * (i % 2 ? 3 : -3), 60 + i, 2, 2);
    ASSERT_TRUE(mailbox.Take(&request, &direction));
    EXPECT_EQ(request.last, 69) << "the tenth";
    // The ninth started at 50 + 24 = 74, the tenth at 50 - 27 = 23.
    EXPECT_EQ(request.first, 23);
    EXPECT_EQ(direction, kThumbDirectionBackward);
}

TEST(ThumbRequestMailbox, ClearForgetsTheRequestsButAStopStays)
{
    ThumbRequestMailbox mailbox;
    mailbox.Post(1, 2, 1, 1);
    mailbox.Clear();
    EXPECT_FALSE(mailbox.HasPending());
    mailbox.Post(1, 2, 1, 1);
    EXPECT_TRUE(mailbox.HasPending()) << "served again after a clear";

    mailbox.Stop();
    mailbox.Clear();
    EXPECT_TRUE(mailbox.IsStopped());
    ThumbRequest request;
    int direction = 0;
    EXPECT_FALSE(mailbox.Take(&request, &direction));
}

TEST(ThumbRequestMailbox, LookAheadIsTwiceTheRowsAndAtLeastFive)
{
    EXPECT_EQ(ThumbLookAheadRows(0), 5);
    EXPECT_EQ(ThumbLookAheadRows(2), 5);
    EXPECT_EQ(ThumbLookAheadRows(3), 6);
    EXPECT_EQ(ThumbLookAheadRows(4), 8);
}

class ThumbFetcherTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        controller_->SetThumbnailFetchThreads(threads_);
    }
    int threads_ = 1;
    // The item indexes of the producer's calls.
    std::vector<int> Walked()
    {
        std::vector<int> items;
        for (const auto& call : Producer().CallsWhenQuiet())
            for (std::size_t i = 0; i < paths_.size(); ++i)
                if (paths_[i] == call.path)
                    items.push_back(static_cast<int>(i));
        return items;
    }
    static std::vector<int> Span(int from, int to)
    {
        std::vector<int> items;
        for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
            items.push_back(i);
        return items;
    }
    static std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
    {
        std::vector<int> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
};

TEST_F(ThumbFetcherTest, WalksTheVisibleRangeThenBehindThenAhead)
{
    struct Case {
        const char* name;
        int previousFirst; // -1: none posted before
        int first, last, perRow, rows;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // Forward (d = 5): (r + d) x c = 14 behind, d x c = 10 ahead.
        {"forward r=2", -1, 40, 43, 2, 2, Join({Span(40, 43), Span(39, 26), Span(44, 53)})},
        // d = 8 for four rows: (4 + 8) x 1 behind, 8 ahead.
        {"forward r=4", -1, 40, 43, 1, 4, Join({Span(40, 43), Span(39, 28), Span(44, 51)})},
        // Backward: the far side first, then the near one.
        {"backward", 60, 40, 43, 2, 2, Join({Span(40, 43), Span(44, 57), Span(39, 30)})},
        // Clamped at both ends: item 0 once more behind, and the end of the list ahead.
        {"clamped at 0", -1, 0, 3, 2, 2, Join({Span(0, 3), Span(0, 0), Span(4, 13)})},
        {"clamped at the end", -1, 96, 120, 2, 2, Join({Span(96, 99), Span(95, 82), Span(99, 99)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ListFiles(100);
        if (c.previousFirst >= 0) {
            controller_->QueueThumbnailRange(c.previousFirst, c.previousFirst, 1, 1);
            Producer().CallsWhenQuiet();
        }
        const std::size_t before = Producer().Calls().size();
        controller_->QueueThumbnailRange(c.first, c.last, c.perRow, c.rows);
        std::vector<int> walked = Walked();
        walked.erase(walked.begin(), walked.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(walked, c.expected);
    }
}

TEST_F(ThumbFetcherTest, VisibleRequestIsServedAgainEvenWhenUnchanged)
{
    ListFiles(40);
    list_->top = 10;
    // The thread is held inside another walk while the list asks twice for the same range.
    Producer().Block(paths_[39]);
    controller_->QueueThumbnailRange(39, 39, 1, 1);
    ASSERT_TRUE(Producer().WaitUntilBlocked(paths_[39], 5s));
    controller_->RequestVisibleThumbnails();
    controller_->RequestVisibleThumbnails();
    Producer().Release();
    // The held walk finishes its visible range, gives way after the next item, and (10, 15)
    // follows in direction 2: visible, down to 0, 10 ahead.
    EXPECT_EQ(Walked(), Join({{39, 38}, Span(10, 15), Span(9, 0), Span(16, 25)}));
}

TEST(ThumbRequestMailbox, TheVisiblePairAlwaysLeavesAForwardRequest)
{
    ThumbRequestMailbox mailbox;
    ThumbRequest request;
    int direction = 0;
    for (int round = 0; round < 3; ++round) {
        mailbox.Post(10, 14, 2, 2);
        mailbox.Post(10, 15, 2, 2);
        ASSERT_TRUE(mailbox.Take(&request, &direction)) << round;
        EXPECT_EQ(request.last, 15);
        EXPECT_EQ(direction, kThumbDirectionForward);
    }
}

TEST_F(ThumbFetcherTest, ProducesAtTheListsSizeAndPostsOnlyNewThumbnails)
{
    ListFiles(6);
    Producer().SetAnswer(paths_[2], 2);
    Producer().SetAnswer(paths_[3], 0);
    Producer().SetAnswer(paths_[4], 2);
    controller_->QueueThumbnailRange(0, 5, 6, 1);
    const auto calls = Producer().CallsWhenQuiet();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].width, 80) << "the fixed size";
    EXPECT_EQ(calls[0].fixedSize, 1);
    ASSERT_TRUE(uitest::RunUntil([&] { return list_->messages.size() >= 2; }));
    uitest::RunPending();
    const std::vector<std::pair<UINT, LPARAM>> expected{{WM_THUMBNAIL_ARRIVED, Entry(paths_[2])->GetSerial()},
                                                        {WM_THUMBNAIL_ARRIVED, Entry(paths_[4])->GetSerial()}};
    EXPECT_EQ(list_->messages, expected);

    // No window, no message.
    list_->DestroyWindow();
    Producer().SetAnswer(paths_[0], 2);
    controller_->QueueThumbnailRange(0, 0, 1, 1);
    Producer().CallsWhenQuiet();
    uitest::RunPending();
    EXPECT_EQ(list_->messages.size(), 2u);
}

TEST_F(ThumbFetcherTest, EmptyListsEndTheWalk)
{
    // The thread must have taken the request before the entries come, or it walks them. The
    // mailbox says only whether a request waits; the thread takes the second one only when the
    // walk of the first has ended.
    auto taken = [&] { return !controller_->GetMailbox().HasPending(); };
    controller_->QueueThumbnailRange(0, 10, 2, 2);
    ASSERT_TRUE(testsupport::WaitUntil(taken));
    controller_->QueueThumbnailRange(0, 11, 2, 2);
    ASSERT_TRUE(testsupport::WaitUntil(taken));
    EXPECT_TRUE(Producer().Calls().empty()) << "nothing to walk";

    ListFiles(50);
    Producer().Block(paths_[5]);
    controller_->QueueThumbnailRange(0, 40, 2, 2);
    ASSERT_TRUE(Producer().WaitUntilBlocked(paths_[5], 5s));
    controller_->ClearEntries();
    Producer().Release();
    EXPECT_EQ(Walked(), Span(0, 5)) << "the walk ends at the first index beyond the new end";
}

TEST_F(ThumbFetcherTest, ArrivalRepaintsAnItemInViewOnly)
{
    ListFiles(20);
    list_->top = 4; // items 4 .. 7 in view
    controller_->OnThumbnailArrived(Entry(paths_[5])->GetSerial());
    controller_->OnThumbnailArrived(Entry(paths_[12])->GetSerial());
    controller_->OnThumbnailArrived(123456789);
    {
        LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
        options->flStyle = 1;
    }
    controller_->OnThumbnailArrived(Entry(paths_[6])->GetSerial());
    const std::vector<std::pair<int, bool>> expected{{5, true}, {6, false}};
    EXPECT_EQ(list_->redraws, expected);
}

TEST_F(ThumbFetcherTest, DestroyingWaitsForTheProducerAndTouchesNothingAfter)
{
    ListFiles(30);
    Producer().Block(paths_[0]);
    controller_->QueueThumbnailRange(0, 29, 2, 2);
    ASSERT_TRUE(Producer().WaitUntilBlocked(paths_[0], 5s));

    // No grace: the destructor goes straight to waiting for the producer to let go.
    controller_->SetFetchStopGrace(0);
    std::atomic<bool> destroyed{false};
    std::atomic<pid_t> destroyerThread{0};
    std::thread destroyer([&] {
        destroyerThread = testsupport::ThisThread();
        controller_.reset();
        destroyed = true;
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return destroyed.load() || (destroyerThread.load() && testsupport::ThreadSleeps(destroyerThread.load()));
    }));
    EXPECT_FALSE(destroyed.load()) << "the producer still holds the thread";
    Producer().Release();
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
    EXPECT_FALSE(Producer().InCall());
    EXPECT_EQ(Producer().Calls().size(), 1u) << "the stopped walk asked for nothing more";
}

// Three threads share each walk. Every call is held until the test lets the held ones go, so
// the calls held at once are the next three items the walk handed out.
class ThumbPoolTest : public ThumbFetcherTest {
protected:
    ThumbPoolTest() { threads_ = 3; }
    std::vector<std::string> PathsOf(std::initializer_list<int> items)
    {
        std::vector<std::string> paths;
        for (int item : items)
            paths.push_back(paths_[static_cast<std::size_t>(item)]);
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    std::size_t CallsOf(const std::vector<browsertest::ScriptedProducer::Call>& calls, int item)
    {
        return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const auto& call) {
            return call.path == paths_[static_cast<std::size_t>(item)];
        }));
    }
};

TEST_F(ThumbPoolTest, EveryVisibleItemStartsBeforeTheItemsAround)
{
    ListFiles(100);
    Producer().HoldAll(true);
    // Forward, r = 2 (d = 5): visible 40 .. 45, then 39 down to 26, then 46 up to 55.
    controller_->QueueThumbnailRange(40, 45, 2, 2);
    EXPECT_EQ(Producer().WaitForHeld(3, 5s), PathsOf({40, 41, 42}));
    Producer().ReleaseHeld();
    EXPECT_EQ(Producer().WaitForHeld(3, 5s), PathsOf({43, 44, 45}));
    Producer().ReleaseHeld();
    EXPECT_EQ(Producer().WaitForHeld(3, 5s), PathsOf({37, 38, 39})) << "then the side it came from";
    Producer().HoldAll(false);

    std::vector<int> walked = Walked();
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, Span(26, 55)) << "every item of the walk once";
}

TEST_F(ThumbPoolTest, ANewRequestEndsTheWalkForEveryThread)
{
    ListFiles(100);
    Producer().HoldAll(true);
    controller_->QueueThumbnailRange(40, 45, 2, 2);
    ASSERT_EQ(Producer().WaitForHeld(3, 5s), PathsOf({40, 41, 42}));
    // The list scrolled on while three thumbnails were being made.
    controller_->QueueThumbnailRange(80, 85, 2, 2);
    Producer().ReleaseHeld();
    EXPECT_EQ(Producer().WaitForHeld(3, 5s), PathsOf({80, 81, 82}));
    Producer().HoldAll(false);

    const auto calls = Producer().CallsWhenQuiet();
    for (int item : {43, 44, 45, 39, 46})
        EXPECT_EQ(CallsOf(calls, item), 0u) << "item " << item << " of the old walk";
    std::vector<int> walked = Walked();
    walked.erase(walked.begin(), walked.begin() + 3);
    std::sort(walked.begin(), walked.end());
    // Forward again: 80 .. 85, 79 down to 66, 86 up to 95.
    EXPECT_EQ(walked, Span(66, 95));
}

TEST_F(ThumbPoolTest, AnItemInHandIsNeitherMadeTwiceNorLost)
{
    ListFiles(60);
    Producer().MakeThumbnails(true);
    Producer().Block(paths_[12]);
    controller_->QueueThumbnailRange(10, 15, 2, 2);
    ASSERT_TRUE(Producer().WaitUntilBlocked(paths_[12], 5s));
    // The next walk comes to 12 while a thread still makes its thumbnail: the others pass it
    // by, walk on to the end (12 .. 17, 11 down to 0, 18 up to 27), and 12 comes when let go.
    controller_->QueueThumbnailRange(12, 17, 2, 2);
    const bool walkedOn = testsupport::WaitUntil([&] { return CallsOf(Producer().Calls(), 27) > 0; });
    Producer().Release();
    ASSERT_TRUE(walkedOn);
    const auto calls = Producer().CallsWhenQuiet();
    EXPECT_EQ(CallsOf(calls, 12), 1u);
    EXPECT_EQ(Producer().ThumbnailCount(), 28u) << "a thumbnail for every item of the walk";

    ASSERT_TRUE(uitest::RunUntil([&] { return list_->messages.size() >= 28; }));
    uitest::RunPending();
    std::vector<LPARAM> arrived, expected;
    for (const auto& [message, identifier] : list_->messages)
        arrived.push_back(identifier);
    for (int item = 0; item <= 27; ++item)
        expected.push_back(Entry(paths_[static_cast<std::size_t>(item)])->GetSerial());
    std::sort(arrived.begin(), arrived.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(arrived, expected) << "one arrival for every thumbnail made";
}

TEST_F(ThumbPoolTest, ANewRequestDoesNotWaitForTheFetchThreadsDecode)
{
    ListFiles(60);
    // The fetch thread takes the first request and its first item before any helper runs.
    Producer().Block(paths_[0]);
    controller_->QueueThumbnailRange(0, 0, 1, 1);
    ASSERT_TRUE(Producer().WaitUntilBlocked(paths_[0], 5s));
    // The helpers walk the rest (1 .. 5) and go idle; the list scrolls on meanwhile.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return CallsOf(Producer().Calls(), 5) > 0; }));
    controller_->QueueThumbnailRange(30, 35, 1, 1);
    const bool served = testsupport::WaitUntil([&] { return CallsOf(Producer().Calls(), 35) > 0; });
    Producer().Release();
    EXPECT_TRUE(served) << "the helpers left the new screenful to the held fetch thread";
}

TEST_F(ThumbPoolTest, DestroyingWaitsForEveryThreadInTheProducer)
{
    ListFiles(30);
    Producer().HoldAll(true);
    controller_->QueueThumbnailRange(0, 29, 2, 2);
    ASSERT_EQ(Producer().WaitForHeld(3, 5s).size(), 3u);

    controller_->SetFetchStopGrace(0);
    std::atomic<bool> destroyed{false};
    std::atomic<pid_t> destroyerThread{0};
    std::thread destroyer([&] {
        destroyerThread = testsupport::ThisThread();
        controller_.reset();
        destroyed = true;
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return destroyed.load() || (destroyerThread.load() && testsupport::ThreadSleeps(destroyerThread.load()));
    }));
    EXPECT_FALSE(destroyed.load()) << "three threads are still in the producer";
    Producer().HoldAll(false);
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
    EXPECT_FALSE(Producer().InCall());
    EXPECT_EQ(Producer().Calls().size(), 3u) << "the stopped walk asked for nothing more";
}

} // namespace
} // namespace filelisttest
