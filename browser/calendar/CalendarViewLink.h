#pragma once
// ICalendarView: what the calendar cache and the calendar controls use of the calendar view that
// owns them: its browser, its refresh timer, its options, the selection the three controls share
// and the operations that reach all three controls or switch between them. The view implements
// it; tests use the fake of browser/calendar/testing.
//
// Threads: user-interface thread, except GetBrowser, which the cache's threads read (the view
// sets the browser before it makes the cache and never changes it).

#include "browser/calendar/CalendarRange.h"

#include <vector>

class CalendarFonts;
struct CCalendarDateRange;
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

    // The selection the three controls share, and the selection as it stood before the current
    // gesture or at the last hand-over.
    virtual std::vector<CalendarRange>& Selection() = 0;
    virtual std::vector<CalendarRange>& PreviousSelection() = 0;
    // Which hand-over timer a control started last: 0 timer 6, 1 timer 7.
    virtual void SetLastHandOverKind(int kind) = 0;
    virtual int GetLastHandOverKind() = 0;
    // Null while the view has not made its fonts.
    virtual CalendarFonts* GetFonts() = 0;

    // The anchor and the kind of the last committed selection, in all three controls.
    virtual void SetSelectionAnchorAll(const CalendarDateTime& date) = 0;
    virtual void SetSelectionKindAll(int kind) = 0;
    // Shows the control of the mode (0 year, 1 month, 2 day) and hides the others.
    virtual void SetViewMode(int mode) = 0;
    // The control of the mode moves its page to the selection when none of it is visible.
    virtual void RevealSelectionIn(int mode) = 0;
    // The year control's drill-down into a month, and the month control's into a day.
    virtual void SelectMonthInMonthView(const CalendarDateTime& date) = 0;
    virtual void ShowDayInDayView(const CalendarDateTime& date) = 0;
    // Appends one date range per selected range, in selection order.
    virtual void GetSelectedRanges(std::vector<CCalendarDateRange>& table) = 0;
};
