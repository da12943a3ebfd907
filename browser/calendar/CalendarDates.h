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
