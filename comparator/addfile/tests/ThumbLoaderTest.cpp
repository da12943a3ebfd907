#include "comparator/addfile/ThumbLoader.h"

#include "imaging/Dib.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/HeldScriptStep.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// ---- Cache ----

std::unique_ptr<ThumbLoadResult> Entry(LONG width, LONG height, const std::string& path = "")
{
    auto entry = std::make_unique<ThumbLoadResult>();
    if (width > 0)
        entry->picture = NewDib(width, height, 8); // 8 bits: row bytes = width when a multiple of 4
    entry->tag = std::make_unique<ThumbRequestTag>(ThumbRequestTag{0, path});
    return entry;
}

TEST(ThumbPictureCache, EvictsTheOldestEntriesUntilANewOneFits)
{
    CThumbPictureCache cache;
    const LONG side = 2048; // 4 MiB of 8-bit pixels each
    cache.Insert("a", Entry(side, side));
    cache.Insert("b", Entry(side, side));
    EXPECT_EQ(cache.UsedBytes(), 2u * side * side);
    cache.Insert("c", Entry(side, side));
    EXPECT_EQ(cache.Lookup("a"), nullptr);
    EXPECT_NE(cache.Lookup("b"), nullptr);
    EXPECT_NE(cache.Lookup("c"), nullptr);
    EXPECT_EQ(cache.UsedBytes(), 2u * side * side);
    EXPECT_LE(cache.UsedBytes(), CThumbPictureCache::kCapacity);
}

TEST(ThumbPictureCache, AnEntryLargerThanTheBudgetEmptiesTheCacheAndIsKept)
{
    CThumbPictureCache cache;
    cache.Insert("small", Entry(64, 64));
    cache.Insert("huge", Entry(4096, 4096));
    EXPECT_EQ(cache.Lookup("small"), nullptr);
    ASSERT_NE(cache.Lookup("huge"), nullptr);
    EXPECT_EQ(cache.EntryCount(), 1u);
    EXPECT_EQ(cache.UsedBytes(), 4096u * 4096u);
}

TEST(ThumbPictureCache, AnEntryWithoutAPictureCostsNothingAndIsFound)
{
    CThumbPictureCache cache;
    cache.Insert("none", Entry(0, 0, "none"));
    ASSERT_NE(cache.Lookup("none"), nullptr);
    EXPECT_EQ(cache.Lookup("none")->picture, nullptr);
    EXPECT_EQ(cache.UsedBytes(), 0u);
}

TEST(ThumbPictureCache, RemoveAndClearKeepTheBookkeeping)
{
    CThumbPictureCache cache;
    cache.Insert("a", Entry(64, 64));
    cache.Insert("b", Entry(128, 128));
    cache.Remove("missing");
    EXPECT_EQ(cache.UsedBytes(), 64u * 64 + 128u * 128);
    cache.Remove("a");
    EXPECT_EQ(cache.Lookup("a"), nullptr);
    EXPECT_EQ(cache.UsedBytes(), 128u * 128);

    // A later result for a path takes the key; the earlier one still counts until evicted.
    cache.Insert("b", Entry(64, 64));
    EXPECT_EQ(cache.Lookup("b")->PixelBytes(), 64u * 64);
    EXPECT_EQ(cache.EntryCount(), 2u);

    cache.Clear();
    EXPECT_EQ(cache.UsedBytes(), 0u);
    EXPECT_EQ(cache.EntryCount(), 0u);
    cache.Insert("c", Entry(2048, 2048));
    cache.Insert("d", Entry(2048, 2048));
    EXPECT_NE(cache.Lookup("c"), nullptr) << "nothing evicted after a clear";
}

// ---- Loader ----

class ThumbLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_SCRIPT_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        SetMessageProc(WindowHandle(&receiver_), [this](Message& m) {
            if (m.message == WM_THUMB_LOADED)
                if (auto* result = dynamic_cast<ThumbLoadResult*>(m.payload.get()))
                    arrived_.push_back({result->tag->path, result->picture != nullptr});
            return LRESULT{0};
        });
    }

    std::string Picture(const std::string& name, const std::string& script)
    {
        const std::string path = files_.file(name);
        std::ofstream(path, std::ios::binary) << "LVXS " << script;
        return path;
    }

    ThumbLoadRequest Request(const std::string& path, HWND window)
    {
        ThumbLoadRequest request;
        request.image = std::make_unique<Image>(*manager_, path.c_str());
        request.width = 100;
        request.height = 80;
        request.window = window;
        request.tag = std::make_unique<ThumbRequestTag>(ThumbRequestTag{0, path});
        return request;
    }

    std::string HeldModule() const { return (std::filesystem::path(plugIns_.path()) / "IDP_Script.zpm").string(); }

    struct Arrival {
        std::string path;
        bool picture;
    };

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    QObject receiver_;
    std::vector<Arrival> arrived_;
};

