// The field sets: the list and the client-id map of an empty and a filled table, renaming with a
// stale time stamp, and the merge of another catalogue's sets matched by whole, quoted name.

#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/AssetSideTable.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/testing/TestConnection.h"
#include "platform/xbase/Data.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tabletest {
namespace {

struct DefnTable {
    explicit DefnTable(TestConnection& c) : table(&c)
    {
        EXPECT_EQ(table.Create(), DB_STATUS_SUCCESS);
        EXPECT_EQ(table.Open(0), DB_STATUS_SUCCESS);
    }
    std::int64_t Add(const std::string& name, std::int32_t clientId)
    {
        CDBFieldSetDefnRec set;
        set.name = name;
        set.clientId = clientId;
        EXPECT_EQ(table.AddRecord(set), DB_STATUS_SUCCESS) << name;
        EXPECT_NE(set.TS.value, 0u);
        return set.definitionId;
    }
    std::vector<CDBFieldSetDefnRec> List()
    {
        FieldSetDefnRecCollection sets(true);
        EXPECT_EQ(table.GetFieldSetDefnList(sets), DB_STATUS_SUCCESS);
        std::vector<CDBFieldSetDefnRec> out;
        for (std::int32_t i = 0; i < sets.GetCount(); ++i)
            out.push_back(*sets.GetAt(i));
        return out;
    }

    CDBFieldSetDefnTable table;
};

TEST(FieldSetDefn, EmptyTableGivesAnEmptyListAndMap)
{
    TestConnection connection;
    DefnTable defn(connection);
    EXPECT_TRUE(defn.List().empty());
    std::map<std::int32_t, std::int64_t> ids;
    EXPECT_EQ(defn.table.GetFieldSetDefnIDsOrderByClientID(ids), DB_STATUS_SUCCESS);
    EXPECT_TRUE(ids.empty());
}

TEST(FieldSetDefn, ListsLiveSetsAndMapsClientIdsToTheLaterSet)
{
    TestConnection connection;
    DefnTable defn(connection);
    const std::int64_t exif = defn.Add("Exif", 7);
    const std::int64_t iptc = defn.Add("IPTC", 0);
    const std::int64_t gps = defn.Add("GPS", 7);
    const std::int64_t gone = defn.Add("Gone", 9);
    ASSERT_EQ(defn.table.DeleteByID(gone), DB_STATUS_SUCCESS);

    const std::vector<CDBFieldSetDefnRec> sets = defn.List();
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].definitionId, exif);
    EXPECT_EQ(sets[1].name, "IPTC");
    EXPECT_EQ(sets[2].clientId, 7);

    std::map<std::int32_t, std::int64_t> ids;
    ASSERT_EQ(defn.table.GetFieldSetDefnIDsOrderByClientID(ids), DB_STATUS_SUCCESS);
    EXPECT_EQ(ids, (std::map<std::int32_t, std::int64_t>{{0, iptc}, {7, gps}}));

    // A collection that holds an id already stops the list.
    FieldSetDefnRecCollection held(true);
    held.Add(iptc, new CDBFieldSetDefnRec);
    EXPECT_EQ(defn.table.GetFieldSetDefnList(held), DB_STATUS_DUPLICATE_KEY);

    // The kept list serves again without a read; a delete drops the set from the next list.
    const std::uint64_t reads = defn.table.GetDataHandle()->recordReads();
    EXPECT_EQ(defn.List().size(), 3u);
    EXPECT_EQ(defn.table.GetDataHandle()->recordReads(), reads);
    ASSERT_EQ(defn.table.DeleteByID(gps), DB_STATUS_SUCCESS);
    EXPECT_EQ(defn.table.DeleteByID(gps), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(defn.List().size(), 2u);
}

TEST(FieldSetDefn, RenameNeedsTheCurrentTimeStamp)
{
    TestConnection connection;
    DefnTable defn(connection);
    defn.Add("Exif", 7);
    CDBFieldSetDefnRec set = defn.List().at(0);
    CDBFieldSetDefnRec stale = set;
    stale.TS.value -= 10'000'000; // one second earlier

    stale.name = "Stale";
    EXPECT_EQ(defn.table.EditRecord(stale), DB_STATUS_ROW_CHANGED);
    EXPECT_EQ(defn.List().at(0).name, "Exif");

    set.name = "Camera";
    set.clientId = 99; // the client id stays as stored
    ASSERT_EQ(defn.table.EditRecord(set), DB_STATUS_SUCCESS);
    EXPECT_EQ(defn.List().at(0).name, "Camera");
    EXPECT_EQ(defn.List().at(0).clientId, 7);

    CDBFieldSetDefnRec missing;
    missing.definitionId = 4711;
    EXPECT_EQ(defn.table.EditRecord(missing), DB_STATUS_NOT_FOUND);
}

TEST(FieldSetDefn, MergeMatchesWholeQuotedNamesAndAppendsTheRest)
{
    TestConnection connection;
    DefnTable defn(connection);
    const std::int64_t info = defn.Add("Exif Image Info", 1);
    const std::int64_t quoted = defn.Add("Say \"cheese\" 'now'", 2);

    TestConnection otherConnection;
    DefnTable other(otherConnection);
    const std::int64_t shortName = other.Add("Exif", 3);
    const std::int64_t sameQuoted = other.Add("Say \"cheese\" 'now'", 4);
    const std::int64_t sameInfo = other.Add("Exif Image Info", 5);

    ASSERT_EQ(defn.table.MergeFromTable(&other.table, 0, nullptr), DB_STATUS_SUCCESS);
    const auto& remap = defn.table.GetIdRemap();
    EXPECT_EQ(remap.at(sameInfo), info);
    EXPECT_EQ(remap.at(sameQuoted), quoted);
    const std::int64_t appended = remap.at(shortName);
    EXPECT_NE(appended, info);

    const std::vector<CDBFieldSetDefnRec> sets = defn.List();
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[2].definitionId, appended);
    EXPECT_EQ(sets[2].name, "Exif");
    EXPECT_EQ(sets[2].clientId, 3);
    EXPECT_EQ(sets[0].clientId, 1); // a matched set keeps its own
}

// Generated names, with the numerator and denominator columns of a rational, fit the engine's ten
// characters and never collide: 10000's "-N" column once came out as 100000's.
TEST(FieldColumnNames, FitTenCharactersAndStayUnique)
{
    struct Case {
        std::int64_t id;
        const char* name;
    };
    const Case cases[] = {{1, "COL00001"},      {42, "COL00042"},       {10000, "COL10000"},
                          {99999, "COL99999"},  {100000, "C_00255S"},   {10'000'000, "C_05YC1S"},
                          {2'176'782'335, "C_ZZZZZZ"}};
    std::set<std::string> seen;
    for (const Case& c : cases) {
        std::string name;
        ASSERT_TRUE(FieldColumnNameForId(c.id, name)) << c.id;
        EXPECT_EQ(name, c.name);
        for (const std::string& column : {name, RationalPartName(name, 'N'), RationalPartName(name, 'D')}) {
            EXPECT_LE(column.size(), 10u) << column;
            EXPECT_TRUE(seen.insert(column).second) << column;
        }
    }
    std::string name = "old";
    EXPECT_FALSE(FieldColumnNameForId(0, name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(FieldColumnNameForId(2'176'782'336, name));
}

} // namespace
} // namespace tabletest
