// The calendar controls' common base through a small subclass that counts what the base asks of
// it: the grid and its scroll bars before and after the catalogue's extent arrives, the counts
// posted from the cache's notices, the options and scan notices and the selection's clipping.
// Posted messages are handled by running the event loop until a condition holds.

#include "browser/calendar/CalendarBaseCtrl.h"
#include "browser/calendar/CalendarCache.h"
#include "browser/calendar/CalendarDateRange.h"
#include "browser/calendar/CalendarDates.h"
#include "browser/viewfilter/ViewFilter.h"
#include "browser/calendar/CalendarViewLink.h"
#include "browser/calendar/tests/CalendarCtrlTestSupport.h"
#include "browser/calendar/tests/CalendarTestSupport.h"
#include "core/DBNotificationHandlers.h"
#include "core/ThreadLib.h"
#include "model/EntryTree.h"
#include "platform/locale/Locale.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/TestHarness.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace calendartest {
namespace {

// A notice that says when it is freed.
struct TrackedNotice : CountsNotice {
    explicit TrackedNotice(bool* freed) : freed(freed) {}
    ~TrackedNotice() override { *freed = true; }
    bool* freed;
};

FILETIME FileTimeOf(const CalendarDateTime& date)
{
    FILETIME ft{};
    date.ToFileTime(ft);
    return ft;
}

class CalendarBaseCtrlTest : public ::testing::Test {
protected:
    CalendarBaseCtrlTest() { uitest::TestApplication(); }
    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0;
        cache = std::make_unique<CCalendarCache>(std::make_unique<NoDates>(), &view);
    }
    void TearDown() override
    {
        ctrl.reset();
        cache.reset();
        SetUserLocaleForTesting(nullptr);
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    TestCtrl& Make(int mode, int width = 600, int height = 400)
    {
        ctrl = std::make_unique<TestCtrl>(&view, cache.get(), mode);
        ctrl->Create();
        ctrl->resize(width, height);
        ctrl->show();
        uitest::RunPending();
        return *ctrl;
    }
    // The cache's hint 25, as its range thread sends it, and the messages it leads to.
    void DeliverExtent(const CalendarDateTime& first, const CalendarDateTime& last)
    {
        CalendarExtentHint hint{CCalendarCache::kCatalogueExtent, first, last};
        ctrl->Update(nullptr, &hint);
        ASSERT_TRUE(uitest::RunUntil([&] { return SameDate(ctrl->LastDate(), last); }));
        uitest::RunPending();
    }
    void DeliverCounts(int code, const std::vector<std::pair<CalendarDateTime, int>>& buckets)
    {
        std::vector<CDBDateCountRec> records(buckets.size());
        for (std::size_t i = 0; i < buckets.size(); ++i) {
            records[i].periodStart = DBFileTime(FileTimeOf(buckets[i].first));
            records[i].count = buckets[i].second;
        }
        CalendarCountsHint hint{code, records.data(), static_cast<std::int32_t>(records.size())};
        ctrl->Update(nullptr, &hint);
        records.clear(); // the cache may free its buckets as soon as the notice returns
        uitest::RunPending();
    }

    FakeCalendarView view;
    std::unique_ptr<CCalendarCache> cache;
    std::unique_ptr<TestCtrl> ctrl;
    bool openedThreads = false;
};

TEST_F(CalendarBaseCtrlTest, BeforeAnExtentNothingScrollsAndTheBarIsDisabled)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    EXPECT_EQ(c.Rows(), 0);
    EXPECT_EQ(c.Columns(), 0);
    EXPECT_EQ(c.PeriodCount(), 0);
    EXPECT_FALSE(c.PeriodBar()->isEnabled());
    c.OnPeriodScroll(CCalendarBaseCtrl::kLineDown, 0);
    c.OnPeriodScroll(CCalendarBaseCtrl::kBottom, 0);
    c.OnWheel(-120);
    for (UINT id : {2480u, 2481u, 2483u, 2484u})
        EXPECT_TRUE(c.OnPeriodCommand(id));
    EXPECT_TRUE(c.scrolledTo.empty());
    EXPECT_EQ(c.PagePositioned(), 0);
}

