#pragma once
// The calendar's selection as the browser reads it: each CalendarRange becomes one
// CCalendarDateRange (core/DBRecords.h), in selection order, its two ends turned into FILETIME
// values field by field. These FILETIMEs carry calendar time, not UTC: no time zone is applied
// either way, so a day reads back as the same day wherever the program runs.
//
// Plain functions; any thread.

#include "browser/calendar/CalendarRange.h"
#include "core/DBRecords.h"

#include <vector>

// An end that is no date the system can convert (the empty date) stays 0, an open side.
CCalendarDateRange MakeDateRange(const CalendarRange& range);
// Appends one range per selected range, in order.
void AppendDateRanges(const std::vector<CalendarRange>& selection, std::vector<CCalendarDateRange>& table);
// Back to calendar time; an open (0) side becomes the empty date, year 0.
CalendarRange CalendarRangeFromDateRange(const CCalendarDateRange& range);
