// The month control: its sheet layout and hit test measured in pixels, its drawing of titles and
// days, and the selections its presses, drags over days, weekday names and titles, double-clicks
// and right presses make, driven with synthetic mouse events.

#include "browser/calendar/CalendarMonthCtrl.h"
#include "browser/calendar/tests/CalendarControlFixture.h"

#include <QStyle>

#include <algorithm>

namespace calendartest {

namespace calendar_month_ctrl_test {

namespace {

class CalendarMonthCtrlTest : public ControlFixture<CCalendarMonthCtrl> {
protected:
    struct Sheet {
        RECT rect;
        int e, f, x0, y0;
    };
    // The sheet of the n-th month shown (row by row).
    Sheet SheetAt(int index) const
    {
        const RECT r = ctrl->GetCellRect(index % ctrl->Columns(), index / ctrl->Columns());
        return {r, (r.right - r.left - 2) / 7, (r.bottom - r.top - 2) / 8, r.left + 1, r.top + 1};
    }
    int IndexOf(const CalendarDateTime& date) const
    {
        CalendarDateTime page;
        ctrl->GetPageDate(page);
        return MonthsCounted(page, date) - 1;
    }
    QPoint DayPoint(const CalendarDateTime& date) const
    {
        const Sheet s = SheetAt(IndexOf(date));
        const int row = (date.day - ctrl->FirstCellDay(date.year, date.month)) / 7;
        return {s.x0 + ctrl->ColumnOf(date) * s.e + s.e / 2, s.y0 + (2 + row) * s.f + s.f / 2};
    }
    QPoint WeekdayPoint(int year, int month, int column) const
    {
        const Sheet s = SheetAt(IndexOf(At(year, month, 1)));
        return {s.x0 + column * s.e + s.e / 2, s.y0 + s.f + s.f / 2};
    }
    QPoint TitlePoint(int year, int month) const
    {
        const Sheet s = SheetAt(IndexOf(At(year, month, 1)));
        return {s.x0 + 3 * s.e, s.y0 + s.f / 2};
    }
    std::string Hit(QPoint at, int* kind) { return Text(ctrl->HitTest(at.x(), at.y(), kind, nullptr)).substr(0, 10); }
    // The selection's days as sorted texts.
    std::vector<std::string> SortedSelection()
    {
        std::vector<std::string> texts = Texts(view.selection);
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

const std::vector<CalendarDateTime> k2004{At(2004, 1, 5, 9), At(2004, 3, 10, 12)};

TEST_F(CalendarMonthCtrlTest, February2004StartsOnSundayOrInTheLastColumn)
{
    struct Case {
        int startOfWeek;
        int firstCellDay;
        int columnOfThe1st;
    } cases[] = {{0, 1, 0}, {1, -5, 6}};
    for (const Case& one : cases) {
        view.startOfWeek = one.startOfWeek;
        auto& c = Make(k2004, 3, 2, At(2004, 2, 1));
        EXPECT_EQ(c.FirstCellDay(2004, 2), one.firstCellDay) << one.startOfWeek;
        EXPECT_EQ(c.ColumnOf(At(2004, 2, 1)), one.columnOfThe1st) << one.startOfWeek;
        const Sheet s = SheetAt(0);
        const auto cellAt = [&](int row, int column) {
            return QPoint(s.x0 + column * s.e + s.e / 2, s.y0 + (2 + row) * s.f + s.f / 2);
        };
        int kind = -1;
        EXPECT_EQ(Hit(cellAt(0, 0), &kind), one.startOfWeek == 0 ? "2004-02-01" : "0000-00-00");
        EXPECT_EQ(kind, one.startOfWeek == 0 ? CCalendarBaseCtrl::kHitSubUnit : CCalendarBaseCtrl::kHitNothing);
        EXPECT_EQ(Hit(cellAt(0, 6), &kind), one.startOfWeek == 0 ? "2004-02-07" : "2004-02-01");
        EXPECT_EQ(Hit(cellAt(4, one.startOfWeek == 0 ? 0 : 6), &kind), "2004-02-29");
        Hit(cellAt(5, 0), &kind);
        EXPECT_EQ(kind, CCalendarBaseCtrl::kHitNothing) << "the sixth week row is empty";
        EXPECT_EQ(Hit(QPoint(s.x0 + 1, s.y0 + s.f + 1), &kind), one.startOfWeek == 0 ? "2004-02-01" : "2004-02-02");
        EXPECT_EQ(kind, CCalendarBaseCtrl::kHitWeekday);
    }
}

TEST_F(CalendarMonthCtrlTest, TitlesGapsAndTheStripHitAsTheirKinds)
{
    auto& c = Make(k2004, 3, 2, At(2004, 3, 1));
    int kind = -1;
    EXPECT_EQ(Hit(TitlePoint(2004, 4), &kind), "2004-04-01");
    EXPECT_EQ(kind, CCalendarBaseCtrl::kHitTitle);
    const Sheet s = SheetAt(0);
    const int middle = s.y0 + 4 * s.f;
    Hit(QPoint(s.rect.right - 3, middle), &kind);
    EXPECT_EQ(kind, CCalendarBaseCtrl::kHitNothing) << "the gap right of a sheet";
    Hit(QPoint(s.rect.left + 40, s.rect.bottom - 3), &kind);
    EXPECT_EQ(kind, CCalendarBaseCtrl::kHitNothing) << "the gap below a sheet";
    const int bar = c.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &c);
    Hit(QPoint(4 * bar + 30, c.height() - 2), &kind);
    EXPECT_EQ(kind, CCalendarBaseCtrl::kHitInert);
}

TEST_F(CalendarMonthCtrlTest, TitlesCarryTheMonthsTotalOnlyWhenItHasPictures)
{
    auto& c = Make({At(2004, 3, 10, 12), At(2004, 3, 10, 13), At(2004, 3, 21, 8)}, 3, 2, At(2004, 3, 1));
    ASSERT_TRUE(WaitForCount(At(2004, 3, 10), 2));
    const QImage image = uitest::Grab(&c);
    const auto inked = [&](int index, int entry) {
        const Sheet s = SheetAt(index);
        int n = 0;
        for (int y = s.y0; y < s.y0 + s.f; ++y)
            for (int x = s.x0 + 4 * s.e; x < s.x0 + 7 * s.e; ++x)
                n += image.pixelColor(x, y) == Palette(entry) ? 1 : 0;
        return n;
    };
    EXPECT_GT(inked(0, 15), 0) << "March's total, 3";
    EXPECT_EQ(inked(1, 15), 0) << "April has no pictures";
    const auto boldness = [&](const CalendarDateTime& day) {
        const QPoint at = DayPoint(day);
        const Sheet s = SheetAt(IndexOf(day));
        int n = 0;
        for (int y = at.y() - s.f / 2; y < at.y() + s.f / 2; ++y)
            for (int x = at.x() - s.e / 2; x < at.x() + s.e / 2; ++x)
                n += image.pixelColor(x, y) == Palette(13) ? 1 : 0;
        return n;
    };
    EXPECT_GT(boldness(At(2004, 3, 10)), 0) << "a day with pictures is written in the pictures' colour";
    EXPECT_EQ(boldness(At(2004, 3, 11)), 0);
}

TEST_F(CalendarMonthCtrlTest, DraggingOverDaysSelectsFromTheEarlierToTheLater)
{
    auto& c = Make(k2004, 3, 2, At(2004, 3, 1));
    Drag(&c, DayPoint(At(2004, 3, 10)), DayPoint(At(2004, 3, 5)));
    EXPECT_EQ(Texts(view.selection), Texts({Days(2004, 3, 5, 10)}));
    Drag(&c, DayPoint(At(2004, 3, 20)), DayPoint(At(2004, 4, 3)));
    EXPECT_EQ(Texts(view.selection), Texts({CalendarRange(At(2004, 3, 20), At(2004, 4, 3, 23, 59, 59))}));
    Fire();
    ASSERT_EQ(browser.handOvers.size(), 1u);
}

TEST_F(CalendarMonthCtrlTest, TitleDragsSelectWholeMonths)
{
    auto& c = Make(k2004, 3, 2, At(2004, 3, 1));
    Drag(&c, TitlePoint(2004, 5), TitlePoint(2004, 3));
    EXPECT_EQ(Texts(view.selection), Texts({CalendarRange(At(2004, 3, 1), At(2004, 5, 31, 23, 59, 59))}));
}

TEST_F(CalendarMonthCtrlTest, WeekdayDragsSelectColumnsAcrossMonths)
{
    // March 1st 2004 is a Monday, April 1st a Thursday.
    struct Case {
        int startOfWeek;
        std::vector<CalendarRange> expected;
    };
    std::vector<CalendarRange> sundayFirst, mondayFirst;
    for (int d = 1; d <= 31; ++d) {
        const int weekday = (d + 0) % 7; // 1 March is weekday 1
        if (weekday >= 1 && weekday <= 6)
            sundayFirst.push_back(Day(2004, 3, d));
        mondayFirst.push_back(Day(2004, 3, d));
    }
    for (int d = 1; d <= 30; ++d) {
        const int weekday = (d + 3) % 7; // 1 April is weekday 4
        if (weekday <= 2)
            sundayFirst.push_back(Day(2004, 4, d));
        if (weekday == 1 || weekday == 2)
            mondayFirst.push_back(Day(2004, 4, d));
    }
    const Case cases[] = {{0, sundayFirst}, {1, mondayFirst}};
    for (const Case& one : cases) {
        view.startOfWeek = one.startOfWeek;
        auto& c = Make(k2004, 3, 2, At(2004, 3, 1));
        view.selection.clear();
        const int monday = (1 - one.startOfWeek + 7) % 7, tuesday = (2 - one.startOfWeek + 7) % 7;
        Drag(&c, WeekdayPoint(2004, 3, monday), WeekdayPoint(2004, 4, tuesday));
        std::vector<CalendarRange> merged = one.expected;
        MergeRanges(merged);
        MergeRanges(merged);
        std::vector<std::string> expected = Texts(merged);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortedSelection(), expected) << "start of week " << one.startOfWeek;
    }
}

TEST_F(CalendarMonthCtrlTest, ShiftOnAWeekdayNameExtendsTheColumnsFromTheAnchorDay)
{
    auto& c = Make(k2004, 3, 2, At(2004, 3, 1));
    // The anchor (Wednesday 10 March) is the earlier end: its Wednesdays from the 10th on, then
    // the Thursday and Friday columns whole.
    Click(&c, DayPoint(At(2004, 3, 10)));
    Click(&c, WeekdayPoint(2004, 3, 5), Qt::ShiftModifier);
    std::vector<CalendarRange> later{Day(2004, 3, 10), Day(2004, 3, 17), Day(2004, 3, 24), Day(2004, 3, 31)};
    for (int d : {4, 11, 18, 25, 5, 12, 19, 26})
        later.push_back(Day(2004, 3, d));
    MergeRanges(later);
    MergeRanges(later);
    std::vector<std::string> expected = Texts(later);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedSelection(), expected);

