#include "core/RowTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace row_table_test {

namespace {

SizedBuffer Bytes(std::initializer_list<BYTE> bytes)
{
    std::vector<BYTE> v(bytes);
    return SizedBuffer(v.data(), static_cast<DWORD>(v.size()));
}

SizedBuffer Text(const std::string& s)
{
    return SizedBuffer(s.data(), static_cast<DWORD>(s.size()));
}

std::string AsText(const SizedBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize());
}

BufferArray Row(std::initializer_list<std::string> columns)
{
    BufferArray row(static_cast<DWORD>(columns.size()));
    DWORD i = 0;
    for (const auto& c : columns)
        row.SetAt(i++, Text(c));
    return row;
}

std::vector<std::string> Columns(const BufferArray& row)
{
    std::vector<std::string> columns;
    for (DWORD i = 0; i < row.GetCount(); ++i)
        columns.push_back(AsText(row.GetAt(i)));
    return columns;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(SizedBuffer, CopiesResizesAndCompares)
{
    SizedBuffer a = Text("abcd");
    SizedBuffer b(a);
    EXPECT_NE(a.GetData(), b.GetData()) << "copies copy the bytes";
    EXPECT_EQ(a, b);
    EXPECT_TRUE(b.Resize(4));
    EXPECT_EQ(AsText(b), "abcd") << "the same size keeps the bytes";
    EXPECT_TRUE(b.Resize(3));
    EXPECT_EQ(b, Bytes({0, 0, 0})) << "another size zero-fills";
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(Text("abc") == Text("abd"));
    EXPECT_TRUE(b.Resize(0));
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b, SizedBuffer()) << "two empty buffers are equal";
    b = a;
    EXPECT_EQ(AsText(b), "abcd");
    auto& sameBuffer = b;
    b = sameBuffer;
    EXPECT_EQ(AsText(b), "abcd");
    EXPECT_EQ(SizedBuffer(nullptr, 2), Bytes({0, 0}));
}

TEST(BufferArray, ColumnsAndTheirBounds)
{
    BufferArray row(3);
    EXPECT_EQ(row.GetCount(), 3u);
    EXPECT_TRUE(row.SetAt(2, Text("x")));
    EXPECT_FALSE(row.SetAt(3, Text("y"))) << "index equal to the count";
    EXPECT_EQ(Columns(row), (Strings{"", "", "x"}));
    EXPECT_EQ(row.GetAt(3).GetSize(), 0u);
    EXPECT_EQ(BufferArray(0).GetCount(), 0u);

    BufferArray copy(row);
    copy.SetAt(2, Text("z"));
    EXPECT_EQ(AsText(row.GetAt(2)), "x") << "deep copy";
    copy = row;
    EXPECT_EQ(AsText(copy.GetAt(2)), "x");
    auto& sameRow = copy;
    copy = sameRow;
    EXPECT_EQ(Columns(copy), (Strings{"", "", "x"}));
}

TEST(BufferArray, FourByteAndPointerColumnsNeverReadPastTheirBytes)
{
    BufferArray row(4);
    EXPECT_TRUE(row.SetDWordAt(0, 0xDEADBEEF));
    EXPECT_TRUE(row.SetLongAt(1, -7));
    int target = 0;
    EXPECT_TRUE(row.SetPointerAt(2, &target));
    row.SetAt(3, Text("ab"));  // too short for a 4-byte value

    DWORD d = 0;
    LONG l = 0;
    EXPECT_TRUE(row.GetDWordAt(0, &d));
    EXPECT_EQ(d, 0xDEADBEEFu);
    EXPECT_TRUE(row.GetLongAt(1, &l));
    EXPECT_EQ(l, -7);
    EXPECT_EQ(row.GetPointerAt(2), &target) << "every byte of the pointer is kept";
    EXPECT_EQ(row.GetAt(2).GetSize(), sizeof(void*));

    d = 1;
    EXPECT_FALSE(row.GetDWordAt(3, &d));
    EXPECT_EQ(d, 1u);
    EXPECT_FALSE(row.GetLongAt(4, &l));
    EXPECT_EQ(row.GetPointerAt(3), nullptr);
    EXPECT_EQ(row.GetPointerAt(0), nullptr);
    EXPECT_FALSE(row.SetDWordAt(4, 1));
}

