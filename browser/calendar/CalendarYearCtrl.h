#pragma once
// CCalendarYearCtrl: the calendar control of years. It draws a grid of year sheets from the
// page's year on, each a title band with the year's total over three rows of four month cells
// (months with pictures bold), and selects months and whole years; a double-click on a month
// opens it in the month control, a right press on a year title the date picker.
//
// Sheet geometry, from the sheet's cell rectangle (width W, height H): unit height
// u = (H - 2) / 8, the title two units high, month cells (W - 10) / 4 + 1 wide and two units
// high; the frame stops 5 pixels short of the right edge and 7 short of the bottom.
//
// Threads: user-interface thread.

#include "browser/calendar/CalendarBaseCtrl.h"

class CCalendarYearCtrl : public CCalendarBaseCtrl {
public:
    CCalendarYearCtrl(ICalendarView* view, IBrowser* browser, CCalendarCache* cache, QWidget* parent = nullptr);

    int ScrollTo(int position) override;
    void RequestCounts() override;
    void SpaceAction() override;
    CalendarDateTime HitTest(int x, int y, int* kind, RECT* cell) override;
    void ClampPage() override;
    void RevealSelection() override;

    // Opens the month control at the selection when it is one month.
    void OpenSelectedMonth();
    // A month cell's label by the locale's language flags.
    QString MonthLabel(int month);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool YearInExtent(int year) const;
    CalendarDateTime HitSheet(const RECT& sheet, int year, int x, int y, int* kind, RECT* cell, bool* done);
    void DrawYear(QPainter& target, const RECT& sheet, int year);
};
