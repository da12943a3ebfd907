#pragma once
// CCalendarMenu: the calendar's pop-up date picker. A right press on a title of a calendar
// control opens it centred on the pointer as a column of nine years, months or days with the
// pressed date in the middle row; the user keeps the button down, moves to a row and releases it
// there. Holding the pointer above or below the column scrolls it one item at a time, faster the
// further away the pointer is (200 ms at first, then 200 ms less one per pixel, at least 10 ms).
// Rows outside the limits stay blank and choose nothing.
//
// A frameless popup dialog that holds the mouse while it is open; it paints its rows into an
// image first and copies that to the window.
//
// Threads: user-interface thread.

#include "core/CalendarDateTime.h"
#include "platform/ui/Dialogs.h"

#include <QFont>
#include <QPoint>

#include <string>

class QTimer;

class CCalendarMenu : public DialogBase {
public:
    enum Granularity : int { kYears = 0, kMonths = 1, kDays = 2 };
    // Which button's release chooses.
    enum : int { kLeftButtonChooses = 1, kRightButtonChooses = 2 };
    static constexpr int kRows = 9;
    static constexpr int kFirstScrollMs = 200;
    static constexpr int kShortestScrollMs = 10;

    explicit CCalendarMenu(QWidget* parent);
    ~CCalendarMenu() override;

    // Sizes the rows to the widest text of the granularity and centres the window on the pointer.
    BOOL OnInitDialog() override;
    // Runs the picker at the pointer (screen coordinates); out is the chosen date, or current
    // when the menu ended without a choice. Dates before lower or after upper are not shown.
    virtual void TrackDate(CalendarDateTime& out, int x, int y, const CalendarDateTime& current, int granularity,
                           int closingButtons, const CalendarDateTime& lower, const CalendarDateTime& upper);

    // The date of a row (0 at the top) and its text, empty for a row outside the limits.
    CalendarDateTime RowDate(int row) const;
    std::string RowText(int row) const;
    const CalendarDateTime& FirstItem() const { return firstItem_; }
    const CalendarDateTime& LowerLimit() const { return lowerLimit_; }
    const CalendarDateTime& UpperLimit() const { return upperLimit_; }
    int ItemWidth() const { return itemWidth_; }
    int ItemHeight() const { return itemHeight_; }
    bool IsScrolling() const { return scrolling_ != 0; }
    const QFont& RowFont() const { return font_; }

    // The scroll timer's elapse: one item toward the pointer, and the next interval from its
    // distance.
    void OnScrollTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The scroll timer (restarted with each new interval); tests run it on their own clock.
    virtual void StartScrollTimer(int intervalMs);
    virtual void StopScrollTimer();

private:
    void Prepare(const CalendarDateTime& current, const CalendarDateTime& lower, const CalendarDateTime& upper);
    void PrepareYears(const CalendarDateTime& current, const CalendarDateTime& lower, const CalendarDateTime& upper);
    void PrepareMonths(CalendarDateTime current, const CalendarDateTime& lower, const CalendarDateTime& upper);
    void PrepareDays(CalendarDateTime current, const CalendarDateTime& lower, const CalendarDateTime& upper);
    CalendarDateTime Forward(CalendarDateTime date, int items) const;
    CalendarDateTime Back(const CalendarDateTime& date) const;
    bool InLimits(const CalendarDateTime& date) const;
    void Measure();
    void SetScrolling(bool on);
    int RowUnderPointer() const;
    QImage Render() const;

    QFont font_;
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    int x_ = 0;
    int y_ = 0;
    CalendarDateTime firstItem_;
    int granularity_ = kDays;
    int scrolling_ = 0;
    int closingButtons_ = 0;
    CalendarDateTime lowerLimit_;
    CalendarDateTime upperLimit_;
    // The pointer on the screen as the last mouse event placed it; the menu holds the mouse, so
    // every move reaches it.
    QPoint pointer_;
    QTimer* timer_ = nullptr;
};

// The rows' font for a language and calendar type (as CalendarFonts reads them): the
// application's font at normal weight, 12 pixels high for Japanese and Chinese unless the
// calendar is one of the Gregorian types, Japanese in a monospaced CJK family where installed.
QFont MakeCalendarMenuFont(const std::string& language, const std::string& calendarType);
