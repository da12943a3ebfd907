#include "catalogue/operations/LookupListInterface.h"
#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/LookupValueTables.h"

#include <functional>
#include <string>
#include <vector>

namespace cataloguetest {
namespace {

class LookupListInterfaceTest : public InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        ASSERT_NE(connection->GetLookupListInterface(), nullptr);
        keywords = ListNamed("Keyword");
        ratings = ListNamed("Rating");
    }

    CDBLookupListInterface& lists() { return *connection->GetLookupListInterface(); }

    std::int64_t ListNamed(const char* name)
    {
        CDBLookupListRec list;
        EXPECT_EQ(catalog().LookupList().FindByName(name, list), DB_STATUS_SUCCESS) << name;
        return list.listId;
    }

    std::int64_t AddList(const std::string& name)
    {
        CDBLookupListRec list;
        list.name = name;
        EXPECT_EQ(lists().AddLookupList(&list), DB_STATUS_SUCCESS) << name;
        return list.listId;
    }

    CDBLookupListItemRec AddItem(std::int64_t listId, const std::string& key, const std::string& value,
                                 int expected = DB_STATUS_SUCCESS)
    {
        CDBLookupListItemRec item;
        item.listId = listId;
        item.key = key;
        item.value = value;
        EXPECT_EQ(lists().AddLookupListItem(&item), expected) << value;
        return item;
    }

    std::int32_t ItemCount(std::int64_t listId)
    {
        LookupListItemRecCollection items;
        EXPECT_EQ(lists().GetLookupListItemList(listId, &items), DB_STATUS_SUCCESS);
        return items.GetCount();
    }

    std::int64_t keywords = 0;
    std::int64_t ratings = 0;
};

