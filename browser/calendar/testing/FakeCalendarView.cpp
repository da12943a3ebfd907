#include "browser/calendar/testing/FakeCalendarView.h"

#include "browser/calendar/CalendarBaseCtrl.h"
#include "browser/calendar/CalendarDateRange.h"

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

} // namespace calendartest
