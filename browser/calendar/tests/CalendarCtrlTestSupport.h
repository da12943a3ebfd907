#pragma once
// The date source and control subclass that the base control's tests share (with the fake view
// of browser/calendar/testing): a source that knows no catalogue, and a control that records
// what the base asks of it and hit-tests one cell per sub-unit of a month.

#include "browser/calendar/CalendarBaseCtrl.h"
#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarViewLink.h"
#include "browser/calendar/testing/FakeCalendarView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

namespace calendartest {

// Mouse events as the window system delivers them, at a point of the widget.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = {},
                      Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), changed, held, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

inline void Click(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = {})
{
    SendMouse(widget, QEvent::MouseButtonPress, at, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, at, modifiers);
}

inline void DoubleClick(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = {})
{
    Click(widget, at, modifiers);
    SendMouse(widget, QEvent::MouseButtonDblClick, at, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, at, modifiers);
}

inline void Drag(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
{
    SendMouse(widget, QEvent::MouseButtonPress, from, modifiers);
    SendMouse(widget, QEvent::MouseMove, to, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, to, modifiers);
}

inline QPoint Centre(const RECT& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A source that knows no catalogue: the cache here only keeps the date field.
class NoDates : public ICalendarDateSource {
public:
    std::int64_t DatabaseFieldId(int, int) override { return 0; }
    int GetDateCount(std::int64_t, int, FILETIME, FILETIME, int, ResultArray<CDBDateCountRec>*, IBrowser*) override
    {
        return 0;
    }
    int GetDateRange(std::int64_t, int, FILETIME*, FILETIME*, IBrowser*) override { return 0; }
    int GetNextDate(std::int64_t, int, FILETIME, FILETIME*, IBrowser*) override { return 0; }
    int GetPreviousDate(std::int64_t, int, FILETIME, FILETIME*, IBrowser*) override { return 0; }
};

class TestCtrl : public CCalendarBaseCtrl {
public:
    TestCtrl(FakeCalendarView* view, CCalendarCache* cache, int mode, IBrowser* browser = nullptr)
        : CCalendarBaseCtrl(view, browser, cache)
    {
        SetMode(mode);
    }
    bool OnCalendarCommand(UINT id) override
    {
        commands.push_back(id);
        return CCalendarBaseCtrl::OnCalendarCommand(id);
    }
    int ScrollTo(int position) override
    {
        scrolledTo.push_back(position);
        return 0;
    }
    void RequestCounts() override { ++countRequests; }
    // Cell (c, r) of the grid is day 1 + r x columns + c of the page's month.
    CalendarDateTime HitTest(int x, int y, int* kind, RECT* cell) override
    {
        for (int r = 0; r < Rows(); ++r) {
            for (int c = 0; c < Columns(); ++c) {
                const RECT rect = GetCellRect(c, r);
                if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom)
                    continue;
                if (kind)
                    *kind = kHitSubUnit;
                if (cell)
                    *cell = rect;
                CalendarDateTime page;
                GetPageDate(page);
                return CalendarDateTime(page.year, page.month, 1 + r * Columns() + c, 0, 0, 0);
            }
        }
        if (kind)
            *kind = kHitNothing;
        return CalendarDateTime();
    }

    std::vector<int> scrolledTo;
    std::vector<UINT> commands;
    int countRequests = 0;
};

} // namespace calendartest
