#pragma once
// A calendar view for tests and benchmarks: plain option fields, the shared selections, counts of
// what the cache and the controls asked of it, and the operations that reach all controls run
// over the controls a test registers. A browser that records the ranges handed to it.
//
// Threads: user-interface thread, except GetBrowser (see ICalendarView).

#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarViewLink.h"
#include "core/CalendarDateTime.h"
#include "core/DBNotificationHandlers.h"
#include "core/DBRecords.h"
#include "core/Options.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CCalendarBaseCtrl;

namespace calendartest {

class FakeCalendarView : public ICalendarView {
public:
    IBrowser* GetBrowser() override { return browser; }
    void StartRefreshTimer() override { ++refreshTimers; }
    void SetRefreshPending(int pending) override { refreshPending = pending; }
    void ClearAllSelections() override { ++selectionClears; }
    bool IsVertical() override { return vertical; }
    bool IsViewVisible() override { return visible; }
    int GetCalendarStartOfWeek() override { return startOfWeek; }
    int GetCalendarUse24HourClock() override { return use24HourClock; }
    int GetCalendarGroupName() override { return group; }
    int GetCalendarTagName() override { return tag; }
    int GetCalendarUseFileListFilters() override { return useFileListFilters; }
    std::vector<CalendarRange>& Selection() override { return selection; }
    std::vector<CalendarRange>& PreviousSelection() override { return previousSelection; }
    void SetLastHandOverKind(int kind) override { lastHandOverKind = kind; }
    int GetLastHandOverKind() override { return lastHandOverKind; }
    CalendarFonts* GetFonts() override { return nullptr; }
    void SetSelectionAnchorAll(const CalendarDateTime& date) override;
    void SetSelectionKindAll(int kind) override;
    // Records the mode and shows the registered control of it only.
    void SetViewMode(int mode) override;
    void RevealSelectionIn(int mode) override;
    void SelectMonthInMonthView(const CalendarDateTime& date) override;
    void ShowDayInDayView(const CalendarDateTime& date) override;
    void GetSelectedRanges(std::vector<CCalendarDateRange>& table) override;

    // The control of a mode (0 year, 1 month, 2 day) that the set-all operations reach.
    void Register(int mode, CCalendarBaseCtrl* control) { controls.at(mode) = control; }

    IBrowser* browser = nullptr;
    int refreshTimers = 0;
    int refreshPending = 0;
    int selectionClears = 0;
    bool vertical = false;
    bool visible = true;
    int startOfWeek = 0, use24HourClock = 0, group = 1, tag = 11, useFileListFilters = 0;
    std::vector<CalendarRange> selection;
    std::vector<CalendarRange> previousSelection;
    int lastHandOverKind = 0;
    int viewMode = -1;
    std::vector<int> modesShown;
    std::vector<CalendarDateTime> monthsSelected;
    std::vector<CalendarDateTime> daysShown;
    // Called by the drill-downs when set (a test joins the real controls with them).
    std::function<void(const CalendarDateTime&)> onSelectMonth;
    std::function<void(const CalendarDateTime&)> onShowDay;
    std::array<CCalendarBaseCtrl*, 3> controls{};
};

// A browser that records the date ranges handed to it and answers whether it browses dates.
class RangeRecordingBrowser : public IBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    COptions* GetOptions() override { return &options; }
    void BrowseDateRanges(const std::vector<CCalendarDateRange>& ranges, int flag) override
    {
        handOvers.push_back(ranges);
        flags.push_back(flag);
        browsingDates = 1;
    }
    void IsDateRangeBrowsing(int* out) override
    {
        if (out)
            *out = browsingDates;
    }
    void ShowCalendarOptions() override { ++optionsOpened; }

    COptions options{kOptionsKeyPath};
    std::vector<std::vector<CCalendarDateRange>> handOvers;
    std::vector<int> flags;
    int browsingDates = 0;
    int optionsOpened = 0;
};

// A catalogue of known picture dates as the cache's date source: counts per month, day or hour,
// the extent and the steps to the previous and next date answered from the list. The list may
// grow while the cache's threads read it.
class PictureDates : public ICalendarDateSource {
public:
    struct Shared {
        std::mutex lock;
        std::vector<CalendarDateTime> dates;
        int countQueries = 0;
        int rangeQueries = 0;
    };
    explicit PictureDates(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    std::int64_t DatabaseFieldId(int, int) override { return 1; }
    int GetDateCount(std::int64_t, int, FILETIME start, FILETIME end, int grouping,
                     ResultArray<CDBDateCountRec>* counts, IBrowser*) override;
    int GetDateRange(std::int64_t, int, FILETIME* earliest, FILETIME* latest, IBrowser*) override;
    int GetNextDate(std::int64_t, int, FILETIME date, FILETIME* next, IBrowser*) override;
    int GetPreviousDate(std::int64_t, int, FILETIME date, FILETIME* previous, IBrowser*) override;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace calendartest
