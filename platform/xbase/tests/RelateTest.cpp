// Relation walks over random tables, each compared with the same join and filter run by SQLite on
// the same rows; queries answered from an index read only the records they give.

#include "Fixture.h"

#include "platform/xbase/Data.h"
#include "platform/xbase/Walk.h"

#include <sqlite3.h>

#include <climits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<long>>;

class RelateTest : public XBaseTest {
protected:
    void SetUp() override
    {
        XBaseTest::SetUp();
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        Exec("CREATE TABLE a(rid INTEGER PRIMARY KEY, id INTEGER, grp INTEGER, name TEXT, del INTEGER);"
             "CREATE TABLE s1(rid INTEGER PRIMARY KEY, key INTEGER, val INTEGER, del INTEGER);"
             "CREATE TABLE s2(rid INTEGER PRIMARY KEY, key2 INTEGER, w INTEGER, del INTEGER);");
        FIELD4INFO aFields[] = {
            {"ID", r4double, 8, 0, 0}, {"GRP", r4int, 4, 0, 0}, {"NAME", r4str, 8, 0, 0}, {nullptr, 0, 0, 0, 0}};
        TAG4INFO aTags[] = {{"ID_TAG", "ID", nullptr, 0, 0},
                            {"ID_ND_TAG", "ID", ".NOT. DELETED()", 0, 0},
                            {"NAME_TAG", "NAME", nullptr, 0, 1},
                            {nullptr, nullptr, nullptr, 0, 0}};
        FIELD4INFO s1Fields[] = {{"KEY", r4double, 8, 0, 0}, {"VAL", r4int, 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
        TAG4INFO s1Tags[] = {
            {"K_TAG", "KEY", nullptr, 0, 0}, {"V_TAG", "VAL", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
        FIELD4INFO s2Fields[] = {{"KEY2", r4double, 8, 0, 0}, {"W", r4int, 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
        TAG4INFO s2Tags[] = {{"K2_TAG", "KEY2", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
        a = d4create(&cb, Path("a").c_str(), aFields, aTags);
        s1 = d4create(&cb, Path("s1").c_str(), s1Fields, s1Tags);
        s2 = d4create(&cb, Path("s2").c_str(), s2Fields, s2Tags);
        ASSERT_TRUE(a && s1 && s2);
    }

    void TearDown() override
    {
        sqlite3_close(db);
        XBaseTest::TearDown();
    }

    void Exec(const std::string& sql)
    {
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    Rows Query(const std::string& sql)
    {
        Rows out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(db);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::vector<long> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                row.push_back(static_cast<long>(sqlite3_column_int64(st, i)));
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }

    // Appends a row to a table and its copy; values are ints, the first of a being the name's digit.
    void Add(DATA4* d, const char* table, const std::vector<long>& values, bool deleted)
    {
        ASSERT_EQ(d4appendStart(d), r4success);
        d4blank(d);
        std::string sql = "INSERT INTO " + std::string(table) + " VALUES(" + std::to_string(d4recCount(d) + 1);
        for (std::size_t i = 0; i < values.size(); ++i) {
            FIELD4* f = d4fieldJ(d, static_cast<int>(i) + 1);
            if (f4type(f) == r4str)
                f4assign(f, ("N" + std::to_string(values[i])).c_str());
            else
                f4assignLong(f, values[i]);
            sql += "," + std::to_string(values[i]);
        }
        if (deleted)
            d4delete(d);
        ASSERT_EQ(d4append(d), r4success);
        Exec(sql + "," + std::to_string(deleted ? 1 : 0) + ")");
    }

    void Fill(unsigned seed, long masters)
    {
        std::mt19937 random(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        for (long i = 0; i < masters; ++i)
            Add(a, "a", {pick(1, 200), pick(0, 4), pick(0, 9)}, pick(0, 9) == 0);
        for (long i = 0; i < masters * 4 / 3; ++i)
            Add(s1, "s1", {pick(1, 260), pick(1, 100)}, pick(0, 9) == 0);
        for (long i = 0; i < masters / 2; ++i)
            Add(s2, "s2", {pick(1, 120), pick(1, 9)}, false);
    }

    static long Rec(DATA4* d) { return d4eof(d) ? 0 : d4recNo(d); }

    // The composite records of a walk as (master, slave, slave's slave) record numbers.
    Rows Walk(RELATE4* r, bool backwards, int& end)
    {
        Rows out;
        int rc = backwards ? relate4bottom(r) : relate4top(r);
        for (; rc == r4success; rc = relate4skip(r, backwards ? -1 : 1))
            out.push_back({Rec(a), Rec(s1), Rec(s2)});
        end = rc;
        if (backwards)
            std::reverse(out.begin(), out.end());
        return out;
    }

    RELATE4* Relation(int type, int action)
    {
        RELATE4* r = relate4init(a);
        RELATE4* slave = relate4createSlave(r, s1, "ID", d4tag(s1, "K_TAG"));
        EXPECT_NE(slave, nullptr);
        relate4type(slave, type);
        relate4errorAction(slave, action);
        RELATE4* deeper = relate4createSlave(slave, s2, "VAL", d4tag(s2, "K2_TAG"));
        EXPECT_NE(deeper, nullptr);
        return r;
    }

    // The same join in SQL: an exact slave is the first record (in its tag's order) with the key,
    // a scan slave every one; a missing slave is blank (0) unless the master record is skipped.
    std::string Joined(int type, int action) const
    {
        std::string s1Rid = type == relate4exact ? "(SELECT min(rid) FROM s1 WHERE key = a.id)" : "s1.rid";
        std::string from = type == relate4exact ? "a" : "a LEFT JOIN s1 ON s1.key = a.id";
        std::string where = action == relate4skipRec ? " WHERE " + s1Rid + " IS NOT NULL" : "";
        return "WITH base AS (SELECT a.rid AS arid, COALESCE(" + s1Rid + ", 0) AS srid FROM " + from + where +
               "), joined AS (SELECT base.arid, base.srid, "
               "COALESCE((SELECT min(rid) FROM s2 WHERE key2 = s1.val), 0) AS s2rid, "
               "row_number() OVER (ORDER BY base.arid, base.srid) AS ord, a.id, a.grp, a.name, a.del, "
               "COALESCE(s1.val, 0) AS val FROM base JOIN a ON a.rid = base.arid LEFT JOIN s1 ON s1.rid = base.srid) ";
    }

    sqlite3* db = nullptr;
    DATA4* a = nullptr;
    DATA4* s1 = nullptr;
    DATA4* s2 = nullptr;
};

TEST_F(RelateTest, WalksGiveTheRowsOfTheSameJoinInSql)
{
    Fill(7, 300);
    struct Filter {
        const char* query;
        const char* where;
    } filters[] = {
        {"", "1"},
        {".NOT. DELETED()", "del = 0"},
        {"ID = 17 .AND. .NOT. DELETED()", "id = 17 AND del = 0"},
        {"S1->VAL > 50 .AND. GRP <> 2", "val > 50 AND grp <> 2"},
        {"ID >= 150", "id >= 150"},
        {"ID < 20 .AND. GRP = 1", "id < 20 AND grp = 1"},
        {"ID <= 20", "id <= 20"},
        {"(ID > 190) .AND. NAME = 'N3'", "id > 190 AND name = 3"},
        {"S2->W = 4 .OR. ID = 3", "(SELECT w FROM s2 WHERE rid = s2rid) = 4 OR id = 3"},
        {"((ID = 5).OR.(ID = 9).OR.(ID = 5).OR.(ID = 12).OR.(ID = 14).OR.(ID = 25).OR.(ID = 33)) .AND. GRP <> 1",
         "id IN (5, 9, 12, 14, 25, 33) AND grp <> 1"},
    };
    // A slave's column, and the master's own of both kinds (their keys are taken as rows are found).
    struct Sort {
        const char* sort;
        const char* order;
    } sorts[] = {{"", "ord"}, {"S1->VAL", "val, ord"}, {"GRP", "grp, ord"}, {"NAME", "name, ord"}};
    std::set<long> deleted;
    for (const auto& row : Query("SELECT rid FROM a WHERE del = 1"))
        deleted.insert(row[0]);
    for (int type : {relate4exact, relate4scan}) {
        for (int action : {relate4blank, relate4skipRec}) {
            for (const auto& f : filters) {
                for (const Sort& sorted : sorts) {
                    SCOPED_TRACE(std::string(f.query) + " type " + std::to_string(type) + " action " +
                                 std::to_string(action) + " sort " + sorted.sort);
                    RELATE4* r = Relation(type, action);
                    relate4querySet(r, f.query);
                    if (*sorted.sort)
                        relate4sortSet(r, sorted.sort);
                    Rows expected = Query(Joined(type, action) + "SELECT arid, srid, s2rid FROM joined WHERE " +
                                          f.where + " ORDER BY " + sorted.order);
                    if (std::string(f.where) == "1") {
                        EXPECT_GT(expected.size(), 150u); // the data does relate
                    }
                    int end = 0;
                    EXPECT_EQ(Walk(r, false, end), expected);
                    EXPECT_EQ(end, r4eof);
                    EXPECT_EQ(relate4count(r), static_cast<long>(expected.size()));
                    EXPECT_EQ(Walk(r, true, end), expected);
                    EXPECT_EQ(end, expected.empty() ? r4eof : r4bof);
                    // The masters of the rows (once for rows that follow one another), without the deleted.
                    std::vector<long> live;
                    for (std::size_t i = 0; i < expected.size(); ++i)
                        if ((i == 0 || expected[i - 1][0] != expected[i][0]) && !deleted.count(expected[i][0]))
                            live.push_back(expected[i][0]);
                    std::vector<long> recs;
                    EXPECT_EQ(relate4masterRecords(r, recs), r4success);
                    EXPECT_EQ(recs, live);
                    EXPECT_EQ(relate4free(r), r4success);
                }
            }
        }
    }
}

// Masters in a row that share a key look the slave up once; a slave record added with that key
// afterwards, here or through another instance, is found by the next walk.
TEST_F(RelateTest, SlaveLookUpsSharedByMastersInARowSeeLaterChanges)
{
    for (int i = 0; i < 6; ++i)
        Add(a, "a", {7, 0, 1}, false);
    Add(s1, "s1", {7, 1}, false);
    RELATE4* r = relate4init(a);
    RELATE4* slave = relate4createSlave(r, s1, "ID", d4tag(s1, "K_TAG"));
    ASSERT_NE(slave, nullptr);
    relate4type(slave, relate4scan);
    auto rows = [&] {
        long n = 0;
        for (int rc = relate4top(r); rc == r4success; rc = relate4skip(r, 1))
            ++n;
        return n;
    };
    EXPECT_EQ(rows(), 6);
    Add(s1, "s1", {7, 2}, false);
    EXPECT_EQ(rows(), 12);
    CODE4 other;
    ASSERT_EQ(code4init(&other), r4success);
    DATA4* elsewhere = d4open(&other, Path("s1").c_str());
    ASSERT_NE(elsewhere, nullptr);
    ASSERT_EQ(d4appendStart(elsewhere), r4success);
    d4blank(elsewhere);
    f4assignLong(d4field(elsewhere, "KEY"), 7);
    ASSERT_EQ(d4append(elsewhere), r4success);
    ASSERT_EQ(d4close(elsewhere), r4success);
    EXPECT_EQ(code4initUndo(&other), r4success);
    EXPECT_EQ(rows(), 18);
    relate4free(r);
}

TEST_F(RelateTest, TerminateStopsAtTheFirstMasterWithoutASlave)
{
    Fill(11, 200);
    RELATE4* r = Relation(relate4exact, relate4terminate);
    Rows expected =
        Query(Joined(relate4exact, relate4blank) +
              "SELECT arid, srid, s2rid FROM joined WHERE arid < (SELECT min(arid) FROM joined WHERE srid = 0)"
              " ORDER BY ord");
    ASSERT_FALSE(expected.empty());
    int end = 0;
    EXPECT_EQ(Walk(r, false, end), expected);
    EXPECT_EQ(end, r4terminate);
    relate4free(r);
}

TEST_F(RelateTest, SkipMasterPassesTheOtherSlaveRecords)
{
    Fill(5, 200);
    RELATE4* r = Relation(relate4scan, relate4skipRec);
    Rows expected =
        Query(Joined(relate4scan, relate4skipRec) + "SELECT arid, min(srid) FROM joined GROUP BY arid ORDER BY arid");
    Rows got;
    for (int rc = relate4top(r); rc == r4success; rc = relate4skipMaster(r, 1))
        got.push_back({Rec(a), Rec(s1)});
    EXPECT_EQ(got, expected);
    relate4free(r);
}

TEST_F(RelateTest, SkipsOfAnySizeStopAtTheEnds)
{
    Fill(4, 50);
    RELATE4* r = Relation(relate4scan, relate4blank);
    ASSERT_EQ(relate4top(r), r4success);
    EXPECT_EQ(relate4skip(r, LONG_MAX), r4eof);
    EXPECT_EQ(relate4skip(r, LONG_MIN), r4bof);
    EXPECT_EQ(relate4skip(r, 1), r4success);
    EXPECT_EQ(relate4skipMaster(r, LONG_MAX), r4eof);
    EXPECT_EQ(relate4skipMaster(r, LONG_MIN), r4bof);
    EXPECT_EQ(relate4skipMaster(r, 1), r4success);
    relate4free(r);
}

TEST_F(RelateTest, DoOnePositionsTheSlavesOfTheCurrentRecord)
{
    Fill(3, 100);
    RELATE4* r = Relation(relate4exact, relate4terminate);
    RELATE4* slave = relate4createSlave(r, s1, "ID", d4tag(s1, "K_TAG")); // a table appears once
    EXPECT_EQ(slave, nullptr);
    EXPECT_EQ(error4set(&cb, 0), e4relate);
    Rows ids = Query("SELECT a.rid, COALESCE((SELECT min(rid) FROM s1 WHERE key = a.id), 0) FROM a ORDER BY a.rid");
    for (const auto& row : ids) {
        ASSERT_EQ(d4go(a, row[0]), r4success);
        EXPECT_EQ(relate4doOne(r), row[1] ? r4success : r4terminate);
        EXPECT_EQ(Rec(s1), row[1]);
    }
    relate4free(r);
}

TEST_F(RelateTest, WalksFollowTheSelectedTag)
{
    Fill(9, 300);
    d4tagSelect(a, d4tag(a, "NAME_TAG")); // descending
    for (const char* query :
         {"ID = 17", "ID + 0 = 17", "ID >= 180 .AND. .NOT. DELETED()", "ID + 0 >= 180 .AND. .NOT. DELETED()"}) {
        SCOPED_TRACE(query);
        RELATE4* r = relate4init(a);
        relate4querySet(r, query);
        std::string where = std::string(query).find("17") != std::string::npos ? "id = 17" : "id >= 180 AND del = 0";
        Rows expected = Query("SELECT rid FROM a WHERE " + where + " ORDER BY name DESC, rid DESC");
        Rows got;
        for (int rc = relate4top(r); rc == r4success; rc = relate4skip(r, 1))
            got.push_back({d4recNo(a)});
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(got, expected);
        relate4free(r);
    }
}

TEST_F(RelateTest, IndexedQueriesReadOnlyTheRecordsTheyGive)
{
    std::mt19937 random(3);
    for (long i = 0; i < 5000; ++i) {
        ASSERT_EQ(d4appendStart(a), r4success);
        f4assignLong(d4field(a, "ID"), static_cast<long>(random() % 2000));
        f4assignLong(d4field(a, "GRP"), i % 5);
        if (i % 7 == 0)
            d4delete(a);
        ASSERT_EQ(d4append(a), r4success);
    }
    struct Case {
        const char* query;
        int optimizeable;
    } cases[] = {
        {"ID = 17 .AND. .NOT. DELETED()", 1},
        {"(ID = 1234) .AND. GRP = 2", 1},
        {"17 = ID", 1},
        {"ID >= 1995", 1},
        {"ID < 3 .AND. .NOT. DELETED()", 1},
        {"((ID = 5).OR.(ID = 9)) .AND. .NOT. DELETED()", 1},
        {"(ID = 5).OR.(GRP = 9)", 0},
        {"ID + 0 = 17", 0},
        {"ID = 17 .OR. GRP = 9", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        RELATE4* r = relate4init(a);
        relate4querySet(r, c.query);
        EXPECT_EQ(relate4optimizeable(r), c.optimizeable);
        std::uint64_t before = a->recordReads();
        long rows = relate4count(r);
        ASSERT_GE(rows, 0);
        std::uint64_t reads = a->recordReads() - before;
        if (c.optimizeable)
            EXPECT_LE(reads, 3 * static_cast<std::uint64_t>(rows) + 16); // the key range, not the table
        else
            EXPECT_GE(reads, 5000u);
        relate4free(r);
    }
}

TEST_F(RelateTest, QueriesOverOneTableGiveTheRowsOfSql)
{
    Fill(13, 400);
    ASSERT_EQ(expr4calcCreate(&cb, expr4parse(a, "GRP = 1 .OR. NAME = 'N3'"), "GRPCALC"), r4success);
    struct Filter {
        const char* query;
        const char* where;
    } filters[] = {
        {".NOT. DELETED()", "del = 0"},
        {"GRPCALC() .AND. ID > 100", "(grp = 1 OR name = 3) AND id > 100"},
        {"DELETED() .OR. NAME = 'N7'", "del = 1 OR name = 7"},
        {"((ID = 5).OR.(ID = 9).OR.(ID = 11))", "id IN (5, 9, 11)"},
        {"ID + GRP > 150 .AND. .NOT. GRPCALC()", "id + grp > 150 AND NOT (grp = 1 OR name = 3)"},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.query);
        RELATE4* r = relate4init(a);
        relate4querySet(r, f.query);
        Rows expected = Query(std::string("SELECT rid FROM a WHERE ") + f.where + " ORDER BY rid");
        EXPECT_FALSE(expected.empty());
        {
            // Sorted by a column, with the keys taken as the records are scanned; and the masters
            // alone, without those marked deleted.
            RELATE4* sorted = relate4init(a);
            relate4querySet(sorted, f.query);
            relate4sortSet(sorted, "ID");
            Rows byId = Query(std::string("SELECT rid FROM a WHERE ") + f.where + " ORDER BY id, rid");
            Rows got;
            for (int rc = relate4top(sorted); rc == r4success; rc = relate4skip(sorted, 1))
                got.push_back({d4recNo(a)});
            EXPECT_EQ(got, byId);
            std::vector<long> recs, live;
            for (const auto& row : Query(std::string("SELECT rid FROM a WHERE (") + f.where +
                                         ") AND del = 0 ORDER BY id, rid"))
                live.push_back(row[0]);
            EXPECT_EQ(relate4masterRecords(sorted, recs), r4success);
            EXPECT_EQ(recs, live);
            relate4free(sorted);
        }
        Rows got;
        for (int rc = relate4top(r); rc == r4success; rc = relate4skip(r, 1))
            got.push_back({d4recNo(a)});
        EXPECT_EQ(got, expected);
        // The walk with a visit shows the same records, and a visit's answer ends it.
        Rows walked;
        EXPECT_EQ(relate4walk(r, [&] {
                      walked.push_back({d4recNo(a)});
                      return static_cast<int>(r4success);
                  }),
                  r4success);
        EXPECT_EQ(walked, expected);
        int visits = 0;
        EXPECT_EQ(relate4walk(r, [&] { return ++visits == 2 ? 77 : static_cast<int>(r4success); }), 77);
        EXPECT_EQ(visits, 2);
        relate4free(r);
    }
    expr4calcReset(&cb);
}

TEST_F(RelateTest, SetsLeftOpenEndWithTheInstance)
{
    Fill(2, 30);
    RELATE4* r = Relation(relate4scan, relate4blank);
    ASSERT_EQ(relate4top(r), r4success);
    RELATE4* closing = relate4init(s2);
    ASSERT_EQ(relate4top(closing), r4success);
    EXPECT_EQ(relate4free(closing, 1), r4success); // closes s2 as well
    s2 = nullptr;
    EXPECT_EQ(code4closeAll(&cb), r4success); // frees the set r before closing its tables
}

TEST_F(RelateTest, DescendingTagsAnswerEqualities)
{
    Fill(4, 300);
    TAG4INFO tags[] = {{"ID_DESC", "ID", nullptr, 0, 1}, {nullptr, nullptr, nullptr, 0, 0}};
    ASSERT_NE(i4create(a, nullptr, tags), nullptr);
    RELATE4* r = relate4init(a);
    relate4querySet(r, "ID = 17 .OR. ID = 40");
    EXPECT_EQ(relate4optimizeable(r), 1);
    Rows expected = Query("SELECT rid FROM a WHERE id IN (17, 40) ORDER BY rid");
    Rows got;
    for (int rc = relate4top(r); rc == r4success; rc = relate4skip(r, 1))
        got.push_back({d4recNo(a)});
    EXPECT_EQ(got, expected);
    relate4querySet(r, "ID > 190");
    EXPECT_EQ(relate4optimizeable(r), 0);
    EXPECT_EQ(relate4count(r), static_cast<long>(Query("SELECT rid FROM a WHERE id > 190").size()));
    relate4free(r);
}

TEST_F(RelateTest, QueriesThatCannotBeParsedFailTheWalk)
{
    Fill(1, 20);
    RELATE4* r = relate4init(a);
    relate4querySet(r, "ID = ");
    EXPECT_EQ(relate4top(r), e4expr);
    EXPECT_NE(std::string(expr4errorText(&cb)), "");
    relate4querySet(r, "NAME");
    EXPECT_EQ(relate4top(r), e4typeSub);
    relate4querySet(r, "NOSUCH->ID = 1");
    EXPECT_EQ(relate4count(r), e4unrecValue);
    error4set(&cb, 0);
    EXPECT_EQ(relate4createSlave(r, s1, "NAME", d4tag(s1, "K_TAG")), nullptr); // text to a numeric tag
    EXPECT_EQ(error4set(&cb, 0), e4relate);
    relate4free(r);
}

} // namespace

namespace {

TEST_F(RelateTest, UniqueTagsAnswerQueriesUntilTheyLeaveADuplicateOut)
{
    for (long i = 0; i < 300; ++i)
        Add(a, "a", {static_cast<int>(i), static_cast<int>(i % 5), 0}, i % 7 == 0);
    TAG4INFO tags[] = {{"ID_U", "ID", nullptr, r4uniqueContinue, 0},
                       {"ID_LIVE", "ID", ".NOT. DELETED()", r4unique, 0},
                       {nullptr, nullptr, nullptr, 0, 0}};
    ASSERT_NE(i4create(a, nullptr, tags), nullptr);
    auto count = [&](const char* query, int& optimizeable) {
        RELATE4* r = relate4init(a);
        relate4querySet(r, query);
        optimizeable = relate4optimizeable(r);
        long rows = relate4count(r);
        relate4free(r);
        return rows;
    };
    int optimizeable = 0;
    EXPECT_EQ(count("ID = 17", optimizeable), 1);
    EXPECT_EQ(optimizeable, 1);
    EXPECT_EQ(count("ID = 14 .AND. .NOT. DELETED()", optimizeable), 0);
    EXPECT_EQ(optimizeable, 1);

    // A second record with key 17 is refused by the second tag; without it, the record is
    // written and its key stays out of the first.
    auto addSeventeen = [&] {
        d4appendStart(a);
        d4blank(a);
        f4assignLong(d4field(a, "ID"), 17);
        return d4append(a);
    };
    EXPECT_EQ(addSeventeen(), r4unique);
    EXPECT_EQ(d4recCount(a), 300);
    TAG4INFO loose[] = {{"ID_U", "ID", nullptr, r4uniqueContinue, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    ASSERT_NE(i4create(a, nullptr, loose), nullptr);
    EXPECT_EQ(count("ID = 17", optimizeable), 1);
    EXPECT_EQ(optimizeable, 1);
    EXPECT_EQ(addSeventeen(), r4success);
    EXPECT_EQ(d4recCount(a), 301);
    EXPECT_EQ(count("ID = 17", optimizeable), 2) << "the tag misses the duplicate: the query reads the table";
    EXPECT_EQ(optimizeable, 0);
    ASSERT_EQ(d4reindex(a), r4success);
    EXPECT_EQ(count("ID = 17", optimizeable), 2) << "a rebuild leaves the duplicate out again";
    EXPECT_EQ(optimizeable, 0);
}

} // namespace

// A slave that skips unmatched masters and holds few keys (here through a chain of two such
// slaves) leads the walk to the master records under its keys; the rows are those of a walk over
// every master, in the selected tag's order.
TEST_F(RelateTest, SmallSlavesLeadTheWalkToTheMastersTheyMatch)
{
    std::mt19937 random(5);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (long i = 0; i < 400; ++i)
        Add(a, "a", {pick(1, 200), pick(0, 4), pick(0, 9)}, pick(0, 9) == 0);
    for (long i = 0; i < 24; ++i)
        Add(s1, "s1", {pick(1, 200), pick(1, 12)}, pick(0, 9) == 0);
    for (long i = 0; i < 8; ++i)
        Add(s2, "s2", {pick(1, 12), pick(1, 9)}, false);
    struct Order {
        const char* tag;
        const char* where;
        const char* by;
    } orders[] = {{nullptr, "1", "a.rid"},
                  {"NAME_TAG", "1", "a.name DESC, a.rid DESC"},
                  {"ID_ND_TAG", "a.del = 0", "a.id, a.rid"}};
    for (int type : {relate4exact, relate4scan}) {
        for (int deeper : {relate4blank, relate4skipRec}) {
            for (const Order& order : orders) {
                for (const char* query : {"", "GRP <> 2"}) {
                    SCOPED_TRACE(std::string(query) + " type " + std::to_string(type) + " deeper " +
                                 std::to_string(deeper) + " tag " + (order.tag ? order.tag : "none"));
                    d4tagSelect(a, order.tag ? d4tag(a, order.tag) : nullptr);
                    RELATE4* r = relate4init(a);
                    RELATE4* slave = relate4createSlave(r, s1, "ID", d4tag(s1, "K_TAG"));
                    relate4type(slave, type);
                    relate4errorAction(slave, relate4skipRec);
                    relate4errorAction(relate4createSlave(slave, s2, "VAL", d4tag(s2, "K2_TAG")), deeper);
                    relate4querySet(r, query);
                    const std::string first =
                        type == relate4exact ? " AND s1.rid = (SELECT min(rid) FROM s1 x WHERE x.key = a.id)" : "";
                    Rows expected = Query(
                        "WITH p AS (SELECT a.rid AS arid, s1.rid AS srid, COALESCE((SELECT min(rid) FROM s2 WHERE "
                        "key2 = s1.val), 0) AS s2rid FROM a JOIN s1 ON s1.key = a.id" + first +
                        ") SELECT arid, srid, s2rid FROM p JOIN a ON a.rid = p.arid WHERE " + order.where +
                        (deeper == relate4skipRec ? " AND s2rid <> 0" : "") +
                        (*query ? " AND a.grp <> 2" : "") + " ORDER BY " + order.by + ", srid");
                    EXPECT_GT(expected.size(), 4u);
                    const std::uint64_t before = a->recordReads();
                    EXPECT_EQ(relate4count(r), static_cast<long>(expected.size()));
                    EXPECT_LT(a->recordReads() - before, 150u); // the masters under the keys, not all 400
                    int end = 0;
                    EXPECT_EQ(Walk(r, false, end), expected);
                    EXPECT_EQ(end, r4eof);
                    EXPECT_EQ(relate4free(r), r4success);
                }
            }
        }
    }
}

// A master record changed in the buffer and not yet written is led to by its new key.
TEST_F(RelateTest, SmallSlavesLeadToAMasterChangedInItsBuffer)
{
    for (long id = 1; id <= 40; ++id)
        Add(a, "a", {id, 0, 0}, false);
    Add(s1, "s1", {77, 1}, false);
    RELATE4* r = relate4init(a);
    relate4errorAction(relate4createSlave(r, s1, "ID", d4tag(s1, "K_TAG")), relate4skipRec);
    ASSERT_EQ(relate4count(r), 0);
    ASSERT_EQ(d4go(a, 12), r4success);
    ASSERT_EQ(f4assignLong(d4field(a, "ID"), 77), r4success);
    EXPECT_EQ(relate4count(r), 1);
    ASSERT_EQ(relate4top(r), r4success);
    EXPECT_EQ(d4recNo(a), 12);
    EXPECT_EQ(relate4free(r), r4success);
}
