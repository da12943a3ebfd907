// The legacy image database read from generated files: the node tree and its paths, folder
// entries with their values, the block cache's eviction, and damaged files that must fail cleanly.
#include "maintenance/exchange/ImageDB.h"
#include "maintenance/exchange/tests/ImageDBSample.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace testimagedb;

namespace {

TEST(ImageDB, TreePathsAndDiscs)
{
    testsupport::TempDir dir;
    Sample sample;
    CImageDB db;
    ASSERT_TRUE(db.Open(sample.Save(dir))) << db.LastError();
    EXPECT_EQ(db.GetTypeRoot(CImageDB::kLocal), 1);
    EXPECT_EQ(db.GetTypeRoot(CImageDB::kRemote), 2);
    EXPECT_EQ(db.GetTypeRoot(CImageDB::kRemovable), 3);
    EXPECT_EQ(db.GetNodePath(6), "Local\\C:\\Photos\\Trip");
    EXPECT_EQ(db.FindNodeByPath("local\\c:\\PHOTOS"), 5);
    EXPECT_EQ(db.FindNodeByPath("Local\\C:\\Nowhere"), -1);
    EXPECT_EQ(db.FindDiscNode("holiday 0000-0000"), 7);
    EXPECT_EQ(db.FindDiscNode("OTHER 0000-0000"), -1);
    EXPECT_EQ(db.GetNode(4)->serial, 0x1234ABCDu);
    EXPECT_EQ(db.GetNode(-1), nullptr);
    EXPECT_EQ(db.GetNode(8), nullptr); // past the nodes in use, inside the table's capacity
    EXPECT_EQ(db.GetNode(10), nullptr);
    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.Close());
}

TEST(ImageDB, FolderEntriesInHashOrder)
{
    testsupport::TempDir dir;
    Sample sample;
    CImageDB db;
    ASSERT_TRUE(db.Open(sample.Save(dir))) << db.LastError();
    CImageDBFolder* folder = db.OpenFolder(5);
    ASSERT_NE(folder, nullptr) << db.LastError();
    EXPECT_EQ(db.OpenFolder(5), folder); // loaded once per run
    EXPECT_EQ(folder->Size(), 1001u);
    std::set<std::string> names;
    std::uint32_t lastBucket = 0;
    folder->ForEach([&](const CImageDBEntry& e) {
        const std::uint32_t bucket = CImageDBFolder::Bucket(e.name(), e.has[0]);
        EXPECT_GE(bucket, lastBucket);
        lastBucket = bucket;
        names.insert(e.name());
        EXPECT_EQ(e.folderValue, 9);
    });
    EXPECT_EQ(names.size(), 1001u);
    CImageDBEntry entry;
    ASSERT_TRUE(folder->GetEntry("img17.jpg", entry));
    EXPECT_EQ(entry.fileSize, 1017u);
    EXPECT_EQ(entry.width, 640);
    EXPECT_EQ(entry.height, 480);
    EXPECT_EQ(entry.bitsPerPixel, 24);
    EXPECT_EQ(entry.imageType, 5);
    EXPECT_EQ(entry.strings[4], "k3");
    EXPECT_FALSE(entry.attributes);
    ASSERT_TRUE(folder->GetEntry("TRIP", entry));
    EXPECT_EQ(entry.strings[1], "cap");
    EXPECT_EQ(entry.attributes, 0x20u);
    EXPECT_EQ(entry.sortOrder, 3);
    EXPECT_FALSE(folder->GetEntry("missing", entry));
    EXPECT_EQ(entry.name(), "missing");
    EXPECT_EQ(folder->Size(), 1001u); // a missing entry is not added to the folder
}

TEST(ImageDB, OptionalValuePastTheEntryIsUnset)
{
    testsupport::TempDir dir;
    Sample sample;
    Entry e = Named("x.jpg");
    e.flags = 2; // attributes announced, none stored; the entry stays 72 bytes
    sample.writer.blocks[3].second = FolderBlock(0, {e});
    CImageDB db;
    ASSERT_TRUE(db.Open(sample.Save(dir)));
    CImageDBFolder* folder = db.OpenFolder(5);
    ASSERT_NE(folder, nullptr);
    CImageDBEntry entry;
    ASSERT_TRUE(folder->GetEntry("x.jpg", entry));
    EXPECT_FALSE(entry.attributes);
}