TEST_F(ThumbLoaderTest, TheNewestRequestIsDecodedFirst)
{
    plugintest::HeldScriptStep held(HeldModule());
    ASSERT_TRUE(held.IsSet());
    const HWND window = WindowHandle(&receiver_);
    CThumbLoader loader;
    const std::string first = Picture("first.lvs", "w=4 h=4 pagehold=1");
    loader.Post(Request(first, window));
    ASSERT_TRUE(held.entered.WaitFor(1));
    // The worker is inside the first decode: the next three queue up behind it.
    const std::string a = Picture("a.lvs", "w=200 h=100"), b = Picture("b.lvs", "w=8 h=8"),
                      c = Picture("c.lvs", "w=8 h=8");
    loader.Post(Request(a, window));
    loader.Post(Request(b, window));
    loader.Post(Request(c, window));
    held.release.Open();
    ASSERT_TRUE(uitest::RunUntil([&] { return arrived_.size() == 4; }));
    EXPECT_EQ(arrived_[0].path, first);
    EXPECT_EQ(arrived_[1].path, c);
    EXPECT_EQ(arrived_[2].path, b);
    EXPECT_EQ(arrived_[3].path, a);
    for (const Arrival& arrival : arrived_)
        EXPECT_TRUE(arrival.picture) << arrival.path;
}

TEST_F(ThumbLoaderTest, AnUndecodableFileStillAnswersOnceWithoutAPicture)
{
    CThumbLoader loader;
    const std::string path = Picture("broken.lvs", "decodeerr=-7");
    loader.Post(Request(path, WindowHandle(&receiver_)));
    ASSERT_TRUE(uitest::RunUntil([&] { return arrived_.size() == 1; }));
    EXPECT_EQ(arrived_[0].path, path);
    EXPECT_FALSE(arrived_[0].picture);
}

TEST_F(ThumbLoaderTest, ThumbnailsFitTheBoxWithoutEnlarging)
{
    ThumbLoadRequest wide = Request(Picture("wide.lvs", "w=400 h=100"), nullptr);
    ThumbLoadResult* result = nullptr;
    std::unique_ptr<ThumbLoadResult> out;
    std::thread worker([&] { out = DecodeThumbRequest(wide); });
    worker.join();
    result = out.get();
    ASSERT_NE(result->picture, nullptr);
    EXPECT_EQ(result->picture->GetWidth(), 100);
    EXPECT_EQ(result->picture->GetHeight(), 25);
    EXPECT_NE(result->image, nullptr) << "the image goes back with the result";
}

TEST_F(ThumbLoaderTest, DeletingTheLoaderWaitsForTheDecodeInHand)
{
    plugintest::HeldScriptStep held(HeldModule());
    ASSERT_TRUE(held.IsSet());
    const std::string path = Picture("held.lvs", "w=4 h=4 pagehold=1");
    auto loader = std::make_unique<CThumbLoader>();
    loader->Post(Request(path, WindowHandle(&receiver_)));
    ASSERT_TRUE(held.entered.WaitFor(1));
    loader->Post(Request(Picture("dropped.lvs", "w=4 h=4"), WindowHandle(&receiver_)));
    testsupport::Gate deleted;
    std::thread deleter([&] {
        loader.reset();
        deleted.Open();
    });
    EXPECT_FALSE(deleted.Wait(std::chrono::milliseconds(50))) << "returned while the decode ran";
    held.release.Open();
    EXPECT_TRUE(deleted.Wait());
    deleter.join();
    // The decode in hand is posted; the queued one is dropped.
    uitest::RunPending();
    ASSERT_EQ(arrived_.size(), 1u);
    EXPECT_EQ(arrived_[0].path, path);
}

TEST_F(ThumbLoaderTest, DeletingAnIdleLoaderReturnsAtOnce)
{
    auto loader = std::make_unique<CThumbLoader>();
    loader->Post(Request(Picture("one.lvs", "w=4 h=4"), WindowHandle(&receiver_)));
    ASSERT_TRUE(uitest::RunUntil([&] { return arrived_.size() == 1; }));
    testsupport::Gate deleted;
    std::thread deleter([&] {
        loader.reset();
        deleted.Open();
    });
    EXPECT_TRUE(deleted.Wait());
    deleter.join();
}

TEST_F(ThumbLoaderTest, AResultForAWindowThatIsGoneIsFreed)
{
    plugintest::HeldScriptStep held(HeldModule());
    ASSERT_TRUE(held.IsSet());
    auto window = std::make_unique<QObject>();
    const HWND gone = WindowHandle(window.get());
    CThumbLoader loader;
    loader.Post(Request(Picture("orphan.lvs", "w=64 h=64 pagehold=1"), gone));
    ASSERT_TRUE(held.entered.WaitFor(1));
    window.reset();
    held.release.Open();
    // Posted after the orphan's result: once it arrives, the orphan's post has been refused.
    const std::string later = Picture("later.lvs", "w=4 h=4");
    loader.Post(Request(later, WindowHandle(&receiver_)));
    ASSERT_TRUE(uitest::RunUntil([&] { return arrived_.size() == 1; }));
    EXPECT_EQ(arrived_[0].path, later);
    // The leak checker reports the picture, the image and the tag if the refused post kept them.
}

} // namespace
