#include "ModelTestSupport.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> NamesOf(CDirRefTable& table)
{
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < table.GetCount(); ++i)
        names.push_back(table[i]->GetName());
    return names;
}

} // namespace

using EntryTable = ModelTest;

TEST_F(EntryTable, GrowsBySixtyFourAndRefusesEmptyHandles)
{
    DirEntryRefCountPtr entry = Context().GetEntry(WriteFile("a.jpg"));
    CDirRefTable table;
    EXPECT_EQ(table.GetCapacity(), 32);
    table.Add(DirEntryRefCountPtr());
    EXPECT_EQ(table.GetCount(), 0) << "an empty handle is refused";
    const struct {
        int added;
        int capacity;
    } steps[] = {{32, 32}, {33, 96}, {96, 96}, {97, 160}};
    for (const auto& step : steps) {
        while (table.GetCount() < step.added)
            table.Add(entry);
        EXPECT_EQ(table.GetCapacity(), step.capacity) << step.added;
    }
    EXPECT_EQ(entry.GetCount(), 97 + 2) << "every listed handle counts, besides ours and the cache's";
    table.RemoveAll();
    EXPECT_EQ(entry.GetCount(), 2);
    EXPECT_EQ(table.GetCapacity(), 32);
}

TEST_F(EntryTable, RemoveAtOutsideTheTableDoesNothing)
{
    CDirRefTable table;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        table.Add(Context().GetEntry(WriteFile(name)));
    EXPECT_EQ(table.RemoveAt(3), 0);
    EXPECT_EQ(table.RemoveAt(-1), 0);
    EXPECT_EQ(table.GetCount(), 3);
    DirEntryRefCountPtr middle = table[1];
    EXPECT_EQ(table.RemoveAt(1), 1);
    EXPECT_EQ(NamesOf(table), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(middle.GetCount(), 2) << "the table let go of its reference";
}

TEST_F(EntryTable, SortingUsesTheContextsComparatorAndLoadsCustomOrderInOneRequest)
{
    CDirRefTable table;
    for (const char* name : {"b.jpg", "c.jpg", "a.jpg"})
        table.Add(Context().GetEntry(WriteFile(name)));
    table.SortByField(&Context(), 0, 4, 0, 0, 0, 0);
    EXPECT_EQ(NamesOf(table), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(Context().Catalogue().Calls(), 0) << "without custom order the catalogue is not asked";
    EXPECT_EQ(Context().LastSortParameters().valueType, 5) << "the name sorts as text";

    Context().Catalogue().SetSortOrder("b.jpg", 1);
    Context().Catalogue().SetSortOrder("c.jpg", 2);
    table.SortByField(&Context(), 1, 4, 1, 0, 1, 1);
    EXPECT_EQ(NamesOf(table), (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_EQ(Context().Catalogue().CallsOf("GetAssetInfo"), 1) << "one request for every entry";
    EXPECT_EQ(Context().Catalogue().LastRequestRecords(), 3);
    EXPECT_EQ(table[1]->LockItemRecord()->sortOrder, 1);
    table[1]->UnlockItemRecord();
    const EntrySortParameters parameters = Context().LastSortParameters();
    EXPECT_EQ(parameters.group, 1);
    EXPECT_EQ(parameters.direction, 1);
    EXPECT_EQ(parameters.foldersFirst, 1);
    EXPECT_EQ(parameters.customOrderFirst, 1);

    CDirRefTable empty;
    empty.SortByField(&Context(), 0, 4, 0, 0, 0, 0);
    EXPECT_EQ(Context().Catalogue().CallsOf("GetAssetInfo"), 1);
    empty.SortByField(&Context(), 0, 4, 0, 0, 0, 1);
    EXPECT_EQ(Context().Catalogue().CallsOf("GetAssetInfo"), 2) << "custom order asks even for no entries";
    EXPECT_EQ(Context().Catalogue().LastRequestRecords(), 0);
}
