#pragma once
// CCalendarDayCtrl: the calendar control of days. It draws a grid of day panels from the page's
// day on, each a title band with the date and the day's total, a band of the two half days (when
// the locale has time designators and the 24-hour option is off) and the day's 24 hours in four
// columns of six (hours with pictures bold), and selects hours, half days and whole days; a right
// press on a day's title opens the date picker.
//
// Panel geometry, from the panel's cell rectangle P: R = (height(P) - 2) / 8 rows,
// C = (width(P) - 2) / 4 columns, from one pixel inside P; row 0 the title, row 1 the half days,
// rows 2 to 7 the hours (hour 6c + r in column c, row r); the frame stops 5 pixels short of the
// right edge and 7 short of the bottom.
//
// Threads: user-interface thread.

#include "browser/calendar/CalendarBaseCtrl.h"

class CCalendarDayCtrl : public CCalendarBaseCtrl {
public:
    CCalendarDayCtrl(ICalendarView* view, IBrowser* browser, CCalendarCache* cache, QWidget* parent = nullptr);

    int ScrollTo(int position) override;
    void RequestCounts() override;
    void SpaceAction() override {}
    CalendarDateTime HitTest(int x, int y, int* kind, RECT* cell) override;
    void ClampPage() override;
    void RevealSelection() override;

    // The whole day becomes the selection and is brought into view (the month control's
    // drill-down); the browser hears of it unless it already was the selection.
    void ShowDay(const CalendarDateTime& day);
    // Whether panels show the half-day band: designators in the locale and the 12-hour clock.
    bool HasHalfDayBand();
    // An hour cell's label.
    QString HourLabel(int hour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CalendarDateTime DayAt(int index) const;
    bool YearInExtent(int year) const;
    CalendarDateTime HitPanel(const RECT& panel, const CalendarDateTime& day, bool band, int x, int y, int* kind,
                              RECT* cell, bool* done);
    void DrawDayPanel(QPainter& target, const RECT& panel, const CalendarDateTime& day, bool band);
    void DrawHours(QPainter& painter, const CalendarDateTime& day, int r, int c);
};
