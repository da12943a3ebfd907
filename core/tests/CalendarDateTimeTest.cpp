#include "core/CalendarDateTime.h"

#include "platform/base/Time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Fields {
    int y, mo, d, h, mi, s;
};

CalendarDateTime Make(const Fields& f)
{
    return CalendarDateTime(f.y, f.mo, f.d, f.h, f.mi, f.s);
}

std::string Show(const CalendarDateTime& v)
{
    char text[64];
    snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", v.year, v.month, v.day, v.hour, v.minute, v.second);
    return text;
}

std::string Show(const Fields& f)
{
    return Show(Make(f));
}

}  // namespace

TEST(DaysInMonth, FollowsTheGregorianLeapRule)
{
    const struct {
        int year, month, expected;
    } cases[] = {
        {2000, 2, 29}, {1900, 2, 28}, {2004, 2, 29}, {2003, 2, 28}, {2100, 2, 28}, {2400, 2, 29},
        {2003, 1, 31}, {2003, 4, 30}, {2003, 6, 30}, {2003, 9, 30}, {2003, 11, 30}, {2003, 12, 31},
        {2003, 7, 31}, {2003, 8, 31}, {2003, 13, -1}, {2003, 0, -1}, {2003, -1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.expected) << c.year << "-" << c.month;
}

TEST(WeekdayOfFirstDay, GivesTheDayOfWeekOfTheFirst)
{
    const struct {
        int year, month, expected;
    } cases[] = {
        {2004, 1, 4},   // Thursday
        {2004, 2, 0},   // Sunday
        {2000, 3, 3},   // Wednesday, after a leap day of a century year
        {1601, 1, 1},   // Monday, the first day a file time can hold
        {2026, 12, 2},  // Tuesday
        {2004, 13, -1}, // no such month
        {1500, 1, -1},  // before file times begin
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeekdayOfFirstDay(c.year, c.month), c.expected) << c.year << "-" << c.month;
}

TEST(CalendarDateTime, AddSpanCarriesAcrossMonthsAndYears)
{
    const struct {
        Fields start;
        TimeSpan span;
        Fields expected;
    } cases[] = {
        {{2003, 12, 31, 23, 59, 59}, TimeSpan().Set(0, 0, 0, 1), {2004, 1, 1, 0, 0, 0}},
        {{2004, 1, 31, 0, 0, 0}, TimeSpan().Set(30, 0, 0, 0), {2004, 3, 1, 0, 0, 0}},
        {{2003, 1, 31, 0, 0, 0}, TimeSpan().Set(29, 0, 0, 0), {2003, 3, 1, 0, 0, 0}},
        {{2004, 2, 28, 12, 0, 0}, TimeSpan().Set(0, 12, 0, 0), {2004, 2, 29, 0, 0, 0}},
        {{1900, 2, 28, 12, 0, 0}, TimeSpan().Set(0, 12, 0, 0), {1900, 3, 1, 0, 0, 0}},
        {{2004, 1, 1, 0, 0, 0}, TimeSpan().Set(366, 0, 0, 0), {2005, 1, 1, 0, 0, 0}},
        {{2004, 1, 1, 0, 0, 0}, TimeSpan().Set(0, 0, 0, 86400), {2004, 1, 2, 0, 0, 0}},
        {{2004, 1, 1, 0, 0, 59}, TimeSpan().Set(0, 0, 0, 61), {2004, 1, 1, 0, 2, 0}},
        {{2004, 1, 1, 23, 30, 0}, TimeSpan().Set(1, 1, 30, 0), {2004, 1, 3, 1, 0, 0}},
        {{2004, 12, 15, 0, 0, 0}, TimeSpan().Set(800, 0, 0, 0), {2007, 2, 23, 0, 0, 0}},
        {{2004, 5, 5, 5, 5, 5}, TimeSpan(), {2004, 5, 5, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        CalendarDateTime value = Make(c.start), out;
        CalendarDateTime& result = value.AddSpan(out, c.span);
        EXPECT_EQ(&result, &out);
        EXPECT_EQ(Show(out), Show(c.expected)) << "from " << Show(c.start);
        EXPECT_EQ(Show(value), Show(c.expected)) << "AddSpan changes the value itself";
    }
}

TEST(CalendarDateTime, SubtractSpanBorrowsAcrossMonthsAndYears)
{
    const struct {
        Fields start;
        TimeSpan span;
        Fields expected;
    } cases[] = {
        {{2004, 3, 1, 0, 0, 0}, TimeSpan().Set(1, 0, 0, 0), {2004, 2, 29, 0, 0, 0}},
        {{2003, 3, 1, 0, 0, 0}, TimeSpan().Set(1, 0, 0, 0), {2003, 2, 28, 0, 0, 0}},
        {{2004, 1, 1, 0, 0, 0}, TimeSpan().Set(0, 0, 0, 1), {2003, 12, 31, 23, 59, 59}},
        {{2004, 1, 1, 0, 0, 0}, TimeSpan().Set(366, 0, 0, 0), {2002, 12, 31, 0, 0, 0}},
        {{2004, 3, 31, 0, 0, 0}, TimeSpan().Set(31, 0, 0, 0), {2004, 2, 29, 0, 0, 0}},
        {{2004, 1, 1, 0, 1, 0}, TimeSpan().Set(0, 0, 0, 121), {2003, 12, 31, 23, 58, 59}},
        {{2004, 1, 2, 1, 0, 0}, TimeSpan().Set(0, 0, 0, 90000), {2004, 1, 1, 0, 0, 0}},
        {{2007, 2, 23, 0, 0, 0}, TimeSpan().Set(800, 0, 0, 0), {2004, 12, 15, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CalendarDateTime value = Make(c.start), out;
        value.SubtractSpan(out, c.span);
        EXPECT_EQ(Show(out), Show(c.expected)) << "from " << Show(c.start);
        EXPECT_EQ(Show(value), Show(c.expected));
    }
}

TEST(CalendarDateTime, SpanArithmeticOnACopyLeavesTheValue)
{
    const CalendarDateTime value(2003, 12, 31, 23, 59, 59);
    CalendarDateTime out;
    CalendarDateTime::AddSpanTo(value, out, TimeSpan().Set(0, 0, 0, 1));
    EXPECT_EQ(Show(out), "2004-01-01 00:00:00");
    EXPECT_EQ(Show(value), "2003-12-31 23:59:59");
    CalendarDateTime::SubtractSpanFrom(out, out, TimeSpan().Set(0, 0, 0, 1));
    EXPECT_EQ(Show(out), "2003-12-31 23:59:59");
}

TEST(CalendarDateTime, LargeSpansDoNotOverflowTheFields)
{
    // 2^31-1 seconds is about 68 years: the sum is made wide before the carries.
    CalendarDateTime value(2000, 1, 1, 0, 0, 59), out;
    value.AddSpan(out, TimeSpan().Set(0, 0, 0, 2147483647));
    EXPECT_EQ(Show(out), "2068-01-19 03:15:06");
}

TEST(CalendarDateTime, OrderingComparesFieldByField)
{
    const CalendarDateTime v(2004, 6, 15, 12, 30, 30);
    const struct {
        Fields other;
        int expected;  // sign of v compared with other
    } cases[] = {
        {{2004, 6, 15, 12, 30, 30}, 0},  {{2005, 1, 1, 0, 0, 0}, -1},   {{2003, 12, 31, 23, 59, 59}, 1},
        {{2004, 7, 1, 0, 0, 0}, -1},     {{2004, 6, 14, 23, 59, 59}, 1}, {{2004, 6, 15, 13, 0, 0}, -1},
        {{2004, 6, 15, 12, 29, 59}, 1},  {{2004, 6, 15, 12, 30, 31}, -1}, {{2004, 6, 15, 12, 30, 29}, 1},
    };
    for (const auto& c : cases) {
        const Fields& o = c.other;
        SCOPED_TRACE(Show(o));
        EXPECT_EQ(v.IsBefore(o.y, o.mo, o.d, o.h, o.mi, o.s), c.expected < 0);
        EXPECT_EQ(v.IsAfter(o.y, o.mo, o.d, o.h, o.mi, o.s), c.expected > 0);
        EXPECT_EQ(v.IsNotAfter(o.y, o.mo, o.d, o.h, o.mi, o.s), c.expected <= 0);
        EXPECT_EQ(v.IsNotBefore(o.y, o.mo, o.d, o.h, o.mi, o.s), c.expected >= 0);
        EXPECT_EQ(v.IsEqual(o.y, o.mo, o.d, o.h, o.mi, o.s), c.expected == 0);
        EXPECT_EQ(v.IsNotEqual(o.y, o.mo, o.d, o.h, o.mi, o.s), c.expected != 0);
    }
}

TEST(CalendarDateTime, SettersAndCopies)
{
    CalendarDateTime a, out;
    EXPECT_EQ(Show(a), "0-00-00 00:00:00");
    EXPECT_EQ(&a.SetAndCopy(out, 2004, 2, 29, 10, 30, 5), &out);
    EXPECT_EQ(Show(a), "2004-02-29 10:30:05");
    EXPECT_EQ(Show(out), "2004-02-29 10:30:05");
    CalendarDateTime b(1999, 1, 1, 0, 0, 0);
    b.CopyFrom(nullptr);
    EXPECT_EQ(Show(b), "1999-01-01 00:00:00");
    b.CopyFrom(&a);
    EXPECT_EQ(Show(b), "2004-02-29 10:30:05");
}

TEST(CalendarDateTime, DigitStringRoundTrip)
{
    const struct {
        const char* text;
        Fields fields;
    } cases[] = {
        {"20040229103005", {2004, 2, 29, 10, 30, 5}},
        {"00010101000000", {1, 1, 1, 0, 0, 0}},
        {"99991231235959", {9999, 12, 31, 23, 59, 59}},
    };
    for (const auto& c : cases) {
        CalendarDateTime v;
        ASSERT_TRUE(v.FromDigitString(c.text)) << c.text;
        EXPECT_EQ(Show(v), Show(c.fields));
        EXPECT_STREQ(v.ToDigitString().c_str(), c.text);
    }
    // Only the first fourteen characters are read.
    CalendarDateTime v;
    ASSERT_TRUE(v.FromDigitString("20040229103005 and more"));
    EXPECT_EQ(Show(v), "2004-02-29 10:30:05");
}

TEST(CalendarDateTime, ShortDigitStringsAreRefusedWithoutReadingPastTheEnd)
{
    const char* texts[] = {nullptr, "", "2004", "2004022910300"};
    for (const char* text : texts) {
        CalendarDateTime v(1999, 1, 2, 3, 4, 5);
        EXPECT_FALSE(v.FromDigitString(text)) << (text ? text : "(null)");
        EXPECT_EQ(Show(v), "1999-01-02 03:04:05");
    }
    // A text that ends exactly where a short read would have stopped: heap-allocated so the
    // sanitizer sees any read beyond it.
    std::vector<char> exact(9, '1');
    exact.back() = '\0';
    CalendarDateTime v;
    EXPECT_FALSE(v.FromDigitString(exact.data()));
}

TEST(CalendarDateTime, DigitStringsBelongToTheCaller)
{
    // Each caller's text stays its own, even while other threads make theirs.
    const CalendarDateTime a(2004, 2, 29, 10, 30, 5), b(1999, 12, 31, 23, 59, 59);
    CalendarDigits first = a.ToDigitString();
    CalendarDigits second = b.ToDigitString();
    EXPECT_STREQ(first.c_str(), "20040229103005");
    EXPECT_STREQ(second.c_str(), "19991231235959");

    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &mismatches] {
            CalendarDateTime v(2000 + t, t + 1, t + 1, t, t, t);
            char expected[64];
            snprintf(expected, sizeof expected, "%04d%02d%02d%02d%02d%02d", 2000 + t, t + 1, t + 1, t, t, t);
            for (int i = 0; i < 20000; ++i) {
                CalendarDigits d = v.ToDigitString();
                if (std::strcmp(d.c_str(), expected) != 0)
                    ++mismatches[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int m : mismatches)
        EXPECT_EQ(m, 0);
}

TEST(CalendarDateTime, SystemTimeAndFileTimeRoundTrips)
{
    const struct {
        Fields fields;
        WORD dayOfWeek;
    } cases[] = {
        {{2004, 2, 29, 10, 30, 5}, 0},  {{1601, 1, 1, 0, 0, 0}, 1},    {{1970, 1, 1, 0, 0, 0}, 4},
        {{2000, 12, 31, 23, 59, 59}, 0}, {{2038, 1, 19, 3, 14, 8}, 2}, {{30827, 12, 31, 23, 59, 59}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.fields));
        const CalendarDateTime v = Make(c.fields);
        SYSTEMTIME st;
        v.ToSystemTime(st);
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek);
        EXPECT_EQ(st.wMilliseconds, 0);
        CalendarDateTime back;
        back.FromSystemTime(st);
        EXPECT_EQ(Show(back), Show(v));

        FILETIME ft;
        ASSERT_TRUE(v.ToFileTime(ft));
        FILETIME expected;
        ASSERT_TRUE(SystemTimeToFileTime(&st, &expected));
        EXPECT_EQ(FileTimeToU64(ft), FileTimeToU64(expected));
        CalendarDateTime fromFile;
        fromFile.FromFileTime(ft);
        EXPECT_EQ(Show(fromFile), Show(v));
    }
}

TEST(CalendarDateTime, FromSystemTimeIgnoresDayOfWeekAndMilliseconds)
{
    SYSTEMTIME st{2004, 2, 6, 29, 10, 30, 5, 999};
    CalendarDateTime v;
    v.FromSystemTime(st);
    EXPECT_EQ(Show(v), "2004-02-29 10:30:05");
    FILETIME ft = U64ToFileTime(FileTimeToU64(FILETIME{}) + 9999999);  // 0.9999999 s after 1601
    v.FromFileTime(ft);
    EXPECT_EQ(Show(v), "1601-01-01 00:00:00");
}

TEST(CalendarDateTime, FieldsTheSystemCannotConvertAreRefused)
{
    const Fields bad[] = {
        {2003, 2, 29, 0, 0, 0}, {2004, 13, 1, 0, 0, 0}, {2004, 1, 1, 24, 0, 0},
        {1600, 12, 31, 0, 0, 0}, {67137, 1, 1, 0, 0, 0},  // 67137 would wrap to 1601 in 16 bits
        {-1, 1, 1, 0, 0, 0},
    };
    for (const auto& f : bad) {
        SCOPED_TRACE(Show(f));
        FILETIME ft{123, 456};
        EXPECT_FALSE(Make(f).ToFileTime(ft));
        SYSTEMTIME st;
        Make(f).ToSystemTime(st);
        EXPECT_EQ(st.wDayOfWeek, 0);
        EXPECT_EQ(st.wMilliseconds, 0);
    }
    CalendarDateTime v(1999, 1, 2, 3, 4, 5);
    v.FromFileTime(FILETIME{0xFFFFFFFFu, 0xFFFFFFFFu});
    EXPECT_EQ(Show(v), "1999-01-02 03:04:05");
}

TEST(CalendarDateTime, NowIsTheSystemClockInUtc)
{
    SYSTEMTIME before, after;
    GetSystemTime(&before);
    CalendarDateTime now;
    now.SetToNowUtc();
    GetSystemTime(&after);
    EXPECT_TRUE(now.IsNotBefore(before.wYear, before.wMonth, before.wDay, before.wHour, before.wMinute,
                                before.wSecond));
    EXPECT_TRUE(now.IsNotAfter(after.wYear, after.wMonth, after.wDay, after.wHour, after.wMinute, after.wSecond));
}
