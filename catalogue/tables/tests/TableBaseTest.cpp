// The table base: creating and opening, the status mapping, ids, date-time columns, deleting
// by id, record locks in and out of batches, copying records and quoting for expressions.

#include "catalogue/tables/tests/TableFixture.h"

#include "platform/base/Time.h"

#include <cstring>
#include <filesystem>

namespace tabletest {
namespace {

TEST(TableOpen, MissingDataFileGives1055AndLeavesTheTableClosed)
{
    TestConnection connection;
    SampleTable table(&connection);
    EXPECT_EQ(table.Open(0), DB_STATUS_FILE_MISSING);
    EXPECT_FALSE(table.IsOpen());
    EXPECT_EQ(table.OpenTable(nullptr, 0), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(TableTest, AnOpenTableOpensOnce)
{
    DATA4* handle = table.GetDataHandle();
    FIELD4* name = table.FindColumn("NAME");
    EXPECT_EQ(table.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.GetDataHandle(), handle);
    EXPECT_EQ(table.FindColumn("NAME"), name);
}

TEST_F(TableTest, OpeningFillsTheSetsInColumnOrder)
{
    std::vector<std::string> names;
    for (FIELD4* f : table.GetColumns().InOrder())
        names.push_back(f4name(f));
    EXPECT_EQ(names, (std::vector<std::string>{"NAME", "AMOUNT", "COUNT", "WHEN", "ID", "TS"}));
    EXPECT_NE(table.FindMemoColumn("NOTE"), nullptr);
    EXPECT_NE(table.FindMemoColumn("BLOB"), nullptr);
    EXPECT_EQ(table.FindColumn("NOTE"), nullptr);
    EXPECT_EQ(table.FindColumn("name"), nullptr); // names compare with case
    for (const char* tag : {"NAME_TAG", "ID_TAG", "ID_ND_TAG"})
        EXPECT_NE(table.FindTag(tag), nullptr) << tag;
    EXPECT_STREQ(t4filter(table.FindTag("ID_ND_TAG")), ".NOT. DELETED()");
    EXPECT_EQ(t4unique(table.FindTag("ID_TAG")), r4unique);
}

TEST_F(TableTest, CreateWithANameReplacesOldFilesAndLeavesTheTableClosed)
{
    AppendRows(3);
    ASSERT_EQ(table.CloseTable(), DB_STATUS_SUCCESS);
    WriteFile(connection.Path("Sample.cdx"), "not an index");
    ASSERT_EQ(table.Create(), DB_STATUS_SUCCESS);
    EXPECT_FALSE(table.IsOpen());
    ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(table.GetDataHandle()), 0);
    EXPECT_NE(table.FindTag("NAME_TAG"), nullptr);
    EXPECT_TRUE(connection.trace.empty()); // the old index was deleted, not repaired
}

TEST(TableCreate, WithoutANameTheTemporaryTableStaysOpenWithItsSets)
{
    TestConnection connection;
    SampleTable table(&connection);
    DBFieldList fields = SampleColumns();
    DBTagList tags = SampleTags();
    ASSERT_EQ(table.CreateTable("ID", &fields, &tags, nullptr, 0), DB_STATUS_SUCCESS);
    ASSERT_TRUE(table.IsOpen());
    EXPECT_NE(table.FindColumn("ID"), nullptr);
    EXPECT_NE(table.FindTag("ID_ND_TAG"), nullptr);
    EXPECT_EQ(table.GetDataPath(), "");
    // The engine's settings are as they were.
    EXPECT_EQ(connection.GetCodeBase()->createTemp, 0);
    EXPECT_EQ(connection.GetCodeBase()->accessMode, OPEN4DENY_NONE);
    SampleRow row;
    row.name = "temp";
    EXPECT_EQ(table.Append(row), 1);
    EXPECT_EQ(table.CreateTable("ID", nullptr, &tags, nullptr, 0), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(table.CreateTable("ID", &fields, nullptr, "Other", 0), DB_STATUS_BAD_ARGUMENT);
    EXPECT_FALSE(std::filesystem::exists(connection.Path("Other.dbf")));
}

TEST(TableCreate, FlagsDecideTheBookkeepingColumns)
{
    struct Case {
        int flags;
        bool id, ts;
        unsigned idAttribute, tsAttribute, memoBlock;
    } cases[] = {
        {0, true, true, r4autoIncrement, r4autoTimestamp, 512},
        {0x30, true, true, r4autoIncrement, r4autoTimestamp, 64},
        {0x32, true, true, 0, r4autoTimestamp, 64},
        {0x0A, true, true, 0, 0, 512},
        {0x04, true, false, r4autoIncrement, 0, 512},
        {0x01, false, true, 0, r4autoTimestamp, 512},
    };
    for (const Case& c : cases) {
        TestConnection connection;
        SampleTable table(&connection);
        ASSERT_EQ(table.CreateAs("Sample", c.flags), DB_STATUS_SUCCESS) << c.flags;
        ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
        std::vector<FIELD4INFO> info = d4fieldInfo(table.GetDataHandle());
        auto attribute = [&](const char* name) -> int {
            for (const FIELD4INFO& f : info)
                if (f.name && std::strcmp(f.name, name) == 0)
                    return static_cast<int>(f.attribute);
            return -1;
        };
        EXPECT_EQ(attribute("ID"), c.id ? static_cast<int>(c.idAttribute) : -1) << c.flags;
        EXPECT_EQ(attribute("TS"), c.ts ? static_cast<int>(c.tsAttribute) : -1) << c.flags;
        EXPECT_EQ(table.FindTag("ID_TAG") != nullptr, c.id) << c.flags;
        std::string memo = testsupport::ReadFile(connection.Path("Sample.fpt"));
        ASSERT_GE(memo.size(), 9u);
        EXPECT_EQ((static_cast<unsigned char>(memo[6]) << 8) | static_cast<unsigned char>(memo[7]), c.memoBlock)
            << c.flags;
        EXPECT_EQ(memo[8] == 'Z', (c.flags & 0x20) != 0) << c.flags;
    }
}

TEST_F(TableTest, EngineResultsMapToStatuses)
{
    struct Case {
        int engine, status;
    } cases[] = {{r4locked, DB_STATUS_LOCKED},  {r4unique, DB_STATUS_DUPLICATE_KEY},
                 {r4terminate, DB_STATUS_TERMINATED}, {r4success, DB_STATUS_SUCCESS},
                 {r4eof, DB_STATUS_SUCCESS},   {r4after, DB_STATUS_SUCCESS},
                 {e4data, DB_STATUS_ENGINE_ERROR}};
    for (const Case& c : cases)
        EXPECT_EQ(table.ToStatus(c.engine), c.status) << c.engine;
    EXPECT_EQ(connection.lastEngineError, e4data);
    EXPECT_EQ(connection.lastEngineText, "File is not a Data File");
}

TEST_F(TableTest, IdsReadBackRoundedHalfAwayFromZero)
{
    struct Case {
        double stored;
        std::int64_t id;
    } cases[] = {{2.5, 3},
                 {-2.5, -3},
                 {2.4999, 2},
                 {-0.4, 0},
                 {9007199254740992.0, 9007199254740992LL},
                 {9007199254740991.0, 9007199254740991LL},
                 {-9007199254740991.0, -9007199254740991LL},
                 {1e300, INT64_MAX}};
    table.Append(Row(1));
    FIELD4* id = table.FindColumn("ID");
    for (const Case& c : cases) {
        f4assignDouble(id, c.stored);
        EXPECT_EQ(table.GetFieldInt64(id), c.id) << c.stored;
    }
    EXPECT_EQ(table.SetFieldInt64(id, -123456789012345LL), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.GetFieldInt64(id), -123456789012345LL);
    EXPECT_EQ(table.SetFieldInt(table.FindColumn("COUNT"), static_cast<signed char>(-1)), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.GetFieldInt(table.FindColumn("COUNT")), -1);
}

TEST_F(TableTest, TextColumnsLoseTrailingBlanksAndMemosKeepTheirBytes)
{
    table.Append(Row(1));
    std::string text;
    ASSERT_EQ(table.SetFieldString(table.FindColumn("NAME"), "  padded  "), DB_STATUS_SUCCESS);
    table.GetFieldString(table.FindColumn("NAME"), text);
    EXPECT_EQ(text, "  padded");
    // The column's 20 bytes as the file may hold them: the text ends at a NUL or the last non-blank.
    const struct {
        std::string bytes, text;
    } cases[] = {
        {std::string(20, ' '), ""},
        {"abc" + std::string(17, ' '), "abc"},
        {"a" + std::string(7, ' ') + "b" + std::string(11, ' '), "a       b"},
        {std::string("ab\0cd", 5) + std::string(15, ' '), "ab"},
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
    };
    for (const auto& c : cases) {
        std::memcpy(const_cast<char*>(f4ptr(table.FindColumn("NAME"))), c.bytes.data(), 20);
        table.GetFieldString(table.FindColumn("NAME"), text);
        EXPECT_EQ(text, c.text);
    }
    const std::string bytes("a\0b  ", 5);
    f4memoAssignN(table.FindMemoColumn("BLOB"), bytes.data(), 5);
    table.GetMemoString(table.FindMemoColumn("BLOB"), text);
    EXPECT_EQ(text, bytes);
    ASSERT_EQ(table.SetFieldString(table.FindMemoColumn("NOTE"), "memo text"), DB_STATUS_SUCCESS);
    table.GetMemoString(table.FindMemoColumn("NOTE"), text);
    EXPECT_EQ(text, "memo text");
}

// A date-time value as stored: day number and milliseconds, little-endian.
void PutRaw(FIELD4* column, std::uint32_t day, std::uint32_t ms)
{
    char* p = const_cast<char*>(f4ptr(column));
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<char>(day >> (8 * i));
        p[4 + i] = static_cast<char>(ms >> (8 * i));
    }
}

TEST_F(TableTest, DateTimeValuesReadAsFileTimes)
{
    constexpr std::uint32_t kBlank = 0x20202020u;
    constexpr std::uint32_t kDay2024_02_29 = 2460370;
    struct Case {
        std::uint32_t day, ms;
        SYSTEMTIME expected; // all zero: the zero FILETIME
    } cases[] = {
        {kBlank, kBlank, {}},
        {0, 0, {}},
        {0, 1000, {}},
        {kDay2024_02_29, 45296789, {2024, 2, 0, 29, 12, 34, 56, 789}},
        {kDay2024_02_29, kBlank, {2024, 2, 0, 29, 0, 0, 0, 0}},
        {kDay2024_02_29, 100u * 3600000u, {2024, 2, 0, 29, 0, 0, 0, 0}}, // an hour of 100 reads as 0
        {2305815, 0, {1601, 1, 0, 2, 0, 0, 0, 0}},
        {2305814, 0, {}},         // 1601-01-01 00:00 is the zero FILETIME itself
        {2305813, 0, {}},         // 1600-12-31: before any FILETIME
        {5373485, 0, {}},         // year 10000
        {1721426, 0, {}},         // 1 January of year 1
    };
    table.Append(Row(1));
    FIELD4* when = table.FindColumn("WHEN");
    for (const Case& c : cases) {
        PutRaw(when, c.day, c.ms);
        FILETIME ft{1, 1};
        EXPECT_TRUE(table.GetDateTime(when, ft));
        SYSTEMTIME st{};
        table.GetDateTimeAsSystemTime(when, st);
        if (c.expected.wYear == 0) {
            EXPECT_EQ(FileTimeToU64(ft), 0u) << c.day << " " << c.ms;
            EXPECT_EQ(st.wYear, 0) << c.day;
            continue;
        }
        EXPECT_EQ(st.wYear, c.expected.wYear) << c.day;
        EXPECT_EQ(st.wMonth, c.expected.wMonth) << c.day;
        EXPECT_EQ(st.wDay, c.expected.wDay) << c.day;
        EXPECT_EQ(st.wHour, c.expected.wHour) << c.ms;
        EXPECT_EQ(st.wMinute, c.expected.wMinute) << c.ms;
        EXPECT_EQ(st.wSecond, c.expected.wSecond) << c.ms;
        EXPECT_EQ(st.wMilliseconds, c.expected.wMilliseconds) << c.ms;
    }
}

TEST(TableDateTime, FormatRefusesYearsAfter3000)
{
    struct Case {
        SYSTEMTIME st;
        int status;
        const char* text;
    } cases[] = {
        {{3001, 1, 0, 1, 0, 0, 0, 0}, DB_STATUS_DATE_OUT_OF_RANGE, ""},
        {{3000, 12, 0, 31, 23, 59, 59, 999}, DB_STATUS_SUCCESS, "3000123123:59:59.999"},
        {{1601, 1, 0, 1, 0, 0, 0, 0}, DB_STATUS_SUCCESS, "1601010100:00:00.000"},
        {{2024, 2, 0, 29, 12, 34, 56, 7}, DB_STATUS_SUCCESS, "2024022912:34:56.007"},
    };
    for (const Case& c : cases) {
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        std::string text = "old";
        EXPECT_EQ(CDBTableBase::FormatDateTime(ft, text), c.status) << c.text;
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(TableTest, SetDateTimeStoresWhatGetDateTimeReads)
{
    table.Append(Row(1));
    SYSTEMTIME st{2031, 7, 0, 4, 5, 6, 7, 890};
    FILETIME ft{}, back{};
    SystemTimeToFileTime(&st, &ft);
    ASSERT_EQ(table.SetDateTime(table.FindColumn("WHEN"), ft, false), DB_STATUS_SUCCESS);
    table.GetDateTime(table.FindColumn("WHEN"), back);
    EXPECT_EQ(FileTimeToU64(back), FileTimeToU64(ft));

    // now: the value given becomes the current time, stored in TS (the null column).
    FILETIME before{}, now{}, after{};
    GetSystemTimeAsFileTime(&before);
    ASSERT_EQ(table.SetDateTime(nullptr, now, true), DB_STATUS_SUCCESS);
    GetSystemTimeAsFileTime(&after);
    EXPECT_GE(FileTimeToU64(now), FileTimeToU64(before));
    EXPECT_LE(FileTimeToU64(now), FileTimeToU64(after));
    table.GetDateTime(nullptr, back);
    EXPECT_EQ(FileTimeToU64(back) / 10000, FileTimeToU64(now) / 10000); // kept to the millisecond
    FILETIME stored = back;
    EXPECT_EQ(table.CompareDateTime(stored), 0);
    EXPECT_EQ(table.CompareDateTime(U64ToFileTime(FileTimeToU64(stored) - 10000)), -1);
    EXPECT_EQ(table.CompareDateTime(U64ToFileTime(FileTimeToU64(stored) + 10000)), 1);

    SYSTEMTIME late{3001, 1, 0, 1, 0, 0, 0, 0};
    FILETIME lateTime{};
    SystemTimeToFileTime(&late, &lateTime);
    EXPECT_EQ(table.SetDateTime(table.FindColumn("WHEN"), lateTime, false), DB_STATUS_DATE_OUT_OF_RANGE);
    table.GetDateTime(table.FindColumn("WHEN"), back);
    EXPECT_EQ(FileTimeToU64(back), FileTimeToU64(ft)); // unchanged
}

TEST_F(TableTest, DeleteAndUndeleteById)
{
    AppendRows(3);
    int found = 0;
    EXPECT_EQ(table.DeleteByID(2), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.Ids(), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(table.DeleteByID(2), DB_STATUS_NOT_FOUND); // only a deleted record has the id
    EXPECT_EQ(table.FindByID(2, found, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(table.RequireID(2), DB_STATUS_REFERENCE_MISSING);
    EXPECT_EQ(table.UndeleteByID(2), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.Ids(), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(table.UndeleteByID(2), DB_STATUS_SUCCESS); // already live: nothing to do
    EXPECT_EQ(table.DeleteByID(99), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(table.UndeleteByID(99), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(table.RequireID(3), DB_STATUS_SUCCESS);
}

TEST_F(TableTest, FindByIdMovesTheRecordOnlyWhenAsked)
{
    AppendRows(3);
    DATA4* d = table.GetDataHandle();
    d4go(d, 1);
    int found = 0;
    ASSERT_EQ(table.FindByID(3, found, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(d4recNo(d), 1);
    ASSERT_EQ(table.FindByID(3, found, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(d4recNo(d), 3);
    ASSERT_EQ(table.FindByID(7, found, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 0);
}

TEST_F(TableTest, RecordLocksFollowTheBatchMode)
{
    AppendRows(2);
    OtherOpener other(connection.Path("Sample.dbf"));
    ASSERT_NE(other.data, nullptr);
    ASSERT_EQ(d4lock(other.data, 1), r4success);

    EXPECT_EQ(table.LockRecord(1), DB_STATUS_LOCKED); // no batch: the engine is asked
    EXPECT_EQ(table.LockRecord(2), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.UnlockRecord(DB_STATUS_SUCCESS), DB_STATUS_SUCCESS);

    // A batch whose table lock covers the records takes no record locks: the other opener's
    // lock is not even seen.
    ASSERT_EQ(table.StartOptimization(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.LockRecord(1), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.UnlockRecord(DB_STATUS_LOCKED), DB_STATUS_LOCKED);
    EXPECT_EQ(table.UnlockRecord(DB_STATUS_SUCCESS), DB_STATUS_SUCCESS);

    // A batch that keeps record locks asks the engine.
    connection.SetOptimizationFlags(DB_BATCH_KEEP_RECORD_LOCKS | 1);
    EXPECT_EQ(table.LockRecord(1), DB_STATUS_LOCKED);
    EXPECT_EQ(table.UnlockRecord(DB_STATUS_LOCKED), DB_STATUS_LOCKED);
    connection.SetOptimizationFlags(0);
    EXPECT_EQ(table.EndOptimization(), DB_STATUS_SUCCESS);

    // A whole-table lock cannot be had while the record is locked; the batch does not start.
    EXPECT_EQ(table.StartOptimization(1), DB_STATUS_LOCKED);
    EXPECT_EQ(table.LockRecord(1), DB_STATUS_LOCKED);
    // Deleting a record someone else has locked changes nothing.
    EXPECT_EQ(table.DeleteByID(1), DB_STATUS_LOCKED);
    EXPECT_EQ(table.Ids(), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(TableTest, CopyCurrentRecordCopiesColumnsAndMemosByName)
{
    table.Append(Row(1));
    SampleRow wide = Row(7);
    wide.note = "trailing blanks   ";
    wide.blob = std::string("\0\1\2  ", 5);
    std::int64_t id = table.Append(wide);
    SampleTable target(&connection, "Target");
    ASSERT_EQ(target.CreateAs("Target", DB_CREATE_ID_NOT_NUMBERED | DB_CREATE_TS_NOT_STAMPED), DB_STATUS_SUCCESS);
    ASSERT_EQ(target.Open(0), DB_STATUS_SUCCESS);
    int found = 0;
    ASSERT_EQ(table.FindByID(id, found, 1), DB_STATUS_SUCCESS);
    ASSERT_EQ(target.CopyCurrentRecordFrom(&table), DB_STATUS_SUCCESS);
    std::vector<SampleRow> rows = target.Rows();
    ASSERT_EQ(rows.size(), 1u);
    SampleRow expected = wide;
    expected.note = "trailing blanks"; // text memos lose trailing blanks, binary ones keep them
    EXPECT_EQ(rows[0], expected);
    EXPECT_EQ(target.Ids(), (std::vector<std::int64_t>{id}));
    ASSERT_EQ(target.FindByID(id, found, 1), DB_STATUS_SUCCESS);
    FILETIME a{}, b{};
    table.GetDateTime(nullptr, a);
    target.GetDateTime(nullptr, b);
    EXPECT_EQ(FileTimeToU64(a), FileTimeToU64(b));
    // The new record is not left locked for others.
    OtherOpener other(connection.Path("Target.dbf"));
    EXPECT_EQ(d4lock(other.data, 1), r4success);
}

TEST_F(TableTest, DisabledNumberingTakesTheCallersId)
{
    EXPECT_EQ(table.Append(Row(1)), 1);
    ASSERT_EQ(table.DisableAutoNumbering(), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.Append(Row(2), 40), 40);
    ASSERT_EQ(table.CloseTable(), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.Append(Row(3)), 41); // numbering is back on after the next open, past 40
}

TEST_F(TableTest, KeepGivenRecordIdsTurnsNumberingOffInTheTableOfItsNumber)
{
    const struct {
        int number;
        DBTableKind kind;
    } cases[] = {{0, DBTableKind::Asset},      {1, DBTableKind::Category}, {2, DBTableKind::CategoryRoot},
                 {3, DBTableKind::Folder},     {4, DBTableKind::FolderRoot}, {5, DBTableKind::FileType},
                 {6, DBTableKind::LookupListItem}, {7, DBTableKind::AssetType}};
    for (const auto& c : cases) {
        ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
        TestConnection other;
        other.SetTable(c.kind, &table);
        const std::int64_t id = 1000 + 10 * c.number;
        // Another number names another table, which this connection does not have.
        EXPECT_EQ(KeepGivenRecordIds(other, (c.number + 1) % 8), DB_STATUS_TABLE_MISSING) << c.number;
        EXPECT_NE(table.Append(Row(1), id), id) << c.number; // still numbered by the table
        ASSERT_EQ(KeepGivenRecordIds(other, c.number), DB_STATUS_SUCCESS) << c.number;
        EXPECT_EQ(table.Append(Row(2), id), id) << c.number;
        ASSERT_EQ(table.CloseTable(), DB_STATUS_SUCCESS);
    }
}

TEST_F(TableTest, KeepGivenRecordIdsRefusesOtherNumbersAndClosedTables)
{
    connection.SetTable(DBTableKind::Asset, &table);
    EXPECT_EQ(KeepGivenRecordIds(connection, -1), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(KeepGivenRecordIds(connection, 8), DB_STATUS_BAD_ARGUMENT);
    ASSERT_EQ(table.CloseTable(), DB_STATUS_SUCCESS);
    EXPECT_EQ(KeepGivenRecordIds(connection, 0), DB_STATUS_TABLE_MISSING);
}

TEST_F(TableTest, QuotedTextsReadBackUnchanged)
{
    std::string out;
    CDBTableBase::QuoteForExpression("plain", out);
    EXPECT_EQ(out, "\"plain\"");
    CDBTableBase::QuoteForExpression("\"", out);
    EXPECT_EQ(out.size(), 13u);
    EXPECT_EQ(out, "\"\" + '\"' + \"\"");
    table.Append(Row(1));
    for (const char* text : {"", "plain", "\"", "\"\"", "it's", "a \"quoted\" 'mixed' text", "\" + 'x' + \"",
                             "'\"'", "名稱\"", "trailing\"  "}) {
        CDBTableBase::QuoteForExpression(text, out);
        EXPR4* expr = expr4parse(table.GetDataHandle(), out.c_str());
        ASSERT_NE(expr, nullptr) << out << ": " << expr4errorText(table.GetEngine());
        EXPECT_EQ(std::string(expr4str(expr), static_cast<std::size_t>(expr4len(expr))), text) << out;
        expr4free(expr);
    }
}

} // namespace
} // namespace tabletest
