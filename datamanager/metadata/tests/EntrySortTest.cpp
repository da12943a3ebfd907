// The order of file lists: custom positions, folders first, the field by its compare kind,
// entries without a value last, the file name last; and sorts of several threads at once.

#include "datamanager/metadata/EntrySort.h"

#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "model/testing/TestContext.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using DataManager::CEntryComparator;

class EntrySort : public ::testing::Test {
protected:
    EntrySort()
    {
        plugIns_.AddDecoderFormat("jpg", 4);
        context_.AddMetadataField(1, 8, 2, 108);
        context_.AddMetadataField(2, 18, 4, 118);
        context_.AddMetadataField(2, 21, 0, 121);
        context_.AddMetadataField(3, 29, 0, 129);
    }

    DirEntryRefCountPtr Entry(const std::string& name)
    {
        const std::string path = dir_.file(name);
        std::ofstream(path) << "x";
        return context_.GetEntry(path);
    }
    std::vector<DirEntryRefCountPtr> Entries(std::initializer_list<const char*> names)
    {
        std::vector<DirEntryRefCountPtr> entries;
        for (const char* name : names)
            entries.push_back(Entry(name));
        return entries;
    }
    static std::vector<std::string> Sorted(std::vector<DirEntryRefCountPtr> entries, const EntrySortParameters& p)
    {
        const CEntryComparator comparator(p);
        std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
            return comparator.Compare(a, b) < 0;
        });
        std::vector<std::string> names;
        for (const DirEntryRefCountPtr& entry : entries)
            names.push_back(entry->GetName());
        return names;
    }
    static EntrySortParameters By(int group, int field, int valueType, int direction = 0)
    {
        EntrySortParameters p;
        p.group = group;
        p.field = field;
        p.valueType = valueType;
        p.direction = direction;
        return p;
    }

    modeltest::TestPlugIns plugIns_;
    modeltest::FolderModelScope model_{&plugIns_};
    modeltest::TestDataManagerContext context_;
    testsupport::TempDir dir_{"lumvex-sort"};
};

using Names = std::vector<std::string>;

