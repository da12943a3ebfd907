// The thumbnail definitions and the thumbnail tables: one thumbnail per asset and size, reads
// singly and in batches, stale edits, the fit tests, and the pack with its swap of files.

#include "catalogue/tables/AssetMoveTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/ThumbDefnTable.h"
#include "catalogue/tables/ThumbTable.h"
#include "catalogue/tables/testing/AssetCatalogueDouble.h"
#include "catalogue/tables/testing/TestConnection.h"
#include "catalogue/tables/tests/LockedElsewhere.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tabletest {
namespace {

std::vector<BYTE> Bytes(std::size_t n, int seed)
{
    std::vector<BYTE> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + static_cast<std::size_t>(seed));
    return bytes;
}

CDBThumbRec Thumb(std::int64_t assetId, std::size_t size = 300, int width = 240, int height = 180)
{
    CDBThumbRec r;
    r.assetId = assetId;
    r.width = width;
    r.height = height;
    r.quality = 70;
    r.crc = static_cast<std::int32_t>(assetId * 11);
    const std::vector<BYTE> bytes = Bytes(size, static_cast<int>(assetId));
    r.SetData(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return r;
}

std::vector<BYTE> DataOf(const CDBThumbRec& r)
{
    return r.GetData() ? std::vector<BYTE>(r.GetData(), r.GetData() + r.GetLength()) : std::vector<BYTE>{};
}

class ThumbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.SetTable(DBTableKind::Asset, &assets);
        connection.SetThumbTable(1, &thumbs);
        ASSERT_EQ(assets.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(assets.Open(0), DB_STATUS_SUCCESS);
        for (int i = 0; i < 5; ++i)
            assets.Append();
        ASSERT_EQ(thumbs.CreateForDefinition(1), DB_STATUS_SUCCESS);
        ASSERT_EQ(thumbs.OpenForDefinition(1, 0), DB_STATUS_SUCCESS);
    }

    std::int64_t Add(std::int64_t assetId, std::size_t size = 300)
    {
        CDBThumbRec r = Thumb(assetId, size);
        EXPECT_EQ(thumbs.AddRecord(r), DB_STATUS_SUCCESS) << assetId;
        return r.thumbId;
    }

    // (THUMB_ID, ASSET_ID) of every row in file order, with whether it is deleted.
    std::vector<std::tuple<std::int64_t, std::int64_t, bool>> Rows(CDBThumbTable& table)
    {
        std::vector<std::tuple<std::int64_t, std::int64_t, bool>> rows;
        DATA4* d = table.GetDataHandle();
        d4tagSelect(d, nullptr);
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
            rows.emplace_back(table.GetFieldInt64(table.FindColumn("THUMB_ID")),
                              table.GetFieldInt64(table.FindColumn("ASSET_ID")), d4deleted(d) != 0);
        return rows;
    }

    TestConnection connection;
    IdTable assets{&connection, "Asset", "ASSET_ID"};
    CDBThumbTable thumbs{&connection};
};