TEST_F(CalendarBaseCtrlTest, OneYearIsOnePeriodWithADisabledBar)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kYearMode);
    DeliverExtent(At(2004, 1, 1), At(2004, 12, 31, 23, 59, 59));
    EXPECT_EQ(c.PeriodCount(), 1);
    EXPECT_EQ(c.Rows(), 1);
    EXPECT_EQ(c.Columns(), 1);
    EXPECT_FALSE(c.PeriodBar()->isEnabled());
    CalendarDateTime page;
    c.GetPageDate(page);
    EXPECT_EQ(Text(page), Text(At(2004, 1, 1)));
    EXPECT_EQ(c.PagePositioned(), 1);
    EXPECT_GT(c.countRequests, 0);
}

TEST_F(CalendarBaseCtrlTest, TheFirstExtentShowsTheLatestPeriodLastAndScrollsByPeriods)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kYearMode);
    const int width = 3 * c.CellWidth() + 10;
    c.resize(width, c.CellHeight() + 40);
    uitest::RunPending();
    DeliverExtent(At(1990, 1, 1), At(2004, 12, 31, 23, 59, 59));
    ASSERT_EQ(c.Columns(), 3);
    ASSERT_EQ(c.Rows(), 1);
    CalendarDateTime page;
    c.GetPageDate(page);
    EXPECT_EQ(page.year, 2002) << "2004 is the last of three cells";
    EXPECT_EQ(c.PeriodCount(), 15);
    EXPECT_TRUE(c.PeriodBar()->isEnabled());
    EXPECT_EQ(c.PeriodBar()->value(), 12);

    const struct {
        int code, thumb, position;
    } steps[] = {
        {CCalendarBaseCtrl::kLineDown, 0, 12}, // already at the limit 15 - 3
        {CCalendarBaseCtrl::kPageUp, 0, 9},    {CCalendarBaseCtrl::kLineUp, 0, 8},
        {CCalendarBaseCtrl::kTop, 0, 0},       {CCalendarBaseCtrl::kPageUp, 0, 0},
        {CCalendarBaseCtrl::kThumbTrack, 20, 12}, {CCalendarBaseCtrl::kThumbTrack, 5, 5},
    };
    for (const auto& s : steps) {
        c.OnPeriodScroll(s.code, s.thumb);
        EXPECT_EQ(c.scrolledTo.back(), s.position) << s.code;
        EXPECT_EQ(c.PeriodBar()->value(), s.position) << s.code;
    }
    c.OnWheel(120);
    EXPECT_EQ(c.scrolledTo.back(), 4);
    EXPECT_TRUE(c.OnPeriodCommand(CCalendarBaseCtrl::ID_CALENDAR_PAGE_DOWN));
    EXPECT_EQ(c.scrolledTo.back(), 7);
}

TEST_F(CalendarBaseCtrlTest, ANarrowPaneKeepsOneColumnAndALowOneScrollsByPixels)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    DeliverExtent(At(2000, 1, 1), At(2004, 12, 31, 23, 59, 59));
    c.ComputeGrid(c.CellWidth() / 2, c.CellHeight() * 2);
    EXPECT_EQ(c.Columns(), 1);
    EXPECT_EQ(c.Rows(), 1) << "no column fits, so the rows are not counted either";
    EXPECT_FALSE(c.PixelBar()->isVisibleTo(&c));

    c.ComputeGrid(c.CellWidth() * 2, c.CellHeight() - 50);
    EXPECT_EQ(c.Rows(), 1);
    EXPECT_TRUE(c.PixelBar()->isVisibleTo(&c));
    EXPECT_EQ(c.PixelBar()->maximum(), 49);
    const struct {
        int code, offset;
    } steps[] = {
        {CCalendarBaseCtrl::kLineUp, 0},   {CCalendarBaseCtrl::kPageDown, 32}, {CCalendarBaseCtrl::kPageDown, 49},
        {CCalendarBaseCtrl::kLineDown, 49}, {CCalendarBaseCtrl::kPageUp, 17},  {CCalendarBaseCtrl::kPageUp, 0},
        {CCalendarBaseCtrl::kBottom, 49},
    };
    for (const auto& s : steps) {
        c.OnPixelScroll(s.code, 0);
        EXPECT_EQ(c.VScrollOffset(), s.offset) << s.code;
    }
    const RECT cell = c.GetCellRect(0, 0);
    EXPECT_EQ(cell.top, (c.GetDrawingArea().bottom - c.CellHeight()) / 2 - 49) << "the grid moved up by the offset";
}

