// The year control: its sheet of twelve month cells measured in pixels, the months and years its
// presses and drags select, the counts it asks for, the drill-down into the month control and the
// date picker on a year title, driven with synthetic mouse events.

#include "browser/calendar/CalendarYearCtrl.h"
#include "browser/calendar/CalendarMonthCtrl.h"
#include "browser/calendar/tests/CalendarControlFixture.h"

namespace calendartest {
namespace {

class CalendarYearCtrlTest : public ControlFixture<CCalendarYearCtrl> {
protected:
    // The centre of a month cell, or of the title (month 0), of the sheet of the year.
    QPoint PointOf(int year, int month) const
    {
        CalendarDateTime page;
        ctrl->GetPageDate(page);
        const int index = year - page.year;
        const RECT r = ctrl->GetCellRect(index % ctrl->Columns(), index / ctrl->Columns());
        const int c = (r.bottom - r.top - 2) / 8, d = (r.right - r.left - 2) / 4;
        if (month == 0)
            return {r.left + 1 + 2 * d, r.top + 1 + c};
        const int row = (month - 1) / 4, column = (month - 1) % 4;
        return {r.left + 1 + column * d + d / 2, r.top + 1 + (2 + 2 * row) * c + c};
    }
};

const std::vector<CalendarDateTime> kYears{At(2002, 6, 1, 9), At(2004, 3, 10, 12), At(2006, 8, 8, 8)};

TEST_F(CalendarYearCtrlTest, TwelveMonthCellsInThreeRowsOfFourJanuaryFirst)
{
    auto& c = Make(kYears, 3, 1, At(2003, 1, 1));
    for (int month = 1; month <= 12; ++month) {
        int kind = -1;
        const QPoint at = PointOf(2004, month);
        const CalendarDateTime hit = c.HitTest(at.x(), at.y(), &kind, nullptr);
        EXPECT_EQ(kind, CCalendarBaseCtrl::kHitSubUnit) << month;
        EXPECT_EQ(Text(hit), Text(At(2004, month, 1))) << month;
    }
    int kind = -1;
    const QPoint title = PointOf(2005, 0);
    EXPECT_EQ(Text(c.HitTest(title.x(), title.y(), &kind, nullptr)), Text(At(2005, 1, 1)));
    EXPECT_EQ(kind, CCalendarBaseCtrl::kHitTitle);
}

TEST_F(CalendarYearCtrlTest, DragsSelectWholeMonthsAndWholeYears)
{
    auto& c = Make(kYears, 3, 1, At(2003, 1, 1));
    Drag(&c, PointOf(2004, 10), PointOf(2004, 3));
    EXPECT_EQ(Texts(view.selection), Texts({CalendarRange(At(2004, 3, 1), At(2004, 10, 31, 23, 59, 59))}));
    Drag(&c, PointOf(2004, 0), PointOf(2003, 0));
    EXPECT_EQ(Texts(view.selection), Texts({CalendarRange(At(2003, 1, 1), At(2004, 12, 31, 23, 59, 59))}));
    Fire();
    ASSERT_EQ(browser.handOvers.size(), 1u) << "both drags within 70 ms: one hand-over";
}

TEST_F(CalendarYearCtrlTest, TheCountsAskedForSpanTheVisibleYearsUpToTheExtent)
{
    auto& c = Make(kYears, 3, 1, At(2003, 1, 1));
    c.RequestCounts();
    EXPECT_EQ(Text(cache->VisiblePeriod(CCalendarCache::kYearKind)),
              Text(CalendarRange(At(2003, 1, 1), At(2005, 12, 31, 23, 59, 59))));
    c.SetPage(At(2005, 1, 1));
    EXPECT_EQ(Text(cache->VisiblePeriod(CCalendarCache::kYearKind)),
              Text(CalendarRange(At(2005, 1, 1), At(2006, 12, 31, 23, 59, 59))))
        << "held at lastDate";
    ASSERT_TRUE(WaitForCount(At(2006, 8, 1), 1));
}

TEST_F(CalendarYearCtrlTest, ADoubleClickOnTheOnlySelectedMonthOpensItInTheMonthControl)
{
    auto& c = Make(kYears, 3, 1, At(2003, 1, 1));
    CCalendarMonthCtrl months(&view, &browser, cache.get());
    view.Register(CCalendarBaseCtrl::kMonthMode, &months);
    months.Create();
    months.resize(3 * months.CellWidth(), 2 * months.CellHeight() + 40);
    view.onSelectMonth = [&](const CalendarDateTime& date) { months.SelectMonth(date); };
    DoubleClick(&c, PointOf(2004, 5));
    EXPECT_EQ(view.viewMode, CCalendarBaseCtrl::kMonthMode);
    EXPECT_EQ(Texts(view.selection), Texts({Month(2004, 5)}));
    EXPECT_EQ(c.PendingHandOver(), 0u);
    EXPECT_EQ(months.PendingHandOver(), 0u) << "the month was already the selection";
    view.controls = {};
}

TEST_F(CalendarYearCtrlTest, ARightPressOnAYearTitleMovesThatSheetToTheChosenYear)
{
    auto& c = Make(kYears, 2, 1, At(2002, 1, 1));
    c.choice = At(2005, 1, 1);
    SendMouse(&c, QEvent::MouseButtonPress, PointOf(2003, 0), {}, Qt::RightButton);
    ASSERT_EQ(c.asked.size(), 1u);
    EXPECT_EQ(Text(c.asked[0].lower), Text(At(2002, 1, 1)));
    CalendarDateTime page;
    c.GetPageDate(page);
    EXPECT_EQ(page.year, 2004) << "the second sheet shows 2005";
}

} // namespace
} // namespace calendartest