TEST_F(LookupListInterfaceTest, KeysAreGeneratedOrMustBeNewAsTheListSays)
{
    const CDBLookupListItemRec first = AddItem(keywords, "k", "Beach");
    const CDBLookupListItemRec second = AddItem(keywords, "k", "Sea");
    CDBLookupListItemRec read;
    ASSERT_EQ(lists().GetLookupListItemInfo(first.itemId, &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.key, std::to_string(first.itemId));
    ASSERT_EQ(lists().GetLookupListItemInfo(second.itemId, &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.key, std::to_string(second.itemId));

    const std::int32_t ratingCount = ItemCount(ratings);
    AddItem(ratings, "3", "Three again", DB_STATUS_ALREADY_EXISTS);
    const CDBLookupListItemRec six = AddItem(ratings, " 6 ", "Rating 6");
    ASSERT_EQ(lists().GetLookupListItemInfo(six.itemId, &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.key, "6");
    EXPECT_EQ(ItemCount(ratings), ratingCount + 1);

    // The caller's key whatever the list.
    CDBLookupListItemRec kept;
    kept.listId = keywords;
    kept.key = "old-7";
    kept.value = "Converted";
    ASSERT_EQ(lists().AddLookupListItemRec(&kept), DB_STATUS_SUCCESS);
    ASSERT_EQ(lists().GetLookupListItemInfo(kept.itemId, &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.key, "old-7");
    EXPECT_EQ(lists().AddLookupListItemRec(&kept), DB_STATUS_ALREADY_EXISTS);
}

TEST_F(LookupListInterfaceTest, ItemForAMissingListIsRefused)
{
    const std::int32_t before = ItemCount(4242);
    AddItem(4242, "k", "Lost", DB_STATUS_NOT_FOUND);
    EXPECT_EQ(ItemCount(4242), before);
    EXPECT_EQ(lists().AddLookupListItem(nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(lists().AddLookupListItemRec(nullptr), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(LookupListInterfaceTest, ListIsDeletedOnlyWithoutItemsAndFields)
{
    const std::int64_t colours = AddList("Colours");
    const CDBLookupListItemRec red = AddItem(colours, "R", "Red");
    TakeRecordedQueries();
    EXPECT_EQ(lists().DeleteLookupList(colours), DB_STATUS_IN_USE);
    EXPECT_GT(ExpectQueriesFromTags(), 0);
    ASSERT_EQ(lists().DeleteLookupListItem(red.itemId), DB_STATUS_SUCCESS);
    EXPECT_EQ(lists().DeleteLookupListItem(red.itemId), DB_STATUS_NOT_FOUND);
    TakeRecordedQueries();
    ASSERT_EQ(lists().DeleteLookupList(colours), DB_STATUS_SUCCESS);
    EXPECT_GT(ExpectQueriesFromTags(), 0);
    EXPECT_EQ(lists().DeleteLookupList(colours), DB_STATUS_NOT_FOUND);

    const std::int64_t used = AddList("Used");
    CDBFieldSetFieldRec field;
    field.displayName = "Colour";
    field.lookupListId = used;
    field.dataType = 5;
    field.size = 40;
    ASSERT_EQ(catalog().FieldSetField().AddRecord(field, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(lists().DeleteLookupList(used), DB_STATUS_IN_USE);
    LookupListRecCollection all;
    ASSERT_EQ(lists().GetLookupListList(&all), DB_STATUS_SUCCESS);
    EXPECT_NE(all.Find(used), nullptr);
    EXPECT_EQ(all.Find(colours), nullptr);
}

TEST_F(LookupListInterfaceTest, DeletingAnItemDeletesTheValuesThatNameIt)
{
    const std::int64_t pictures = Folder(AddRoot("/media/pictures"), "/A");
    const std::int64_t asset = Asset(pictures, "a.jpg").assetId;
    const CDBLookupListItemRec beach = AddItem(keywords, "", "Beach");
    const CDBLookupListItemRec sea = AddItem(keywords, "", "Sea");
    const std::int64_t field = 77;
    CDBLookupValueItemTable& values = catalog().LookupValueItem();
    ASSERT_EQ(values.AddRecord(asset, field, beach.itemId), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.AddRecord(asset, field, sea.itemId), DB_STATUS_SUCCESS);

    ASSERT_EQ(lists().DeleteLookupListItem(beach.itemId), DB_STATUS_SUCCESS);
    int has = 1;
    ASSERT_EQ(values.HasItemValue(asset, field, beach.itemId, has), DB_STATUS_SUCCESS);
    EXPECT_EQ(has, 0);
    ASSERT_EQ(values.HasItemValue(asset, field, sea.itemId, has), DB_STATUS_SUCCESS);
    EXPECT_EQ(has, 1);
}

TEST_F(LookupListInterfaceTest, KeyLookUpIsExact)
{
    const CDBLookupListItemRec item = AddItem(ratings, "987", "Answer");
    std::int64_t found = 0;
    EXPECT_EQ(lists().GetLookupListItemIDByKey(ratings, "987", &found), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, item.itemId);
    EXPECT_EQ(lists().GetLookupListItemIDByKey(ratings, "98", &found), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(lists().GetLookupListItemIDByKey(keywords, "987", &found), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(lists().GetLookupListItemIDByKey(0, "987", &found), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(lists().GetLookupListItemIDByKey(ratings, nullptr, &found), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(LookupListInterfaceTest, EditsRewriteListsAndItems)
{
    const std::int64_t colours = AddList("Colours");
    LookupListRecCollection all;
    ASSERT_EQ(lists().GetLookupListList(&all), DB_STATUS_SUCCESS);
    CDBLookupListRec list = *all.Find(colours);
    list.valueName = "Colour";
    ASSERT_EQ(lists().EditLookupList(&list), DB_STATUS_SUCCESS);

    CDBLookupListItemRec red = AddItem(colours, "R", "Red");
    ASSERT_EQ(lists().GetLookupListItemInfo(red.itemId, &red), DB_STATUS_SUCCESS);
    red.value = "Crimson";
    ASSERT_EQ(lists().EditLookupListItem(&red), DB_STATUS_SUCCESS);
    CDBLookupListItemRec read;
    ASSERT_EQ(lists().GetLookupListItemInfo(red.itemId, &read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.value, "Crimson");
    EXPECT_EQ(lists().EditLookupList(nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(lists().EditLookupListItem(nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(lists().GetLookupListList(nullptr), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(lists().GetLookupListItemList(colours, nullptr), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(LookupListInterfaceTest, ReadOnlyConnectionReadsButWritesNothing)
{
    const std::int64_t colours = AddList("Colours");
    const CDBLookupListItemRec red = AddItem(colours, "R", "Red");
    auto reader = Connect(DB_MODE_READ_ONLY);
    CDBLookupListInterface& readOnly = *reader->GetLookupListInterface();
    LookupListItemRecCollection items;
    EXPECT_EQ(readOnly.GetLookupListItemList(colours, &items), DB_STATUS_SUCCESS);
    EXPECT_EQ(items.GetCount(), 1);
    std::int64_t found = 0;
    EXPECT_EQ(readOnly.GetLookupListItemIDByKey(colours, "R", &found), DB_STATUS_SUCCESS);

    CDBLookupListRec list;
    list.listId = colours;
    CDBLookupListItemRec item = red;
    const std::vector<std::function<int()>> writes = {
        [&] { return readOnly.AddLookupList(&list); },
        [&] { return readOnly.EditLookupList(&list); },
        [&] { return readOnly.DeleteLookupList(colours); },
        [&] { return readOnly.AddLookupListItem(&item); },
        [&] { return readOnly.EditLookupListItem(&item); },
        [&] { return readOnly.DeleteLookupListItem(red.itemId); },
        [&] { return readOnly.AddLookupListItemRec(&item); },
    };
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i](), DB_STATUS_READ_ONLY) << "write " << i;
    // The connection is still there and the item too.
    EXPECT_EQ(reader->IsConnected(), 1);
    EXPECT_EQ(ItemCount(colours), 1);
}

} // namespace
} // namespace cataloguetest