TEST_F(CalendarBaseCtrlTest, CountsOfAnotherKindAreFreedUnstored)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    for (WPARAM code : {WPARAM{24}, WPARAM{22}, WPARAM{40}}) {
        bool freed = false;
        auto notice = std::make_unique<TrackedNotice>(&freed);
        notice->entries.push_back({FileTimeOf(At(2004, 5, 3)), 4});
        ASSERT_TRUE(PostMessage(c.Handle(), CCalendarBaseCtrl::WM_CALENDAR_COUNTS, code, std::move(notice)));
        ASSERT_TRUE(uitest::RunUntil([&] { return freed; })) << code;
        EXPECT_EQ(c.StoredCountRecords(), 0u) << code;
    }
}

TEST_F(CalendarBaseCtrlTest, CountsAreReadBySubUnit)
{
    const struct {
        int mode, code;
        std::vector<std::pair<CalendarDateTime, int>> buckets;
        CalendarDateTime asked;
        int count;
    } cases[] = {
        {CCalendarBaseCtrl::kMonthMode, 23, {{At(2004, 5, 3), 4}, {At(2004, 5, 10), 2}}, At(2004, 5, 10, 8), 2},
        {CCalendarBaseCtrl::kMonthMode, 23, {{At(2004, 5, 3), 4}, {At(2004, 5, 10), 2}}, At(2004, 5, 4), 0},
        {CCalendarBaseCtrl::kMonthMode, 23, {{At(2004, 5, 3), 4}}, At(2004, 6, 3), 0},
        {CCalendarBaseCtrl::kYearMode, 22, {{At(2004, 5, 1), 7}, {At(2004, 6, 1), 1}}, At(2004, 6, 20), 1},
        {CCalendarBaseCtrl::kDayMode, 24, {{At(2004, 5, 3, 9), 3}, {At(2004, 5, 3, 15), 5}}, At(2004, 5, 3, 15), 5},
        {CCalendarBaseCtrl::kDayMode, 24, {{At(2004, 5, 3, 9), 3}}, At(2004, 5, 3, 10), 0},
    };
    for (const auto& one : cases) {
        TestCtrl& c = Make(one.mode);
        DeliverCounts(one.code, one.buckets);
        ASSERT_EQ(c.StoredCountRecords(), one.buckets.size());
        EXPECT_EQ(c.GetCount(one.asked), one.count) << Text(one.asked);
    }
    ctrl->ClearCounts();
    EXPECT_EQ(ctrl->StoredCountRecords(), 0u);
}

TEST_F(CalendarBaseCtrlTest, BucketsWithoutADateAreSkipped)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    auto notice = std::make_unique<CountsNotice>();
    notice->entries = {{FILETIME{}, 9}, {FileTimeOf(At(2004, 5, 3)), 4}};
    ASSERT_TRUE(PostMessage(c.Handle(), CCalendarBaseCtrl::WM_CALENDAR_COUNTS, 23, std::move(notice)));
    ASSERT_TRUE(uitest::RunUntil([&] { return c.StoredCountRecords() > 0; }));
    EXPECT_EQ(c.StoredCountRecords(), 1u);
}

TEST_F(CalendarBaseCtrlTest, OptionsNoticesRefreshOnlyForTheDateField)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    BrowserNotification hint;
    hint.code = 32;
    hint.value = 0x01; // other options
    view.tag = 4;
    c.Update(nullptr, &hint);
    uitest::RunPending();
    EXPECT_EQ(cache->GetTag(), 11) << "the calendar's options did not change";
    EXPECT_EQ(c.CountsStale(), 0);
    EXPECT_EQ(view.refreshTimers, 0);

    view.tag = 11;
    view.startOfWeek = 1;
    hint.value = 0x02;
    c.Update(nullptr, &hint);
    uitest::RunPending();
    EXPECT_EQ(view.refreshTimers, 0) << "the start of the week only repaints";

    view.useFileListFilters = 1;
    c.Update(nullptr, &hint);
    uitest::RunPending();
    EXPECT_EQ(cache->GetUseFileListFilters(), 1);
    EXPECT_EQ(c.CountsStale(), 1);
    EXPECT_EQ(view.refreshTimers, 1);
}