TEST_F(EntrySort, SizeInKilobytesOrdersByTheExactSize)
{
    auto entries = Entries({"a.jpg", "b.jpg", "c.jpg"});
    entries[0]->SetSize(1450, kSetCacheOnly);
    entries[1]->SetSize(1430, kSetCacheOnly); // both show as 1.4 KB
    entries[2]->SetSize(900, kSetCacheOnly);
    EXPECT_EQ(Sorted(entries, By(1, 9, 5)), (Names{"c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_EQ(Sorted(entries, By(1, 9, 5, 1)), (Names{"a.jpg", "b.jpg", "c.jpg"}));
    const CEntryComparator comparator(By(1, 9, 5));
    EXPECT_EQ(comparator.GetParameters().field, 8);
    EXPECT_EQ(comparator.GetParameters().valueType, 2);
}

TEST_F(EntrySort, CustomPositionsGoFirstAscendingInEitherDirection)
{
    auto entries = Entries({"x.jpg", "y.jpg", "z.jpg"});
    entries[0]->SetSortOrder(2, false);
    entries[1]->SetSortOrder(0, false);
    entries[2]->SetSortOrder(-1, false);
    for (int direction : {0, 1}) {
        EntrySortParameters p = By(1, 4, 5, direction);
        p.customOrderFirst = 1;
        EXPECT_EQ(Sorted(entries, p), (Names{"y.jpg", "x.jpg", "z.jpg"})) << direction;
    }
}

TEST_F(EntrySort, EntriesWithoutAValueComeLastInBothDirections)
{
    // b.txt is no picture: it has no width.
    auto entries = Entries({"a.jpg", "b.txt", "c.jpg", "d.jpg"});
    entries[0]->SetWidth(100, kSetCacheOnly);
    entries[2]->SetWidth(50, kSetCacheOnly);
    entries[3]->SetWidth(100, kSetCacheOnly);
    EXPECT_EQ(Sorted(entries, By(3, 29, 0)), (Names{"c.jpg", "a.jpg", "d.jpg", "b.txt"}));
    EXPECT_EQ(Sorted(entries, By(3, 29, 0, 1)), (Names{"d.jpg", "a.jpg", "c.jpg", "b.txt"}))
        << "equal widths follow the names, reversed when descending";
}

TEST_F(EntrySort, TiesFollowTheFileNameWithoutRegardToCase)
{
    auto entries = Entries({"B.jpg", "a.jpg", "c.jpg"});
    for (const DirEntryRefCountPtr& entry : entries)
        entry->SetRating(3, kSetCacheOnly);
    EXPECT_EQ(Sorted(entries, By(2, 21, 0)), (Names{"a.jpg", "B.jpg", "c.jpg"}));
    EXPECT_EQ(Sorted(entries, By(1, 4, 5)), (Names{"a.jpg", "B.jpg", "c.jpg"}));
}

TEST_F(EntrySort, AZeroDateIsTheLatestOfAll)
{
    auto entries = Entries({"new.jpg", "none.jpg", "old.jpg"});
    entries[0]->SetDatabaseDate(U64ToFileTime(200), kSetCacheOnly);
    entries[1]->SetDatabaseDate(FILETIME{}, kSetCacheOnly);
    entries[2]->SetDatabaseDate(U64ToFileTime(100), kSetCacheOnly);
    EXPECT_EQ(Sorted(entries, By(2, 18, 4)), (Names{"old.jpg", "new.jpg", "none.jpg"}));
    EXPECT_EQ(Sorted(entries, By(2, 18, 4, 1)), (Names{"none.jpg", "new.jpg", "old.jpg"}));
}

TEST_F(EntrySort, FoldersComeBeforeFilesWhenAsked)
{
    std::filesystem::create_directory(dir_.file("m"));
    std::vector<DirEntryRefCountPtr> entries = Entries({"a.jpg", "z.jpg"});
    entries.push_back(context_.GetEntry(dir_.file("m")));
    EntrySortParameters p = By(1, 4, 5);
    EXPECT_EQ(Sorted(entries, p), (Names{"a.jpg", "m", "z.jpg"}));
    p.foldersFirst = 1;
    EXPECT_EQ(Sorted(entries, p), (Names{"m", "a.jpg", "z.jpg"}));
}

TEST_F(EntrySort, ThreadsSortingDifferentTablesByDifferentFieldsEachGetTheirOrder)
{
    std::vector<DirEntryRefCountPtr> entries;
    for (int i = 0; i < 60; ++i) {
        entries.push_back(Entry("f" + std::to_string(100 + i) + ".jpg"));
        entries.back()->SetWidth(59 - i, kSetCacheOnly);
        entries.back()->SetSize((i * 37) % 60, kSetCacheOnly);
    }
    Names byWidth, bySizeDescending;
    std::vector<std::pair<int, std::string>> sizes;
    for (int i = 0; i < 60; ++i) {
        byWidth.insert(byWidth.begin(), "f" + std::to_string(100 + i) + ".jpg");
        sizes.push_back({(i * 37) % 60, "f" + std::to_string(100 + i) + ".jpg"});
    }
    std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& size : sizes)
        bySizeDescending.push_back(size.second);

    std::vector<DirEntryRefCountPtr> shuffled(entries);
    std::rotate(shuffled.begin(), shuffled.begin() + 17, shuffled.end());
    bool widthsRight = true, sizesRight = true;
    std::thread first([&] {
        for (int round = 0; round < 20; ++round)
            widthsRight = widthsRight && Sorted(shuffled, By(3, 29, 0)) == byWidth;
    });
    std::thread second([&] {
        for (int round = 0; round < 20; ++round)
            sizesRight = sizesRight && Sorted(entries, By(1, 8, 2, 1)) == bySizeDescending;
    });
    first.join();
    second.join();
    EXPECT_TRUE(widthsRight);
    EXPECT_TRUE(sizesRight);
}

} // namespace
