// The lookup lists: a new catalogue's lists as the Asset table makes them and the camera-field
// lists filled from the string table, finding items by key and by value (quotes and whole keys
// included), adding, editing, importing and exporting items, the merge of another catalogue's
// lists, and what other readers of the format see.

#include "catalogue/tables/LookupListTables.h"
#include "catalogue/tables/ExifLists.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/tests/AssetFixture.h"

#include <map>
#include <utility>

namespace tabletest {
namespace {

// The camera-field lists of a new catalogue: each list's name and its (key, value) items in the
// order they are added.
struct ExpectedList {
    const char* name;
    std::vector<std::pair<std::string, std::string>> items;
};

const std::vector<ExpectedList>& CameraLists()
{
    static const std::vector<ExpectedList> lists = {
    {"方向", {{"1", "上左"}, {"2", "上右"}, {"3", "下右"}, {"4", "下左"}, {"5", "左上"}, {"6", "右上"}, {"7", "右下"}, {"8", "左下"}}},
    {"解析度單元", {{"2", "英吋"}, {"3", "釐米"}}},
    {"YCbCr 位置", {{"1", "中央"}, {"2", "兩邊"}}},
    {"曝光程式", {{"0", "未定義"}, {"1", "手動"}, {"2", "常規程式"}, {"3", "光圈優先"}, {"4", "快門優先"}, {"5", "創意程式"}, {"6", "動作程式"}, {"7", "豎拍模式"}, {"8", "橫拍模式"}}},
    {"測光模式", {{"0", "未知"}, {"1", "平均"}, {"2", "平均中央為主"}, {"3", "點"}, {"4", "多點"}, {"5", "模式"}, {"6", "部分"}, {"255", "其他"}}},
    {"光源", {{"0", "未知"}, {"1", "日光"}, {"2", "螢光燈"}, {"3", "鎢光"}, {"4", "閃光燈"}, {"9", "晴天"}, {"10", "多雲"}, {"11", "陰影"}, {"12", "日光螢光"}, {"13", "白螢光"}, {"14", "冷白螢光"}, {"15", "白螢光"}, {"17", "標準光線 A"}, {"18", "標準光線 B"}, {"19", "標準光線 C"}, {"20", "D55"}, {"21", "D65"}, {"22", "D75"}, {"23", "D50"}, {"24", "ISO 工作間鎢光"}, {"255", "其他"}}},
    {"閃光燈", {{"0", "未閃光"}, {"1", "已閃光"}, {"5", "未偵測到反光"}, {"7", "偵測到反光"}, {"13", "已閃光，強制閃光模式，未偵測到反光"}, {"15", "已閃光，強制閃光模式，已偵測到反光"}, {"16", "未閃光，強制閃光模式"}, {"24", "未閃光，自動模式"}, {"25", "已閃光，自動模式"}, {"29", "已閃光，自動模式，未偵測到反光"}, {"31", "已閃光，自動模式，已偵測到反光"}, {"32", "無閃光功能"}, {"65", "已閃光，消除紅眼模式"}, {"69", "已閃光，消除紅眼模式，未偵測到反光"}, {"71", "已閃光，消除紅眼模式，已偵測到反光"}, {"73", "已閃光，強制閃光模式，消除紅眼模式"}, {"77", "已閃光，強制閃光模式，消除紅眼模式，未偵測到反光"}, {"79", "已閃光，強制閃光模式，消除紅眼模式，已偵測到反光"}, {"89", "已閃光，自動模式，消除紅眼模式"}, {"93", "已閃光，自動模式，未偵測到反光，消除紅眼模式"}, {"95", "已閃光，自動模式，已偵測到反光，消除紅眼模式"}}},
    {"色彩空間", {{"1", "sRGB"}, {"65535", "未校準"}}},
    {"焦平面解析度單元", {{"2", "英吋"}}},
    {"感光方式", {{"1", "未定義"}, {"2", "單芯色彩區域測感器"}, {"3", "雙芯色彩區域測感器"}, {"4", "三芯色彩區域測感器"}, {"5", "彩色順序區域測感器"}, {"7", "三線測感器"}, {"8", "彩色順序線性測感器"}}},
    {"檔案來源", {{"3", "DSC"}}},
    {"場景類型", {{"1", "一個直接拍攝的圖像"}}},
    {"自訂修正", {{"0", "正常程序"}, {"1", "自訂程序"}}},
    {"曝光模式", {{"0", "自動曝光"}, {"1", "手動曝光"}, {"2", "自動包圍式曝光"}}},
    {"白平衡", {{"0", "自動白平衡"}, {"1", "手動白平衡"}}},
    {"場景捕捉類型", {{"0", "標準"}, {"1", "橫排"}, {"2", "直排"}, {"3", "夜景"}}},
    {"補償控制", {{"0", "無"}, {"1", "高位少量補償"}, {"2", "高位大量補償"}, {"3", "低位少量補償"}, {"4", "低位大量補償"}}},
    {"對比度", {{"0", "正常"}, {"1", "柔和"}, {"2", "清晰"}}},
    {"濃度", {{"0", "正常"}, {"1", "低濃度"}, {"2", "高濃度"}}},
    {"清晰", {{"0", "正常"}, {"1", "柔和"}, {"2", "清晰"}}},
    {"主體距離範圍", {{"0", "未知"}, {"1", "微距"}, {"2", "近景"}, {"3", "遠景"}}},
    {"GPS 緯度參照", {{"N", "北緯"}, {"S", "南緯"}}},
    {"GPS 經度參照", {{"E", "東經"}, {"W", "西經"}}},
    {"GPS 海拔高度參照", {{"0", "海平面"}, {"1", "海平面參照 (負值)"}}},
    {"GPS 狀態", {{"A", "步進測量"}, {"V", "協同測量"}}},
    {"GPS 測量模式", {{"2", "2 維測量"}, {"3", "3 維測量"}}},
    {"GPS速度參照", {{"K", "每小時公里數"}, {"M", "每小時英里數"}, {"N", "節"}}},
    {"GPS 軌道參照", {{"T", "實際方向"}, {"M", "磁場方向"}}},
    {"GPS 圖像方向參照", {{"T", "實際方向"}, {"M", "磁場方向"}}},
    {"GPS 目的地緯度參照", {{"N", "北緯"}, {"S", "南緯"}}},
    {"GPS 目的地經度參照", {{"E", "東經"}, {"W", "西經"}}},
    {"GPS 目的地方位參照", {{"T", "實際方向"}, {"M", "磁場方向"}}},
    {"GPS 目的地距離參照", {{"K", "公里"}, {"M", "英里"}, {"N", "節"}}},
    };
    return lists;
}

// A connection with both lookup tables created, open and given to the connection by kind.
struct LookupTables {
    explicit LookupTables(TestConnection& c) : lists(&c), items(&c)
    {
        c.SetTable(DBTableKind::LookupList, &lists);
        c.SetTable(DBTableKind::LookupListItem, &items);
    }
    void CreateAndOpen()
    {
        ASSERT_EQ(lists.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(items.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(lists.Open(0), DB_STATUS_SUCCESS);
        ASSERT_EQ(items.Open(0), DB_STATUS_SUCCESS);
    }
    std::vector<CDBLookupListItemRec> Items(std::int64_t listId)
    {
        LookupListItemRecCollection found(true);
        EXPECT_EQ(items.GetRecordList(listId, found), DB_STATUS_SUCCESS);
        std::vector<CDBLookupListItemRec> out;
        for (std::int32_t i = 0; i < found.GetCount(); ++i)
            out.push_back(*found.GetAt(i));
        return out;
    }
    std::vector<std::pair<std::string, std::string>> Pairs(std::int64_t listId)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const CDBLookupListItemRec& item : Items(listId))
            out.emplace_back(item.key, item.value);
        return out;
    }

