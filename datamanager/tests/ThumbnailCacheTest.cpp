// The in-memory thumbnail cache (size from memory, put, get, least recently used first, the
// check of a cached size, many threads on one cache) and the catalogue's stored thumbnails
// (two definitions, JPEG at quality 90, packed bitmaps checked against their bytes).

#include "datamanager/ThumbnailCache.h"

#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/tests/DataManagerTestSupport.h"
#include "imaging/SharedDib.h"
#include "model/testing/TestContext.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

namespace {

SharedDib* Picture(int width, int height, int colour = 0x336699)
{
    Dib* dib = NewDib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib->SetPixel24(x, y, colour);
    return SharedDib::SharedDibFromDib(dib);
}

class ThumbnailCacheTest : public ::testing::Test {
protected:
    ThumbnailCacheTest() : volumesScope(&volumes), modelScope(&plugIns) {}
    ~ThumbnailCacheTest() override { context.Shutdown(); }

    DirEntryRefCountPtr File(const std::string& name)
    {
        std::ofstream(temp.file(name)) << "x";
        return context.GetEntry(temp.file(name));
    }

    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope;
    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    dmtest::MemoryCatalogue catalogue;
    testsupport::TempDir temp;
    DataManager::CDataManagerContext context{"/catalogues/Main", "", &catalogue};
    DataManager::ThumbnailCache& cache = *context.GetThumbnailCache();
};

TEST(ThumbnailCacheSize, TheShareOfMemoryFollowsTheMachineAndNeverOverflows)
{
    using DataManager::ThumbnailCache;
    constexpr std::uint64_t MB = std::uint64_t{1} << 20;
    const std::uint64_t thumbnail = 75 * 300; // 100 x 75 at 24 bits, rows of 300 bytes
    struct Case {
        std::uint64_t memory;
        double share;
    } cases[] = {{256 * MB, 0.15}, {257 * MB, 0.10}, {512 * MB, 0.10}, {513 * MB, 0.07}};
    for (const Case& c : cases)
        EXPECT_EQ(ThumbnailCache::CapacityForMemory(c.memory, 100, 75),
                  static_cast<int>(c.share * static_cast<double>(c.memory) / thumbnail))
            << c.memory / MB << " MB";
    EXPECT_EQ(ThumbnailCache::CapacityForMemory(512 * MB, 100, 75), 2386);
    // Eight gigabytes do not wrap to nothing; a huge machine stays within an int.
    EXPECT_EQ(ThumbnailCache::CapacityForMemory(8192 * MB, 100, 75), static_cast<int>(0.07 * 8192 * MB / thumbnail));
    EXPECT_EQ(ThumbnailCache::CapacityForMemory(std::uint64_t{1} << 50, 1, 1), INT_MAX);
    EXPECT_GT(ThumbnailCache::PhysicalMemoryBytes(), 0u);
}

TEST_F(ThumbnailCacheTest, PutGetAndRemoveKeepTheLeastRecentlyUsedOrder)
{
    DirEntryRefCountPtr a = File("a.jpg"), b = File("b.jpg"), c = File("c.jpg");
    SharedDib *first = Picture(10, 10), *second = Picture(20, 20), *other = Picture(5, 5);
    cache.SetCapacity(2);
    EXPECT_TRUE(cache.Put(a, first, false, false));
    EXPECT_TRUE(cache.Put(b, other, false, false));

    // Without replace a cached entry keeps its thumbnail and its place.
    EXPECT_FALSE(cache.Put(a, second, false, true));
    SharedDib* out = nullptr;
    ASSERT_TRUE(cache.Get(a, &out, 0));
    EXPECT_EQ(out, first);
    out->Release();
    // That look made a the newest; a full cache without may-evict refuses c.
    EXPECT_FALSE(cache.Put(c, other, false, false));
    EXPECT_TRUE(cache.Put(c, other, false, true));
    EXPECT_TRUE(cache.Get(a, &out, 0)) << "b was the oldest";
    out->Release();
    EXPECT_FALSE(cache.Get(b, &out, 0));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(cache.Get(a, &out, 3)) << "mode 3 never looks";

    // Replacing keeps one item per entry.
    EXPECT_TRUE(cache.Put(a, second, true, false));
    EXPECT_EQ(cache.GetCount(), 2);
    ASSERT_TRUE(cache.Get(a, &out, 0));
    EXPECT_EQ(out, second);
    out->Release();
    EXPECT_TRUE(cache.Remove(a));
    EXPECT_FALSE(cache.Remove(a));

    // Capacity 0 empties the cache and keeps it off until raised.
    cache.SetCapacity(0);
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_FALSE(cache.Put(a, first, true, true));
    cache.SetCapacity(10);
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_TRUE(cache.Put(a, first, true, true));
    for (SharedDib* picture : {first, second, other})
        picture->Release();
}

TEST_F(ThumbnailCacheTest, ALargerRequestThanTheCachedThumbnailAsksForThePicturesOwnSize)
{
    DirEntryRefCountPtr entry = File("p.jpg");
    entry->SetWidth(300, kSetCacheOnly);
    entry->SetHeight(200, kSetCacheOnly);
    SharedDib* thumbnail = Picture(160, 120);
    cache.Put(entry, thumbnail, true, true);
    thumbnail->Release();
    struct Case {
        int width, height, answer, outWidth, outHeight;
    } cases[] = {
        {400, 300, 2, 300, 200}, // larger than the picture: the picture's own size
        {250, 180, 2, 250, 180},
        {160, 500, 1, 160, 500}, // the cached width serves
    };
    for (const Case& c : cases) {
        int width = c.width, height = c.height;
        EXPECT_EQ(cache.CheckCached(entry, &width, &height), c.answer) << c.width << " x " << c.height;
        EXPECT_EQ(width, c.outWidth);
        EXPECT_EQ(height, c.outHeight);
    }
    DirEntryRefCountPtr uncached = File("q.jpg");
    int width = 150, height = 100;
    EXPECT_EQ(cache.CheckCached(uncached, &width, &height), 2) << "above the 100 x 75 cell";
    width = 80;
    EXPECT_EQ(cache.CheckCached(uncached, &width, &height), 0);
}

TEST_F(ThumbnailCacheTest, StoredThumbnailsAreTwoJpegsAtQualityNinetyTheSecondReducedToTheCell)
{
    DirEntryRefCountPtr entry = File("tall.jpg");
    const std::int64_t assetId = 4711;
    DataManager::CDBFSAccess* access = context.GetDBFSAccess();
    ASSERT_TRUE(access);
    SharedDib* tall = Picture(100, 300, 0x2080C0);
    SharedDib* cell = nullptr;
    ASSERT_TRUE(access->StoreThumbnails(assetId, tall, &cell));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->GetDib().GetWidth(), 25) << "the window-less cell is 100 x 75";
    EXPECT_EQ(cell->GetDib().GetHeight(), 75);
    cell->Release();
    cell = DataManager::CDBFSAccess::ReduceToCell(tall, 160, 120);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->GetDib().GetWidth(), 40);
    EXPECT_EQ(cell->GetDib().GetHeight(), 120);
    cell->Release();

    dmtest::MemoryCatalogue::Thumbnail full, reduced;
    ASSERT_TRUE(catalogue.GetStoredThumbnail(1, assetId, &full));
    ASSERT_TRUE(catalogue.GetStoredThumbnail(2, assetId, &reduced));
    EXPECT_EQ(full.width, 100);
    EXPECT_EQ(full.height, 300);
    EXPECT_EQ(full.quality, 90);
    for (const auto* stored : {&full, &reduced}) {
        const std::string path = temp.file("blob.jpg");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(stored->data.data()), static_cast<std::streamsize>(stored->data.size()));
        FILE* identify = popen(("identify -format '%m %Q' '" + path + "'").c_str(), "r");
        ASSERT_TRUE(identify);
        char answer[64] = {};
        fgets(answer, sizeof answer, identify);
        pclose(identify);
        EXPECT_EQ(std::string(answer), "JPEG 90");
    }

    // Loading decodes the stored bytes again.
    SharedDib* loaded = nullptr;
    ASSERT_TRUE(access->GetThumbnail(assetId, &loaded, true));
    EXPECT_EQ(loaded->GetDib().GetWidth(), reduced.width);
    loaded->Release();
    ASSERT_TRUE(access->GetThumbnail(assetId, &loaded, false));
    EXPECT_EQ(loaded->GetDib().GetHeight(), 300);
    loaded->Release();

    // An empty data block is no thumbnail; deleting removes both definitions.
    catalogue.PutStoredThumbnail(2, 99, {77, 10, 10, 90, {}});
    EXPECT_FALSE(access->GetThumbnail(99, &loaded, true));
    EXPECT_TRUE(access->DeleteThumbnails(assetId));
    EXPECT_FALSE(catalogue.GetStoredThumbnail(1, assetId, &full));
    EXPECT_FALSE(catalogue.GetStoredThumbnail(2, assetId, &reduced));
    EXPECT_TRUE(access->DeleteThumbnails(assetId)) << "absent counts as gone";
    EXPECT_FALSE(access->StoreThumbnails(0, tall, nullptr));
    tall->Release();

    // A small bitmap is stored unscaled twice.
    SharedDib* small = Picture(50, 20);
    ASSERT_TRUE(access->StoreThumbnails(5, small, nullptr));
    ASSERT_TRUE(catalogue.GetStoredThumbnail(2, 5, &reduced));
    EXPECT_EQ(reduced.width, 50);
    EXPECT_EQ(reduced.height, 20);
    small->Release();
}