TEST(ImageDB, OtherSignatureIsNotOpenedNorWritten)
{
    testsupport::TempDir dir;
    Sample sample;
    auto bytes = sample.writer.Bytes();
    bytes[0] = 0;
    Writer::Save(dir.file("ImageDB.ddf"), bytes);
    CImageDB db;
    EXPECT_FALSE(db.Open(dir.file("ImageDB.dat")));
    std::ifstream in(dir.file("ImageDB.ddf"), std::ios::binary);
    std::vector<std::uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, bytes);
}

// Damaged files fail to open (or the damaged folder fails to load) with a message, never a crash
// or a huge allocation.
TEST(ImageDB, DamagedFilesFail)
{
    struct Case {
        const char* what;
        std::function<void(Sample&)> damageModel;
        std::function<void(std::vector<std::uint8_t>&)> damageBytes;
        bool failsAtOpen;
    };
    auto none = [](Sample&) {};
    auto noBytes = [](std::vector<std::uint8_t>&) {};
    const std::vector<Case> cases = {
        {"truncated header", none, [](auto& b) { b.resize(100); }, true},
        {"truncated blocks", none, [](auto& b) { b.resize(516 + 4016 + 100); }, true},
        {"huge user area", none, [](auto& b) { Set32(b, 28, 0x7FFFFFF0); }, true},
        {"negative block count", none, [](auto& b) { Set32(b, 8, 0xFFFFFFFF); }, true},
        {"huge page entry count", none, [](auto& b) { Set32(b, 516, 0x7FFFFFFF); }, true},
        {"page chain cycle", [](Sample& s) { for (int i = 0; i < 300; ++i) s.writer.Add(2, {}); },
         [](auto& b) { Set32(b, 516 + 4016 + 12, 516); Set32(b, 8, 500); Set32(b, 16, 450); }, true},
        {"block offset past the end", none, [](auto& b) { Set32(b, 516 + 16, 0x7FFFFFF0); }, true},
        {"huge node capacity", [](Sample& s) { s.writer.blocks[0].second = NodeTable(s.nodes, 0); },
         [](auto& b) { Set32(b, 516 + 4016 + 32 + 4, 0x7FFFFFFF); }, true},
        {"child cycle", [](Sample& s) { s.nodes[6].child = 5; s.writer.blocks[0].second = NodeTable(s.nodes, 0, 10); },
         noBytes, true},
        {"parent cycle", [](Sample& s) { s.nodes[8 - 1].parent = 7; s.writer.blocks[0].second = NodeTable(s.nodes, 0, 10); },
         noBytes, true},
        {"link outside the table", [](Sample& s) { s.nodes[5].sibling = 4000; s.writer.blocks[0].second = NodeTable(s.nodes, 0, 10); },
         noBytes, true},
        {"free list cycle", [](Sample& s) { s.writer.firstFree = 1; s.writer.Bytes(); s.writer.table[1].nextFree = 2; s.writer.table[2].nextFree = 1; },
         noBytes, true},
        {"entry shorter than 72", [](Sample& s) { Entry e = Named("a"); e.lengthChange = -10; s.writer.blocks[3].second = FolderBlock(0, {e}); }, noBytes, false},
        {"entry longer than its block", [](Sample& s) { Entry e = Named("a"); e.lengthChange = 1000; s.writer.blocks[3].second = FolderBlock(0, {e}); }, noBytes, false},
        {"huge entry count", [](Sample& s) { auto b = FolderBlock(0, {Named("a")}); Set32(b, 4, 0x7FFFFFFF); s.writer.blocks[3].second = b; }, noBytes, false},
        {"string past the entry", [](Sample& s) { auto b = FolderBlock(0, {Named("abc")}); Set32(b, 8 + 56, 0x7FFFFFF0); s.writer.blocks[3].second = b; }, noBytes, false},
        {"entry list with a node-table tag", [](Sample& s) { s.writer.blocks[3].first = 1; }, noBytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what);
        testsupport::TempDir dir;
        Sample sample;
        c.damageModel(sample);
        const bool keepTable = !sample.writer.table.empty();
        auto bytes = sample.writer.Bytes(!keepTable);
        c.damageBytes(bytes);
        Writer::Save(dir.file("ImageDB.ddf"), bytes);
        CImageDB db;
        const bool opened = db.Open(dir.file("ImageDB.ddf"));
        if (c.failsAtOpen) {
            EXPECT_FALSE(opened);
            if (std::string(c.what).find("cycle") != std::string::npos) {
                EXPECT_NE(db.LastError().find("cycle"), std::string::npos) << db.LastError();
            }
        } else {
            ASSERT_TRUE(opened) << db.LastError();
            EXPECT_EQ(db.OpenFolder(5), nullptr);
            EXPECT_NE(db.OpenFolder(6), nullptr); // the other folders still load
        }
        EXPECT_FALSE(db.LastError().empty());
    }
}