TEST_F(CalendarBaseCtrlTest, AShrinkingExtentClipsTheSelectionOnceTheCountsAreStale)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kDayMode);
    DeliverExtent(At(2003, 1, 1), At(2006, 12, 31, 23, 59, 59));
    view.selection = {CalendarRange(At(2003, 12, 20), At(2004, 1, 10, 23, 59, 59)), Days(2004, 6, 1, 2),
                      Days(2006, 1, 1, 2)};
    const std::int32_t scanStarted = 30;
    c.Update(nullptr, const_cast<std::int32_t*>(&scanStarted));
    ASSERT_TRUE(uitest::RunUntil([&] { return c.CountsStale() == 1; }));
    EXPECT_EQ(view.refreshTimers, 1);
    DeliverExtent(At(2004, 1, 1), At(2005, 12, 31, 23, 59, 59));
    EXPECT_EQ(c.CountsStale(), 0);
    EXPECT_EQ(Texts(view.selection), Texts({Days(2004, 1, 1, 10), Days(2004, 6, 1, 2)}));
}

TEST_F(CalendarBaseCtrlTest, FilterNoticesSetAndCutTheSelection)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    CHistoryItem state;
    state.dateRanges = {MakeDateRange(Month(2004, 5)), CCalendarDateRange{}, MakeDateRange(Day(2004, 7, 4))};
    FilterStateNotification applied;
    applied.code = 21;
    applied.item = &state;
    view.selection = {Month(1999, 1)};
    c.Update(nullptr, &applied);
    EXPECT_EQ(Texts(view.selection), Texts({Month(2004, 5), Day(2004, 7, 4)})) << "open ranges are left out";

    DateRangeRemovedNotification removed;
    removed.range = MakeDateRange(Days(2004, 5, 10, 12));
    c.Update(nullptr, &removed);
    EXPECT_EQ(Texts(view.selection), Texts({Days(2004, 5, 13, 31), Days(2004, 5, 1, 9), Day(2004, 7, 4)}));
    removed.range = CCalendarDateRange{};
    c.Update(nullptr, &removed);
    EXPECT_EQ(view.selection.size(), 3u) << "an open range cuts nothing";
}

TEST_F(CalendarBaseCtrlTest, TheTipNamesTheDateAndItsCount)
{
    SetUserLocaleForTesting("en_US");
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    DeliverCounts(23, {{At(2004, 5, 3), 1}, {At(2004, 5, 4), 12}});
    EXPECT_EQ(c.FormatTipText(At(2004, 5, 3)).toStdString(), "5/3/04 - 1 物件");
    EXPECT_EQ(c.FormatTipText(At(2004, 5, 4)).toStdString(), "5/4/04 - 12 物件");
    EXPECT_EQ(c.FormatTipText(At(2004, 5, 5)).toStdString(), "5/5/04 - 0 物件");
}

TEST_F(CalendarBaseCtrlTest, TheTipFollowsTheHoveredSubUnitOnly)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode, 2 * 200, 300);
    c.resize(2 * c.CellWidth() + 40, c.CellHeight() + 60);
    DeliverExtent(At(2004, 1, 1), At(2004, 12, 31, 23, 59, 59));
    ASSERT_GE(c.Columns(), 2);
    const auto move = [&](const QPoint& at) {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(c.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&c, &event);
    };
    const RECT second = c.GetCellRect(1, 0);
    move(QPoint((second.left + second.right) / 2, (second.top + second.bottom) / 2));
    EXPECT_EQ(c.TipRect(), QRect(QPoint(second.left, second.top), QPoint(second.right - 1, second.bottom - 1)));
    move(QPoint(1, 1)); // beside the grid: nothing under the pointer
    EXPECT_EQ(c.TipRect().left(), second.left) << "the tip stays with the last sub-unit";
}

