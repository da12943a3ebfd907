// Stepping through the catalogue by date and the rating summary of a selection.

#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/tests/AssetFixture.h"

#include <map>

namespace tabletest {
namespace {

constexpr std::int64_t kFolderEntry = 1;

class AssetDateQueriesTest : public AssetTest {
protected:
    // An asset modified on that day of May 2021 (day 0: no date), hidden or a folder entry.
    std::int64_t AddDated(const std::string& name, int day, bool hidden = false, std::int64_t type = 2)
    {
        CDBAssetRec r = Picture(name);
        r.fileTypeId = type;
        r.modified = day ? DBFileTime(TimeOf(2021, 5, day)) : DBFileTime();
        r.isHidden = hidden ? 1 : 0;
        r.modifiedMask |= ASSET_FIELD_HIDDEN;
        EXPECT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS) << name;
        return r.assetId;
    }

    std::int64_t AddRated(const std::string& name, int rating)
    {
        CDBAssetRec r = Picture(name);
        r.rating = rating;
        r.modifiedMask |= ASSET_FIELD_RATING;
        EXPECT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS) << name;
        return r.assetId;
    }

    int Next(int day, FILETIME& date)
    {
        return asset().GetNextDate("FTMODIFIED", "ISHIDDEN", 1, May(day), nullptr, 0, date);
    }
    int Previous(int day, FILETIME& date)
    {
        return asset().GetPreviousDate("FTMODIFIED", "ISHIDDEN", 1, May(day), nullptr, 0, date);
    }
    int Range(int lower, int upper, FILETIME& earliest, FILETIME& latest)
    {
        return asset().GetDateRange("FTMODIFIED", "ISHIDDEN", 1, May(lower), May(upper), nullptr, 0, earliest,
                                    latest);
    }
    static FILETIME May(int day) { return day ? TimeOf(2021, 5, day) : FILETIME{}; }
    static int Day(const FILETIME& time)
    {
        SYSTEMTIME st{};
        FileTimeToSystemTime(&time, &st);
        return st.wDay;
    }
};

TEST_F(AssetDateQueriesTest, NextAndPreviousStepOverRowsThatDoNotQualify)
{
    AddDated("zero.jpg", 0);
    AddDated("a.jpg", 2);
    AddDated("folder", 4, false, kFolderEntry);
    AddDated("hidden.jpg", 5, true);
    AddDated("b.jpg", 6);
    AddDated("b2.jpg", 6);
    AddDated("c.jpg", 9);

    struct Case {
        int from;
        bool next;
        int status;
        int day;
    } const cases[] = {
        {0, true, DB_STATUS_SUCCESS, 2},   // no current date: the earliest, past the zero date
        {2, true, DB_STATUS_SUCCESS, 6},   // past the folder entry and the hidden row
        {3, true, DB_STATUS_SUCCESS, 6},   // a current date that no row holds
        {6, true, DB_STATUS_SUCCESS, 9},   // past every row of the current date
        {9, true, DB_STATUS_NOT_FOUND, 0}, // the latest date
        {9, false, DB_STATUS_SUCCESS, 6},
        {6, false, DB_STATUS_SUCCESS, 2}, // back past the hidden row and the folder entry
        {2, false, DB_STATUS_NOT_FOUND, 0}, // the earliest date
        {1, false, DB_STATUS_NOT_FOUND, 0},
    };
    for (const Case& c : cases) {
        FILETIME date{};
        EXPECT_EQ(c.next ? Next(c.from, date) : Previous(c.from, date), c.status) << c.from << " " << c.next;
        if (c.status == DB_STATUS_SUCCESS) {
            EXPECT_EQ(Day(date), c.day) << c.from << " " << c.next;
        }
    }
}

// Only rows that do not qualify lie beyond the current date: not found, never their date.
TEST_F(AssetDateQueriesTest, NoQualifyingRowBeyondTheDateIsNotFound)
{
    AddDated("a.jpg", 2);
    AddDated("folder", 4, false, kFolderEntry);
    AddDated("hidden.jpg", 5, true);
    FILETIME date{};
    EXPECT_EQ(Next(2, date), DB_STATUS_NOT_FOUND);
    FILETIME earliest{}, latest{};
    EXPECT_EQ(Range(3, 0, earliest, latest), DB_STATUS_NOT_FOUND);
}

