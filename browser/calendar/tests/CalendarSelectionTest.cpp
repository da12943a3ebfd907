// The selection commands that the three calendar controls share, through the base's test subclass
// (its cells are the days of the page's month): committing presses, the hand-over timers, the
// arrow keys, switching controls and walking to the dates with pictures. The hand-over timers are
// fired by the test itself (OnTimer), so no case waits 70 ms except the one that proves the timer
// runs by itself.

#include "browser/calendar/CalendarBaseCtrl.h"
#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarDateRange.h"
#include "browser/calendar/CalendarDates.h"
#include "browser/calendar/tests/CalendarCtrlTestSupport.h"
#include "browser/calendar/tests/CalendarTestSupport.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/ThreadLib.h"
#include "model/EntryTree.h"
#include "platform/ui/TestHarness.h"

#include <QKeyEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace calendartest {

namespace calendar_selection_test {

namespace {

std::vector<std::string> TextsOf(const std::vector<CCalendarDateRange>& table)
{
    std::vector<CalendarRange> ranges;
    for (const CCalendarDateRange& range : table)
        ranges.push_back(CalendarRangeFromDateRange(range));
    return Texts(ranges);
}

class CalendarSelectionTest : public ::testing::Test {
protected:
    CalendarSelectionTest() { uitest::TestApplication(); }
    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0;
        dates = std::make_shared<PictureDates::Shared>();
        cache = std::make_unique<CCalendarCache>(std::make_unique<PictureDates>(dates), &view);
        view.browser = &browser;
    }
    void TearDown() override
    {
        ctrl.reset();
        cache.reset();
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    // Two rows of three cells, the page at March 2004 in a catalogue of 2004.
    TestCtrl& Make(int mode)
    {
        ctrl.reset();
        view.controls = {};
        ctrl = std::make_unique<TestCtrl>(&view, cache.get(), mode, &browser);
        view.Register(mode, ctrl.get());
        ctrl->Create();
        ctrl->resize(3 * ctrl->CellWidth() + 10, 2 * ctrl->CellHeight() + 40);
        ctrl->show();
        uitest::RunPending();
        CalendarExtentHint hint{CCalendarCache::kCatalogueExtent, At(2004, 1, 1), At(2004, 12, 31, 23, 59, 59)};
        ctrl->Update(nullptr, &hint);
        EXPECT_TRUE(uitest::RunUntil([&] { return ctrl->HasExtent(); }));
        uitest::RunPending();
        if (mode == CCalendarBaseCtrl::kMonthMode) {
            EXPECT_EQ(ctrl->Rows() * ctrl->Columns(), 6);
        }
        ctrl->SetPage(At(2004, 3, 1));
        return *ctrl;
    }
    // The cell of a day of the page's month.
    QPoint DayCell(int day) const
    {
        const int index = day - 1;
        return Centre(ctrl->GetCellRect(index % ctrl->Columns(), index / ctrl->Columns()));
    }
    void Fire()
    {
        const UINT pending = ctrl->PendingHandOver();
        ASSERT_NE(pending, 0u) << "no hand-over pending";
        ctrl->OnTimer(pending);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(ctrl.get(), &event);
    }

    FakeCalendarView view;
    RangeRecordingBrowser browser;
    std::shared_ptr<PictureDates::Shared> dates;
    std::unique_ptr<CCalendarCache> cache;
    std::unique_ptr<TestCtrl> ctrl;
    bool openedThreads = false;
};

TEST_F(CalendarSelectionTest, AClickSelectsItsDayAndTheBrowserHearsOnce70msLater)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    Click(&c, DayCell(2));
    EXPECT_EQ(Texts(view.selection), Texts({Day(2004, 3, 2)}));
    EXPECT_EQ(c.PendingHandOver(), CCalendarBaseCtrl::kHandOverTimer);
    EXPECT_TRUE(browser.handOvers.empty());
    ASSERT_TRUE(uitest::RunUntil([&] { return !browser.handOvers.empty(); }));
    EXPECT_EQ(TextsOf(browser.handOvers[0]), Texts({Day(2004, 3, 2)}));
    EXPECT_EQ(browser.flags[0], 0);
}

TEST_F(CalendarSelectionTest, TwoQuickClicksHandOverTheSecondDayOnly)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    Click(&c, DayCell(2));
    Click(&c, DayCell(4));
    Fire();
    ASSERT_EQ(browser.handOvers.size(), 1u);
    EXPECT_EQ(TextsOf(browser.handOvers[0]), Texts({Day(2004, 3, 4)}));
    EXPECT_EQ(c.PendingHandOver(), 0u);
}

TEST_F(CalendarSelectionTest, TheSameDayAgainInDateModeHandsNothingOver)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    Click(&c, DayCell(2));
    Fire();
    ASSERT_EQ(browser.browsingDates, 1);
    Click(&c, DayCell(2));
    EXPECT_EQ(c.PendingHandOver(), 0u);
    browser.browsingDates = 0; // the browser browses folders again: the same day goes to it
    Click(&c, DayCell(2));
    EXPECT_EQ(c.PendingHandOver(), CCalendarBaseCtrl::kHandOverTimer);
}

