#pragma once
// Dates and ranges written the short way, and ranges shown as text so that a failed comparison
// of two sets reads at a glance.

#include "browser/calendar/CalendarRange.h"

#include <cstdio>
#include <string>
#include <vector>

namespace calendartest {

inline CalendarDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return CalendarDateTime(y, mo, d, h, mi, s);
}

inline CalendarRange Day(int y, int mo, int d)
{
    return CalendarRange(At(y, mo, d), At(y, mo, d, 23, 59, 59));
}

inline CalendarRange Days(int y, int mo, int firstDay, int lastDay)
{
    return CalendarRange(At(y, mo, firstDay), At(y, mo, lastDay, 23, 59, 59));
}

inline CalendarRange Month(int y, int mo)
{
    return Days(y, mo, 1, DaysInMonth(y, mo));
}

inline std::string Text(const CalendarDateTime& d)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    return text;
}

inline std::string Text(const CalendarRange& r)
{
    return Text(r.start) + ".." + Text(r.end);
}

inline std::vector<std::string> Texts(const std::vector<CalendarRange>& set)
{
    std::vector<std::string> texts;
    for (const CalendarRange& r : set)
        texts.push_back(Text(r));
    return texts;
}

} // namespace calendartest
