// The values of list fields: rows rewritten in key order, surplus ones deleted and missing ones
// appended, the pair key kept right, references required, the deletes, a look-up that leaves the
// current row, id queries answered from tags, and the match counting of the search's index tables.

#include "catalogue/tables/AssetMoveTable.h"
#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/testing/AssetCatalogueDouble.h"
#include "catalogue/tables/testing/TestConnection.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace tabletest {

namespace lookup_value_test {

namespace {

CDBIDVector Ids(std::initializer_list<std::int64_t> ids)
{
    CDBIDVector list;
    for (std::int64_t id : ids)
        list.Add(id);
    return list;
}

std::vector<std::int64_t> Listed(const CDBIDVector& ids)
{
    return ids.Count() ? std::vector<std::int64_t>(ids.Data(), ids.Data() + ids.Count()) : std::vector<std::int64_t>();
}

class LookupValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (CDBTableBase* table : std::vector<CDBTableBase*>{&fields, &assets, &items, &values}) {
            ASSERT_EQ(table->Create(), DB_STATUS_SUCCESS);
            ASSERT_EQ(table->Open(0), DB_STATUS_SUCCESS);
        }
        connection.SetTable(DBTableKind::FieldSetField, &fields);
        connection.SetTable(DBTableKind::Asset, &assets);
        connection.SetTable(DBTableKind::LookupListItem, &items);
        for (int i = 0; i < 3; ++i) {
            CDBFieldSetFieldRec field;
            field.displayName = "Field " + std::to_string(i);
            field.dataType = 9;
            ASSERT_EQ(fields.AddRecord(field, 1), DB_STATUS_SUCCESS);
            assets.Append();
        }
        for (int i = 0; i < 12; ++i)
            items.Append();
    }

    std::vector<std::int64_t> Items(std::int64_t asset, std::int64_t field)
    {
        CDBIDVector list;
        EXPECT_EQ(values.GetItemIDs(asset, field, list), DB_STATUS_SUCCESS);
        return Listed(list);
    }

    // The pair key of every live row, with its field and item.
    void ExpectPairKeys()
    {
        DATA4* data = values.GetDataHandle();
        d4tagSelect(data, values.FindTag("ID_ND_TAG"));
        for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1)) {
            std::string key;
            values.GetFieldString(values.FindColumn("FSF_LLI_CB"), key);
            EXPECT_EQ(key, LookupValueKey(values.GetFieldInt64(values.FindColumn("FLD_SET_ID")),
                                          values.GetFieldInt64(values.FindColumn("LLITEM_ID"))));
        }
    }

    TestConnection connection;
    CDBFieldSetFieldTable fields{&connection};
    IdTable assets{&connection, "Asset", "ASSET_ID"};
    IdTable items{&connection, "LookupListItem", "LLITEM_ID"};
    CDBLookupValueItemTable values{&connection};
};

TEST(LookupValueKey, IsSeventeenDigitsOfTheFieldAndOfTheItem)
{
    EXPECT_EQ(LookupValueKey(3, 12), std::string(16, '0') + "3" + std::string(15, '0') + "12");
    EXPECT_EQ(LookupValueKey(3, 12).size(), 34u);
}

TEST_F(LookupValueTest, SettingItemsReusesRowsInKeyOrderDeletesTheRestAndAppendsTheMissing)
{
    ASSERT_EQ(values.SetItemIDs(1, 2, Ids({1, 2, 3})), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.SetItemIDs(2, 2, Ids({4})), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.SetItemIDs(1, 3, Ids({12})), DB_STATUS_SUCCESS);
    EXPECT_EQ(Items(1, 2), (std::vector<std::int64_t>{1, 2, 3}));

    ASSERT_EQ(values.SetItemIDs(1, 2, Ids({5, 9})), DB_STATUS_SUCCESS);
    EXPECT_EQ(Items(1, 2), (std::vector<std::int64_t>{5, 9}));
    EXPECT_EQ(d4recCount(values.GetDataHandle()), 5) << "two rows rewritten, one deleted";
    ASSERT_EQ(values.SetItemIDs(1, 3, Ids({5, 9, 12})), DB_STATUS_SUCCESS);
    EXPECT_EQ(Items(1, 3), (std::vector<std::int64_t>{5, 9, 12}));
    EXPECT_EQ(d4recCount(values.GetDataHandle()), 7) << "one rewritten, two appended";
    EXPECT_EQ(Items(2, 2), (std::vector<std::int64_t>{4}));
    ExpectPairKeys();

    // An empty list changes nothing; the Asset table's view replaces its list.
    ASSERT_EQ(values.SetItemIDs(1, 3, CDBIDVector()), DB_STATUS_SUCCESS);
    EXPECT_EQ(Items(1, 3), (std::vector<std::int64_t>{5, 9, 12}));
    Int64IdList viewed = Ids({99});
    ASSERT_EQ(values.GetItemsOfAssetField(1, 3, viewed), DB_STATUS_SUCCESS);
    EXPECT_EQ(Listed(viewed), (std::vector<std::int64_t>{5, 9, 12}));
}