// The browser's frame as far as keys reach it.
class KeyFrame : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

class FrameBrowser : public IBrowser {
public:
    explicit FrameBrowser(QWidget* frame) : frame_(frame) {}
    HWND GetFrameWndFromIBrowser() override { return WindowHandle(frame_); }

private:
    QWidget* frame_;
};

TEST_F(CalendarBaseCtrlTest, KeysRunTheCalendarsCommandsAndTheRestGoToTheFrame)
{
    KeyFrame frame;
    FrameBrowser browser(&frame);
    ctrl = std::make_unique<TestCtrl>(&view, cache.get(), CCalendarBaseCtrl::kYearMode, &browser);
    ctrl->Create();
    ctrl->resize(3 * ctrl->CellWidth() + 10, ctrl->CellHeight() + 40);
    ctrl->show();
    uitest::RunPending();
    DeliverExtent(At(1990, 1, 1), At(2004, 12, 31, 23, 59, 59));
    ASSERT_EQ(ctrl->Columns() * ctrl->Rows(), 3);
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(ctrl.get(), &event);
    };
    press(Qt::Key_PageUp, Qt::NoModifier, {});
    EXPECT_EQ(ctrl->scrolledTo.back(), 9) << "a page of three years back from the last page";
    press(Qt::Key_Comma, Qt::NoModifier, ",");
    EXPECT_EQ(ctrl->scrolledTo.back(), 8);
    press(Qt::Key_Y, Qt::NoModifier, "y");
    press(Qt::Key_Left, Qt::ControlModifier, {});
    EXPECT_EQ(ctrl->commands, (std::vector<UINT>{2480, 2483, 2146, 2485}));
    press(Qt::Key_F5, Qt::NoModifier, {});
    press(Qt::Key_Y, Qt::ControlModifier, {});
    ASSERT_TRUE(uitest::RunUntil([&] { return frame.keys.size() == 2; }));
    EXPECT_EQ(frame.keys, (std::vector<int>{Qt::Key_F5, Qt::Key_Y}));
    EXPECT_EQ(ctrl->commands.size(), 4u);
}

TEST_F(CalendarBaseCtrlTest, ButtonsRunTheirCommandsAndTheOwnModeStaysPushed)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode);
    for (UINT id : {1089u, 1085u, 1084u, 1088u})
        c.Button(id)->click();
    EXPECT_EQ(c.commands, (std::vector<UINT>{1089, 1085, 1084, 1088}));
    EXPECT_TRUE(c.Button(1085)->isChecked());
    EXPECT_FALSE(c.Button(1084)->isChecked());
}

TEST_F(CalendarBaseCtrlTest, TheButtonsLineTheBottomEdgeAndTheOwnModeIsPushed)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kDayMode, 500, 300);
    const UINT order[] = {1084, 1085, 1086, 1089};
    int x = 0;
    for (UINT id : order) {
        QToolButton* button = c.Button(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->x(), x) << id;
        EXPECT_EQ(button->geometry().bottom(), 299) << id;
        EXPECT_FALSE(button->toolTip().isEmpty()) << id;
        x += button->width();
    }
    EXPECT_EQ(c.Button(1088)->geometry().right(), 499);
    EXPECT_TRUE(c.Button(1086)->isChecked());
    EXPECT_FALSE(c.Button(1084)->isChecked());
    EXPECT_EQ(c.PeriodBar()->x(), x);
    EXPECT_EQ(c.PeriodBar()->geometry().right(), c.Button(1087)->x() - 1);
}

TEST_F(CalendarBaseCtrlTest, AnEmptyCalendarSaysSo)
{
    TestCtrl& c = Make(CCalendarBaseCtrl::kMonthMode, 400, 300);
    const QImage image = uitest::Grab(&c);
    const QColor text = ToQColor(c.Colors()[14]);
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 100; x < 300; ++x)
            inked += image.pixelColor(x, y) == text ? 1 : 0;
    EXPECT_GT(inked, 10) << "the text on the drawing area's top line";
}

} // namespace
} // namespace calendartest
