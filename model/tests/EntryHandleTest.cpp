#include "ModelTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

using EntryHandle = ModelTest;

TEST_F(EntryHandle, AnEmptyHandleCopiesAndWrapsWithoutAllocating)
{
    const LONG blocks = DirEntryRefCountPtr::LiveBlockCount();
    DirEntryRefCountPtr empty;
    DirEntryRefCountPtr copy(empty);
    DirEntryRefCountPtr assigned;
    assigned = copy;
    DirEntryRefCountPtr wrapped = DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(nullptr);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(assigned);
    EXPECT_FALSE(wrapped);
    EXPECT_TRUE(copy == nullptr);
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(DirEntryRefCountPtr::LiveBlockCount(), blocks);
}

TEST_F(EntryHandle, TheSecondReleaseBesideTheCacheSlotDestroysTheEntryWithinIt)
{
    const std::string path = WriteFile("a.jpg");
    const LONG blocks = DirEntryRefCountPtr::LiveBlockCount();
    DirEntryRefCountPtr first = Context().GetEntry(path);
    DirEntryRefCountPtr second = first;
    ASSERT_TRUE(first);
    EXPECT_EQ(first.GetCount(), 3) << "two handles and the cache slot";
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(first == first.Get());

    first.Release();
    EXPECT_EQ(second.GetCount(), 2);
    EXPECT_TRUE(Context().IsCached(path));
    EXPECT_EQ(Context().Drops(), 0);

    second.Release();
    EXPECT_FALSE(Context().IsCached(path)) << "the last outside release drops the slot";
    EXPECT_EQ(Context().Drops(), 1);
    EXPECT_EQ(DirEntryRefCountPtr::LiveBlockCount(), blocks) << "and destroys the entry inside that release";
}

TEST_F(EntryHandle, AnEntryWhoseSlotWasRemovedDiesAtZeroAndLeavesTheNewSlotOfItsPath)
{
    const std::string path = WriteFile("b.jpg");
    DirEntryRefCountPtr old = Context().GetEntry(path);
    DirEntryRefCountPtr oldCopy = old;
    ASSERT_TRUE(Context().ForgetEntry(path));
    EXPECT_EQ(old.GetCount(), 2);

    DirEntryRefCountPtr fresh = Context().GetEntry(path);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(old->IsSame(fresh)) << "a forgotten path gets a new entry";
    const LONG blocks = DirEntryRefCountPtr::LiveBlockCount();

    old.Release(); // count 1, but the slot of the path holds the new entry
    EXPECT_TRUE(Context().IsCached(path));
    EXPECT_EQ(fresh.GetCount(), 2);
    EXPECT_EQ(oldCopy.GetCount(), 1);
    oldCopy.Release();
    EXPECT_EQ(DirEntryRefCountPtr::LiveBlockCount(), blocks - 1);
    EXPECT_TRUE(Context().IsCached(path));
    EXPECT_EQ(fresh->GetPath(), path);
}

TEST_F(EntryHandle, AssigningAHandleOfTheSameBlockChangesNothing)
{
    DirEntryRefCountPtr handle = Context().GetEntry(WriteFile("c.jpg"));
    DirEntryRefCountPtr same = handle;
    const LONG count = handle.GetCount();
    same = handle;
    same.Assign(same);
    handle = same;
    EXPECT_EQ(handle.GetCount(), count);
}

TEST_F(EntryHandle, PathsLongerThanTheSystemTakesGetNoEntry)
{
    EXPECT_FALSE(Context().GetEntry("/" + std::string(PATH_MAX, 'x')));
    EXPECT_EQ(Context().CachedEntryCount(), 0);
}

// Eight threads share four paths: six create, copy, ask and release entries; two look the
// same paths up and forget their slots now and then. At the end nothing is cached and no
// entry is left: none leaked, none was freed twice (the sanitizers watch the frees).
TEST_F(EntryHandle, EightThreadsCreatingCopyingAndReleasingTheSamePaths)
{
    std::vector<std::string> paths;
    for (const char* name : {"p0.jpg", "p1.png", "p2.avi", "p3"})
        paths.push_back(WriteFile(name));
    const LONG blocks = DirEntryRefCountPtr::LiveBlockCount();
    std::atomic<int> wrongAnswers{0};
    constexpr int kRounds = 300;

    auto makers = [&](int seed) {
        std::vector<DirEntryRefCountPtr> held;
        for (int round = 0; round < kRounds; ++round) {
            DirEntryRefCountPtr entry = Context().GetEntry(paths[(seed + round) % paths.size()]);
            if (!entry) {
                ++wrongAnswers;
                continue;
            }
            DirEntryRefCountPtr copy = entry;
            held.push_back(copy);
            if (entry->IsShortcut() || entry->IsContainer() || entry->GetFolder()->GetPath() != dir_.path())
                ++wrongAnswers;
            entry->IsDecoderFormat();
            if (held.size() > 3)
                held.erase(held.begin());
        }
    };
    auto lookers = [&](int seed) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string& path = paths[(seed + round) % paths.size()];
            DirEntryRefCountPtr entry = Context().GetEntry(path);
            if (!entry || entry->GetPath() != path)
                ++wrongAnswers;
            Context().IsCached(path);
            if (round % 7 == 0)
                Context().ForgetEntry(path);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back(makers, i);
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(lookers, i);
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_EQ(Context().CachedEntryCount(), 0);
    EXPECT_EQ(DirEntryRefCountPtr::LiveBlockCount(), blocks);
}