TEST_F(LookupValueTest, ARowNeedsItsFieldAssetAndItem)
{
    struct Case {
        std::int64_t field, asset, item;
        int status;
    };
    const Case cases[] = {{9, 1, 1, DB_STATUS_REFERENCE_MISSING},
                          {1, 9, 1, DB_STATUS_REFERENCE_MISSING},
                          {1, 1, 99, DB_STATUS_REFERENCE_MISSING},
                          {1, 1, 1, DB_STATUS_SUCCESS}};
    for (const Case& c : cases) {
        CDBLookupValueItemRec record;
        record.fieldId = c.field;
        record.assetId = c.asset;
        record.itemId = c.item;
        EXPECT_EQ(values.AddRecord(record), c.status) << c.field << " " << c.asset << " " << c.item;
    }
    EXPECT_EQ(d4recCount(values.GetDataHandle()), 1);
    EXPECT_EQ(values.SetItemIDs(1, 2, Ids({4, 99})), DB_STATUS_REFERENCE_MISSING);
    EXPECT_EQ(Items(1, 2), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(values.SetItemIDs(1, 10'000'000'000LL, Ids({1})), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(LookupValueTest, DeletesByAssetFieldAndItem)
{
    ASSERT_EQ(values.SetItemIDs(1, 1, Ids({1, 2})), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.SetItemIDs(1, 2, Ids({2, 3})), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.SetItemIDs(2, 1, Ids({2})), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.SetItemIDs(3, 1, Ids({1})), DB_STATUS_SUCCESS);

    EXPECT_EQ(values.DeleteByLookupListItem(2), DB_STATUS_SUCCESS);
    EXPECT_EQ(values.DeleteByLookupListItem(2), DB_STATUS_SUCCESS);
    EXPECT_EQ(Items(1, 1), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(Items(1, 2), (std::vector<std::int64_t>{3}));
    EXPECT_TRUE(Items(2, 1).empty());

    EXPECT_EQ(values.DeleteByAssetAndField(1, 2), DB_STATUS_SUCCESS);
    EXPECT_EQ(values.DeleteByAssetAndField(1, 2), DB_STATUS_SUCCESS);
    EXPECT_EQ(Items(1, 1), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(values.DeleteByAsset(1), DB_STATUS_SUCCESS);
    EXPECT_EQ(values.DeleteByAsset(1), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(values.DeleteByAsset(2), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(Items(3, 1), (std::vector<std::int64_t>{1}));
}

TEST_F(LookupValueTest, LookUpsLeaveTheCurrentRowAndQueriesUseTags)
{
    ASSERT_EQ(values.SetItemIDs(1, 1, Ids({1, 2})), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.SetItemIDs(2, 2, Ids({3})), DB_STATUS_SUCCESS);
    DATA4* data = values.GetDataHandle();
    d4tagSelect(data, values.FindTag("ID_ND_TAG"));
    ASSERT_EQ(d4go(data, 2), r4success);
    int has = 0;
    ASSERT_EQ(values.HasValue(2, 2, has), DB_STATUS_SUCCESS);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(d4recNo(data), 2);
    EXPECT_EQ(d4tagSelected(data), values.FindTag("ID_ND_TAG"));
    ASSERT_EQ(values.HasValue(2, 1, has), DB_STATUS_SUCCESS);
    EXPECT_EQ(has, 0);

    TakeRecordedQueries();
    ASSERT_EQ(values.HasItemValue(1, 1, 2, has), DB_STATUS_SUCCESS);
    EXPECT_EQ(has, 1);
    ASSERT_EQ(values.HasItemValue(1, 1, 3, has), DB_STATUS_SUCCESS);
    EXPECT_EQ(has, 0);
    CDBIDVector ids;
    ASSERT_EQ(values.GetIDsByField(1, ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(ids.Count(), 2);
    const auto queries = TakeRecordedQueries();
    ASSERT_EQ(queries.size(), 3u);
    for (const RecordedQuery& q : queries)
        EXPECT_NE(q.optimizeable, 0) << q.query;
}

TEST_F(LookupValueTest, AnAllItemsCriterionIsMetAfterEachOfItsPairsMatched)
{
    LookupValueIndexTableList list(true);
    auto* all = new CDBLookupValueIndexTable(&connection);
    auto* any = new CDBLookupValueIndexTable(&connection);
    ASSERT_TRUE(AddLookupValueIndexTable(list, all));
    ASSERT_TRUE(AddLookupValueIndexTable(list, any));
    ASSERT_EQ(all->Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(any->Create(), DB_STATUS_SUCCESS);
    all->allItems = 1;
    for (std::int64_t item : {1, 2, 3, 2})
        ASSERT_EQ(all->AddPair(1, item), DB_STATUS_SUCCESS);
    ASSERT_EQ(any->AddPair(2, 7), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(all->GetDataHandle()), 3) << "a pair is kept once";
    int has = 0;
    ASSERT_EQ(all->HasPair(1, 3, has), DB_STATUS_SUCCESS);
    EXPECT_EQ(has, 1);
    ASSERT_EQ(all->HasPair(3, 1, has), DB_STATUS_SUCCESS);
    EXPECT_EQ(has, 0);

    // The search's relation positions each table on the pair of the current value row.
    ResetLookupValueMatchCounts(list);
    ASSERT_EQ(d4go(any->GetDataHandle(), 1), r4success);
    for (long row = 1; row <= 3; ++row) {
        EXPECT_FALSE(AllLookupValueCriteriaMet(list)) << row;
        ASSERT_EQ(d4go(all->GetDataHandle(), row), r4success);
        CountLookupValueMatches(list);
    }
    EXPECT_TRUE(AllLookupValueCriteriaMet(list));
    ResetLookupValueMatchCounts(list);
    EXPECT_FALSE(AllLookupValueCriteriaMet(list));
}

TEST_F(LookupValueTest, CopiesOfTheLiveRowsOfListedOrOfMovedAssets)
{
    ASSERT_EQ(values.SetItemIDs(1, 1, Ids({1, 2})), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.SetItemIDs(2, 1, Ids({3})), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.SetItemIDs(3, 2, Ids({4})), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.SetItemIDs(2, 2, Ids({5})), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.DeleteByAssetAndField(2, 2), DB_STATUS_SUCCESS);
    testsupport::TempDir target("lumvex-value-copies");
    const std::string folder = target.path() + "/";
    // The (asset, item, pair key is right) of each row of a written file, in asset and item order.
    using Row = std::tuple<std::int64_t, std::int64_t, bool>;
    auto written = [&](const char* name) {
        std::vector<Row> rows;
        DATA4* data = d4open(connection.GetCodeBase(), (folder + name).c_str());
        EXPECT_NE(data, nullptr) << name;
        for (int rc = data ? d4top(data) : r4eof; rc == r4success; rc = d4skip(data, 1)) {
            const auto field = static_cast<std::int64_t>(f4double(d4field(data, "FLD_SET_ID")));
            const auto item = static_cast<std::int64_t>(f4double(d4field(data, "LLITEM_ID")));
            rows.emplace_back(static_cast<std::int64_t>(f4double(d4field(data, "ASSET_ID"))), item,
                              std::string(f4str(d4field(data, "FSF_LLI_CB"))).substr(0, 34) == LookupValueKey(field, item));
        }
        if (data)
            d4close(data);
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const std::vector<Row> everyLiveRow{{1, 1, true}, {1, 2, true}, {2, 3, true}, {3, 4, true}};

    ASSERT_EQ(values.CopyAssetsToFolder(folder.c_str(), Ids({3, 1}), nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(written("LookupValueItem"), (std::vector<Row>{{1, 1, true}, {1, 2, true}, {3, 4, true}}));
    ASSERT_EQ(values.CopyAssetsToFolder(folder.c_str(), Ids({}), nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(written("LookupValueItem"), everyLiveRow);

    xmlCatalog document;
    ASSERT_EQ(values.ExportAssetsToXml(&document, Ids({2}), 1, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.ExportAssetsToXml(&document, Ids({}), 1, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(document.GetTableCount(), 2);
    EXPECT_STREQ(document.GetTable(0)->GetName(), "LookupValueItem");
    EXPECT_EQ(document.GetTable(0)->GetRecordCount(), 1);
    EXPECT_EQ(document.GetTable(1)->GetRecordCount(), 4);

    EXPECT_EQ(values.CopyToFolderWithNewAssetIDs(folder.c_str(), 0, "Moved", nullptr), DB_STATUS_NO_MOVE_TABLE);
    CDBAssetMoveTable moves(&connection);
    connection.SetTable(DBTableKind::AssetMoveWork, &moves);
    ASSERT_EQ(moves.Create(), DB_STATUS_SUCCESS);
    AssetMoveEntry entries[2];
    entries[0].assetId = 2;
    entries[0].newAssetId = 20;
    entries[1].assetId = 1;
    entries[1].newAssetId = 10;
    ASSERT_EQ(moves.AddEntries(entries, 2), DB_STATUS_SUCCESS);
    ASSERT_EQ(values.CopyToFolderWithNewAssetIDs(folder.c_str(), 0, "Moved", nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(written("Moved"), (std::vector<Row>{{10, 1, true}, {10, 2, true}, {20, 3, true}}));
    ASSERT_EQ(values.CopyToFolderWithNewAssetIDs(folder.c_str(), 0, nullptr, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(written("LookupValueItem").size(), 3u) << "no name: the table's own";
}

} // namespace

} // namespace lookup_value_test
} // namespace tabletest