    CDBLookupListTable lists;
    CDBLookupListItemTable items;
};

class LookupListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tables.CreateAndOpen();
        TakeRecordedQueries();
    }

    std::int64_t List(const char* name)
    {
        std::int64_t id = 0;
        EXPECT_EQ(tables.lists.CreateNamedList(name, id), DB_STATUS_SUCCESS);
        return id;
    }

    std::int64_t Item(std::int64_t listId, const std::string& key, const std::string& value, int generate = 0)
    {
        CDBLookupListItemRec item;
        item.listId = listId;
        item.key = key;
        item.value = value;
        EXPECT_EQ(tables.items.AddRecord(generate, item), DB_STATUS_SUCCESS) << key;
        return item.itemId;
    }

    TestConnection connection;
    LookupTables tables{connection};
};

TEST(NewCatalogueLists, TheAssetTableMakesThemAndTheCameraListsAreFilled)
{
    TestConnection connection;
    LookupTables lookup(connection);
    ASSERT_EQ(lookup.lists.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(lookup.items.Create(), DB_STATUS_SUCCESS);
    AssetCatalogueDouble neighbours(&connection);
    neighbours.lookupList = &lookup.lists;
    neighbours.lookupListItem = &lookup.items;
    CatalogueTables tables(connection, neighbours);
    tables.CreateNew(); // the creators open the tables they need

    struct First {
        std::int64_t id;
        const char* name;
        const char* keyName;
        BYTE isKeyHd, isKeyAt;
    } firsts[] = {{1, "ImageType", "ImageTypeKey", 255, 255}, {2, "Rating", "RatingKey", 1, 255},
                  {3, "Keyword", "KeywordKey", 1, 1}};
    for (const First& f : firsts) {
        CDBLookupListRec list;
        ASSERT_EQ(lookup.lists.GetRecordByID(f.id, list), DB_STATUS_SUCCESS) << f.name;
        EXPECT_EQ(list.name, f.name);
        EXPECT_EQ(list.keyName, f.keyName);
        EXPECT_EQ(list.valueName, std::string(f.name) + "Value");
        EXPECT_EQ(list.isKeyHd, f.isKeyHd) << f.name;
        EXPECT_EQ(list.isKeyAt, f.isKeyAt) << f.name;
    }
    EXPECT_EQ(lookup.Pairs(2), (std::vector<std::pair<std::string, std::string>>{{"0", "Unrated"},
                                                                                 {"1", "Rating 1"},
                                                                                 {"2", "Rating 2"},
                                                                                 {"3", "Rating 3"},
                                                                                 {"4", "Rating 4"},
                                                                                 {"5", "Rating 5"}}));
    CDBLookupListRec media;
    EXPECT_EQ(lookup.lists.FindByName("MediaType", media), DB_STATUS_SUCCESS);

    ASSERT_EQ(lookup.items.AddDefaultRecords(), DB_STATUS_SUCCESS);
    std::size_t total = 0;
    for (const ExpectedList& expected : CameraLists()) {
        CDBLookupListRec list;
        ASSERT_EQ(lookup.lists.FindByName(expected.name, list), DB_STATUS_SUCCESS) << expected.name;
        EXPECT_EQ(list.keyName, std::string(expected.name) + "Key");
        EXPECT_EQ(lookup.Pairs(list.listId), expected.items) << expected.name;
        total += expected.items.size();
    }
    EXPECT_EQ(CameraLists().size(), 33u);
    EXPECT_EQ(total, 138u);
}

TEST_F(LookupListTest, AFailingItemLeavesTheOthersAndAMissingListEndsTheFill)
{
    std::size_t count = 0;
    const ExifList* exif = ExifLists(count);
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(List(ExifListText(exif[i].nameId).c_str()));
    // Orientation's key 3 is there already: its add fails, the keys after it still come.
    Item(ids[0], "3", "mine");
    ASSERT_EQ(tables.items.FillExifLists(), DB_STATUS_SUCCESS);
    std::vector<std::pair<std::string, std::string>> orientation = tables.Pairs(ids[0]);
    ASSERT_EQ(orientation.size(), 8u);
    EXPECT_EQ(orientation[0], (std::pair<std::string, std::string>{"3", "mine"}));
    EXPECT_EQ(orientation[7], (std::pair<std::string, std::string>{"8", "左下"}));
    EXPECT_EQ(tables.Items(ids[1]).size(), 2u);

    // Without the lists the fill stops at the first one.
    TestConnection other;
    LookupTables empty(other);
    empty.CreateAndOpen();
    EXPECT_EQ(empty.items.FillExifLists(), DB_STATUS_NOT_FOUND);
}

TEST_F(LookupListTest, GeneratedAndGivenKeys)
{
    const std::int64_t list = List("Things");
    CDBLookupListItemRec generated;
    generated.listId = list;
    generated.key = "caller's";
    generated.value = "v";
    ASSERT_EQ(tables.items.AddRecord(1, generated), DB_STATUS_SUCCESS);
    EXPECT_EQ(generated.key, "caller's");
    CDBLookupListItemRec stored;
    ASSERT_EQ(tables.items.GetRecordByID(generated.itemId, stored), DB_STATUS_SUCCESS);
    EXPECT_EQ(stored.key, std::to_string(generated.itemId));

    CDBLookupListItemRec given;
    given.listId = list;
    given.key = "  7\t";
    ASSERT_EQ(tables.items.AddRecord(0, given), DB_STATUS_SUCCESS);
    EXPECT_EQ(given.key, "7");
    ASSERT_EQ(tables.items.GetRecordByID(given.itemId, stored), DB_STATUS_SUCCESS);
    EXPECT_EQ(stored.key, "7");

    struct Case {
        const char* key;
        int status;
    } cases[] = {{"7", DB_STATUS_ALREADY_EXISTS}, {" 7 ", DB_STATUS_ALREADY_EXISTS}, {"20", DB_STATUS_SUCCESS},
                 {"2", DB_STATUS_SUCCESS},        {"20", DB_STATUS_ALREADY_EXISTS}, {"a\"b", DB_STATUS_SUCCESS},
                 {"it's", DB_STATUS_SUCCESS},     {"a\"b", DB_STATUS_ALREADY_EXISTS}};
    for (const Case& c : cases) {
        CDBLookupListItemRec item;
        item.listId = list;
        item.key = c.key;
        EXPECT_EQ(tables.items.AddRecord(0, item), c.status) << c.key;
    }
    CDBLookupListItemRec orphan;
    orphan.listId = 99;
    orphan.key = "x";
    EXPECT_EQ(tables.items.AddRecord(0, orphan), DB_STATUS_REFERENCE_MISSING);
    EXPECT_EQ(connection.lastEngineError, 0);
}

TEST_F(LookupListTest, ItemsAreFoundByWholeKeyAndByValueWithoutCase)
{
    const std::int64_t list = List("Things");
    const std::int64_t other = List("Others");
    const std::int64_t ten = Item(list, "10", "ABC");
    const std::int64_t quoted = Item(list, "say \"hi\"", "it's");
    Item(other, "1", "abc");

    std::int64_t id = 0;
    EXPECT_EQ(tables.items.GetItemIDByKey(list, "1", id), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(tables.items.GetItemIDByKey(list, "10", id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, ten);
    EXPECT_EQ(tables.items.GetItemIDByKey(list, "say \"hi\"", id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, quoted);
    EXPECT_EQ(tables.items.FindItemByKey(list, "say \"hi\"", id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, quoted);

    EXPECT_EQ(tables.items.FindByValueNoCase(list, "abc", id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, ten);
    EXPECT_EQ(tables.items.FindByValueNoCase(list, "IT'S", id), DB_STATUS_SUCCESS);
    EXPECT_EQ(id, quoted);
    EXPECT_EQ(tables.items.FindByValueNoCase(list, "ab", id), DB_STATUS_NOT_FOUND);
    int found = 0;
    EXPECT_EQ(tables.items.FindByValueWalk(list, "abc", found, id), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(id, ten);
    EXPECT_EQ(tables.items.FindByValueWalk(list, "ab", found, id), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 0);

    // A deleted item is found by nothing.
    ASSERT_EQ(tables.items.DeleteByID(ten), DB_STATUS_SUCCESS);
    EXPECT_EQ(tables.items.GetItemIDByKey(list, "10", id), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(tables.items.FindByValueNoCase(list, "abc", id), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(tables.items.FindByValueWalk(list, "abc", found, id), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(connection.lastEngineError, 0);
}

TEST_F(LookupListTest, ListsAreFoundByTheirExactName)
{
    List("Rating");
    const std::int64_t quoted = List("The \"best\"");
    CDBLookupListRec list;
    EXPECT_EQ(tables.lists.FindByName("rating", list), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(tables.lists.FindByName("Rat", list), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(tables.lists.FindByName("The \"best\"", list), DB_STATUS_SUCCESS);
    EXPECT_EQ(list.listId, quoted);
    EXPECT_EQ(list.keyName, "The \"best\"Key");
    EXPECT_EQ(list.isKeyHd, 1);
    EXPECT_EQ(list.isKeyAt, 255);
    EXPECT_EQ(connection.lastEngineError, 0);
}

TEST_F(LookupListTest, EditsAreRefusedForRowsChangedSinceTheyWereRead)
{
    const std::int64_t listId = List("Things");
    CDBLookupListRec first, second;
    ASSERT_EQ(tables.lists.GetRecordByID(listId, first), DB_STATUS_SUCCESS);
    second = first;
    // Time stamps count whole milliseconds: the edit comes in a later one than the add.
    const DBFileTime added = first.TS;
    for (DBFileTime now; now.SetToNow(), now.Compare(added) <= 0;) {
    }
    first.valueName = "Shown";
    ASSERT_EQ(tables.lists.EditRecord(first), DB_STATUS_SUCCESS);
    second.name = "Lost";
    EXPECT_EQ(tables.lists.EditRecord(second), DB_STATUS_ROW_CHANGED);
    CDBLookupListRec now;
    ASSERT_EQ(tables.lists.GetRecordByID(listId, now), DB_STATUS_SUCCESS);
    EXPECT_EQ(now.name, "Things");
    EXPECT_EQ(now.valueName, "Shown");
    // The record the edit gave back edits again.
    first.keyName = "K";
    EXPECT_EQ(tables.lists.EditRecord(first), DB_STATUS_SUCCESS);

    CDBLookupListItemRec a, b;
    const std::int64_t itemId = Item(listId, "1", "one");
    ASSERT_EQ(tables.items.GetRecordByID(itemId, a), DB_STATUS_SUCCESS);
    b = a;
    for (DBFileTime now; now.SetToNow(), now.Compare(b.TS) <= 0;) {
    }
    a.value = "uno";
    ASSERT_EQ(tables.items.EditRecord(a), DB_STATUS_SUCCESS);
    EXPECT_EQ(tables.items.EditRecord(b), DB_STATUS_ROW_CHANGED);
    b.itemId = 999;
    EXPECT_EQ(tables.items.EditRecord(b), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(tables.Pairs(listId), (std::vector<std::pair<std::string, std::string>>{{"1", "uno"}}));
}

TEST_F(LookupListTest, AListWithLiveItemsIsInUse)
{
    const std::int64_t listId = List("Things");
    EXPECT_EQ(tables.items.CheckListHasNoItems(listId), DB_STATUS_SUCCESS);
    const std::int64_t itemId = Item(listId, "1", "one");
    EXPECT_EQ(tables.items.CheckListHasNoItems(listId), DB_STATUS_IN_USE);
    ASSERT_EQ(tables.items.DeleteByID(itemId), DB_STATUS_SUCCESS);
    EXPECT_EQ(tables.items.CheckListHasNoItems(listId), DB_STATUS_SUCCESS);

    LookupListRecCollection lists(true);
    ASSERT_EQ(tables.lists.GetRecordList(lists), DB_STATUS_SUCCESS);
    ASSERT_EQ(lists.GetCount(), 1);
    EXPECT_EQ(tables.lists.GetRecordList(lists), DB_STATUS_DUPLICATE_KEY);
}

// Counts the receiver's steps and refuses the one asked for.
struct Receiver : MaintenanceProgress {
    int AddMessage(const char*, int) override { return 1; }
    int Step(int) override { return ++steps == refuseAt ? 0 : 1; }
    int steps = 0;
    int refuseAt = 0;
};

TEST_F(LookupListTest, ImportAddsMissingValuesAndRenamesOnlyWhereAllowed)
{
    const std::int64_t list = List("Keyword");
    Item(list, "k1", "Sea");
    Item(list, "k2", "Sky");
    Receiver receiver;
    const std::vector<LookupImportEntry> entries = {
        {"Sea", std::string("Sky")},     // another item's value: nothing changes
        {"Sky", std::string("Heaven")},  // renamed
        {"Sand", std::nullopt},          // added, keyed by its id
    };
    ASSERT_EQ(tables.items.ImportItems(&receiver, entries, DB_IMPORT_KEEP_VALUES, list), DB_STATUS_SUCCESS);
    EXPECT_EQ(receiver.steps, 3);
    std::vector<CDBLookupListItemRec> kept = tables.Items(list);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].value, "Sky"); // option bit 0: no existing item changes
    EXPECT_EQ(kept[2].value, "Sand");
    EXPECT_EQ(kept[2].key, std::to_string(kept[2].itemId));

    ASSERT_EQ(tables.items.ImportItems(&receiver, entries, 0, list), DB_STATUS_SUCCESS);
    EXPECT_EQ(tables.Pairs(list), (std::vector<std::pair<std::string, std::string>>{
                                      {"k1", "Sea"}, {"k2", "Heaven"}, {kept[2].key, "Sand"}}));

    Receiver refusing;
    refusing.refuseAt = 2;
    EXPECT_EQ(tables.items.ImportItems(&refusing, {{"One", std::nullopt}, {"Two", std::nullopt}}, 0, list),
              DB_STATUS_CANCELLED);
    EXPECT_EQ(tables.Items(list).size(), 4u);
    EXPECT_EQ(tables.items.ImportItems(&refusing, {}, 0, list), DB_STATUS_SUCCESS);
}

struct Values : ILookupValueElement {
    void AppendValueChild(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

TEST_F(LookupListTest, TheKeywordExportHasOneChildPerValue)
{
    const std::int64_t list = List("Keyword");
    Item(list, "1", "Sea");
    const std::int64_t gone = Item(list, "2", "Gone");
    Item(list, "3", "Sky");
    ASSERT_EQ(tables.items.DeleteByID(gone), DB_STATUS_SUCCESS);
    Values element;
    ASSERT_EQ(tables.items.ExportValuesToXml(&element, list), DB_STATUS_SUCCESS);
    EXPECT_EQ(element.texts, (std::vector<std::string>{"Sea", "Sky"}));
}

TEST_F(LookupListTest, EveryListIdQueryIsAnsweredFromAnIndex)
{
    const std::int64_t list = List("Things");
    const std::int64_t itemId = Item(list, "1", "one");
    std::int64_t id = 0;
    int found = 0;
    tables.items.GetItemIDByKey(list, "1", id);
    tables.items.FindByKey(list, "2", found);
    tables.items.FindByValueNoCase(list, "ONE", id);
    tables.items.CheckListHasNoItems(list);
    tables.Items(list);
    tables.items.DeleteByID(itemId);
    std::vector<RecordedQuery> recorded = TakeRecordedQueries();
    ASSERT_GE(recorded.size(), 5u);
    for (const RecordedQuery& q : recorded) {
        if (q.query.find("LUL_ID = ") != std::string::npos) {
            EXPECT_EQ(q.optimizeable, 1) << q.query;
        }
    }
}

TEST_F(LookupListTest, AnotherCataloguesListsMergeByNameAndItsItemsByValue)
{
    const std::int64_t keywords = List("Keyword");
    Item(keywords, "1", "Sea");

    TestConnection otherConnection;
    LookupTables other(otherConnection);
    other.CreateAndOpen();
    std::int64_t otherOnly = 0, otherKeywords = 0;
    ASSERT_EQ(other.lists.CreateNamedList("Colours", otherOnly), DB_STATUS_SUCCESS);
    ASSERT_EQ(other.lists.CreateKeywordList(otherKeywords), DB_STATUS_SUCCESS);
    CDBLookupListItemRec item;
    for (auto [listId, key, value] : {std::tuple{otherKeywords, "9", "Sea"}, std::tuple{otherKeywords, "8", "Sky"},
                                      std::tuple{otherOnly, "r", "Red"}}) {
        item.listId = listId;
        item.key = key;
        item.value = value;
        ASSERT_EQ(other.items.AddRecord(0, item), DB_STATUS_SUCCESS);
    }

    ASSERT_EQ(tables.lists.MergeFromTable(&other.lists, 0, nullptr), DB_STATUS_SUCCESS);
    // Keyword matched by name takes the other list's flags; Colours is new.
    EXPECT_EQ(tables.lists.GetIdRemap().at(otherKeywords), keywords);
    const std::int64_t colours = tables.lists.GetIdRemap().at(otherOnly);
    EXPECT_NE(colours, keywords);
    CDBLookupListRec merged;
    ASSERT_EQ(tables.lists.GetRecordByID(keywords, merged), DB_STATUS_SUCCESS);
    EXPECT_EQ(merged.isKeyAt, 1);
    EXPECT_EQ(merged.name, "Keyword");

    ASSERT_EQ(tables.items.MergeFromTable(&other.items, 0, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(tables.Pairs(keywords),
              (std::vector<std::pair<std::string, std::string>>{{"1", "Sea"}, {"8", "Sky"}}));
    EXPECT_EQ(tables.Pairs(colours), (std::vector<std::pair<std::string, std::string>>{{"r", "Red"}}));
}

// dbfread takes the 8-byte 'B' columns for memos; these tables have no memo file to find.
const char* kDbfRead = R"(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='utf-8', ignore_missing_memofile=True):
    sys.stdout.write('\x1f'.join(str(r[f]).rstrip(' ') for f in sys.argv[2].split(',')) + '\x1e')
)";

TEST_F(LookupListTest, DbfreadReadsTheListsAndItemsBack)
{
    const std::int64_t list = List("方向");
    Item(list, "1", "上左");
    Item(list, "say \"hi\"", "it's");
    ASSERT_EQ(tables.lists.Flush(), DB_STATUS_SUCCESS);
    ASSERT_EQ(tables.items.Flush(), DB_STATUS_SUCCESS);
    testsupport::TempDir out("lumvex-lookup-readers");
    const std::string lists = testsupport::RunTool(
        {"/usr/bin/python3", "-c", kDbfRead, connection.Path("LookupList.dbf"), "LUL_ID,NAME,KEY_NAME,VALUE_NAME"}, "",
        out.file("lists.txt"));
    EXPECT_EQ(lists, "1.0\x1f方向\x1f方向Key\x1f方向Value\x1e");
    const std::string items = testsupport::RunTool(
        {"/usr/bin/python3", "-c", kDbfRead, connection.Path("LookupListItem.dbf"), "LUL_ID,KEY,VALUE"}, "",
        out.file("items.txt"));
    EXPECT_EQ(items, "1.0\x1f" "1\x1f上左\x1e" "1.0\x1fsay \"hi\"\x1fit's\x1e");
}

} // namespace
} // namespace tabletest
