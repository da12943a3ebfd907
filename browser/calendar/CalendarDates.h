#pragma once
// Comparisons and steps of calendar dates in the form the calendar's code reads best: two whole
// values rather than a value and six fields.
//
// Plain functions on values; any thread.

#include "core/CalendarDateTime.h"

inline bool Earlier(const CalendarDateTime& a, const CalendarDateTime& b)
{
    return a.IsBefore(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

inline bool Later(const CalendarDateTime& a, const CalendarDateTime& b)
{
    return a.IsAfter(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

inline bool SameDate(const CalendarDateTime& a, const CalendarDateTime& b)
{
    return a.IsEqual(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

// a within [low, high], both included.
inline bool Within(const CalendarDateTime& a, const CalendarDateTime& low, const CalendarDateTime& high)
{
    return !Earlier(a, low) && !Later(a, high);
}

inline CalendarDateTime PlusSpan(const CalendarDateTime& date, std::int32_t days, std::int32_t seconds = 0)
{
    CalendarDateTime out;
    CalendarDateTime::AddSpanTo(date, out, TimeSpan().Set(days, 0, 0, seconds));
    return out;
}

inline CalendarDateTime MinusSpan(const CalendarDateTime& date, std::int32_t days, std::int32_t seconds = 0)
{
    CalendarDateTime out;
    CalendarDateTime::SubtractSpanFrom(date, out, TimeSpan().Set(days, 0, 0, seconds));
    return out;
}

// The Gregorian Julian day number of the date's day (time of day ignored).
inline int JulianDayNumber(const CalendarDateTime& date)
{
    const int a = (14 - date.month) / 12;
    const int y = date.year + 4800 - a;
    const int m = date.month + 12 * a - 3;
    return date.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The day of a Julian day number, at 12:00:00.
inline CalendarDateTime DateFromJulianDayNumber(int number)
{
    const int a = number + 32044;
    const int b = (4 * a + 3) / 146097;
    const int c = a - 146097 * b / 4;
    const int d = (4 * c + 3) / 1461;
    const int e = c - 1461 * d / 4;
    const int m = (5 * e + 2) / 153;
    const int day = e - (153 * m + 2) / 5 + 1;
    const int month = m + 3 - 12 * (m / 10);
    const int year = 100 * b + d - 4800 + m / 10;
    return CalendarDateTime(year, month, day, 12, 0, 0);
}

// Calendar months from a's month to b's month, both counted.
inline int MonthsCounted(const CalendarDateTime& a, const CalendarDateTime& b)
{
    return (b.year - a.year) * 12 + b.month - a.month + 1;
}
