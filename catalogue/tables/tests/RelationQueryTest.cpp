// The query runner: relations to a Temp table, queries, walks that stop early, and the record
// of which queries an index answers.

#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TempTable.h"
#include "catalogue/tables/tests/TableFixture.h"

namespace tabletest {
namespace {

class RelationQueryTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        AppendRows(6);
        TakeRecordedQueries();
    }

    // The ids of the master's records that a walk visits.
    std::vector<std::int64_t> Walk(RelationQuery& query, int expected = DB_STATUS_SUCCESS)
    {
        std::vector<std::int64_t> ids;
        EXPECT_EQ(query.ForEach([&] {
            ids.push_back(table.GetFieldInt64(table.FindColumn("ID")));
            return DB_STATUS_SUCCESS;
        }),
                  expected);
        return ids;
    }
};

TEST_F(RelationQueryTest, ATempTableRestrictsTheMasterToItsIds)
{
    CDBTempTable listed(&connection);
    ASSERT_EQ(listed.Create(), DB_STATUS_SUCCESS);
    const std::int64_t ids[] = {5, 2, 9};
    ASSERT_EQ(listed.AddIDArray(ids, 3), DB_STATUS_SUCCESS);
    d4tagSelect(table.GetDataHandle(), table.FindTag("ID_ND_TAG"));
    RelationQuery query(table);
    ASSERT_EQ(query.AddSlave(listed, "ID", "TEMPID_TAG"), DB_STATUS_SUCCESS);
    EXPECT_EQ(Walk(query), (std::vector<std::int64_t>{2, 5}));
    long count = 0;
    EXPECT_EQ(query.Count(count), DB_STATUS_SUCCESS);
    EXPECT_EQ(count, 2);
}

TEST_F(RelationQueryTest, EveryWalkIsRecordedWithWhetherAnIndexAnswersIt)
{
    struct Case {
        const char* query;
        std::vector<std::int64_t> ids;
        int optimizeable;
    } cases[] = {{"ID = 4", {4}, 1},
                 {"NAME = \"row2\"", {2}, 1},
                 {"COUNT = 3", {3}, 0},
                 {"ID = 1 .OR. ID = 6", {1, 6}, 1},
                 {"", {1, 2, 3, 4, 5, 6}, 0}};
    for (const Case& c : cases) {
        RelationQuery query(table);
        ASSERT_EQ(query.SetQuery(c.query), DB_STATUS_SUCCESS) << c.query;
        EXPECT_EQ(Walk(query), c.ids) << c.query;
        std::vector<RecordedQuery> recorded = TakeRecordedQueries();
        ASSERT_EQ(recorded.size(), 1u) << c.query;
        EXPECT_EQ(recorded[0].table, "Sample");
        EXPECT_EQ(recorded[0].query, c.query);
        EXPECT_EQ(recorded[0].optimizeable, c.optimizeable) << c.query;
    }
}

TEST_F(RelationQueryTest, AVisitThatFailsStopsTheWalk)
{
    RelationQuery query(table);
    ASSERT_EQ(query.SetSort("NAME"), DB_STATUS_SUCCESS);
    int visits = 0;
    EXPECT_EQ(query.ForEach([&] { return ++visits == 2 ? DB_STATUS_CANCELLED : DB_STATUS_SUCCESS; }),
              DB_STATUS_CANCELLED);
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(table.GetFieldInt(table.FindColumn("COUNT")), 2);
}

TEST_F(RelationQueryTest, BadQueriesAndClosedTablesAnswerStatuses)
{
    {
        RelationQuery query(table);
        int rc = query.SetQuery("NOSUCH = 1");
        if (rc == DB_STATUS_SUCCESS)
            EXPECT_EQ(Walk(query, DB_STATUS_ENGINE_ERROR), std::vector<std::int64_t>{});
        else
            EXPECT_EQ(rc, DB_STATUS_ENGINE_ERROR);
        EXPECT_NE(connection.lastEngineError, 0);
    }
    {
        CDBTempTable closed(&connection);
        RelationQuery query(table);
        EXPECT_EQ(query.AddSlave(closed, "ID", "TEMPID_TAG"), DB_STATUS_TABLE_MISSING);
    }
    ASSERT_EQ(table.CloseTable(), DB_STATUS_SUCCESS);
    RelationQuery none(table);
    EXPECT_EQ(none.SetQuery("ID = 1"), DB_STATUS_TABLE_MISSING);
    EXPECT_EQ(Walk(none, DB_STATUS_TABLE_MISSING), std::vector<std::int64_t>{});
}

} // namespace
} // namespace tabletest
