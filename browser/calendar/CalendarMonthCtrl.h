#pragma once
// CCalendarMonthCtrl: the calendar control of months. It draws a grid of month sheets from the
// page's month on, each a title band with the month's total, a row of weekday names and six week
// rows of day cells (days with pictures bold), and selects days, weekday columns across months
// and whole months; a double-click on a day opens it in the day control, a right press on a
// month title the date picker.
//
// Sheet geometry, from the sheet's cell rectangle (width W, height H): unit width e = (W - 2) / 7,
// unit height f = (H - 2) / 8; the bands start one pixel inside the rectangle; the frame stops 5
// pixels short of the right edge and 7 short of the bottom, which leaves the gaps between sheets.
//
// Threads: user-interface thread.

#include "browser/calendar/CalendarBaseCtrl.h"

class CCalendarMonthCtrl : public CCalendarBaseCtrl {
public:
    CCalendarMonthCtrl(ICalendarView* view, IBrowser* browser, CCalendarCache* cache, QWidget* parent = nullptr);

    int ScrollTo(int position) override;
    void RequestCounts() override;
    void SpaceAction() override;
    CalendarDateTime HitTest(int x, int y, int* kind, RECT* cell) override;
    void ClampPage() override;
    void RevealSelection() override;
    void OnLButtonUp(UINT flags, int x, int y) override;

    // Opens the day control at the selection when it is one day.
    void OpenSelectedDay();
    // The year control's drill-down: the month of the date becomes the selection, from the date.
    void SelectMonth(const CalendarDateTime& date);
    // The day shown in the top-left cell of a month's sheet (below 1 when the cell is empty).
    int FirstCellDay(int year, int month) const;
    // The column of a date in its sheet (0-6).
    int ColumnOf(const CalendarDateTime& date) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct SheetGeometry {
        int e, f, x0, y0, x1;
    };
    static SheetGeometry Geometry(const RECT& sheet);
    CalendarDateTime MonthAt(int index) const;
    bool YearInExtent(int year) const;
    CalendarDateTime HitSheet(const RECT& sheet, int year, int month, int x, int y, int* kind, RECT* cell, bool* done);
    void DrawMonth(QPainter& target, const RECT& sheet, int year, int month);
    void DrawDays(QPainter& painter, const SheetGeometry& g, int year, int month);
    bool InWeekdayBlock(int year, int month, int column) const;
    void WriteWeekdayBlock(bool remove);
    void AddOrRemove(const CalendarRange& range, const CalendarDateTime& cursor, bool remove);
};