TEST_F(AssetDateQueriesTest, RangeBounds)
{
    AddDated("a.jpg", 10);
    AddDated("folder", 12, false, kFolderEntry);
    AddDated("hidden.jpg", 14, true);
    struct Case {
        int lower, upper;
        int status;
        int earliest, latest;
    } const cases[] = {
        {0, 0, DB_STATUS_SUCCESS, 10, 10},
        {5, 15, DB_STATUS_SUCCESS, 10, 10},  // strictly inside: both ends
        {10, 15, DB_STATUS_NOT_FOUND, 0, 0}, // the latest must lie after the lower bound
        {5, 10, DB_STATUS_NOT_FOUND, 0, 0},  // the earliest must lie before the upper bound
        {11, 0, DB_STATUS_NOT_FOUND, 0, 0},
    };
    for (const Case& c : cases) {
        FILETIME earliest{}, latest{};
        EXPECT_EQ(Range(c.lower, c.upper, earliest, latest), c.status) << c.lower << "-" << c.upper;
        if (c.status == DB_STATUS_SUCCESS) {
            EXPECT_EQ(Day(earliest), c.earliest) << c.lower << "-" << c.upper;
            EXPECT_EQ(Day(latest), c.latest) << c.lower << "-" << c.upper;
        }
    }
}

// With asset types, only the file types joined to one of them count.
TEST_F(AssetDateQueriesTest, AssetTypeFilter)
{
    tables.fileTypes.Append(); // file type 3, joined to no asset type
    AddDated("other.dat", 3, false, 3);
    AddDated("a.jpg", 6);
    const std::int64_t pictures[] = {7};
    FILETIME date{};
    EXPECT_EQ(asset().GetNextDate("FTMODIFIED", "", 0, FILETIME{}, pictures, 1, date), DB_STATUS_TABLE_MISSING);

    CDBJoinAssetTypeFileTypeTable joins(&connection);
    ASSERT_EQ(joins.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.Open(0), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.AddRecordDirect(2, 7), DB_STATUS_SUCCESS);
    connection.SetTable(DBTableKind::JoinAssetTypeFileType, &joins);
    EXPECT_EQ(asset().GetNextDate("FTMODIFIED", "", 0, FILETIME{}, pictures, 1, date), DB_STATUS_SUCCESS);
    EXPECT_EQ(Day(date), 6);
    EXPECT_EQ(asset().GetNextDate("FTMODIFIED", "", 0, FILETIME{}, nullptr, 0, date), DB_STATUS_SUCCESS);
    EXPECT_EQ(Day(date), 3);
    const std::int64_t none[] = {8};
    EXPECT_EQ(asset().GetNextDate("FTMODIFIED", "", 0, FILETIME{}, none, 1, date), DB_STATUS_NOT_FOUND);
    connection.SetTable(DBTableKind::JoinAssetTypeFileType, nullptr);
}