TEST(KeyedRowTable, ColumnHash)
{
    const struct {
        SizedBuffer value;
        int buckets;
        DWORD hash;
    } cases[] = {
        {Bytes({1, 0, 0, 0}), 23, 1},
        {Bytes({0, 0, 0, 1}), 23, 4},
        {Bytes({1, 2, 3}), 1000, 1 + 4 + 9},
        {Bytes({255, 255}), 1000, (255 + 510) % 1000},
        {Bytes({0, 0, 0, 1}), 3, 1},
        {SizedBuffer(), 23, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyedRowTable::ColumnHash(c.value, c.buckets), c.hash);
}

TEST(KeyedRowTable, InsertLookupAndRemove)
{
    KeyedRowTable table(2, 3);  // few buckets, so values share them
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_TRUE(table.Snapshot().empty());
    ASSERT_TRUE(table.Insert(Row({"a", "one"})));
    ASSERT_TRUE(table.Insert(Row({"b", "two"})));
    ASSERT_TRUE(table.Insert(Row({"a", "three"})));
    ASSERT_TRUE(table.Insert(Row({"c", "one"})));
    EXPECT_EQ(table.GetRowCount(), 4);

    const struct {
        int column;
        const char* key;
        Strings row;
    } lookups[] = {
        {0, "a", {"a", "one"}},     // the first inserted of two
        {0, "b", {"b", "two"}},
        {1, "three", {"a", "three"}},
        {1, "one", {"a", "one"}},
        {0, "x", {}},
        {0, "", {}},
        {2, "a", {}},                // column equal to the column count
        {-1, "a", {}},
    };
    for (const auto& l : lookups)
        EXPECT_EQ(Columns(table.Lookup(l.column, Text(l.key))), l.row) << l.column << " " << l.key;

    // Removing by a shared value removes the first inserted row, from every column's index.
    EXPECT_EQ(Columns(table.Remove(0, Text("a"))), (Strings{"a", "one"}));
    EXPECT_EQ(Columns(table.Lookup(1, Text("one"))), (Strings{"c", "one"}));
    EXPECT_EQ(Columns(table.Lookup(0, Text("a"))), (Strings{"a", "three"}));
    EXPECT_EQ(Columns(table.Remove(1, Text("nothing"))), Strings{});
    EXPECT_EQ(table.GetRowCount(), 3);

    std::vector<Strings> snapshot;
    for (const auto& r : table.Snapshot())
        snapshot.push_back(Columns(r));
    EXPECT_EQ(snapshot, (std::vector<Strings>{{"b", "two"}, {"a", "three"}, {"c", "one"}}));
}

TEST(KeyedRowTable, FindOrInsert)
{
    KeyedRowTable table(2, 23);
    BufferArray found;
    bool wasFound = true;
    EXPECT_TRUE(table.FindOrInsert(0, Text("k"), &found, Row({"k", "first"}), &wasFound));
    EXPECT_FALSE(wasFound);
    EXPECT_TRUE(table.FindOrInsert(0, Text("k"), &found, Row({"k", "second"}), &wasFound));
    EXPECT_TRUE(wasFound);
    EXPECT_EQ(Columns(found), (Strings{"k", "first"}));
    EXPECT_FALSE(table.FindOrInsert(2, Text("k"), &found, Row({"k", "third"}), &wasFound));
    EXPECT_FALSE(wasFound);
    EXPECT_EQ(table.GetRowCount(), 1);
}

TEST(KeyedRowTable, TakeAllEmptiesTheTableInOrderKeepingRowsThatShareAValue)
{
    KeyedRowTable table(2, 5);
    for (auto r : {Row({"1", "x"}), Row({"2", "y"}), Row({"1", "z"}), Row({"3", "x"})})
        ASSERT_TRUE(table.Insert(r));
    std::vector<Strings> taken;
    for (const auto& r : table.TakeAll())
        taken.push_back(Columns(r));
    EXPECT_EQ(taken, (std::vector<Strings>{{"1", "x"}, {"2", "y"}, {"1", "z"}, {"3", "x"}}));
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.Lookup(1, Text("x")).GetCount(), 0u) << "no index keeps a taken row";
    EXPECT_TRUE(table.TakeAll().empty());
    EXPECT_TRUE(table.Insert(Row({"1", "x"})));
    EXPECT_EQ(table.GetRowCount(), 1);
}

