#include "printlayout/engine/ImageFactory.h"
#include "printlayout/engine/XMLTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

// Pictures of (10 + page) x 5 pixels; "missing" cannot be opened.
class TestDecoder : public CImageDecoder {
public:
    int Decode(const char* path, int width, int height, QImage* out, int page, int flags) override
    {
        calls.fetch_add(1);
        if (std::string(path) == "missing")
            return IMAGE_CANNOT_OPEN;
        *out = QImage(10 + page, 5, QImage::Format_RGB32);
        out->fill(Qt::red);
        return IMAGE_DECODED;
    }
    std::atomic<int> calls{0};
};

// Counts the runs that finished requests and wakes whoever waits for them.
class CountingFactory : public CImageFactory {
public:
    void RequestsDone() override
    {
        std::lock_guard lock(mutex);
        ++runs;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    int runs = 0;
};

CImageSignature Picture(const std::string& file, int page = 0, int rotate = 0, std::intptr_t requestor = 0)
{
    CImageSignature signature;
    signature.SetFile(file);
    signature.SetPage(page);
    signature.SetRotateValue(rotate);
    signature.SetRequestor(requestor, 0);
    return signature;
}

class ImageFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(factory.SetupCache(), 1);
        ASSERT_EQ(factory.StartRequestList(), 1);
        factory.SetDecoder(&decoder);
        factory.Start();
    }
    TestDecoder decoder;
    CountingFactory factory;
};

TEST_F(ImageFactory, DecodesOnceCachesAndAnswersTheRefreshFlag)
{
    const CImageSignature cat = Picture("cat.jpg", 2);
    int refresh = 0;
    EXPECT_TRUE(factory.GetBestImageFromCache(cat, refresh).isNull());
    EXPECT_EQ(refresh, 1);
    EXPECT_EQ(factory.RequestImageNoWait(cat), 1);
    EXPECT_TRUE(factory.RequestExists(cat));
    EXPECT_EQ(factory.RequestImageNoWait(cat), 0);
    EXPECT_EQ(factory.RunRequestList(0), 1);
    EXPECT_FALSE(factory.RequestExists(cat));
    QImage image = factory.GetBestImageFromCache(cat, refresh);
    EXPECT_EQ(refresh, 0);
    EXPECT_EQ(image.size(), QSize(12, 5));
    EXPECT_EQ(factory.RunRequestList(0), 0);
    EXPECT_EQ(decoder.calls.load(), 1);

    EXPECT_EQ(factory.RefreshRequest(cat), 1);
    image = factory.GetBestImageFromCache(cat, refresh);
    EXPECT_EQ(refresh, 1); // stale, but still shown until the new one arrives
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(factory.RunRequestList(0), 1);
    factory.GetBestImageFromCache(cat, refresh);
    EXPECT_EQ(refresh, 0);
    EXPECT_EQ(decoder.calls.load(), 2);
    EXPECT_EQ(factory.RequestImageNoWait(CImageSignature()), 0);
}

TEST_F(ImageFactory, RotationAndFailuresAreCached)
{
    const CImageSignature turned = Picture("cat.jpg", 0, 90);
    const CImageSignature missing = Picture("missing");
    factory.RequestImageNoWait(turned);
    factory.RequestImageNoWait(missing);
    EXPECT_EQ(factory.RunRequestList(0), 2);
    int refresh = 1;
    EXPECT_EQ(factory.GetBestImageFromCache(turned, refresh).size(), QSize(5, 10));
    EXPECT_EQ(refresh, 0);
    EXPECT_TRUE(factory.GetBestImageFromCache(missing, refresh).isNull());
    EXPECT_EQ(refresh, 0);
    EXPECT_TRUE(factory.GetBestImageFromCache(Picture("cat.jpg"), refresh).isNull());
    EXPECT_EQ(refresh, 1);
}

TEST_F(ImageFactory, FinishedRequestsKeepTheirRequestors)
{
    for (int i = 0; i < 3; ++i)
        factory.RequestImageNoWait(Picture("p" + std::to_string(i), 0, 0, i < 2 ? 7 : 8));
    EXPECT_EQ(factory.RunRequestList(0), 3);
    EXPECT_EQ(factory.runs, 1);
    std::multiset<std::intptr_t> requestors;
    std::unique_ptr<CImageSignature> entry;
    while (factory.TakeFirstFinished(entry))
        requestors.insert(entry->GetRequestor().id);
    EXPECT_EQ(requestors, (std::multiset<std::intptr_t>{7, 7, 8}));
    EXPECT_TRUE(factory.IsFinishedListEmpty());
}

TEST_F(ImageFactory, TheCacheKeepsTheMostRecentlyUsed)
{
    factory.SetupCache(2 * 11 * 5 * 4); // two pictures of 11 x 5
    for (const char* file : {"a", "b"})
        factory.RequestImageNoWait(Picture(file, 1));
    factory.RunRequestList(0);
    int refresh = 0;
    factory.GetBestImageFromCache(Picture("a", 1), refresh); // a is now the most recent
    factory.RequestImageNoWait(Picture("c", 1));
    factory.RunRequestList(0);
    EXPECT_FALSE(factory.GetBestImageFromCache(Picture("a", 1), refresh).isNull());
    EXPECT_FALSE(factory.GetBestImageFromCache(Picture("c", 1), refresh).isNull());
    EXPECT_TRUE(factory.GetBestImageFromCache(Picture("b", 1), refresh).isNull());
}