TEST(ThumbDefinitions, AnEmptyTableGetsTheTwoStandardSizes)
{
    TestConnection connection;
    CDBThumbDefnTable definitions(&connection);
    ASSERT_EQ(definitions.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(definitions.Open(0), DB_STATUS_SUCCESS);
    ThumbDefnRecCollection empty;
    ASSERT_EQ(definitions.GetThumbDefnList(empty), DB_STATUS_SUCCESS);
    EXPECT_EQ(empty.GetCount(), 0);
    ASSERT_EQ(definitions.AddDefaultRecords(), DB_STATUS_SUCCESS);

    ThumbDefnRecCollection list;
    ASSERT_EQ(definitions.GetThumbDefnList(list), DB_STATUS_SUCCESS);
    ASSERT_EQ(list.GetCount(), 2);
    const struct {
        std::int64_t id;
        int size;
    } expected[] = {{1, 240}, {2, 120}};
    for (int i = 0; i < 2; ++i) {
        const CDBThumbDefnRec* d = list.GetAt(i);
        EXPECT_EQ(d->definitionId, expected[i].id);
        EXPECT_EQ(d->width, expected[i].size);
        EXPECT_EQ(d->height, expected[i].size);
        EXPECT_EQ(d->quality, 70);
        EXPECT_EQ(d->dibType, 0);
    }
    EXPECT_EQ(definitions.GetThumbDefnList(list), DB_STATUS_DUPLICATE_KEY);

    // Neither dumped nor merged.
    xmlCatalog catalog;
    EXPECT_EQ(definitions.ExportTableToXml(&catalog, 0, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(catalog.GetTableCount(), 0);
    TestConnection otherConnection;
    CDBThumbDefnTable other(&otherConnection);
    ASSERT_EQ(other.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(other.Open(0), DB_STATUS_SUCCESS);
    ASSERT_EQ(other.MergeFromTable(&definitions, 0, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(other.GetDataHandle()), 0);
}

TEST_F(ThumbTest, OneThumbnailPerAsset)
{
    const std::int64_t id = Add(2);
    EXPECT_GT(id, 0);
    CDBThumbRec again = Thumb(2);
    EXPECT_EQ(thumbs.AddRecord(again), DB_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(Rows(thumbs).size(), 1u);

    CDBThumbRec read;
    ASSERT_EQ(thumbs.GetThumbnail(2, read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.thumbId, id);
    EXPECT_EQ(read.thumbDefinitionId, 1);
    EXPECT_EQ(read.crc, 22);
    EXPECT_EQ(DataOf(read), Bytes(300, 2));
    EXPECT_EQ(thumbs.GetThumbnail(3, read), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(thumbs.CheckEmpty(), DB_STATUS_IN_USE);

    int exists = 0;
    ASSERT_EQ(thumbs.DoesThumbnailExist(2, exists), DB_STATUS_SUCCESS);
    EXPECT_EQ(exists, 1);
    ASSERT_EQ(thumbs.DoesThumbnailExist(3, exists), DB_STATUS_SUCCESS);
    EXPECT_EQ(exists, 0);

    // Opened by name, the table knows no definition.
    CDBThumbTable byName(&connection);
    ASSERT_EQ(byName.OpenTable("Thumb1", 0), DB_STATUS_SUCCESS);
    ASSERT_EQ(byName.GetThumbnail(2, read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.thumbDefinitionId, 0);

    ASSERT_EQ(thumbs.DeleteByAsset(2), DB_STATUS_SUCCESS);
    EXPECT_EQ(thumbs.DeleteByAsset(2), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(thumbs.GetThumbnail(2, read), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(Add(2) > id, true);
}

// The thumbnail tables' process-wide add lock is held while the engine takes the append's locks:
// with another connection keeping the table locked, an add on a connection whose engine would wait
// until the lock is free answers DB_STATUS_LOCKED after a finite number of tries; the next add,
// once the other connection lets go, goes through.
TEST_F(ThumbTest, AnAddWhileAnotherConnectionKeepsTheTableLockedAnswersLocked)
{
    TestConnection otherConnection(DB_MODE_SHARED, connection.GetDBPath());
    CDBThumbTable other(&otherConnection);
    ASSERT_EQ(other.OpenTable("Thumb1", 0), DB_STATUS_SUCCESS);
    connection.GetCodeBase()->lockAttempts = -1;
    CDBThumbRec refused = Thumb(3);
    const LockedElsewhereAnswer answer = AddWhileLockedElsewhere(other, [&] { return thumbs.AddRecord(refused); });
    ASSERT_TRUE(answer.inTime) << "the add waited for the table's lock while holding the process-wide add lock";
    EXPECT_EQ(answer.status, DB_STATUS_LOCKED);
    EXPECT_EQ(connection.GetCodeBase()->lockAttempts, -1);
    EXPECT_GT(Add(3), 0);
}

TEST_F(ThumbTest, TheImageIsTheFirstSizeBytesOfTheMemo)
{
    Add(1, 10);
    CDBThumbRec read;
    ASSERT_EQ(thumbs.GetThumbnail(1, read), DB_STATUS_SUCCESS);
    DATA4* d = thumbs.GetDataHandle();
    for (const std::int32_t size : {4, 0, 5000}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(d4lock(d, d4recNo(d)), r4success);
        ASSERT_EQ(thumbs.SetFieldLong(thumbs.FindColumn("SIZE"), size), DB_STATUS_SUCCESS);
        ASSERT_EQ(thumbs.WriteRecord(), DB_STATUS_SUCCESS);
        ASSERT_EQ(d4unlock(d), r4success);
        ASSERT_EQ(thumbs.GetThumbnail(1, read), DB_STATUS_SUCCESS);
        // A size beyond the memo (a damaged row) reads what is there.
        const std::size_t expected = static_cast<std::size_t>(std::min(size, 10));
        std::vector<BYTE> first = Bytes(10, 1);
        first.resize(expected);
        EXPECT_EQ(DataOf(read), first);
    }
}

TEST_F(ThumbTest, EditsAndUpdates)
{
    Add(1);
    CDBThumbRec read;
    ASSERT_EQ(thumbs.GetThumbnail(1, read), DB_STATUS_SUCCESS);
    CDBThumbRec stale = read;

    CDBThumbRec changed = Thumb(1, 50, 120, 90);
    changed.thumbId = read.thumbId;
    changed.TS = read.TS;
    ASSERT_EQ(thumbs.EditRecord(changed), DB_STATUS_SUCCESS);
    stale.TS = DBFileTime(stale.TS.value - 20'000'000);
    EXPECT_EQ(thumbs.EditRecord(stale), DB_STATUS_ROW_CHANGED);
    ASSERT_EQ(thumbs.GetThumbnail(1, read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.width, 120);
    EXPECT_EQ(DataOf(read), Bytes(50, 1));

    CDBThumbRec missing = changed;
    missing.thumbId = 99;
    EXPECT_EQ(thumbs.EditRecord(missing), DB_STATUS_NOT_FOUND);
    missing = changed;
    missing.assetId = 42;
    EXPECT_EQ(thumbs.EditRecord(missing), DB_STATUS_REFERENCE_MISSING);

    // An update finds the row by asset when it has no thumbnail id, and needs no stamp.
    CDBThumbRec update = Thumb(1, 20, 60, 45);
    ASSERT_EQ(thumbs.UpdateRecord(update), DB_STATUS_SUCCESS);
    ASSERT_EQ(thumbs.GetThumbnail(1, read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.height, 45);
    EXPECT_EQ(read.thumbId, changed.thumbId);
    update.assetId = 3;
    EXPECT_EQ(thumbs.UpdateRecord(update), DB_STATUS_NOT_FOUND);
}

TEST_F(ThumbTest, ABatchClearsOnlyTheRecordsWithoutAThumbnail)
{
    for (int i = 0; i < 95; ++i)
        assets.Append();
    for (std::int64_t asset = 1; asset <= 100; ++asset)
        if (asset % 3 != 0)
            Add(asset, static_cast<std::size_t>(asset));
    std::vector<CDBThumbRec> batch(100);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        batch[i].assetId = static_cast<std::int64_t>(i) + 1;
        batch[i].width = -1;
        const std::vector<BYTE> old = Bytes(7, 99);
        batch[i].SetData(old.data(), 7);
    }
    ASSERT_EQ(thumbs.GetThumbnailBatch(batch.data(), 100), DB_STATUS_SUCCESS);
    for (const CDBThumbRec& r : batch) {
        SCOPED_TRACE(r.assetId);
        if (r.assetId % 3 == 0) {
            EXPECT_FALSE(r.GetData());
            EXPECT_EQ(r.GetLength(), 0);
            EXPECT_EQ(r.width, -1);
        } else {
            EXPECT_EQ(DataOf(r), Bytes(static_cast<std::size_t>(r.assetId), static_cast<int>(r.assetId)));
            EXPECT_EQ(r.width, 240);
        }
    }
}

TEST_F(ThumbTest, FitTests)
{
    CDBThumbRec stored = Thumb(1, 10, 240, 180);
    ASSERT_EQ(thumbs.AddRecord(stored), DB_STATUS_SUCCESS);
    const struct {
        std::uint32_t width, height, imageWidth, imageHeight;
        int fits, fitsRange;
    } cases[] = {
        {240, 240, 4000, 3000, 1, 1}, // the stored width is the wanted one
        {0, 500, 4000, 3000, 1, 1},   // no wanted size
        {480, 480, 4000, 3000, 0, 0}, // a larger one can be made
        {480, 480, 300, 200, 0, 1},   // the image is no larger than that
        {160, 120, 4000, 3000, 0, 1}, // smaller than the stored one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        int exists = 0, fits = 0;
        ASSERT_EQ(thumbs.DoesThumbnailFit(1, c.width, c.height, exists, fits), DB_STATUS_SUCCESS);
        EXPECT_EQ(exists, 1);
        EXPECT_EQ(fits, c.fits);
        ASSERT_EQ(thumbs.DoesThumbnailFitRange(1, c.width, c.height, c.imageWidth, c.imageHeight, exists, fits),
                  DB_STATUS_SUCCESS);
        EXPECT_EQ(fits, c.fitsRange);
    }
    int exists = 1, fits = 1;
    ASSERT_EQ(thumbs.DoesThumbnailFit(2, 240, 240, exists, fits), DB_STATUS_SUCCESS);
    EXPECT_EQ(exists, 0);
}

TEST_F(ThumbTest, PackDropsDeletedRowsAndThumbnailsOfGoneAssets)
{
    for (std::int64_t asset = 1; asset <= 5; ++asset)
        Add(asset, static_cast<std::size_t>(asset) * 10);
    ASSERT_EQ(thumbs.DeleteByAsset(2), DB_STATUS_SUCCESS);
    ASSERT_EQ(assets.DeleteByID(4), DB_STATUS_SUCCESS);
    ASSERT_EQ(thumbs.PackThumbnails(nullptr), DB_STATUS_SUCCESS);

    ASSERT_TRUE(thumbs.IsOpen());
    EXPECT_EQ(thumbs.GetAlias(), "Thumb1");
    EXPECT_EQ(thumbs.GetDefinitionId(), 1);
    using Row = std::tuple<std::int64_t, std::int64_t, bool>;
    EXPECT_EQ(Rows(thumbs), (std::vector<Row>{{1, 1, false}, {2, 3, false}, {3, 5, false}}));
    CDBThumbRec read;
    ASSERT_EQ(thumbs.GetThumbnail(5, read), DB_STATUS_SUCCESS);
    EXPECT_EQ(DataOf(read), Bytes(50, 5));
    EXPECT_EQ(read.thumbDefinitionId, 1);
    for (const char* name : {"TempThumb1.dbf", "TempThumb1.cdx", "TempThumb1.fpt", "OldThumb1.dbf"})
        EXPECT_FALSE(std::filesystem::exists(connection.Path(name))) << name;
    // The new table goes on numbering and finding as before.
    CDBThumbRec more = Thumb(2);
    ASSERT_EQ(thumbs.AddRecord(more), DB_STATUS_SUCCESS);
    EXPECT_EQ(more.thumbId, 4);
}

// Fails the rename with the given number (counted from 1).
class FailingThumbTable : public CDBThumbTable {
public:
    FailingThumbTable(ITableConnection* connection, int failAt) : CDBThumbTable(connection), failAt_(failAt) {}

protected:
    long MoveTableFile(const std::string& from, const std::string& to) override
    {
        if (++moves_ == failAt_)
            return EACCES;
        return CDBThumbTable::MoveTableFile(from, to);
    }

private:
    int failAt_;
    int moves_ = 0;
};

TEST_F(ThumbTest, APackFailingAtItsRenameLeavesTheOldTableWhole)
{
    for (std::int64_t asset = 1; asset <= 5; ++asset)
        Add(asset);
    ASSERT_EQ(thumbs.DeleteByAsset(2), DB_STATUS_SUCCESS);
    const auto before = Rows(thumbs);
    ASSERT_EQ(thumbs.CloseTable(), DB_STATUS_SUCCESS);
    // 1 to 3 put the old files aside, 4 to 6 put the new ones in place.
    for (const int failAt : {2, 4, 6}) {
        SCOPED_TRACE(failAt);
        FailingThumbTable failing(&connection, failAt);
        ASSERT_EQ(failing.OpenForDefinition(1, 0), DB_STATUS_SUCCESS);
        EXPECT_EQ(failing.PackThumbnails(nullptr), DB_STATUS_FILE_ERROR);
        EXPECT_EQ(connection.lastFileText, std::strerror(EACCES)) << "the rename's own error is logged";
        ASSERT_TRUE(failing.IsOpen());
        EXPECT_EQ(failing.GetDefinitionId(), 1);
        EXPECT_EQ(Rows(failing), before);
        CDBThumbRec read;
        EXPECT_EQ(failing.GetThumbnail(3, read), DB_STATUS_SUCCESS);
        EXPECT_EQ(DataOf(read), Bytes(300, 3));
    }
}

TEST_F(ThumbTest, MergingFindsTheRenumberedAssetThroughTheIndex)
{
    TestConnection sourceConnection;
    IdTable sourceAssets(&sourceConnection, "Asset", "ASSET_ID");
    CDBThumbTable source(&sourceConnection);
    sourceConnection.SetTable(DBTableKind::Asset, &sourceAssets);
    ASSERT_EQ(source.CreateForDefinition(1), DB_STATUS_SUCCESS);
    ASSERT_EQ(source.OpenForDefinition(1, 0), DB_STATUS_SUCCESS);
    CDBThumbRec a = Thumb(1, 40), b = Thumb(2, 60);
    ASSERT_EQ(source.AppendRecord(a), DB_STATUS_SUCCESS);
    ASSERT_EQ(source.AppendRecord(b), DB_STATUS_SUCCESS);

    TakeRecordedQueries();
    ASSERT_EQ(thumbs.MergeFromTable(&source, 0, nullptr), DB_STATUS_SUCCESS);
    const std::vector<RecordedQuery> queries = TakeRecordedQueries();
    ASSERT_EQ(queries.size(), 2u);
    for (const RecordedQuery& q : queries) {
        EXPECT_EQ(q.query.find("(ASSET_ID = "), 0u) << q.query;
        EXPECT_TRUE(q.optimizeable) << q.query;
    }
    // Without a remap of the source's assets the rows come in under asset 0; the first matches
    // the second.
    EXPECT_EQ(Rows(thumbs).size(), 1u);
}

TEST_F(ThumbTest, ExportsOfListedAndOfMovedAssets)
{
    std::vector<std::int64_t> ids;
    for (std::int64_t asset = 1; asset <= 5; ++asset)
        ids.push_back(Add(asset, static_cast<std::size_t>(asset)));
    ASSERT_EQ(thumbs.DeleteByAsset(4), DB_STATUS_SUCCESS);
    testsupport::TempDir target("lumvex-thumb-export");
    const std::string folder = target.path() + "/";
    TestConnection targetConnection(DB_MODE_SHARED, folder);
    auto exported = [&](const char* name) {
        CDBThumbTable copy(&targetConnection);
        EXPECT_EQ(copy.OpenTable(name, 0), DB_STATUS_SUCCESS);
        auto rows = Rows(copy);
        copy.CloseTable();
        return rows;
    };
    using Row = std::tuple<std::int64_t, std::int64_t, bool>;

    Int64IdList listed;
    listed.Add(3);
    listed.Add(1);
    listed.Add(4);
    ASSERT_EQ(thumbs.ExportThumbnailsOfAssets(folder.c_str(), listed, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(exported("Thumb1"), (std::vector<Row>{{ids[0], 1, false}, {ids[2], 3, false}}));
    ASSERT_EQ(thumbs.ExportThumbnailsOfAssets(folder.c_str(), Int64IdList(), nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(exported("Thumb1").size(), 4u);

    EXPECT_EQ(thumbs.ExportMovedThumbnails(folder.c_str(), "Thumb9", nullptr), DB_STATUS_NO_MOVE_TABLE);
    CDBAssetMoveTable moves(&connection);
    connection.SetTable(DBTableKind::AssetMoveWork, &moves);
    ASSERT_EQ(moves.Create(), DB_STATUS_SUCCESS);
    AssetMoveEntry entries[2];
    entries[0].assetId = 5;
    entries[0].newAssetId = 50;
    entries[1].assetId = 2;
    entries[1].newAssetId = 20;
    ASSERT_EQ(moves.AddEntries(entries, 2), DB_STATUS_SUCCESS);
    ASSERT_EQ(thumbs.ExportMovedThumbnails(folder.c_str(), "Thumb9", nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(exported("Thumb9"), (std::vector<Row>{{ids[1], 20, false}, {ids[4], 50, false}}));
}

} // namespace
} // namespace tabletest
