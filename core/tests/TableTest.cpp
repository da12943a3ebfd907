#include "core/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Counts deletions so that ownership rules can be checked exactly.
struct Item {
    explicit Item(int v, std::vector<int>* log = nullptr) : value(v), deleted(log) {}
    virtual ~Item()
    {
        if (deleted)
            deleted->push_back(value);
    }
    int value;
    std::vector<int>* deleted;
};

std::vector<int> Values(const Table<Item>& t)
{
    std::vector<int> v;
    for (int i = 0; i < t.GetCount(); ++i)
        v.push_back(t.GetAtOrNull(i)->value);
    return v;
}

} // namespace

TEST(Table, GrowsLinearlyBy64)
{
    Table<Item> t;
    t.SetOwnsItems(true);
    EXPECT_EQ(t.GetCapacity(), 32);
    EXPECT_EQ(t.GetCount(), 0);
    const struct {
        int itemsAdded;
        int capacity;
    } steps[] = {{32, 32}, {33, 96}, {96, 96}, {97, 160}, {160, 160}, {161, 224}};
    int added = 0;
    for (const auto& s : steps) {
        while (added < s.itemsAdded)
            t.Add(new Item(added++));
        EXPECT_EQ(t.GetCapacity(), s.capacity) << "after " << s.itemsAdded << " items";
        EXPECT_EQ(t.GetCount(), s.itemsAdded);
    }
    for (int i = 0; i < added; ++i)
        ASSERT_EQ(t.GetAtOrNull(i)->value, i);
}

TEST(Table, ReservingKeepsTheItemsAndLaterGrowthStaysLinear)
{
    Table<Item> t;
    t.SetOwnsItems(true);
    for (int i = 0; i < 40; ++i)
        t.Add(new Item(i));
    t.Reserve(50000);
    EXPECT_EQ(t.GetCapacity(), 50000);
    t.Reserve(10);
    EXPECT_EQ(t.GetCapacity(), 50000) << "never shrinks";
    for (int i = 40; i < 50001; ++i)
        t.Add(new Item(i));
    EXPECT_EQ(t.GetCapacity(), 50064);
    EXPECT_EQ(t.GetAtOrNull(0)->value, 0);
    EXPECT_EQ(t.GetAtOrNull(50000)->value, 50000);
}

TEST(Table, RefusesNullAndIgnoresBadIndexes)
{
    Table<Item> t;
    t.SetOwnsItems(true);
    t.Add(nullptr);
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetCapacity(), 32);
    t.Add(new Item(1));
    t.Add(new Item(2));
    t.InsertAt(0, nullptr);
    Item refused(9);
    t.InsertAt(-1, &refused);
    EXPECT_EQ(Values(t), (std::vector<int>{1, 2}));
    EXPECT_EQ(t.GetAtOrNull(-1), nullptr);
    EXPECT_EQ(t.GetAtOrNull(2), nullptr);
    t.RemoveAt(-1);
    t.RemoveAt(2);
    EXPECT_EQ(Values(t), (std::vector<int>{1, 2}));
}

TEST(Table, InsertAtPositions)
{
    std::vector<Item*> pool;
    for (int i = 0; i < 6; ++i)
        pool.push_back(new Item(i));
    {
        Table<Item> t;
        t.Add(pool[0]);
        t.Add(pool[1]);
        t.InsertAt(2, pool[2]); // index == count appends
        t.InsertAt(0, pool[3]); // moves everything up
        t.InsertAt(2, pool[4]);
        t.InsertAt(6, pool[5]); // count + 1: nothing
        EXPECT_EQ(Values(t), (std::vector<int>{3, 0, 4, 1, 2}));
    }
    for (Item* p : pool)
        delete p;
}

TEST(Table, RemoveAtNeverDeletesAndClearsTheFreedSlot)
{
    std::vector<int> deleted;
    Item* removed = new Item(2, &deleted);
    {
        Table<Item> t;
        t.SetOwnsItems(true);
        t.Add(new Item(1, &deleted));
        t.Add(removed);
        t.RemoveAt(1);
        EXPECT_TRUE(deleted.empty());
        EXPECT_EQ(t.GetCount(), 1);
        EXPECT_EQ(t.GetItems()[1], nullptr);
    }
    EXPECT_EQ(deleted, (std::vector<int>{1}));
    delete removed;
}