TEST_F(ImageFactory, AfterStopTheLastRunDropsWhatIsLeft)
{
    factory.RequestImageNoWait(Picture("late"));
    factory.Stop();
    EXPECT_EQ(factory.RunRequestList(0), 0);
    EXPECT_FALSE(factory.RequestExists(Picture("late")));
    EXPECT_EQ(decoder.calls.load(), 0);
}

TEST_F(ImageFactory, FinishedListDrainsUnderConcurrentRequests)
{
    constexpr int kRequests = 300;
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop.load())
            if (factory.RunRequestList(0) == 0)
                std::this_thread::yield();
        factory.Stop();
        factory.RunRequestList(0);
    });
    int drained = 0;
    std::set<std::string> seen;
    auto drain = [&] {
        std::unique_ptr<CImageSignature> entry;
        while (factory.TakeFirstFinished(entry)) {
            ++drained;
            seen.insert(entry->GetFile());
        }
    };
    for (int i = 0; i < kRequests; ++i) {
        ASSERT_EQ(factory.RequestImageNoWait(Picture("f" + std::to_string(i))), 1);
        int refresh = 0;
        factory.GetBestImageFromCache(Picture("f" + std::to_string(i / 2)), refresh);
        drain();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (drained < kRequests && std::chrono::steady_clock::now() < deadline) {
        std::unique_lock lock(factory.mutex);
        const int runs = factory.runs;
        factory.changed.wait_until(lock, deadline, [&] { return factory.runs != runs || !factory.IsFinishedListEmpty(); });
        lock.unlock();
        drain();
    }
    stop = true;
    worker.join();
    drain();
    EXPECT_EQ(drained, kRequests);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRequests));
    EXPECT_EQ(decoder.calls.load(), kRequests);
}

TEST(ImageOperations, QuarterTurnsAndCrops)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    const QImage turned = COperation_Rotate(90).Apply(image);
    EXPECT_EQ(turned.size(), QSize(2, 4));
    EXPECT_EQ(turned.pixel(1, 0), qRgb(255, 0, 0)); // the top left corner goes to the top right
    EXPECT_EQ(COperation_Rotate(-270).Apply(image), turned);
    EXPECT_EQ(COperation_Rotate(360).Apply(image), image);
    EXPECT_EQ(COperation_Crop(0, 0, 1, 1).Apply(image).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(COperation_Crop(3, 1, 10, 10).Apply(image).size(), QSize(1, 1));
    EXPECT_TRUE(COperation_Crop(5, 5, 10, 10).Apply(image).isNull());
}

TEST_F(ImageFactory, ACutPictureIsTurnedThenCutAndCachedApart)
{
    CImageSignature cut = Picture("cat.jpg", 0, 90);
    cut.SetCrop({0.5, 0.5, 0.75, 0.75});
    factory.RequestImageNoWait(cut);
    EXPECT_EQ(factory.RunRequestList(0), 1);
    int refresh = 1;
    // 5 x 10 after the turn: columns 2 to 4 and rows 5 to 9.
    EXPECT_EQ(factory.GetBestImageFromCache(cut, refresh).size(), QSize(3, 5));
    EXPECT_TRUE(factory.GetBestImageFromCache(Picture("cat.jpg", 0, 90), refresh).isNull());
    EXPECT_EQ(refresh, 1);
}

TEST(ImageOperations, CropFractionsGiveInclusivePixels)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage cut = CropToFractions(image, {0.5, 0.5, 0.75, 0.75});
    EXPECT_EQ(cut.size(), QSize(50, 50)); // 50,50 to 99,99
    EXPECT_EQ(CropToFractions(image, {}).size(), QSize(100, 100));
    EXPECT_TRUE(CropToFractions(QImage(), {}).isNull());
}

TEST(ImageSignatureCrop, FractionsAreKeptInsideThePicture)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        CropFractions given, kept;
    } cases[] = {
        {{0.25, 0.5, 0.5, 0.25}, {0.25, 0.5, 0.5, 0.25}},
        {{-1, -1, 2, 2}, {0, 0, 1, 1}},
        {{0.5, 0.5, 0.75, 0.75}, {0.5, 0.5, 0.5, 0.5}},
        {{nan, 0.5, nan, 0}, {0, 0.5, 1, 0.001}},
        {{2, 0, 1, 1}, {0.999, 0, 0.001, 1}},
    };
    for (const auto& c : cases) {
        CImageSignature signature;
        signature.SetCrop(c.given);
        const CropFractions& kept = signature.GetCrop();
        EXPECT_DOUBLE_EQ(kept.left, c.kept.left);
        EXPECT_DOUBLE_EQ(kept.top, c.kept.top);
        EXPECT_NEAR(kept.width, c.kept.width, 1e-12);
        EXPECT_NEAR(kept.height, c.kept.height, 1e-12);
    }
}

TEST(ImageSignatureCrop, XmlHoldsTheCutOnlyWhenThereIsOne)
{
    CImageSignature cut = Picture("cat.jpg");
    cut.SetCrop({0.25, 0, 0.5, 1});
    std::unique_ptr<CXMLTreeNode> element(NewNode("Image", "", "", nullptr));
    ASSERT_TRUE(cut.WriteXML(*element, "Image"));
    CImageSignature read;
    read.ReadXML(*element, "Image");
    EXPECT_TRUE(read.SamePicture(cut));
    EXPECT_DOUBLE_EQ(read.GetCrop().left, 0.25);

    std::unique_ptr<CXMLTreeNode> whole(NewNode("Image", "", "", nullptr));
    ASSERT_TRUE(Picture("cat.jpg").WriteXML(*whole, "Image"));
    EXPECT_EQ(whole->ToXML().find("Crop"), std::string::npos);
    read.RemoveImage();
    EXPECT_FALSE(read.HasCrop());
}

} // namespace