TEST_F(CalendarSelectionTest, ADragBackSelectsFromTheLaterDayToTheEarlier)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    Drag(&c, DayCell(5), DayCell(2));
    EXPECT_EQ(Texts(view.selection), Texts({Days(2004, 3, 2, 5)}));
}

TEST_F(CalendarSelectionTest, CtrlClicksAddMergeAndCut)
{
    struct Case {
        const char* name;
        std::vector<CalendarRange> before;
        int day;
        std::vector<CalendarRange> after;
    } cases[] = {
        {"an unselected neighbour joins the range", {Days(2004, 3, 1, 3)}, 4, {Days(2004, 3, 1, 4)}},
        {"a day apart stays apart, in start order", {Day(2004, 3, 5)}, 2, {Day(2004, 3, 2), Day(2004, 3, 5)}},
        // The cut leaves the later part at the range's place and the earlier part after it.
        {"a selected day inside a week is cut out", {Days(2004, 3, 1, 6)}, 2, {Days(2004, 3, 3, 6), Day(2004, 3, 1)}},
    };
    for (const Case& one : cases) {
        TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
        view.selection = one.before;
        Click(&c, DayCell(one.day), Qt::ControlModifier);
        EXPECT_EQ(Texts(view.selection), Texts(one.after)) << one.name;
        EXPECT_EQ(c.PendingHandOver(), CCalendarBaseCtrl::kCtrlHandOverTimer) << one.name;
        Fire();
        EXPECT_EQ(browser.flags.back(), 1) << one.name;
        EXPECT_EQ(view.lastHandOverKind, 1) << one.name;
    }
}

TEST_F(CalendarSelectionTest, ShiftExtendsFromTheAnchor)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    Click(&c, DayCell(5));
    Click(&c, DayCell(2), Qt::ShiftModifier);
    EXPECT_EQ(Texts(view.selection), Texts({Days(2004, 3, 2, 5)}));
    EXPECT_EQ(Text(c.AnchorDate()), Text(At(2004, 3, 5)));
}

TEST_F(CalendarSelectionTest, APressOnNothingClearsTheSelectionAndTellsTheBrowserOnce)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    Click(&c, DayCell(2));
    Fire();
    const QPoint outside(1, c.height() / 2); // left of the centred grid
    Click(&c, outside);
    EXPECT_TRUE(view.selection.empty());
    Fire();
    EXPECT_TRUE(browser.handOvers.back().empty());
    Click(&c, outside);
    EXPECT_EQ(c.PendingHandOver(), 0u) << "an empty selection after an empty one";
}

TEST_F(CalendarSelectionTest, ArrowKeysMoveBySubUnitsInsideTheExtent)
{
    struct Case {
        int mode;
        CalendarDateTime selected;
        int key;
        CalendarRange expected;
    } cases[] = {
        {CCalendarBaseCtrl::kMonthMode, At(2004, 3, 5), Qt::Key_Left, Day(2004, 3, 4)},
        {CCalendarBaseCtrl::kMonthMode, At(2004, 3, 5), Qt::Key_Down, Day(2004, 3, 12)},
        {CCalendarBaseCtrl::kMonthMode, At(2004, 3, 5), Qt::Key_Up, Day(2004, 2, 27)},
        {CCalendarBaseCtrl::kMonthMode, At(2004, 12, 31), Qt::Key_Right, Day(2004, 12, 31)}, // lastDate: stays
        {CCalendarBaseCtrl::kMonthMode, At(2004, 1, 1), Qt::Key_Left, Day(2004, 1, 1)},      // first day: stays
        {CCalendarBaseCtrl::kDayMode, At(2004, 3, 5, 10), Qt::Key_Left, {At(2004, 3, 5, 4), At(2004, 3, 5, 4, 59, 59)}},
        {CCalendarBaseCtrl::kDayMode, At(2004, 3, 5, 10), Qt::Key_Up, {At(2004, 3, 5, 9), At(2004, 3, 5, 9, 59, 59)}},
        {CCalendarBaseCtrl::kDayMode,
         At(2004, 3, 5, 22),
         Qt::Key_Right,
         {At(2004, 3, 6, 4), At(2004, 3, 6, 4, 59, 59)}},
        {CCalendarBaseCtrl::kYearMode, At(2004, 3, 1), Qt::Key_Down, Month(2004, 7)},
        {CCalendarBaseCtrl::kYearMode, At(2004, 3, 1), Qt::Key_Right, Month(2004, 4)},
        {CCalendarBaseCtrl::kYearMode, At(2004, 3, 1), Qt::Key_Left, Month(2004, 2)},
    };
    for (const Case& one : cases) {
        TestCtrl& c = Make(one.mode);
        c.SelectDate(one.selected);
        Key(one.key);
        EXPECT_EQ(Texts(view.selection), Texts({one.expected}))
            << one.mode << " " << Text(one.selected) << " " << one.key;
    }
}