TEST(StoredThumbnailBytes, PackedBitmapsAreCheckedAgainstTheirBytes)
{
    using DataManager::CDBFSAccess;
    SharedDib* picture = Picture(7, 5, 0x123456);
    std::vector<BYTE> bytes;
    ASSERT_TRUE(CDBFSAccess::EncodeThumbnailData(&picture->GetDib(), &bytes, 0));
    SharedDib* back = CDBFSAccess::DecodeThumbnailData(bytes.data(), bytes.size(), 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetDib().GetPixel(3, 2), 0x123456u);
    back->Release();

    // A header that claims more rows than the bytes hold, or a truncated block, is refused.
    std::vector<BYTE> lying = bytes;
    reinterpret_cast<BITMAPINFOHEADER*>(lying.data())->biHeight = 5000;
    EXPECT_EQ(CDBFSAccess::DecodeThumbnailData(lying.data(), lying.size(), 0), nullptr);
    EXPECT_EQ(CDBFSAccess::DecodeThumbnailData(bytes.data(), 30, 0), nullptr);
    EXPECT_EQ(CDBFSAccess::DecodeThumbnailData(bytes.data(), 0, 0), nullptr);

    // PNG for selector -1; garbage is no picture.
    ASSERT_TRUE(CDBFSAccess::EncodeThumbnailData(&picture->GetDib(), &bytes, -1));
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    back = CDBFSAccess::DecodeThumbnailData(bytes.data(), bytes.size(), -1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetDib().GetWidth(), 7);
    back->Release();
    const BYTE garbage[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(CDBFSAccess::DecodeThumbnailData(garbage, sizeof garbage, 90), nullptr);
    picture->Release();
}

// Many threads getting the same entries from the catalogue at once: each entry is cached
// once, and the map and the age list agree (a fetch that found the entry cached meanwhile
// hands out the cached thumbnail).
TEST_F(ThumbnailCacheTest, ThreadsFetchingTheSameEntriesCacheEachOnce)
{
    std::vector<DirEntryRefCountPtr> entries;
    SharedDib* picture = Picture(30, 20);
    for (int i = 0; i < 12; ++i) {
        entries.push_back(File("f" + std::to_string(i) + ".jpg"));
        std::vector<BYTE> bytes;
        ASSERT_TRUE(DataManager::CDBFSAccess::EncodeThumbnailData(&picture->GetDib(), &bytes, 90));
        std::int64_t folderId = 0, folderAssetId = 0;
        ASSERT_TRUE(entries.back()->GetFolder()->GetDatabaseIDs(&folderId, &folderAssetId, &context, 1));
        const std::int64_t assetId = catalogue.AddKnownAsset(folderId, "f" + std::to_string(i) + ".jpg");
        catalogue.PutStoredThumbnail(2, assetId, {assetId, 30, 20, 90, bytes});
    }
    picture->Release();
    cache.SetCapacity(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 30; ++round)
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    SharedDib* out = nullptr;
                    if (cache.Get(entries[(i + static_cast<std::size_t>(t)) % entries.size()], &out, 1) && out)
                        out->Release();
                    if ((round + t) % 7 == 0)
                        cache.Remove(entries[i]);
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(cache.GetCount(), 8);
    int cached = 0;
    for (const DirEntryRefCountPtr& entry : entries) {
        SharedDib* out = nullptr;
        if (cache.Get(entry, &out, 0)) {
            ++cached;
            out->Release();
        }
    }
    EXPECT_EQ(cached, cache.GetCount()) << "every listed item is found by its key";
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0);
}

} // namespace
