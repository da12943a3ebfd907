#include "platform/shell/ItemIdList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using shell::ItemIdRecord;
using shell::ShellRoot;

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> v;
    for (int x : values)
        v.push_back(static_cast<std::uint8_t>(x));
    return v;
}

}  // namespace

TEST(ItemIdList, RecordsRoundTrip)
{
    const ItemIdRecord cases[] = {
        {ShellRoot::Desktop, ""},
        {ShellRoot::Computer, ""},
        {ShellRoot::Network, ""},
        {ShellRoot::OfflineMedia, "Disc 1"},
        {ShellRoot::FileSystem, "/"},
        {ShellRoot::FileSystem, "/home/u/My Photos/\xE5\x9C\x96\xE7\x89\x87.jpg"},
        {ShellRoot::FileSystem, "/a/B/a"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = shell::SerializeItemIdRecord(c);
        ASSERT_FALSE(bytes.empty()) << c.path;
        EXPECT_TRUE(shell::IsValidItemIdList(bytes.data(), bytes.size())) << c.path;
        ItemIdRecord back;
        ASSERT_TRUE(shell::DeserializeItemIdRecord(bytes.data(), bytes.size(), &back)) << c.path;
        EXPECT_EQ(back, c) << c.path;
    }
    // The layout itself: root item, one item per component, zero terminator.
    EXPECT_EQ(shell::SerializeItemIdRecord({ShellRoot::FileSystem, "/ab"}),
              Bytes({4, 0, 0x1F, 4, 5, 0, 0x31, 'a', 'b', 0, 0}));
    EXPECT_EQ(shell::SerializeItemIdRecord({ShellRoot::Desktop, ""}), Bytes({0, 0}));
}

TEST(ItemIdList, RecordsThatCannotBeExpressedAreRefused)
{
    const ItemIdRecord cases[] = {
        {ShellRoot::FileSystem, "relative/path"}, {ShellRoot::FileSystem, ""},
        {ShellRoot::FileSystem, "/a//b"},         {ShellRoot::FileSystem, "/a/../b"},
        {ShellRoot::FileSystem, "/a/./b"},        {ShellRoot::Desktop, "/a"},
        {static_cast<ShellRoot>(9), ""},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(shell::SerializeItemIdRecord(c).empty()) << c.path;
    EXPECT_EQ(shell::ItemIdListFromPath("not/absolute"), nullptr);
}

TEST(ItemIdList, MalformedBytesAreRefused)
{
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte", Bytes({0})},
        {"no terminator", Bytes({4, 0, 0x1F, 4})},
        {"size past the end", Bytes({9, 0, 0x1F, 4, 0, 0})},
        {"size leaves no room for the terminator", Bytes({6, 0, 0x1F, 4, 0, 0})},
        {"size below the header", Bytes({2, 0, 0, 0})},
        {"size of one", Bytes({1, 0, 0, 0})},
        {"bytes after the terminator", Bytes({0, 0, 0})},
        {"unknown kind", Bytes({4, 0, 0x22, 4, 0, 0})},
        {"unknown root", Bytes({4, 0, 0x1F, 7, 0, 0})},
        {"root item with two bytes", Bytes({5, 0, 0x1F, 4, 4, 0, 0})},
        {"name without a root", Bytes({4, 0, 0x31, 'a', 0, 0})},
        {"root twice", Bytes({4, 0, 0x1F, 4, 4, 0, 0x1F, 4, 0, 0})},
        {"empty name", Bytes({4, 0, 0x1F, 4, 3, 0, 0x31, 0, 0})},
        {"name with a slash", Bytes({4, 0, 0x1F, 4, 6, 0, 0x31, 'a', '/', 'b', 0, 0})},
        {"name dot dot", Bytes({4, 0, 0x1F, 4, 5, 0, 0x31, '.', '.', 0, 0})},
        {"name with a zero byte", Bytes({4, 0, 0x1F, 4, 5, 0, 0x31, 'a', 0, 0, 0})},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(shell::IsValidItemIdList(c.bytes.data(), c.bytes.size())) << c.what;
        ItemIdRecord record{ShellRoot::Network, "untouched"};
        EXPECT_FALSE(shell::DeserializeItemIdRecord(c.bytes.data(), c.bytes.size(), &record)) << c.what;
        EXPECT_EQ(record.path, "untouched") << c.what;
        EXPECT_EQ(shell::ItemIdListFromBytes(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    }
    EXPECT_FALSE(shell::IsValidItemIdList(nullptr, 2));
}

TEST(ItemIdList, ListOperations)
{
    LPITEMIDLIST folder = shell::ItemIdListFromPath("/a/b");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(shell::ItemIdListCount(folder), 3);
    EXPECT_EQ(shell::ItemIdListBytes(folder), 4u + 4u + 4u + 2u);
    LPITEMIDLIST tail = shell::ItemIdListTail(folder, 2);
    EXPECT_EQ(shell::ItemIdListCount(tail), 1);
    LPITEMIDLIST parent = shell::ItemIdListFromPath("/a");
    LPITEMIDLIST joined = shell::ConcatItemIdLists(parent, tail);
    ItemIdRecord record;
    ASSERT_TRUE(shell::ItemIdListToRecord(joined, &record));
    EXPECT_EQ(record.path, "/a/b");
    EXPECT_EQ(shell::ConcatItemIdLists(nullptr, nullptr), nullptr);
    LPITEMIDLIST alone = shell::ConcatItemIdLists(folder, nullptr);
    EXPECT_EQ(shell::ItemIdListToBytes(alone), shell::ItemIdListToBytes(folder));
    for (LPITEMIDLIST l : {folder, tail, parent, joined, alone})
        shell::FreeItemIdList(l);
}

TEST(ItemIdList, DamagedBytesNeverReadOutside)
{
    // Every truncation and many single-byte changes of a good list: each answer is
    // either a refusal or a record that serialises back to the same bytes. The address
    // sanitizer catches any read past the end.
    const std::vector<std::uint8_t> good =
        shell::SerializeItemIdRecord({ShellRoot::FileSystem, "/home/u/\xE5\x9C\x96/a.jpg"});
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (std::size_t cut = 0; cut <= good.size(); ++cut) {
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        ItemIdRecord record;
        EXPECT_EQ(shell::DeserializeItemIdRecord(bytes.data(), bytes.size(), &record), cut == good.size());
    }
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::uint8_t> bytes = good;
        bytes[next() % bytes.size()] = static_cast<std::uint8_t>(next());
        if (next() % 4 == 0)
            bytes.resize(next() % (bytes.size() + 1));
        // A block of exactly this size, so that one byte too far is caught.
        auto heap = std::make_unique<std::uint8_t[]>(bytes.size());
        if (!bytes.empty())
            std::memcpy(heap.get(), bytes.data(), bytes.size());
        ItemIdRecord record;
        if (shell::DeserializeItemIdRecord(heap.get(), bytes.size(), &record)) {
            EXPECT_EQ(shell::SerializeItemIdRecord(record), bytes);
        }
    }
}

TEST(ItemIdList, AChildOfAFolderIsItsListWithOneNameMore)
{
    LPITEMIDLIST folder = shell::ItemIdListFromPath("/photos/2004");
    LPITEMIDLIST child = shell::AppendItemIdName(folder, "a b.jpg");
    LPITEMIDLIST expected = shell::ItemIdListFromPath("/photos/2004/a b.jpg");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(shell::ItemIdListToBytes(child), shell::ItemIdListToBytes(expected));
    LPITEMIDLIST root = shell::ItemIdListFromPath("/");
    LPITEMIDLIST top = shell::AppendItemIdName(root, "etc");
    LPITEMIDLIST etc = shell::ItemIdListFromPath("/etc");
    EXPECT_EQ(shell::ItemIdListToBytes(top), shell::ItemIdListToBytes(etc));
    LPITEMIDLIST computer = shell::ItemIdListFromRecord({shell::ShellRoot::Computer, ""});
    LPITEMIDLIST desktop = shell::AllocItemIdList(2);
    for (const char* bad : {"", ".", "..", "a/b"})
        EXPECT_EQ(shell::AppendItemIdName(folder, bad), nullptr) << bad;
    EXPECT_EQ(shell::AppendItemIdName(computer, "x"), nullptr) << "only below the file system";
    EXPECT_EQ(shell::AppendItemIdName(desktop, "x"), nullptr);
    EXPECT_EQ(shell::AppendItemIdName(nullptr, "x"), nullptr);
    for (LPITEMIDLIST list : {folder, child, expected, root, top, etc, computer, desktop})
        shell::FreeItemIdList(list);
}
