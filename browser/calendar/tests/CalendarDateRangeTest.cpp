// The ranges the calendar hands to the browser: field-by-field FILETIMEs that the catalogue's
// search reads back as the same calendar time, whatever the machine's time zone, and open sides
// that add no bound.

#include "browser/calendar/CalendarDateRange.h"
#include "browser/calendar/tests/CalendarTestSupport.h"
#include "catalogue/operations/search/Search.h"
#include "platform/base/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace calendartest {

namespace calendar_date_range_test {

namespace {

// The process's time zone for one scope.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    std::optional<std::string> saved_;
};

std::uint64_t Value(const FILETIME& ft)
{
    return FileTimeToU64(ft);
}

TEST(CalendarDateRange, OpenSidesAddNoBoundToTheCatalogueFilter)
{
    const CCalendarDateRange fresh;
    FILETIME start{1, 1}, end{1, 1};
    EXPECT_EQ(fresh.GetStart(&start), &start);
    EXPECT_EQ(fresh.GetEnd(&end), &end);
    EXPECT_EQ(Value(start), 0u);
    EXPECT_EQ(Value(end), 0u);
    EXPECT_EQ(BuildDateRangeExpression("D", fresh.start, fresh.end), "") << "a default range adds no condition";
    const CCalendarDateRange empty = MakeDateRange(CalendarRange());
    EXPECT_EQ(BuildDateRangeExpression("D", empty.start, empty.end), "") << "empty dates are open sides";

    // An end alone still bounds the dates from below, above the zero time a missing date is
    // stored as, so that pictures without the date stay out.
    CCalendarDateRange upTo;
    upTo.SetEnd(MakeDateRange(Day(2004, 5, 31)).end);
    EXPECT_EQ(BuildDateRangeExpression("D", upTo.start, upTo.end),
              "(D > DATETIME( 1601, 1, 1, 0, 0, 0, 0) .AND. D <= DATETIME( 2004, 5, 31, 23, 59, 59, 0))");
    const CalendarRange back = CalendarRangeFromDateRange(upTo);
    EXPECT_EQ(back.start.year, 0) << "an open side reads back as the empty date";
    EXPECT_EQ(Text(back.end), "2004-05-31 23:59:59");
}

TEST(CalendarDateRange, ADayTravelsAsCalendarTimeInEveryZone)
{
    // Days on which the two zones change their clocks, and one on which they do not.
    const CalendarRange days[] = {Day(2004, 3, 21), Day(2004, 4, 4), Day(2004, 10, 31), Day(2004, 5, 3)};
    for (const char* zone : {"Pacific/Auckland", "America/New_York"}) {
        SCOPED_TRACE(zone);
        TimeZoneScope scope(zone);
        for (const CalendarRange& day : days) {
            const CCalendarDateRange range = MakeDateRange(day);
            EXPECT_EQ(Text(CalendarRangeFromDateRange(range)), Text(day));
        }
        const CCalendarDateRange may3 = MakeDateRange(Day(2004, 5, 3));
        EXPECT_EQ(Value(may3.start), Value(FileTimeFromUnix(1083542400))) << "2004-05-03 00:00:00 unshifted";
        EXPECT_EQ(BuildDateRangeExpression("D", may3.start, may3.end),
                  "(D >= DATETIME( 2004, 5, 3, 0, 0, 0, 0) .AND. D <= DATETIME( 2004, 5, 3, 23, 59, 59, 0))");
    }
}

TEST(CalendarDateRange, TheSelectionIsAppendedInItsOrder)
{
    std::vector<CCalendarDateRange> table(1);
    AppendDateRanges({Month(2004, 7), Day(2004, 5, 3)}, table);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(Value(table[0].start), 0u) << "what the table held stays first";
    EXPECT_EQ(Text(CalendarRangeFromDateRange(table[1])), Text(Month(2004, 7)));
    EXPECT_EQ(Text(CalendarRangeFromDateRange(table[2])), Text(Day(2004, 5, 3)));
}

} // namespace

} // namespace calendar_date_range_test
} // namespace calendartest