// The counts per day take the rows that the navigation takes, in date order whatever order they
// were added in; both bounds count, to the millisecond the column keeps.
TEST_F(AssetDateQueriesTest, DayCountsTakeTheQualifyingRowsInDateOrder)
{
    tables.fileTypes.Append(); // file type 3, joined to no asset type
    AddDated("late.jpg", 20);
    AddDated("early.jpg", 4);
    AddDated("hidden.jpg", 4, true);
    AddDated("undated.jpg", 0);
    AddDated("entry", 9, false, 1);
    AddDated("other.dat", 9, false, 3);
    ASSERT_EQ(asset().DeleteByID(AddDated("deleted.jpg", 4)), DB_STATUS_SUCCESS);
    AddDated("again.jpg", 4);
    auto days = [&](const FILETIME& from, const FILETIME& to, const std::int64_t* types = nullptr, int count = 0) {
        CollectionClass<CDBDateCountRec> result;
        EXPECT_EQ(asset().CountAssetsByPeriod("FTMODIFIED", "ISHIDDEN", 1, from, to, 2, result, types, count),
                  DB_STATUS_SUCCESS);
        std::vector<std::pair<int, int>> out;
        for (std::int32_t i = 0; i < result.GetCount(); ++i)
            out.emplace_back(Day(result.GetAt(i)->periodStart.ToFileTime()), result.GetAt(i)->count);
        return out;
    };
    using Days = std::vector<std::pair<int, int>>;
    EXPECT_EQ(days({}, {}), (Days{{4, 2}, {9, 1}, {20, 1}}));
    EXPECT_EQ(days(May(9), May(20)), (Days{{9, 1}, {20, 1}}));
    // A lower bound within the millisecond of a row's time still takes the row.
    const FILETIME within = U64ToFileTime(FileTimeToU64(May(20)) + 5000);
    EXPECT_EQ(days(within, {}), (Days{{20, 1}}));
    EXPECT_EQ(days(May(5), May(19)), (Days{{9, 1}}));

    CDBJoinAssetTypeFileTypeTable joins(&connection);
    ASSERT_EQ(joins.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.Open(0), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.AddRecordDirect(2, 7), DB_STATUS_SUCCESS);
    connection.SetTable(DBTableKind::JoinAssetTypeFileType, &joins);
    const std::int64_t pictures[] = {7};
    EXPECT_EQ(days({}, {}, pictures, 1), (Days{{4, 2}, {20, 1}}));
    connection.SetTable(DBTableKind::JoinAssetTypeFileType, nullptr);
}

TEST_F(AssetDateQueriesTest, BadArguments)
{
    AddDated("a.jpg", 10);
    FILETIME earliest{}, latest{};
    EXPECT_EQ(asset().GetDateRange("FTMODIFIED", "", 0, TimeOf(3001, 1, 1), FILETIME{}, nullptr, 0, earliest, latest),
              DB_STATUS_DATE_OUT_OF_RANGE);
    EXPECT_EQ(asset().GetNextDate("NAME", "", 0, FILETIME{}, nullptr, 0, earliest), DB_STATUS_DATE_NOT_INDEXED);
    EXPECT_EQ(asset().GetNextDate("NOSUCH", "", 0, FILETIME{}, nullptr, 0, earliest), DB_STATUS_DATE_NOT_INDEXED);
}

TEST_F(AssetDateQueriesTest, RatingStatus)
{
    const std::int64_t two = AddRated("two.jpg", 2), twoToo = AddRated("two2.jpg", 2), four = AddRated("four.jpg", 4);
    const std::int64_t threes[] = {AddRated("t1.jpg", 3), AddRated("t2.jpg", 3), AddRated("t3.jpg", 3)};
    const std::int64_t odd = AddRated("odd.jpg", 9);

    std::map<int, int> ratings;
    const std::int64_t mixed[] = {two, twoToo, four};
    EXPECT_EQ(asset().GetRatingStatus(mixed, 3, ratings), DB_STATUS_SUCCESS);
    EXPECT_EQ(ratings, (std::map<int, int>{{2, 1}, {4, 1}}));

    ratings.clear();
    EXPECT_EQ(asset().GetRatingStatus(threes, 3, ratings), DB_STATUS_SUCCESS);
    EXPECT_EQ(ratings, (std::map<int, int>{{3, 2}}));

    ratings.clear();
    EXPECT_EQ(asset().GetRatingStatus(nullptr, 0, ratings), DB_STATUS_SUCCESS);
    EXPECT_TRUE(ratings.empty());

    // A rating outside the list is not counted (and writes nowhere).
    const std::int64_t withOdd[] = {two, odd};
    EXPECT_EQ(asset().GetRatingStatus(withOdd, 2, ratings), DB_STATUS_SUCCESS);
    EXPECT_EQ(ratings, (std::map<int, int>{{2, 1}}));

    ratings.clear();
    const std::int64_t unknown[] = {two, 999};
    EXPECT_EQ(asset().GetRatingStatus(unknown, 2, ratings), DB_STATUS_NOT_FOUND);
    EXPECT_TRUE(ratings.empty());
}

} // namespace
} // namespace tabletest