// Blocks of 100 bytes under a 250-byte budget: at most two released blocks stay beside the pinned.
TEST(ImageDBBlockFile, EvictsLeastRecentlyReleasedNeverPinned)
{
    testsupport::TempDir dir;
    Writer writer;
    for (int i = 0; i < 6; ++i)
        writer.Add(2, std::vector<std::uint8_t>(100, std::uint8_t(i)));
    writer.userLength = 0;
    Writer::Save(dir.file("b.ddf"), writer.Bytes());
    CImageDBBlockFile file;
    ASSERT_EQ(file.Open(dir.file("b.ddf"), CImageDBBlockFile::kModeReadOnly), 0) << file.LastError();
    file.SetCacheBudget(250);
    const std::uint8_t* data = nullptr;
    std::int32_t tag = 0, length = 0;
    for (std::int32_t i : {0, 1, 2, 3})
        ASSERT_EQ(file.GetBlock(i, data, tag, length), 0);
    EXPECT_EQ(tag, 2);
    EXPECT_EQ(length, 100);
    EXPECT_EQ(data[0], 3);
    // Released in the order 2, 0, 1; block 3 stays pinned.
    for (std::int32_t i : {2, 0, 1})
        file.ReleaseBlock(i);
    EXPECT_FALSE(file.IsCached(2));
    EXPECT_FALSE(file.IsCached(0));
    EXPECT_TRUE(file.IsCached(1));
    EXPECT_TRUE(file.IsCached(3));
    EXPECT_EQ(file.CachedBytes(), 200u);
    ASSERT_EQ(file.GetBlock(4, data, tag, length), 0); // over the budget: 1 goes, 3 stays pinned
    ASSERT_EQ(file.GetBlock(5, data, tag, length), 0);
    EXPECT_FALSE(file.IsCached(1));
    EXPECT_TRUE(file.IsCached(3));
    EXPECT_EQ(data[0], 5);
    EXPECT_EQ(file.GetBlock(6, data, tag, length), CImageDBBlockFile::kIoError);
    EXPECT_EQ(file.GetBlock(-1, data, tag, length), CImageDBBlockFile::kIoError);
}

}  // namespace

// Files generated once and kept: the format must go on reading as it was written.
TEST(ImageDB, KeptFiles)
{
    const std::string data = LUMVEX_TEST_DATA_DIR;
    CImageDB db;
    ASSERT_TRUE(db.Open(data + "/sample.ddf")) << db.LastError();
    const std::int32_t photos = db.FindNodeByPath("Local\\C:\\Photos");
    ASSERT_EQ(photos, 5);
    CImageDBFolder* folder = db.OpenFolder(photos);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Size(), 21u);
    EXPECT_EQ(folder->FolderValue(), 1);
    EXPECT_EQ(db.GetNode(db.FindDiscNode("Holiday 0000-0000"))->name, "Disc");
    // rootless-loop.ddf: the sample whose root names no node and whose first node is its own
    // parent; its nodes' paths would be followed for ever.
    for (const char* damaged : {"/truncated.ddf", "/cyclic.ddf", "/rootless-loop.ddf"}) {
        CImageDB bad;
        EXPECT_FALSE(bad.Open(data + damaged)) << damaged;
        EXPECT_FALSE(bad.LastError().empty());
    }
}
