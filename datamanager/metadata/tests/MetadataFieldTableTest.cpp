// The metadata field table: its shape and build order, the binding to the catalogue, names,
// field trees, the EXIF tag index and the EXIF formats.

#include "datamanager/metadata/MetadataTables.h"
#include "datamanager/metadata/tests/MetadataTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

using DataManager::CMetadataManager;
using DataManager::MetadataFieldTree;

class MetadataFieldTable : public ::testing::Test {
protected:
    // A manager without catalogue: nothing is bound.
    CMetadataManager& Unbound()
    {
        if (!unbound_) {
            unbound_ = std::make_unique<CMetadataManager>(nullptr, nullptr, &plugIns_);
            unbound_->Build();
        }
        return *unbound_;
    }

    dmtest::StubPlugIns plugIns_;
    std::unique_ptr<CMetadataManager> unbound_;
};

TEST_F(MetadataFieldTable, HasEveryFieldAndGroupNumberedInBuildOrder)
{
    CMetadataManager& manager = Unbound();
    const DataManager::MetadataFieldEntry* entries = nullptr;
    const DataManager::MetadataGroupInfo* groups = nullptr;
    int fieldCount = 0, groupCount = 0;
    EXPECT_EQ(manager.GetFieldArray(&entries, &fieldCount), 1);
    EXPECT_EQ(manager.GetGroupArray(&groups, &groupCount), 1);
    EXPECT_EQ(fieldCount, 236);
    EXPECT_EQ(groupCount, 18);
    for (int tag = 0; tag < 236; ++tag) {
        ASSERT_NE(entries[tag].field, nullptr) << tag;
        EXPECT_EQ(entries[tag].field->tag, tag);
        EXPECT_EQ(entries[tag].group == -1, tag < 4) << tag;
    }
    const struct {
        bool group;
        int index;
        int number;
    } numbers[] = {{false, 5, 7},   {true, 3, 18},   {true, 2, 27},    {true, 4, 33},   {true, 5, 41},
                   {false, 34, 42}, {false, 235, 248}, {false, 9, 1},  {false, 19, 5},  {false, 0, 0},
                   {false, 4, 0},   {true, 13, 174}, {false, 166, 175}};
    for (const auto& expected : numbers) {
        const int number = expected.group ? groups[expected.index].number : entries[expected.index].field->number;
        EXPECT_EQ(number, expected.number) << (expected.group ? "group " : "field ") << expected.index;
    }
    EXPECT_EQ(groups[1].fields, (DataManager::IntList{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(groups[2].fields, (DataManager::IntList{18, 19, 20, 17, 21, 22, 23}));
    EXPECT_EQ(groups[3].fields, (DataManager::IntList{29, 26, 24, 27, 25, 28, 30, 31, 32, 33}));
    EXPECT_EQ(groups[5].fields.size(), 24u);
    EXPECT_TRUE(groups[10].fields.empty());
    EXPECT_TRUE(groups[11].fields.empty());
    EXPECT_EQ(groups[4].children, (DataManager::IntList{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(groups[1].iconId, 334u);
    EXPECT_EQ(entries[61].field->assetMask, 1u << 14);
    EXPECT_EQ(entries[142].field->exifTag, 0) << "multimedia rows keep their tag for the index only";
    EXPECT_EQ(entries[54].field->exifTag, 0x829A);
    EXPECT_EQ(entries[41].field->viewBits, 2) << "orientation is enumerated";
    EXPECT_EQ(entries[42].field->viewBits, 6);
}

TEST_F(MetadataFieldTable, FieldNamesAreUniqueWithinTheirGroup)
{
    CMetadataManager& manager = Unbound();
    std::set<std::pair<int, std::string>> seen;
    for (int tag = 4; tag < 236; ++tag) {
        const MetadataField* field = manager.GetField(tag);
        EXPECT_FALSE(field->name.empty()) << tag;
        EXPECT_TRUE(seen.insert({manager.GetEntry(tag).group, field->name}).second) << tag << " " << field->name;
        EXPECT_EQ(manager.GetFieldByName(manager.GetGroup(manager.GetEntry(tag).group).name, field->name), tag);
    }
}

TEST_F(MetadataFieldTable, WithoutCatalogueEveryFieldIsTextAndOnlyTheComputedTextsHaveALimit)
{
    CMetadataManager& manager = Unbound();
    const std::set<int> limited = {6, 7, 9, 30, 31, 32, 33};
    for (int tag = 0; tag < 236; ++tag) {
        EXPECT_EQ(manager.GetFieldType(tag), 5) << tag;
        EXPECT_EQ(manager.GetField(tag)->textLimit, limited.count(tag) ? 80 : 0) << tag;
        std::int64_t id = -1;
        manager.GetDatabaseFieldID(tag, &id);
        EXPECT_EQ(id, 0);
    }
}

TEST_F(MetadataFieldTable, NamesAreLookedUpExactly)
{
    CMetadataManager& manager = Unbound();
    EXPECT_EQ(manager.GetGroupByName(""), -1) << "the root is stored as -1";
    std::string name;
    manager.GetGroupName(3, &name);
    EXPECT_EQ(manager.GetGroupByName(name), 3);
    EXPECT_EQ(manager.GetGroupByName(name + " "), -1);
    std::string file, exifFile;
    manager.GetGroupName(1, &file);
    manager.GetGroupName(6, &exifFile);
    EXPECT_EQ(manager.GetFieldByName(file, manager.GetField(4)->name), 4);
    EXPECT_EQ(manager.GetFieldByName(exifFile, manager.GetField(4)->name), -1) << "the group must match too";
    EXPECT_EQ(manager.GetFieldByName("", ""), -1);
}

TEST_F(MetadataFieldTable, FieldTreesKeepGroupsWhoseFieldsAllMissTheMask)
{
    CMetadataManager& manager = Unbound();
    MetadataFieldTree tree;
    manager.BuildFieldTree(&tree, 2, nullptr, 0, 0, nullptr);
    ASSERT_EQ(tree.GetRoot()->children.size(), 1u);
    const auto& top = *tree.GetRoot()->children[0];
    EXPECT_EQ(top.table, nullptr) << "the root group has no table";
    ASSERT_EQ(top.children.size(), 5u);
    for (int group : {1, 2, 3}) {
        const DataManager::MetadataFieldTable* table = tree.FindTable(group);
        ASSERT_NE(table, nullptr) << group;
        EXPECT_EQ(table->GetCount(), 0) << "no field of group " << group << " is in the properties dialog";
    }
    const DataManager::MetadataFieldTable* camera = tree.FindTable(7);
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->FindField(41), nullptr);
    EXPECT_NE(tree.FindField(8, 54), nullptr);
    EXPECT_EQ(tree.FindField(8, 41), nullptr);
    EXPECT_EQ(tree.FindTable(10), nullptr) << "a group without fields or children has a node but no table";

    MetadataFieldTree all;
    manager.BuildFieldTree(&all, 0, nullptr, 0, 1, nullptr);
    ASSERT_NE(all.FindTable(1), nullptr);
    EXPECT_EQ(all.FindTable(1)->GetCount(), 13) << "mask 0 keeps every field";
}

TEST_F(MetadataFieldTable, FieldTreesOfChosenGroupsHangTheRestUnderTheRoot)
{
    dmtest::MetadataContext bound;
    dmtest::AddGroups(bound.catalogue);
    CMetadataManager& manager = bound.Manager();
    MetadataFieldTree tree;
    const std::int64_t ids[] = {107, 108};
    manager.BuildFieldTree(&tree, 4, ids, 2, 4, nullptr);
    EXPECT_EQ(tree.FindTable(4), nullptr);
    ASSERT_NE(tree.FindTable(7), nullptr);
    ASSERT_NE(tree.FindTable(8), nullptr);
    EXPECT_EQ(tree.FindTable(9), nullptr);
    EXPECT_NE(tree.FindField(8, 54), nullptr);
    // The chosen groups hang at the top, beside the empty nodes of the groups without fields
    // (10 and 11).
    EXPECT_EQ(tree.GetRoot()->children.size(), 4u);
}

TEST_F(MetadataFieldTable, BindingTakesTheCataloguesIdsTypesAndLists)
{
    dmtest::MetadataContext bound;
    dmtest::AddGroups(bound.catalogue);
    bound.catalogue.SetField(38, 5038, 4);
    bound.catalogue.SetField(21, 5021, 0);
    bound.catalogue.SetField(22, 5022, 9, 901);
    bound.catalogue.SetField(28, 5028, 8, 900);
    bound.catalogue.AddLookupItem(900, "1195787852", "Old JPEG");
    bound.plugIns.decoders.push_back({"IDP_Std.zpm", true, {dmtest::Format("PNG", "PNG Image", "PNG")}});
    CMetadataManager& manager = bound.Manager();

    EXPECT_EQ(manager.GetField(38)->editorKind, 1) << "a date field gets the date editor";
    EXPECT_EQ(manager.GetField(38)->textLimit, 0);
    EXPECT_EQ(manager.GetFieldType(21), 0);
    std::int64_t id = 0;
    manager.GetDatabaseFieldID(21, &id);
    EXPECT_EQ(id, 5021);
    manager.GetGroupDatabaseID(17, &id);
    EXPECT_EQ(id, 117);
    manager.GetGroupDatabaseID(0, &id);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(manager.GetField(22)->lookupItems, nullptr) << "only type 8 keeps its items";
    EXPECT_EQ(manager.GetField(22)->lookupListId, 901);

    CDBLookupListItemRec item;
    ASSERT_TRUE(manager.GetImageTypeItemByCode(static_cast<int>(dmtest::Code("PNG")), &item))
        << "types registered while binding are loaded";
    EXPECT_EQ(item.value, "PNG Image");
    CDBLookupListItemRec same;
    ASSERT_TRUE(manager.GetImageTypeItem(item.itemId, &same));
    EXPECT_EQ(same.value, "PNG Image");
    EXPECT_TRUE(manager.GetImageTypeItemByCode(1195787852, &item));
    EXPECT_FALSE(manager.GetImageTypeItemByCode(7, &item));

    const MetadataField* field = bound.context.GetMetadataField(3, 28);
    EXPECT_EQ(field, manager.GetField(28)) << "the context answers the manager's fields";
    EXPECT_TRUE(bound.context.IsMediaFormatCode(dmtest::Code("PNG")) == false);
}

TEST_F(MetadataFieldTable, KeywordListOperationsGoToTheCatalogue)
{
    dmtest::MetadataContext bound;
    bound.catalogue.SetField(22, 5022, 9, 901);
    CMetadataManager& manager = bound.Manager();
    std::int64_t itemId = 0;
    EXPECT_EQ(manager.AddLookupListItem("Sea", &itemId), 1);
    EXPECT_GT(itemId, 0);
    EXPECT_EQ(manager.RenameLookupListItem(itemId, "Ocean"), 1);
    std::vector<CDBLookupListItemRec> items;
    EXPECT_TRUE(manager.GetLookupListItems(&items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].key, "Ocean");
    EXPECT_EQ(items[0].value, "Ocean");
    EXPECT_TRUE(manager.DeleteLookupListItem(itemId));
    EXPECT_TRUE(bound.catalogue.LookupItems(901).empty());
}

TEST_F(MetadataFieldTable, ExifFormatsAreWholeFourByteCodes)
{
    const struct {
        DWORD code;
        bool exif;
    } cases[] = {{dmtest::Code("JPG"), true},
                 {dmtest::Code("JPG") | 0x20000000u, false},
                 {dmtest::Code("TIFF"), true},
                 {dmtest::Code("CRAW"), true},
                 {dmtest::Code("PNG"), false},
                 {0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CMetadataManager::IsExifFormat(c.code), c.exif) << std::hex << c.code;
}

TEST_F(MetadataFieldTable, TheExifIndexFindsEveryRowAndIsSharedSafelyBetweenThreads)
{
    std::vector<std::thread> threads;
    std::vector<int> found(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &found] {
            if (t % 2 == 0) {
                CMetadataManager manager(nullptr, nullptr, nullptr);
                manager.Build();
            }
            std::int32_t tag = 0;
            found[static_cast<std::size_t>(t)] = DataManager::FindFieldByExifTag(0x829A, &tag) ? tag : -2;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(found, (std::vector<int>{54, 54, 54, 54}));
    std::size_t count = 0;
    const DataManager::ExifRow* rows = DataManager::ExifRows(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t tag = -5;
        EXPECT_TRUE(DataManager::FindFieldByExifTag(rows[i].exifTag, &tag));
        EXPECT_EQ(tag, rows[i].tag);
    }
    std::int32_t tag = 0;
    EXPECT_FALSE(DataManager::FindFieldByExifTag(0x1234, &tag));
    EXPECT_EQ(tag, -1);
    EXPECT_EQ(DataManager::GetExifRow(0xF108)->tag, 156);
    std::size_t tables = 0;
    const DataManager::MakerNoteTable* makers = DataManager::MakerNoteTables(tables);
    EXPECT_TRUE(DataManager::FindMakerNoteField(makers[0].rows, makers[0].count,
                                                DataManager::MetadataString(35402), &tag));
    EXPECT_EQ(tag, 184);
    EXPECT_FALSE(DataManager::FindMakerNoteField(makers[0].rows, makers[0].count, "none", &tag));
}

TEST_F(MetadataFieldTable, ViewListsTakeTheFieldsOfTheirViewBit)
{
    CMetadataManager& manager = Unbound();
    Table<ColumnInfo> columns;
    columns.SetOwnsItems(true);
    manager.AddColumnInfos(columns);
    std::vector<std::vector<int>> got;
    for (std::int32_t i = 0; i < columns.GetCount(); ++i)
        got.push_back({columns[i]->tag, columns[i]->group, columns[i]->count});
    EXPECT_EQ(got, (std::vector<std::vector<int>>{
                       {4, 1, 0}, {9, 1, 1}, {10, 1, 11}, {19, 2, 5}, {21, 2, 30}, {28, 3, 2}, {31, 3, 4}}));
    Table<CTilesInfo> tiles, thumbnails;
    tiles.SetOwnsItems(true);
    thumbnails.SetOwnsItems(true);
    manager.AddTileInfos(tiles);
    manager.AddThumbnailInfos(thumbnails);
    EXPECT_EQ(tiles.GetCount(), 5);
    EXPECT_EQ(thumbnails.GetCount(), 3);
    DataManager::IntList sources;
    EXPECT_TRUE(CMetadataManager::GetSourceFields(31, &sources));
    EXPECT_EQ(sources, (DataManager::IntList{26, 29, 24, 27}));
    EXPECT_FALSE(CMetadataManager::GetSourceFields(8, &sources));
}

} // namespace
