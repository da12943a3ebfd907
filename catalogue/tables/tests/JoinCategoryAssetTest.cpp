// Assets filed in categories: one live row per pair, removals kept until packed, lists that
// pass over assets that are gone, merges through the id remaps and renumbered copies.

#include "catalogue/tables/AssetMoveTable.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/tests/CategoryFixture.h"
#include "platform/files/Paths.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace tabletest {
namespace {

long LiveJoinRows(CDBJoinCategoryAssetTable& joins)
{
    long n = 0;
    joins.ForEachLiveRecord([&]() -> int {
        ++n;
        return DB_STATUS_SUCCESS;
    });
    return n;
}

TEST_F(CategoryTest, FilingAddsEachPairOnceAndChecksBothSides)
{
    const std::int64_t kids = Make("Family\\Kids");
    const std::int64_t a = Add("a.jpg"), b = Add("b.jpg");
    ASSERT_EQ(joins.AddAssets(kids, Ids({a})), DB_STATUS_SUCCESS);
    connection.changes.clear();
    ASSERT_EQ(joins.AddAssets(kids, Ids({a, b, b})), DB_STATUS_SUCCESS);
    EXPECT_EQ(LiveJoinRows(joins), 2);
    EXPECT_EQ(connection.changes, std::vector<std::uint32_t>{DB_CHANGE_CATEGORY_ASSETS});

    CDBJoinCategoryAssetRec record;
    record.categoryId = kids;
    record.assetId = a;
    EXPECT_EQ(joins.AddRecord(record, false), DB_STATUS_ALREADY_EXISTS);
    record.assetId = 999;
    EXPECT_EQ(joins.AddRecord(record, false), DB_STATUS_REFERENCE_MISSING);
    record.assetId = a;
    record.categoryId = 999;
    EXPECT_EQ(joins.AddRecord(record, false), DB_STATUS_REFERENCE_MISSING);
    EXPECT_EQ(LiveJoinRows(joins), 2);

    Int64IdList categoriesOfA;
    ASSERT_EQ(joins.GetCategoriesOfAsset(a, categoriesOfA, 0), DB_STATUS_SUCCESS);
    ASSERT_EQ(categoriesOfA.Count(), 1);
    EXPECT_EQ(categoriesOfA.Data()[0], kids);
}

TEST_F(CategoryTest, RemovedRowsStayUntilPackedAndReAddingMakesANewRow)
{
    const std::int64_t kids = Make("Family\\Kids");
    const std::int64_t a = Add("a.jpg"), unfiled = Add("u.jpg");
    ASSERT_EQ(joins.AddAssets(kids, Ids({a})), DB_STATUS_SUCCESS);
    JoinCategoryAssetRecCollection before;
    ASSERT_EQ(joins.GetAssetLinks(a, before), DB_STATUS_SUCCESS);
    ASSERT_EQ(before.GetCount(), 1);
    const std::int64_t firstId = before.GetAt(0)->joinId;

    ASSERT_EQ(joins.RemoveAssets(kids, Ids({a, unfiled})), DB_STATUS_SUCCESS);
    int used = 0, categorized = 1;
    ASSERT_EQ(joins.IsCategoryUsed(kids, used), DB_STATUS_SUCCESS);
    EXPECT_EQ(used, 1);
    ASSERT_EQ(joins.IsAssetCategorized(a, categorized, true), DB_STATUS_SUCCESS);
    EXPECT_EQ(categorized, 0);
    std::int32_t order = 0;
    EXPECT_EQ(joins.GetSortOrder(kids, a, order), DB_STATUS_NOT_FOUND);

    ASSERT_EQ(joins.AddAssets(kids, Ids({a})), DB_STATUS_SUCCESS);
    JoinCategoryAssetRecCollection after;
    ASSERT_EQ(joins.GetAssetLinks(a, after), DB_STATUS_SUCCESS);
    ASSERT_EQ(after.GetCount(), 1);
    EXPECT_NE(after.GetAt(0)->joinId, firstId);
    ASSERT_EQ(joins.SetSortOrder(kids, a, 5), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.GetSortOrder(kids, a, order), DB_STATUS_SUCCESS);
    EXPECT_EQ(order, 5);

    EXPECT_EQ(joins.RemoveAsset(unfiled), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(joins.RemoveAsset(a), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.IsAssetCategorized(a, categorized, true), DB_STATUS_SUCCESS);
    EXPECT_EQ(categorized, 0);
    EXPECT_EQ(joins.RemoveCategory(Make("Empty")), DB_STATUS_NOT_FOUND);
    ASSERT_EQ(joins.AddAssets(kids, Ids({a, unfiled})), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.UncategorizeAssets(Ids({a, unfiled})), DB_STATUS_SUCCESS);
    EXPECT_EQ(LiveJoinRows(joins), 0);
}

TEST_F(CategoryTest, CategoryAssetsPassOverAssetsThatAreGone)
{
    const std::int64_t kids = Make("Family\\Kids");
    const std::int64_t a = Add("a.jpg"), b = Add("b.jpg");
    ASSERT_EQ(joins.AddAssets(kids, Ids({a, b})), DB_STATUS_SUCCESS);
    ASSERT_EQ(asset().CDBTableBase::DeleteByID(b), DB_STATUS_SUCCESS);
    CollectionClass<CDBAssetRec> assets;
    ASSERT_EQ(joins.GetCategoryAssets(kids, assets), DB_STATUS_SUCCESS);
    ASSERT_EQ(assets.GetCount(), 1);
    EXPECT_EQ(assets.GetAt(0)->assetId, a);
    EXPECT_EQ(assets.GetAt(0)->name, "a.jpg");
    EXPECT_EQ(assets.Find(0), nullptr);
}

// A table of ids whose merge remap the test sets.
struct RemapTable : IdTable {
    using IdTable::IdTable;
    IdRemap& Remap() { return idRemap_; }
};

TEST(JoinCategoryAssetMerge, RowsFollowTheRemapsAndDroppedAssetsLeaveNoRow)
{
    TestConnection target;
    RemapTable assets(&target, "Asset", "ASSET_ID"), cats(&target, "Category", "CAT_ID");
    CDBJoinCategoryAssetTable joins(&target);
    target.SetTable(DBTableKind::Asset, &assets);
    target.SetTable(DBTableKind::Category, &cats);
    TestConnection other;
    CDBJoinCategoryAssetTable theirs(&other);
    for (CDBTableBase* t : std::initializer_list<CDBTableBase*>{&assets, &cats, &joins, &theirs}) {
        ASSERT_EQ(t->Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(t->Open(0), DB_STATUS_SUCCESS);
    }
    // Their rows (category, asset): (1, 10) kept, (1, 11) dropped, (2, 10) matches a deleted row.
    for (auto [cat, asset] : {std::pair{1, 10}, std::pair{1, 11}, std::pair{2, 10}}) {
        DATA4* d = theirs.GetDataHandle();
        ASSERT_EQ(d4appendStart(d, 0), 0);
        d4blank(d);
        theirs.SetFieldInt64(theirs.FindColumn("CAT_ID"), cat);
        theirs.SetFieldInt64(theirs.FindColumn("ASSET_ID"), asset);
        theirs.SetFieldLong(theirs.FindColumn("SORT_ORDER"), 7);
        ASSERT_EQ(d4append(d), 0);
    }
    assets.Remap() = {{10, 100}, {11, -1}};
    cats.Remap() = {{1, 5}, {2, 6}};
    // Our deleted row of (6, 100).
    DATA4* d = joins.GetDataHandle();
    ASSERT_EQ(d4appendStart(d, 0), 0);
    d4blank(d);
    joins.SetFieldInt64(joins.FindColumn("CAT_ID"), 6);
    joins.SetFieldInt64(joins.FindColumn("ASSET_ID"), 100);
    ASSERT_EQ(d4append(d), 0);
    ASSERT_EQ(joins.CDBTableBase::DeleteByID(1), DB_STATUS_SUCCESS);

    TakeRecordedQueries();
    ASSERT_EQ(joins.MergeFromTable(&theirs, 0, nullptr), DB_STATUS_SUCCESS)
        << target.lastEngineText << other.lastEngineText;
    for (const RecordedQuery& q : TakeRecordedQueries())
        EXPECT_NE(q.optimizeable, 0) << q.query;
    const auto& remap = joins.GetIdRemap();
    EXPECT_EQ(remap.at(2), -1);
    EXPECT_EQ(remap.at(3), 1); // the deleted row, restored
    std::int32_t order = 0;
    ASSERT_EQ(joins.GetSortOrder(6, 100, order), DB_STATUS_SUCCESS);
    EXPECT_EQ(order, 7);
    ASSERT_EQ(joins.GetSortOrder(5, 100, order), DB_STATUS_SUCCESS);
    int found = 1;
    joins.FindRecord(5, -1, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(LiveJoinRows(joins), 2);
}

TEST_F(CategoryTest, RenumberedCopyWritesTheNewAssetIds)
{
    const std::int64_t kids = Make("Family\\Kids");
    const std::int64_t other = Make("Other");
    const std::int64_t a = Add("a.jpg"), b = Add("b.jpg"), c = Add("c.jpg");
    ASSERT_EQ(joins.AddAssets(kids, Ids({a, b, c})), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.AddAssets(other, Ids({a})), DB_STATUS_SUCCESS);
    testsupport::TempDir out("lumvex-joincopy");
    const std::string folder = out.path() + "/";
    EXPECT_EQ(joins.CopyTableRenumbered(folder.c_str(), 0, 0, nullptr, nullptr), DB_STATUS_NO_MOVE_TABLE);

    CDBAssetMoveTable moves(&connection);
    ASSERT_EQ(moves.Create(), DB_STATUS_SUCCESS);
    connection.SetTable(DBTableKind::AssetMoveWork, &moves);
    AssetMoveEntry entries[2];
    entries[0].assetId = a;
    entries[0].newAssetId = 501;
    entries[1].assetId = b;
    entries[1].newAssetId = 502;
    ASSERT_EQ(moves.AddEntries(entries, 2), DB_STATUS_SUCCESS);
    const std::int64_t otherRoot = Category(other).categoryRootId;
    ASSERT_EQ(joins.CopyTableRenumbered(folder.c_str(), 0, otherRoot, "Moved", nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.CopyTableForAssets(folder.c_str(), Ids({c}), nullptr), DB_STATUS_SUCCESS);

    TestConnection reader(DB_MODE_SHARED, folder);
    CDBJoinCategoryAssetTable moved(&reader), listed(&reader);
    ASSERT_EQ(moved.OpenTable("Moved", 0), DB_STATUS_SUCCESS);
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    moved.ForEachLiveRecord([&]() -> int {
        rows.emplace_back(moved.GetFieldInt64(moved.FindColumn("CAT_ID")),
                          moved.GetFieldInt64(moved.FindColumn("ASSET_ID")));
        return DB_STATUS_SUCCESS;
    });
    EXPECT_EQ(rows, (std::vector<std::pair<std::int64_t, std::int64_t>>{{kids, 501}, {kids, 502}}));
    ASSERT_EQ(listed.OpenTable("JoinCategoryAsset", 0), DB_STATUS_SUCCESS);
    int found = 0;
    listed.FindRecord(kids, c, found);
    EXPECT_EQ(found, 1);
    listed.FindRecord(kids, a, found);
    EXPECT_EQ(found, 0);
}

// The ASSET_ID of each Record element of an exported table, in order.
std::vector<std::int64_t> ExportedAssets(const xmlTable& table)
{
    std::vector<std::int64_t> ids;
    for (std::int32_t r = 0; r < table.GetRecordCount(); ++r) {
        const xmlRecord* record = table.GetRecord(r);
        for (std::int32_t f = 0; f < record->GetFieldCount(); ++f)
            if (std::string(record->GetField(f)->GetName()) == "ASSET_ID")
                ids.push_back(std::stoll(record->GetField(f)->GetText()));
    }
    return ids;
}

std::set<std::string> TempFiles()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(files::TempFolder()))
        if (entry.is_regular_file())
            names.insert(std::filesystem::relative(entry.path(), files::TempFolder()).string());
    return names;
}

TEST_F(CategoryTest, ExportedLinksAreTheLiveRowsOfTheListedAssets)
{
    const std::int64_t kids = Make("Family\\Kids"), work = Make("Work");
    const std::int64_t a = Add("a.jpg"), b = Add("b.jpg"), c = Add("c.jpg");
    ASSERT_EQ(joins.AddAssets(kids, Ids({a, b, c})), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.AddAssets(work, Ids({a})), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.RemoveAssets(kids, Ids({c})), DB_STATUS_SUCCESS); // deleted rows stay out
    const std::set<std::string> tempBefore = TempFiles();

    xmlCatalog listed;
    ProgressQueue queue(4);
    ASSERT_EQ(joins.ExportAssetLinksToXml(&listed, Ids({a, c, 77}), 7, &queue), DB_STATUS_SUCCESS);
    void* payload = nullptr;
    int status = -1, progress = 0;
    ASSERT_TRUE(queue.Receive(payload, status, progress));
    std::unique_ptr<std::string> text(static_cast<std::string*>(payload));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "匯出 " + joins.GetAlias() + " 表單至文字檔");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(progress, 7);
    ASSERT_EQ(listed.GetTableCount(), 1);
    EXPECT_EQ(std::string(listed.GetTable(0)->GetName()), joins.GetAlias());
    EXPECT_EQ(ExportedAssets(*listed.GetTable(0)), (std::vector<std::int64_t>{a, a}));

    xmlCatalog every;
    ASSERT_EQ(joins.ExportAssetLinksToXml(&every, Int64IdList(), 0, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(every.GetTableCount(), 1);
    EXPECT_EQ(ExportedAssets(*every.GetTable(0)), (std::vector<std::int64_t>{a, b, a}));

    xmlCatalog refused;
    ProgressQueue closed(4);
    closed.Close(); // the client cancelled
    EXPECT_EQ(joins.ExportAssetLinksToXml(&refused, Ids({a}), 0, &closed), DB_STATUS_CANCELLED);
    EXPECT_EQ(refused.GetTableCount(), 0);
    EXPECT_EQ(joins.ExportAssetLinksToXml(nullptr, Ids({a}), 0, nullptr), DB_STATUS_BAD_ARGUMENT);
    // The scratch table of the listed ids goes with each call.
    EXPECT_EQ(TempFiles(), tempBefore);
}

} // namespace
} // namespace tabletest