TEST(Table, DeleteAtDeletesOnlyWhatTheTableOwns)
{
    std::vector<int> deleted;
    Item shared(9);
    Table<Item> borrowing;
    borrowing.Add(&shared);
    borrowing.DeleteAt(0);
    EXPECT_EQ(borrowing.GetCount(), 0);
    {
        Table<Item> owning;
        owning.SetOwnsItems(true);
        for (int v : {1, 2, 3})
            owning.Add(new Item(v, &deleted));
        for (int index : {-1, 3})
            owning.DeleteAt(index);
        EXPECT_TRUE(deleted.empty());
        owning.DeleteAt(1);
        EXPECT_EQ(deleted, (std::vector<int>{2}));
        EXPECT_EQ(Values(owning), (std::vector<int>{1, 3}));
    }
    EXPECT_EQ(deleted, (std::vector<int>{2, 1, 3}));
}

TEST(Table, OwningClearDeletesOnceAndLeaves32EmptySlots)
{
    std::vector<int> deleted;
    Table<Item> t;
    t.SetOwnsItems(true);
    for (int i = 0; i < 40; ++i)
        t.Add(new Item(i, &deleted));
    ASSERT_EQ(t.GetCapacity(), 96);
    t.RemoveAll();
    EXPECT_EQ(deleted.size(), 40u);
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetCapacity(), 32);
    EXPECT_EQ(t.GetGrowthStep(), 64);
    EXPECT_TRUE(t.OwnsItems());
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(t.GetItems()[i], nullptr);

    Table<Item> plain;
    Item kept(7, &deleted);
    plain.Add(&kept);
    plain.RemoveAll();
    EXPECT_EQ(deleted.size(), 40u);
}

TEST(Table, AssignmentSharesItemsWithoutOwningThem)
{
    std::vector<int> deleted;
    Table<Item> source;
    source.SetOwnsItems(true);
    for (int i = 0; i < 3; ++i)
        source.Add(new Item(i, &deleted));
    {
        Table<Item> copy;
        copy.SetOwnsItems(true);
        copy.Add(new Item(100, &deleted));
        copy = source;
        EXPECT_EQ(deleted, (std::vector<int>{100}));
        EXPECT_FALSE(copy.OwnsItems());
        EXPECT_EQ(Values(copy), (std::vector<int>{0, 1, 2}));
        auto& same = copy;
        copy = same; // self-assignment leaves it unchanged
        EXPECT_EQ(Values(copy), (std::vector<int>{0, 1, 2}));
    }
    EXPECT_EQ(deleted, (std::vector<int>{100}));
}

TEST(Table, CustomDeleterAndSortedUse)
{
    static int freed = 0;
    freed = 0;
    {
        STable<char> names(32, [](char* s) {
            ++freed;
            delete[] s;
        });
        names.SetOwnsItems(true);
        for (const char* n : {"delta", "alpha", "charlie", "bravo"}) {
            char* copy = new char[std::strlen(n) + 1];
            std::strcpy(copy, n);
            names.Add(copy);
        }
        auto less = [](const char* a, const char* b) { return std::strcmp(a, b) < 0; };
        std::sort(names.GetItems(), names.GetItems() + names.GetCount(), less);
        EXPECT_STREQ(names.GetAtOrNull(0), "alpha");
        EXPECT_STREQ(names.GetAtOrNull(3), "delta");
        EXPECT_TRUE(std::binary_search(names.GetItems(), names.GetItems() + names.GetCount(), "charlie", less));
    }
    EXPECT_EQ(freed, 4);
}

TEST(Stack, PushTopPop)
{
    std::vector<int> deleted;
    Stack<Item> s;
    s.SetOwnsItems(true);
    EXPECT_EQ(s.Top(), nullptr);
    s.Pop(); // empty: nothing
    s.Push(new Item(1, &deleted));
    s.Push(new Item(2, &deleted));
    EXPECT_EQ(s.Top()->value, 2);
    s.Pop();
    EXPECT_EQ(deleted, (std::vector<int>{2}));
    EXPECT_EQ(s.Top()->value, 1);
    EXPECT_EQ(s.GetCount(), 1);
}
