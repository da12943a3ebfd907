#include "browser/calendar/CalendarDateRange.h"

namespace {

FILETIME CalendarToFileTime(const CalendarDateTime& date)
{
    FILETIME value{};
    date.ToFileTime(value);
    return value;
}

CalendarDateTime FileTimeToCalendar(const FILETIME& value)
{
    CalendarDateTime date;
    if (value.dwLowDateTime != 0 || value.dwHighDateTime != 0)
        date.FromFileTime(value);
    return date;
}

} // namespace

CCalendarDateRange MakeDateRange(const CalendarRange& range)
{
    CCalendarDateRange out;
    out.SetStart(CalendarToFileTime(range.start));
    out.SetEnd(CalendarToFileTime(range.end));
    return out;
}

void AppendDateRanges(const std::vector<CalendarRange>& selection, std::vector<CCalendarDateRange>& table)
{
    table.reserve(table.size() + selection.size());
    for (const CalendarRange& range : selection)
        table.push_back(MakeDateRange(range));
}

CalendarRange CalendarRangeFromDateRange(const CCalendarDateRange& range)
{
    FILETIME start, end;
    return CalendarRange(FileTimeToCalendar(*range.GetStart(&start)), FileTimeToCalendar(*range.GetEnd(&end)));
}
