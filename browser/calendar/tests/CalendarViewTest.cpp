// The calendar view: the pages and mode it restores from the calendar options and writes back,
// the relay of the browser's commands to the shown control, the reloads of the counts (timed,
// and deferred while hidden), and the selection it gives the browser.

#include "browser/calendar/CalendarView.h"
#include "browser/calendar/CalendarBaseCtrl.h"
#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarDateRange.h"
#include "browser/calendar/testing/FakeCalendarView.h"
#include "browser/calendar/tests/CalendarTestSupport.h"
#include "core/OptionsPanes.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "platform/ui/TestHarness.h"

#include <QDateTime>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace calendartest {

namespace calendar_view_test {

namespace {

class CalendarViewTest : public ::testing::Test {
protected:
    CalendarViewTest() { uitest::TestApplication(); }
    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0;
        pictures = std::make_shared<PictureDates::Shared>();
        pictures->dates = {At(2003, 5, 1, 10), At(2004, 3, 10, 12)};
        browser = std::make_unique<RangeRecordingBrowser>();
    }
    void TearDown() override
    {
        view.reset();
        browser.reset();
        if (openedThreads)
            ThreadLib::Shutdown();
    }
    void SetOptions(int mode, const std::string& year, const std::string& month, const std::string& day)
    {
        LockHolder<CCalendarViewOptions> hold(browser->options.GetCalendarViewOptions());
        hold->viewMode = mode;
        hold->yearTime = year;
        hold->monthTime = month;
        hold->dayTime = day;
    }
    CCalendarView& Make(bool shown = true)
    {
        view = std::make_unique<CCalendarView>(browser.get(), 0, nullptr, std::make_unique<PictureDates>(pictures));
        view->resize(700, 400);
        if (shown)
            view->show();
        EXPECT_TRUE(uitest::RunUntil([&] { return view->Control(1)->HasExtent(); }));
        return *view;
    }
    int RangeQueries()
    {
        std::lock_guard<std::mutex> hold(pictures->lock);
        return pictures->rangeQueries;
    }
    std::string Page(int mode)
    {
        CalendarDateTime page;
        view->Control(mode)->GetPageDate(page);
        return Text(page);
    }

    std::shared_ptr<PictureDates::Shared> pictures;
    std::unique_ptr<RangeRecordingBrowser> browser;
    std::unique_ptr<CCalendarView> view;
    bool openedThreads = false;
};

TEST_F(CalendarViewTest, APageTextIsItsDateOnlyWhenItIsFourteenDigitsOfARealTime)
{
    const CCalendarView::PageStart stored = CCalendarView::PageFromText("20040310123456");
    EXPECT_EQ(Text(stored.date), "2004-03-10 12:34:56");
    EXPECT_EQ(stored.alignEnd, 0);
    for (const char* text : {"", "2004031012345", "200403101234567", "2004031x123456", "20040231000000",
                             "20041301000000", "20040310250000", "00000000000000", "-2004031012345"}) {
        const QDate before = QDate::currentDate();
        const CCalendarView::PageStart start = CCalendarView::PageFromText(text);
        const QDate after = QDate::currentDate();
        const QDate got(start.date.year, start.date.month, start.date.day);
        EXPECT_TRUE(got == before || got == after) << "'" << text << "' reads as the local date";
        EXPECT_EQ(start.alignEnd, 1) << text;
    }
}

TEST_F(CalendarViewTest, TheStoredModeAndPagesAreRestored)
{
    SetOptions(2, "20030101000000", "20040301000000", "20040310000000");
    CCalendarView& v = Make();
    EXPECT_EQ(v.GetViewMode(), 2);
    EXPECT_TRUE(v.Control(2)->isVisible());
    EXPECT_FALSE(v.Control(1)->isVisible());
    EXPECT_EQ(Page(1), "2004-03-01 00:00:00");
    EXPECT_EQ(Page(2), "2004-03-10 00:00:00");
}

TEST_F(CalendarViewTest, TheShownModesCommandOnlyRepressesItsButton)
{
    SetOptions(1, "", "20040301000000", "");
    CCalendarView& v = Make();
    v.Selection() = {Day(2004, 3, 10)};
    v.Control(1)->Button(CCalendarBaseCtrl::IDC_CALENDAR_MONTH)->setChecked(false);
    v.OnMonthView();
    EXPECT_EQ(v.GetViewMode(), 1);
    EXPECT_TRUE(v.Control(1)->Button(CCalendarBaseCtrl::IDC_CALENDAR_MONTH)->isChecked());
    EXPECT_EQ(Texts(v.Selection()), Texts({Day(2004, 3, 10)}));
    EXPECT_EQ(Page(1), "2004-03-01 00:00:00");

    v.OnDayView();
    EXPECT_EQ(v.GetViewMode(), 2);
    EXPECT_EQ(Page(2), "2004-03-10 00:00:00") << "the day control reveals the selection";
    v.OnYearView();
    EXPECT_EQ(v.GetViewMode(), 0);
}

TEST_F(CalendarViewTest, ThePreviousAndNextCommandsWalkTheDatesWithPictures)
{
    CCalendarView& v = Make();
    v.SetViewMode(1);
    v.Control(1)->SelectDate(At(2004, 3, 10));
    v.OnPreviousDate();
    EXPECT_EQ(Texts(v.Selection()), Texts({Day(2003, 5, 1)}));
    v.OnNextDate();
    EXPECT_EQ(Texts(v.Selection()), Texts({Day(2004, 3, 10)}));
}

TEST_F(CalendarViewTest, AReloadRequestedWhileHiddenHappensOnceWhenShown)
{
    CCalendarView& v = Make(false);
    ASSERT_TRUE(uitest::RunUntil([&] { return RangeQueries() == 1; }));
    v.StartRefreshTimer();
    v.OnRefreshTimer();
    EXPECT_EQ(v.RefreshPending(), 1);
    EXPECT_EQ(RangeQueries(), 1);
    v.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return RangeQueries() == 2; }));
    EXPECT_EQ(v.RefreshPending(), 0);
    v.hide();
    v.show();
    uitest::RunPending();
    EXPECT_EQ(RangeQueries(), 2);
}

