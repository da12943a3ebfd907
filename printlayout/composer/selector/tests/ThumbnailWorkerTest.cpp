#include "printlayout/composer/selector/ThumbnailWorker.h"
#include "printlayout/composer/selector/tests/SelectorFixture.h"

#include <QWidget>

#include <fstream>
#include <vector>

namespace {

using selectortest::PlugIns;
using selectortest::PumpUntil;

// A window that keeps every answer it is posted, in arrival order.
class AnswerSink : public QWidget, public MessageHandler {
public:
    LRESULT WindowProc(Message& message) override
    {
        if (message.message == WM_THUMBNAIL_ANSWER)
            if (auto* answer = message.PayloadAs<ThumbnailAnswer>())
                answers.push_back(std::move(*answer));
        return 0;
    }
    std::vector<ThumbnailAnswer> answers;
};

class ThumbnailWorkerCase : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PlugIns(); }
    ThumbnailRequest RequestFor(const std::string& path, int item)
    {
        ThumbnailRequest request;
        request.image = std::make_unique<Image>(PlugIns(), path.c_str());
        request.width = 75;
        request.height = 75;
        request.window = WindowHandle(&sink_);
        request.tag = std::make_unique<ThumbnailTag>(ThumbnailTag{item, path});
        return request;
    }

    testsupport::TempDir folder_{"lumvex-thumbs"};
    AnswerSink sink_;
};

TEST_F(ThumbnailWorkerCase, NewestRequestIsDecodedFirstAndAnswersArePosted)
{
    CThumbnailWorker worker;
    // Queued before the worker is woken, as a scroll queues one request per visible tile.
    for (int i = 0; i < 4; ++i) {
        const std::string path = folder_.file("p" + std::to_string(i) + ".png");
        ASSERT_TRUE(selectortest::WritePicture(path, 300, 150));
        worker.Enqueue(RequestFor(path, i));
    }
    EXPECT_EQ(worker.QueuedCount(), 4u);
    worker.Wake();
    ASSERT_TRUE(PumpUntil([&] { return sink_.answers.size() == 4; }));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ThumbnailAnswer& answer = sink_.answers[static_cast<std::size_t>(i)];
        EXPECT_EQ(answer.tag->item, 3 - i);
        ASSERT_TRUE(answer.thumbnail);
        // Fitted into the tile, proportions kept.
        EXPECT_EQ(answer.thumbnail->GetWidth(), 75);
        EXPECT_EQ(std::abs(answer.thumbnail->GetHeight()), 38);
        EXPECT_TRUE(answer.image);
    }
    worker.Stop();
}

TEST_F(ThumbnailWorkerCase, UndecodableFileAnswersWithoutThumbnail)
{
    const std::string path = folder_.file("broken.png");
    std::ofstream(path) << "not a picture at all";
    CThumbnailWorker worker;
    worker.Enqueue(RequestFor(path, 7));
    worker.Wake();
    ASSERT_TRUE(PumpUntil([&] { return sink_.answers.size() == 1; }));
    EXPECT_FALSE(sink_.answers[0].thumbnail);
    EXPECT_EQ(sink_.answers[0].tag->path, path);
    worker.Stop();
}

TEST_F(ThumbnailWorkerCase, StopWithQueuedRequestsFreesThemWithoutPosting)
{
    const std::string path = folder_.file("big.png");
    ASSERT_TRUE(selectortest::WritePicture(path, 1200, 900));
    {
        CThumbnailWorker worker;
        for (int i = 0; i < 20; ++i)
            worker.Enqueue(RequestFor(path, i));
        worker.Wake();
        worker.Stop();
    }
    // Whatever was finished before the stop was posted; the rest was freed (ASan checks).
    QCoreApplication::processEvents();
    EXPECT_LT(sink_.answers.size(), 20u);
}

TEST_F(ThumbnailWorkerCase, DestroyedWithoutStopEndsTheThread)
{
    CThumbnailWorker worker;
    worker.Enqueue(RequestFor(folder_.file("none.png"), 0));
}

// ---- cache ----------------------------------------------------------------------------

std::unique_ptr<ThumbnailAnswer> AnswerOf(int width, int height)
{
    auto answer = std::make_unique<ThumbnailAnswer>();
    answer->thumbnail.reset(NewDib(width, height, 24));
    answer->tag = std::make_unique<ThumbnailTag>();
    return answer;
}

TEST(ThumbnailCache, SizeCountsPaddedRows)
{
    auto answer = AnswerOf(75, 37);
    // 75 x 24 bits = 225 bytes, padded to 228.
    EXPECT_EQ(ThumbnailBytes(answer->thumbnail.get()), 228u * 37u);
    EXPECT_EQ(ThumbnailBytes(nullptr), 0u);
}

TEST(ThumbnailCache, EvictionKeepsBytesWithinBudgetOldestFirst)
{
    const std::size_t one = ThumbnailBytes(AnswerOf(75, 75)->thumbnail.get());
    ThumbnailCache cache(one * 3);
    for (int i = 0; i < 5; ++i) {
        cache.Insert(AnswerOf(75, 75), "p" + std::to_string(i));
        EXPECT_LE(cache.BytesInUse(), one * 3);
    }
    ThumbnailAnswer* entry = nullptr;
    EXPECT_FALSE(cache.Lookup("p0", &entry));
    EXPECT_FALSE(cache.Lookup("p1", &entry));
    ASSERT_TRUE(cache.Lookup("p4", &entry));
    EXPECT_TRUE(entry && entry->thumbnail);
    EXPECT_FALSE(entry->tag); // the tag is not kept
    EXPECT_EQ(cache.EntryCount(), 3u);
}

TEST(ThumbnailCache, NullEntryMarksAPathAsKnown)
{
    ThumbnailCache cache;
    ThumbnailAnswer* entry = reinterpret_cast<ThumbnailAnswer*>(1);
    EXPECT_FALSE(cache.Lookup("a", &entry));
    cache.Insert(nullptr, "a");
    ASSERT_TRUE(cache.Lookup("a", &entry));
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(cache.BytesInUse(), 0u);
    cache.Insert(AnswerOf(10, 10), "a");
    ASSERT_TRUE(cache.Lookup("a", &entry));
    EXPECT_NE(entry, nullptr);
}

TEST(ThumbnailCache, ThumbnailLargerThanTheBudgetIsKeptAlone)
{
    ThumbnailCache cache(1000);
    cache.Insert(AnswerOf(10, 10), "small");
    cache.Insert(AnswerOf(100, 100), "huge"); // would loop for ever without the empty-table end
    ThumbnailAnswer* entry = nullptr;
    EXPECT_FALSE(cache.Lookup("small", &entry));
    EXPECT_TRUE(cache.Lookup("huge", &entry));
    EXPECT_EQ(cache.EntryCount(), 1u);
    cache.Insert(AnswerOf(10, 10), "next");
    EXPECT_FALSE(cache.Lookup("huge", &entry));
    EXPECT_LE(cache.BytesInUse(), 1000u);
}

} // namespace