TEST_F(CalendarSelectionTest, CtrlArrowsCycleTheControlsAndTheOwnModeChangesNothing)
{
    struct Case {
        int mode;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> shown;
    } cases[] = {
        {CCalendarBaseCtrl::kDayMode, Qt::Key_Right, Qt::ControlModifier, {0}},
        {CCalendarBaseCtrl::kYearMode, Qt::Key_Left, Qt::ControlModifier, {2}},
        {CCalendarBaseCtrl::kMonthMode, Qt::Key_Left, Qt::ControlModifier, {0}},
        {CCalendarBaseCtrl::kMonthMode, Qt::Key_M, Qt::NoModifier, {}},
        {CCalendarBaseCtrl::kMonthMode, Qt::Key_D, Qt::NoModifier, {2}},
    };
    for (const Case& one : cases) {
        view.modesShown.clear();
        Make(one.mode);
        Key(one.key, one.modifiers);
        EXPECT_EQ(view.modesShown, one.shown) << one.mode << " " << one.key;
        EXPECT_TRUE(ctrl->Button(CCalendarBaseCtrl::IDC_CALENDAR_YEAR + one.mode)->isChecked());
    }
}

TEST_F(CalendarSelectionTest, MinusAndEqualsWalkTheDatesWithPicturesAndThePageFollows)
{
    dates->dates = {At(2004, 3, 2, 10), At(2004, 3, 20, 8), At(2004, 6, 7, 12), At(2004, 11, 5, 9)};
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode); // six months shown, March to August
    c.SelectDate(At(2004, 3, 2));
    const auto page = [&] {
        CalendarDateTime date;
        c.GetPageDate(date);
        return Text(date).substr(0, 10);
    };
    const auto walk = [&](int key, const char* text) {
        Key(key, {}, QString::fromLatin1(text));
        return view.selection.empty() ? std::string() : Text(view.selection[0].start).substr(0, 10);
    };
    EXPECT_EQ(walk(Qt::Key_Equal, "="), "2004-03-20");
    EXPECT_EQ(walk(Qt::Key_Equal, "="), "2004-06-07");
    EXPECT_EQ(page(), "2004-03-01");
    EXPECT_EQ(walk(Qt::Key_Equal, "="), "2004-11-05");
    EXPECT_EQ(page(), "2004-06-01") << "November is the last month shown";
    EXPECT_EQ(walk(Qt::Key_Equal, "="), "2004-11-05") << "no later date: nothing changes";
    EXPECT_EQ(walk(Qt::Key_Minus, "-"), "2004-06-07");
    EXPECT_EQ(walk(Qt::Key_Minus, "-"), "2004-03-20");
    EXPECT_EQ(page(), "2004-03-01");
    Fire();
    EXPECT_EQ(TextsOf(browser.handOvers.back()), Texts({Day(2004, 3, 20)}));
}

// A range the browser drops from its date filter is cut from the selection by every control;
// the day control alone hands the rest over again, with the timer the controls used last.
TEST_F(CalendarSelectionTest, ACutFromTheBrowserIsHandedBackByTheDayControlOnly)
{
    for (int mode : {CCalendarBaseCtrl::kMonthMode, CCalendarBaseCtrl::kDayMode}) {
        TestCtrl& c = Make(mode);
        view.selection = {Days(2004, 3, 1, 6)};
        view.lastHandOverKind = 1;
        DateRangeRemovedNotification removed;
        removed.range = MakeDateRange(Day(2004, 3, 2));
        c.Update(nullptr, &removed);
        EXPECT_EQ(Texts(view.selection), Texts({Days(2004, 3, 3, 6), Day(2004, 3, 1)})) << mode;
        EXPECT_EQ(c.PendingHandOver(), mode == CCalendarBaseCtrl::kDayMode ? 7u : 0u) << mode;
    }
}

// A catalogue change that shrinks the extent clips the selection; a browser listing dates gets the
// clipped selection from the day control at once.
TEST_F(CalendarSelectionTest, AClippedSelectionGoesToABrowserThatListsDates)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kDayMode);
    browser.browsingDates = 1;
    view.selection = {CalendarRange(At(2004, 12, 30), At(2005, 1, 2, 23, 59, 59))};
    const std::int32_t scanStarted = 30;
    c.Update(nullptr, const_cast<std::int32_t*>(&scanStarted));
    ASSERT_TRUE(uitest::RunUntil([&] { return c.CountsStale() == 1; }));
    CalendarExtentHint hint{CCalendarCache::kCatalogueExtent, At(2003, 1, 1), At(2004, 12, 31, 23, 59, 59)};
    c.Update(nullptr, &hint);
    ASSERT_TRUE(uitest::RunUntil([&] { return !browser.handOvers.empty(); }));
    EXPECT_EQ(TextsOf(browser.handOvers[0]), Texts({Days(2004, 12, 30, 31)}));
}

TEST_F(CalendarSelectionTest, TheOptionsButtonOpensTheBrowsersCalendarOptions)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    c.Button(CCalendarBaseCtrl::IDC_CALENDAR_OPTIONS)->click();
    EXPECT_EQ(browser.optionsOpened, 1);
}

} // namespace

} // namespace calendar_selection_test
} // namespace calendartest