TEST_F(CalendarViewTest, TwoReloadRequestsInARowCauseOneReload)
{
    CCalendarView& v = Make();
    ASSERT_TRUE(uitest::RunUntil([&] { return RangeQueries() == 1; }));
    v.StartRefreshTimer();
    v.StartRefreshTimer();
    ASSERT_TRUE(uitest::RunUntil([&] { return RangeQueries() == 2; }));
    EXPECT_FALSE(v.RefreshTimerRunning());
    uitest::RunPending();
    EXPECT_EQ(RangeQueries(), 2);
}

TEST_F(CalendarViewTest, SelectedRangesAreAppendedInSelectionOrder)
{
    CCalendarView& v = Make();
    std::vector<CCalendarDateRange> table{MakeDateRange(Day(1999, 1, 1))};
    v.GetSelectedRanges(table);
    EXPECT_EQ(table.size(), 1u);
    v.Selection() = {Day(2004, 3, 10), Month(2003, 5), Day(2004, 1, 2)};
    v.GetSelectedRanges(table);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(Text(CalendarRangeFromDateRange(table[1])), Text(Day(2004, 3, 10)));
    EXPECT_EQ(Text(CalendarRangeFromDateRange(table[3])), Text(Day(2004, 1, 2)));
}

TEST_F(CalendarViewTest, AfterTheViewTheModeAndPagesAreInTheSettingsStore)
{
    SetOptions(0, "", "garbage", "");
    CCalendarView& v = Make();
    v.SetViewMode(2);
    v.Control(1)->SetPage(At(2004, 3, 1));
    view.reset();
    browser->options.SaveAll();
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    EXPECT_EQ(key.ReadDword("CalendarViewMode", 99), 2u);
    for (const char* name : {"CalendarYearTime", "CalendarMonthTime", "CalendarDayTime"}) {
        std::unique_ptr<char[]> text(key.ReadString(name));
        ASSERT_TRUE(text) << name;
        EXPECT_EQ(std::strlen(text.get()), 14u) << name;
        EXPECT_EQ(CCalendarView::PageFromText(text.get()).alignEnd, 0) << name << " " << text.get();
    }
    std::unique_ptr<char[]> month(key.ReadString("CalendarMonthTime"));
    EXPECT_STREQ(month.get(), "20040301000000");
}

} // namespace

} // namespace calendar_view_test
} // namespace calendartest
