// The day control: its panels of 24 hours with or without the half-day band, measured in
// pixels; its drawing of a day's total and of the hours with pictures; the hours, half days and
// days its presses and drags select and preview; the date picker on a day's title; and ShowDay.

#include "browser/calendar/CalendarDayCtrl.h"
#include "browser/calendar/CalendarMenu.h"
#include "browser/calendar/tests/CalendarControlFixture.h"
#include "platform/locale/Locale.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Window.h"

namespace calendartest {

namespace calendar_day_ctrl_test {

namespace {

class CalendarDayCtrlTest : public ControlFixture<CCalendarDayCtrl> {
protected:
    void TearDown() override
    {
        SetUserLocaleForTesting(nullptr);
        ControlFixture<CCalendarDayCtrl>::TearDown();
    }
    struct Panel {
        RECT in;
        int r, c;
    };
    Panel PanelOf(const CalendarDateTime& day) const
    {
        CalendarDateTime page;
        ctrl->GetPageDate(page);
        const int index = JulianDayNumber(day) - JulianDayNumber(page);
        const RECT p = ctrl->GetCellRect(index % ctrl->Columns(), index / ctrl->Columns());
        const RECT in{p.left + 1, p.top + 1, p.right - 1, p.bottom - 1};
        return {in, (in.bottom - in.top) / 8, (in.right - in.left) / 4};
    }
    QPoint HourPoint(const CalendarDateTime& day, int hour) const
    {
        const Panel p = PanelOf(day);
        return {p.in.left + (hour / 6) * p.c + p.c / 2, p.in.top + (2 + hour % 6) * p.r + p.r / 2};
    }
    QPoint TitlePoint(const CalendarDateTime& day) const
    {
        const Panel p = PanelOf(day);
        return {p.in.left + 2 * p.c, p.in.top + p.r / 2};
    }
    QPoint HalfDayPoint(const CalendarDateTime& day, bool afternoon) const
    {
        const Panel p = PanelOf(day);
        return {p.in.left + (afternoon ? 3 : 1) * p.c, p.in.top + p.r + p.r / 2};
    }
    int KindAt(QPoint at)
    {
        int kind = -1;
        ctrl->HitTest(at.x(), at.y(), &kind, nullptr);
        return kind;
    }
    // The fill of an hour cell, read near its bottom edge, away from its label.
    QColor HourFill(const QImage& image, const CalendarDateTime& day, int hour) const
    {
        return image.pixelColor(HourPoint(day, hour) + QPoint(-PanelOf(day).c / 2 + 2, PanelOf(day).r / 2 - 2));
    }
    bool ShownSelected(const QColor& fill) const { return fill == Palette(8) || fill == Palette(9); }
};

const std::vector<CalendarDateTime> k2004{At(2004, 1, 5, 9), At(2004, 3, 10, 12)};

TEST_F(CalendarDayCtrlTest, TheHalfDayBandAndHourLabelsFollowTheClockOption)
{
    SetUserLocaleForTesting("en_US");
    struct Case {
        int use24;
        int bandKind;
        const char* midnight;
        const char* thirteen;
    } cases[] = {{0, CCalendarBaseCtrl::kHitMorning, "12", "1"}, {1, CCalendarBaseCtrl::kHitTitle, "00", "13"}};
    for (const Case& one : cases) {
        view.use24HourClock = one.use24;
        auto& c = Make(k2004, 2, 1, At(2004, 3, 10));
        EXPECT_EQ(c.HasHalfDayBand(), one.use24 == 0);
        EXPECT_EQ(KindAt(HalfDayPoint(At(2004, 3, 10), false)), one.bandKind) << one.use24;
        EXPECT_EQ(c.HourLabel(0).toStdString(), one.midnight);
        EXPECT_EQ(c.HourLabel(13).toStdString(), one.thirteen);
        EXPECT_EQ(c.HourLabel(12).toStdString(), one.use24 ? "12" : "12");
        EXPECT_EQ(c.HourLabel(9).toStdString(), one.use24 ? "09" : "9");
    }
}

TEST_F(CalendarDayCtrlTest, HourCellsHitByColumnAndRowAndNotBelowTheSixthRow)
{
    auto& c = Make(k2004, 2, 1, At(2004, 3, 10));
    for (int hour : {0, 5, 6, 11, 12, 23}) {
        int kind = -1;
        const QPoint at = HourPoint(At(2004, 3, 11), hour);
        EXPECT_EQ(Text(c.HitTest(at.x(), at.y(), &kind, nullptr)), Text(At(2004, 3, 11, hour))) << hour;
        EXPECT_EQ(kind, CCalendarBaseCtrl::kHitSubUnit) << hour;
    }
    const Panel p = PanelOf(At(2004, 3, 10));
    EXPECT_EQ(KindAt(QPoint(p.in.left + 3, p.in.top + 8 * p.r + 1)), CCalendarBaseCtrl::kHitNothing)
        << "the strip below the sixth hour row";
}

TEST_F(CalendarDayCtrlTest, ADayWithPicturesAt2310ShowsItsTotalAndOneBoldHour)
{
    auto& c = Make({At(2004, 3, 10, 23, 10), At(2004, 3, 10, 23, 40)}, 2, 1, At(2004, 3, 10));
    ASSERT_TRUE(WaitForCount(At(2004, 3, 10, 23), 2));
    const QImage image = uitest::Grab(&c);
    const auto inked = [&](const CalendarDateTime& day, int hour, int entry) {
        const Panel p = PanelOf(day);
        const QPoint centre = HourPoint(day, hour);
        int n = 0;
        for (int y = centre.y() - p.r / 2; y < centre.y() + p.r / 2; ++y)
            for (int x = centre.x() - p.c / 2; x < centre.x() + p.c / 2; ++x)
                n += image.pixelColor(x, y) == Palette(entry) ? 1 : 0;
        return n;
    };
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(inked(At(2004, 3, 10), hour, 13) > 0, hour == 23) << hour;
    const Panel p = PanelOf(At(2004, 3, 10));
    int total = 0;
    for (int y = p.in.top; y < p.in.top + p.r; ++y)
        for (int x = p.in.left + 2 * p.c; x < p.in.left + 4 * p.c; ++x)
            total += image.pixelColor(x, y) == Palette(15) ? 1 : 0;
    EXPECT_GT(total, 0) << "the day's total in the count colour";
}

TEST_F(CalendarDayCtrlTest, RightPressesOpenThePickerOnlyOnTitlesAndMoveThePageWithinTheExtent)
{
    auto& c = Make(k2004, 2, 1, At(2004, 3, 10));
    SendMouse(&c, QEvent::MouseButtonPress, HourPoint(At(2004, 3, 10), 4), {}, Qt::RightButton);
    EXPECT_TRUE(c.asked.empty());
    c.choice = At(2004, 3, 20);
    SendMouse(&c, QEvent::MouseButtonPress, TitlePoint(At(2004, 3, 10)), {}, Qt::RightButton);
    ASSERT_EQ(c.asked.size(), 1u);
    CalendarDateTime page;
    c.GetPageDate(page);
    EXPECT_EQ(Text(page), Text(At(2004, 3, 20))) << "ten days later";

    c.SetPage(At(2004, 12, 20));
    c.choice = At(2004, 12, 31);
    SendMouse(&c, QEvent::MouseButtonPress, TitlePoint(At(2004, 12, 20)), {}, Qt::RightButton);
    c.GetPageDate(page);
    EXPECT_EQ(Text(page), Text(At(2004, 12, 30))) << "stops once the last panel shows lastDate";
}

TEST_F(CalendarDayCtrlTest, ARightPressOnATitleRunsTheDatePicker)
{
    CCalendarDayCtrl c(&view, &browser, cache.get());
    view.Register(CCalendarBaseCtrl::kDayMode, &c);
    c.Create();
    c.resize(2 * c.CellWidth() + 10, c.CellHeight() + 40);
    c.show();
    cache->Invalidate();
    {
        std::lock_guard<std::mutex> hold(pictures->lock);
        pictures->dates = k2004;
    }
    cache->Invalidate();
    ASSERT_TRUE(uitest::RunUntil([&] { return c.HasExtent(); }));
    uitest::RunPending();
    c.SetPage(At(2004, 3, 10));
    int shown = 0;
    SetDialogShownHook([&](HWND dialog) {
        if (dynamic_cast<CCalendarMenu*>(WidgetFromHandle(dialog)))
            ++shown;
        EndDialog(dialog, 0);
    });
    const RECT p = c.GetCellRect(0, 0);
    SendMouse(&c, QEvent::MouseButtonPress, QPoint(p.left + 20, p.top + 4), {}, Qt::RightButton);
    SetDialogShownHook({});
    EXPECT_EQ(shown, 1);
    CalendarDateTime page;
    c.GetPageDate(page);
    EXPECT_EQ(Text(page), Text(At(2004, 3, 10))) << "nothing chosen";
    view.controls = {};
}

TEST_F(CalendarDayCtrlTest, PressesPreviewWhatTheirReleaseCommits)
{
    SetUserLocaleForTesting("en_US");
    auto& c = Make(k2004, 3, 1, At(2004, 3, 10));
    // A morning band dragged to the next day's afternoon band: both days whole.
    SendMouse(&c, QEvent::MouseButtonPress, HalfDayPoint(At(2004, 3, 10), false));
    SendMouse(&c, QEvent::MouseMove, HalfDayPoint(At(2004, 3, 11), true));
    QImage image = uitest::Grab(&c);
    for (int hour : {0, 11, 12, 23}) {
        EXPECT_TRUE(ShownSelected(HourFill(image, At(2004, 3, 10), hour))) << hour;
        EXPECT_TRUE(ShownSelected(HourFill(image, At(2004, 3, 11), hour))) << hour;
    }
    EXPECT_FALSE(ShownSelected(HourFill(image, At(2004, 3, 12), 0)));
    SendMouse(&c, QEvent::MouseButtonRelease, HalfDayPoint(At(2004, 3, 11), true));
    EXPECT_EQ(Texts(view.selection), Texts({Days(2004, 3, 10, 11)}));

    // A Ctrl-drag that begins on a selected hour shows the hours it covers unselected.
    SendMouse(&c, QEvent::MouseButtonPress, HourPoint(At(2004, 3, 10), 3), Qt::ControlModifier);
    SendMouse(&c, QEvent::MouseMove, HourPoint(At(2004, 3, 10), 5), Qt::ControlModifier);
    image = uitest::Grab(&c);
    EXPECT_FALSE(ShownSelected(HourFill(image, At(2004, 3, 10), 4)));
    EXPECT_TRUE(ShownSelected(HourFill(image, At(2004, 3, 10), 6)));
    SendMouse(&c, QEvent::MouseButtonRelease, HourPoint(At(2004, 3, 10), 5), Qt::ControlModifier);
    EXPECT_EQ(Texts(view.selection), Texts({CalendarRange(At(2004, 3, 10, 6), At(2004, 3, 11, 23, 59, 59)),
                                            CalendarRange(At(2004, 3, 10), At(2004, 3, 10, 2, 59, 59))}));

    // Without Ctrl the same drag shows them selected.
    SendMouse(&c, QEvent::MouseButtonPress, HourPoint(At(2004, 3, 12), 3));
    SendMouse(&c, QEvent::MouseMove, HourPoint(At(2004, 3, 12), 5));
    image = uitest::Grab(&c);
    EXPECT_TRUE(ShownSelected(HourFill(image, At(2004, 3, 12), 4)));
    SendMouse(&c, QEvent::MouseButtonRelease, HourPoint(At(2004, 3, 12), 5));
}

TEST_F(CalendarDayCtrlTest, ShowDayOfTheOnlySelectedDayHandsNothingOver)
{
    auto& c = Make(k2004, 2, 1, At(2004, 3, 10));
    c.ShowDay(At(2004, 5, 20, 15));
    EXPECT_EQ(Texts(view.selection), Texts({Day(2004, 5, 20)}));
    CalendarDateTime page;
    c.GetPageDate(page);
    EXPECT_EQ(Text(page), Text(At(2004, 5, 19))) << "the day in the last panel";
    Fire();
    c.ShowDay(At(2004, 5, 20));
    EXPECT_EQ(c.PendingHandOver(), 0u);
    EXPECT_EQ(browser.handOvers.size(), 1u);
}

} // namespace

} // namespace calendar_day_ctrl_test
} // namespace calendartest
