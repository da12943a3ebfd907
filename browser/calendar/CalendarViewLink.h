#pragma once
// ICalendarView: what the calendar cache and the calendar controls use of the calendar view that
// owns them: its browser, its refresh timer, its options and its shared selection. The view
// implements it; tests give their own.
//
// Threads: user-interface thread, except GetBrowser, which the cache's threads read (the view
// sets the browser before it makes the cache and never changes it).

#include "browser/calendar/CalendarRange.h"

#include <vector>

class CalendarFonts;
class IBrowser;

class ICalendarView {
public:
    virtual ~ICalendarView() = default;

    virtual IBrowser* GetBrowser() = 0;
    // Fires once after 700 ms and makes the view invalidate the cache.
    virtual void StartRefreshTimer() = 0;
    // The view remembers that the counts must be refreshed once it is shown again.
    virtual void SetRefreshPending(int pending) = 0;
    virtual void ClearAllSelections() = 0;
    virtual bool IsVertical() = 0;
    virtual bool IsViewVisible() = 0;

    // The calendar options, read afresh on every call.
    virtual int GetCalendarStartOfWeek() = 0;
    virtual int GetCalendarUse24HourClock() = 0;
    virtual int GetCalendarGroupName() = 0;
    virtual int GetCalendarTagName() = 0;
    virtual int GetCalendarUseFileListFilters() = 0;

    // The selection the three controls share.
    virtual std::vector<CalendarRange>& Selection() = 0;
    // Null while the view has not made its fonts.
    virtual CalendarFonts* GetFonts() = 0;
};