    // The anchor as the later end: the Monday column whole, then the Tuesday column up to the 9th.
    Click(&c, DayPoint(At(2004, 3, 9)));
    Click(&c, WeekdayPoint(2004, 3, 1), Qt::ShiftModifier);
    std::vector<CalendarRange> earlier;
    for (int d : {1, 8, 15, 22, 29, 2, 9, 16, 23, 30})
        earlier.push_back(Day(2004, 3, d));
    MergeRanges(earlier);
    MergeRanges(earlier);
    expected = Texts(earlier);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedSelection(), expected) << "the walk ends after the anchor's whole column";
}

TEST_F(CalendarMonthCtrlTest, ACtrlDragOverSelectedDaysPreviewsThemUnselectedAndRemovesThem)
{
    auto& c = Make(k2004, 3, 2, At(2004, 3, 1));
    Drag(&c, DayPoint(At(2004, 3, 1)), DayPoint(At(2004, 3, 20)));
    SendMouse(&c, QEvent::MouseButtonPress, DayPoint(At(2004, 3, 5)), Qt::ControlModifier);
    SendMouse(&c, QEvent::MouseMove, DayPoint(At(2004, 3, 9)), Qt::ControlModifier);
    const QImage image = uitest::Grab(&c);
    const QColor fill = image.pixelColor(DayPoint(At(2004, 3, 7)) + QPoint(0, SheetAt(0).f / 2 - 2));
    EXPECT_EQ(fill, Palette(5)) << "previewed unselected";
    const QColor kept = image.pixelColor(DayPoint(At(2004, 3, 12)) + QPoint(0, SheetAt(0).f / 2 - 2));
    EXPECT_TRUE(kept == Palette(8) || kept == Palette(9)) << "still selected";
    SendMouse(&c, QEvent::MouseButtonRelease, DayPoint(At(2004, 3, 9)), Qt::ControlModifier);
    EXPECT_EQ(Texts(view.selection), Texts({Days(2004, 3, 10, 20), Days(2004, 3, 1, 4)}));
}

TEST_F(CalendarMonthCtrlTest, ADoubleClickOnTheOnlySelectedDayOpensTheDayControl)
{
    auto& c = Make(k2004, 3, 2, At(2004, 3, 1));
    DoubleClick(&c, DayPoint(At(2004, 3, 10)));
    ASSERT_EQ(view.daysShown.size(), 1u);
    EXPECT_EQ(Text(view.daysShown[0]), Text(At(2004, 3, 10)));
    EXPECT_EQ(view.viewMode, CCalendarBaseCtrl::kDayMode);
    EXPECT_EQ(c.PendingHandOver(), 0u) << "the day control hands its own selection over";

    EXPECT_EQ(Texts(view.selection), Texts({Day(2004, 3, 10)})) << "the release keeps the day";

    Drag(&c, DayPoint(At(2004, 3, 1)), DayPoint(At(2004, 3, 3)));
    DoubleClick(&c, DayPoint(At(2004, 3, 20)), Qt::ControlModifier);
    EXPECT_EQ(view.daysShown.size(), 1u) << "a double-click that leaves more than a day only selects";
    EXPECT_EQ(Texts(view.selection), Texts({Days(2004, 3, 1, 3), Day(2004, 3, 20)}));
}

TEST_F(CalendarMonthCtrlTest, ARightPressOnATitleMovesThatSheetToTheChosenMonth)
{
    auto& c = Make({At(2002, 1, 5, 9), At(2004, 3, 10, 12)}, 3, 2, At(2003, 3, 1));
    CalendarDateTime page;
    SendMouse(&c, QEvent::MouseButtonPress, DayPoint(At(2003, 3, 10)), {}, Qt::RightButton);
    EXPECT_TRUE(c.asked.empty()) << "a day cell opens no picker";

    c.choice = At(2003, 4, 1); // the title pressed
    SendMouse(&c, QEvent::MouseButtonPress, TitlePoint(2003, 4), {}, Qt::RightButton);
    ASSERT_EQ(c.asked.size(), 1u);
    EXPECT_EQ(Text(c.asked[0].current), Text(At(2003, 4, 1)));
    c.GetPageDate(page);
    EXPECT_EQ(Text(page), Text(At(2003, 3, 1))) << "the same month changes nothing";

    c.choice = At(2003, 9, 1);
    SendMouse(&c, QEvent::MouseButtonPress, TitlePoint(2003, 4), {}, Qt::RightButton);
    c.GetPageDate(page);
    EXPECT_EQ(Text(page), Text(At(2003, 8, 1))) << "the second sheet shows September";

    c.choice = At(2004, 12, 1);
    SendMouse(&c, QEvent::MouseButtonPress, TitlePoint(2003, 9), {}, Qt::RightButton);
    c.GetPageDate(page);
    EXPECT_EQ(Text(page), Text(At(2004, 7, 1))) << "the grid stops at the extent's last month";
}

} // namespace

} // namespace calendar_month_ctrl_test
} // namespace calendartest
