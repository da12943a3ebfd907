#include "browser/calendar/testing/FakeCalendarView.h"

#include "browser/calendar/CalendarBaseCtrl.h"
#include "browser/calendar/CalendarDateRange.h"
#include "browser/calendar/CalendarDates.h"
#include "platform/base/Time.h"

#include <algorithm>
#include <map>

namespace calendartest {

void FakeCalendarView::SetSelectionAnchorAll(const CalendarDateTime& date)
{
    for (CCalendarBaseCtrl* control : controls)
        if (control)
            control->SetSelectionAnchor(date);
}

void FakeCalendarView::SetSelectionKindAll(int kind)
{
    for (CCalendarBaseCtrl* control : controls)
        if (control)
            control->SetSelectionKind(kind);
}

void FakeCalendarView::SetViewMode(int mode)
{
    viewMode = mode;
    modesShown.push_back(mode);
    for (int i = 0; i < static_cast<int>(controls.size()); ++i)
        if (controls[i])
            controls[i]->setVisible(i == mode);
}

void FakeCalendarView::RevealSelectionIn(int mode)
{
    if (mode >= 0 && mode < static_cast<int>(controls.size()) && controls[mode])
        controls[mode]->RevealSelection();
}

void FakeCalendarView::SelectMonthInMonthView(const CalendarDateTime& date)
{
    monthsSelected.push_back(date);
    if (onSelectMonth)
        onSelectMonth(date);
}

void FakeCalendarView::ShowDayInDayView(const CalendarDateTime& date)
{
    daysShown.push_back(date);
    if (onShowDay)
        onShowDay(date);
}

void FakeCalendarView::GetSelectedRanges(std::vector<CCalendarDateRange>& table)
{
    AppendDateRanges(selection, table);
}

namespace {

CalendarDateTime DateOf(const FILETIME& ft)
{
    CalendarDateTime date;
    date.FromFileTime(ft);
    return date;
}

FILETIME FileTimeOf(const CalendarDateTime& date)
{
    FILETIME ft{};
    date.ToFileTime(ft);
    return ft;
}

// The bucket of a date for a grouping: 1 month, 2 day, 3 hour.
CalendarDateTime BucketOf(const CalendarDateTime& d, int grouping)
{
    if (grouping == 1)
        return CalendarDateTime(d.year, d.month, 1, 0, 0, 0);
    if (grouping == 2)
        return CalendarDateTime(d.year, d.month, d.day, 0, 0, 0);
    return CalendarDateTime(d.year, d.month, d.day, d.hour, 0, 0);
}

std::uint64_t Key(const CalendarDateTime& d)
{
    return FileTimeToU64(FileTimeOf(d));
}

} // namespace

int PictureDates::GetDateCount(std::int64_t, int, FILETIME start, FILETIME end, int grouping,
                               ResultArray<CDBDateCountRec>* counts, IBrowser*)
{
    const CalendarDateTime first = DateOf(start), last = DateOf(end);
    std::map<std::uint64_t, std::pair<CalendarDateTime, int>> buckets;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        ++shared_->countQueries;
        for (const CalendarDateTime& d : shared_->dates) {
            if (!Within(d, first, last))
                continue;
            const CalendarDateTime bucket = BucketOf(d, grouping);
            auto& entry = buckets[Key(bucket)];
            entry.first = bucket;
            ++entry.second;
        }
    }
    counts->Allocate(static_cast<std::int32_t>(buckets.size()));
    std::int32_t i = 0;
    for (const auto& [key, entry] : buckets) {
        (*counts)[i].periodStart = DBFileTime(FileTimeOf(entry.first));
        (*counts)[i].count = entry.second;
        ++i;
    }
    return 1;
}

int PictureDates::GetDateRange(std::int64_t, int, FILETIME* earliest, FILETIME* latest, IBrowser*)
{
    std::lock_guard<std::mutex> hold(shared_->lock);
    ++shared_->rangeQueries;
    *earliest = FILETIME{};
    *latest = FILETIME{};
    if (shared_->dates.empty())
        return 1;
    const auto [low, high] = std::minmax_element(shared_->dates.begin(), shared_->dates.end(),
                                                 [](const auto& a, const auto& b) { return Earlier(a, b); });
    *earliest = FileTimeOf(*low);
    *latest = FileTimeOf(*high);
    return 1;
}

int PictureDates::GetNextDate(std::int64_t, int, FILETIME date, FILETIME* next, IBrowser*)
{
    const CalendarDateTime from = DateOf(date);
    std::lock_guard<std::mutex> hold(shared_->lock);
    const CalendarDateTime* best = nullptr;
    for (const CalendarDateTime& d : shared_->dates)
        if (Later(d, from) && (!best || Earlier(d, *best)))
            best = &d;
    *next = best ? FileTimeOf(*best) : FILETIME{};
    return 1;
}

int PictureDates::GetPreviousDate(std::int64_t, int, FILETIME date, FILETIME* previous, IBrowser*)
{
    const CalendarDateTime from = DateOf(date);
    std::lock_guard<std::mutex> hold(shared_->lock);
    const CalendarDateTime* best = nullptr;
    for (const CalendarDateTime& d : shared_->dates)
        if (Earlier(d, from) && (!best || Later(d, *best)))
            best = &d;
    *previous = best ? FileTimeOf(*best) : FILETIME{};
    return 1;
}

} // namespace calendartest