TEST(KeyedRowTable, RowsWithFewerColumnsAreIndexedWithEmptyValues)
{
    KeyedRowTable table(3, 7);
    ASSERT_TRUE(table.Insert(Row({"only"})));
    EXPECT_EQ(Columns(table.Lookup(0, Text("only"))), (Strings{"only"}));
    EXPECT_EQ(Columns(table.Lookup(2, SizedBuffer())), (Strings{"only"}));
    EXPECT_EQ(Columns(table.Remove(2, SizedBuffer())), (Strings{"only"}));
    EXPECT_EQ(table.GetRowCount(), 0);
}

TEST(KeyedRowTable, ReadersAndWritersOnManyThreadsLoseNoRow)
{
    // Writers add and remove their own keys while readers look them up and copy the table;
    // each writer's rows must read back whole (the key in both columns) and none may go astray.
    KeyedRowTable table(2, 17);
    constexpr int kWriters = 3, kReaders = 4, kRows = 300;
    std::atomic<bool> writing{true};
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < kRows; ++i) {
                std::string key = std::to_string(w) + ":" + std::to_string(i);
                table.Insert(Row({key, key}));
                if (i % 3 == 0)
                    table.Remove(1, Text(key));
            }
        });
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&, r] {
            while (writing.load()) {
                for (const auto& row : table.Snapshot())
                    if (AsText(row.GetAt(0)) != AsText(row.GetAt(1)))
                        ++torn;
                std::string key = std::to_string(r % kWriters) + ":1";
                BufferArray row = table.Lookup(0, Text(key));
                if (row.GetCount() && AsText(row.GetAt(1)) != key)
                    ++torn;
            }
        });
    for (int w = 0; w < kWriters; ++w)
        threads[static_cast<std::size_t>(w)].join();
    writing.store(false);
    for (std::size_t t = kWriters; t < threads.size(); ++t)
        threads[t].join();

    EXPECT_EQ(torn.load(), 0);
    const int kept = kWriters * (kRows - (kRows + 2) / 3);
    EXPECT_EQ(table.GetRowCount(), kept);
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kRows; ++i) {
            std::string key = std::to_string(w) + ":" + std::to_string(i);
            EXPECT_EQ(table.Lookup(1, Text(key)).GetCount(), i % 3 == 0 ? 0u : 2u) << key;
        }
    EXPECT_EQ(static_cast<int>(table.TakeAll().size()), kept);
}

TEST(LockedPointerQueue, StartsClosedAndClearsWithoutFreeingItems)
{
    struct Queue : LockedPointerQueue {
        void Open()
        {
            listLock_.Lock();
            open_ = 1;
            listLock_.Unlock();
        }
        void Add(void* item)
        {
            listLock_.Lock();
            items_.AddTail(item);
            listLock_.Unlock();
        }
        std::int32_t Count() const { return items_.GetCount(); }
        bool SignalIsClosed() { return !signalLock_.LockTimeout(0); }
    };
    Queue queue;
    EXPECT_FALSE(queue.IsOpen());
    EXPECT_TRUE(queue.SignalIsClosed());
    queue.Open();
    EXPECT_TRUE(queue.IsOpen());
    int item = 0;
    queue.Add(&item);
    queue.Add(&item);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    item = 1;  // still ours
    queue.Add(&item);  // the destructor frees the node
}

TEST(CountedString, ConstructAssignConcatenate)
{
    const struct {
        const char* text;
        int length;
    } cases[] = {{nullptr, 0}, {"", 0}, {"ThreadLib", 9}, {"圖庫", 6}};
    for (const auto& c : cases) {
        CountedString s(c.text);
        EXPECT_EQ(s.GetLength(), c.length);
        EXPECT_STREQ(s.GetText(), c.text ? c.text : "");
    }
    CountedString a("front"), b(" desk");
    CountedString joined = a.Concatenate(b);
    EXPECT_STREQ(joined.GetText(), "front desk");
    EXPECT_EQ(joined.GetLength(), 10);
    EXPECT_STREQ(a.GetText(), "front");
    auto& sameString = a;
    a = sameString;
    EXPECT_STREQ(a.GetText(), "front");
    a = a.GetText() + 2;  // a text inside the string's own block
    EXPECT_STREQ(a.GetText(), "ont");
    EXPECT_EQ(a.GetLength(), 3);
    a = nullptr;
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_STREQ(a.Concatenate(CountedString()).GetText(), "");
    b = joined;
    EXPECT_STREQ(b.GetText(), "front desk");
}

} // namespace row_table_test
