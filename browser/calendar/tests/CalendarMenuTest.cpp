// The pop-up date picker on the offscreen platform: it is opened through TrackDate, and a gesture
// of synthetic mouse events runs inside its modal loop. Its scroll timer runs on the test's own
// clock.

#include "browser/calendar/CalendarMenu.h"
#include "browser/calendar/tests/CalendarTestSupport.h"
#include "platform/locale/Locale.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestGrab.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace calendartest {

namespace calendar_menu_test {

namespace {

constexpr int kPointerX = 400;
constexpr int kPointerY = 300;

struct Opening {
    int granularity;
    CalendarDateTime current;
    CalendarDateTime lower;
    CalendarDateTime upper;
    int closingButtons = CCalendarMenu::kRightButtonChooses;
};

void SendMouse(CCalendarMenu& menu, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    const QPointF local = global - menu.geometry().topLeft();
    QMouseEvent event(type, local, QPointF(global), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &event);
}

void Move(CCalendarMenu& menu, const QPoint& global)
{
    SendMouse(menu, QEvent::MouseMove, global, Qt::NoButton, Qt::RightButton);
}

void Release(CCalendarMenu& menu, const QPoint& global, Qt::MouseButton button)
{
    SendMouse(menu, QEvent::MouseButtonRelease, global, button, Qt::NoButton);
}

// The middle of a row on the screen.
QPoint RowPoint(const CCalendarMenu& menu, int row)
{
    const QRect window = menu.geometry();
    return QPoint(window.center().x(), window.top() + row * menu.ItemHeight() + menu.ItemHeight() / 2);
}

// Opens the menu at the pointer and runs the gesture once it is open; a menu the gesture left
// open is then ended without a choice. The date TrackDate gives back.
CalendarDateTime Track(CCalendarMenu& menu, const Opening& open, const std::function<void(CCalendarMenu&)>& gesture)
{
    QTimer::singleShot(0, &menu, [&] {
        if (!menu.isVisible()) {
            ADD_FAILURE() << "the menu is shown by its modal loop";
            return;
        }
        gesture(menu);
        if (menu.isVisible())
            menu.EndDialog(0);
    });
    CalendarDateTime out;
    menu.TrackDate(out, kPointerX, kPointerY, open.current, open.granularity, open.closingButtons, open.lower,
                   open.upper);
    return out;
}

class CalendarMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetUserLocaleForTesting("en_US");
        SetProgramLanguage("en_US");
    }
    void TearDown() override
    {
        SetUserLocaleForTesting(nullptr);
        SetProgramLanguage(kResourceLanguage);
    }
};

TEST_F(CalendarMenuTest, OpensCentredOnThePressedDate)
{
    const struct {
        const char* name;
        Opening open;
        CalendarDateTime top;
        const char* texts[CCalendarMenu::kRows]; // null for a blank row
    } cases[] = {
        {"days on 15 May 2004",
         {CCalendarMenu::kDays, At(2004, 5, 15), At(2000, 1, 1), At(2010, 12, 31)},
         At(2004, 5, 11),
         {"Tuesday, May 11, 2004", "Wednesday, May 12, 2004", "Thursday, May 13, 2004", "Friday, May 14, 2004",
          "Saturday, May 15, 2004", "Sunday, May 16, 2004", "Monday, May 17, 2004", "Tuesday, May 18, 2004",
          "Wednesday, May 19, 2004"}},
        {"months on 1 May 2004",
         {CCalendarMenu::kMonths, At(2004, 5, 1), At(2000, 1, 1), At(2010, 12, 31)},
         At(2004, 1, 1),
         {"January 2004", "February 2004", "March 2004", "April 2004", "May 2004", "June 2004", "July 2004",
          "August 2004", "September 2004"}},
        {"years after the upper date",
         {CCalendarMenu::kYears, At(2010, 6, 15), At(1998, 3, 1), At(2006, 8, 1)},
         At(2002, 6, 15),
         {"2002", "2003", "2004", "2005", "2006", nullptr, nullptr, nullptr, nullptr}},
        {"days before the lower date",
         {CCalendarMenu::kDays, At(1999, 12, 25), At(2000, 1, 3), At(2010, 12, 31)},
         At(1999, 12, 30),
         {nullptr, nullptr, nullptr, nullptr, "Monday, January 3, 2000", "Tuesday, January 4, 2000",
          "Wednesday, January 5, 2000", "Thursday, January 6, 2000", "Friday, January 7, 2000"}},
        {"months before the lower month",
         {CCalendarMenu::kMonths, At(1999, 5, 1), At(2000, 3, 20), At(2010, 12, 31)},
         At(1999, 11, 1),
         {nullptr, nullptr, nullptr, nullptr, "March 2000", "April 2000", "May 2000", "June 2000", "July 2000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCalendarMenu menu(nullptr);
        Track(menu, c.open, [&](CCalendarMenu& m) {
            EXPECT_EQ(Text(m.FirstItem()), Text(c.top));
            for (int row = 0; row < CCalendarMenu::kRows; ++row)
                EXPECT_EQ(m.RowText(row), c.texts[row] ? c.texts[row] : "") << "row " << row;
            const QRect window = m.geometry();
            EXPECT_EQ(window.size(), QSize(m.ItemWidth(), CCalendarMenu::kRows * m.ItemHeight()));
            EXPECT_EQ(window.left(), kPointerX - m.ItemWidth() / 2);
            EXPECT_EQ(window.top(), kPointerY - CCalendarMenu::kRows * m.ItemHeight() / 2);
            EXPECT_GT(m.ItemWidth(), QFontMetrics(m.RowFont()).horizontalAdvance(QString::fromUtf8(c.texts[4])))
                << "the widest text fits";
        });
    }
}

// The row under the pointer is black with white text, the others white; rows outside the limits
// carry no text.
TEST_F(CalendarMenuTest, PaintsTheRowUnderThePointerAndLeavesBlankRowsBlank)
{
    CCalendarMenu menu(nullptr);
    Track(menu, {CCalendarMenu::kYears, At(2010, 6, 15), At(1998, 3, 1), At(2006, 8, 1)}, [&](CCalendarMenu& m) {
        const QImage shot = uitest::Grab(&m);
        const int h = m.ItemHeight();
        auto inner = [&](int row) { return QRect(1, row * h + 1, m.ItemWidth() - 2, h - 2); };
        EXPECT_EQ(shot.pixel(2, 4 * h + h / 2), qRgb(0, 0, 0)) << "the middle row is under the pointer";
        EXPECT_EQ(shot.pixel(2, 2 * h + h / 2), qRgb(255, 255, 255));
        EXPECT_EQ(shot.pixel(0, 2 * h + h / 2), qRgb(0, 0, 0)) << "the frame";
        EXPECT_GT(uitest::DistinctColours(shot, inner(4)), 1u) << "the middle row has text";
        EXPECT_GT(uitest::DistinctColours(shot, inner(0)), 1u) << "the top row has text";
        EXPECT_EQ(uitest::DistinctColours(shot, inner(6)), 1u) << "a row after the upper year is blank";

        Move(m, RowPoint(m, 1));
        const QImage moved = uitest::Grab(&m);
        EXPECT_EQ(moved.pixel(2, 1 * h + h / 2), qRgb(0, 0, 0)) << "the highlight follows the pointer";
        EXPECT_EQ(moved.pixel(2, 4 * h + h / 2), qRgb(255, 255, 255));
    });
}

TEST_F(CalendarMenuTest, OnlyAReleaseOfTheClosingButtonOnAShownRowChooses)
{
    const Opening years{CCalendarMenu::kYears, At(2010, 6, 15), At(1998, 3, 1), At(2006, 8, 1)};
    const struct {
        const char* name;
        int closingButtons;
        std::vector<Qt::MouseButton> ignored; // released on the row first, leaving the menu open
        Qt::MouseButton chooser;
        int row;              // -1: to the right of the menu
        CalendarDateTime out; // the current date when nothing is chosen
    } cases[] = {
        {"a right release on a row", 2, {}, Qt::RightButton, 1, At(2003, 6, 15)},
        {"a left release does not close a right-button menu", 2, {Qt::LeftButton}, Qt::RightButton, 3, At(2005, 6, 15)},
        {"a right release does not close a left-button menu", 1, {Qt::RightButton}, Qt::LeftButton, 0, At(2002, 6, 15)},
        {"a release on a blank row", 2, {}, Qt::RightButton, 6, At(2010, 6, 15)},
        {"a release outside the menu", 2, {}, Qt::RightButton, -1, At(2010, 6, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opening open = years;
        open.closingButtons = c.closingButtons;
        CCalendarMenu menu(nullptr);
        const CalendarDateTime out = Track(menu, open, [&](CCalendarMenu& m) {
            const QPoint at = c.row >= 0 ? RowPoint(m, c.row) : m.geometry().topRight() + QPoint(40, 20);
            Move(m, at);
            for (Qt::MouseButton button : c.ignored) {
                Release(m, at, button);
                EXPECT_TRUE(m.isVisible()) << "still open";
                EXPECT_EQ(Text(m.FirstItem()), "2002-06-15 00:00:00") << "nothing chosen yet";
            }
            Release(m, at, c.chooser);
            EXPECT_FALSE(m.isVisible()) << "the closing button's release ends the menu";
        });
        EXPECT_EQ(Text(out), Text(c.out));
    }
}

TEST_F(CalendarMenuTest, EscapeEndsWithoutAChoice)
{
    CCalendarMenu menu(nullptr);
    const CalendarDateTime out =
        Track(menu, {CCalendarMenu::kDays, At(2004, 5, 15), At(2000, 1, 1), At(2010, 12, 31)}, [&](CCalendarMenu& m) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&m, &escape);
            EXPECT_FALSE(m.isVisible());
        });
    EXPECT_EQ(Text(out), "2004-05-15 00:00:00");
}

// The scroll timer on the test's clock: Advance fires every elapse that falls due, in order.
class ClockedMenu : public CCalendarMenu {
public:
    using CCalendarMenu::CCalendarMenu;

    std::vector<int> intervals;
    bool running = false;

    void Advance(int ms)
    {
        const long long end = now_ + ms;
        while (running && due_ <= end) {
            now_ = due_;
            const long long before = due_;
            OnScrollTimer();
            if (due_ == before) // not restarted: the timer keeps its interval
                due_ += intervals.back();
        }
        now_ = end;
    }
    int LastInterval() const { return intervals.empty() ? 0 : intervals.back(); }

protected:
    void StartScrollTimer(int intervalMs) override
    {
        intervals.push_back(intervalMs);
        running = true;
        due_ = now_ + intervalMs;
    }
    void StopScrollTimer() override { running = false; }

private:
    long long now_ = 0;
    long long due_ = 0;
};

TEST_F(CalendarMenuTest, TheScrollIntervalShortensWithTheDistance)
{
    const struct {
        int offset; // pixels above (negative) or below (positive) the menu
        int interval;
    } cases[] = {{-1, 199}, {-100, 100}, {-190, 10}, {-400, 10}, {100, 100}, {195, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        ClockedMenu menu(nullptr);
        Track(menu, {CCalendarMenu::kDays, At(2004, 5, 15), At(2000, 1, 1), At(2010, 12, 31)}, [&](CCalendarMenu&) {
            const QRect window = menu.geometry();
            const int y = c.offset < 0 ? window.top() + c.offset : window.top() + window.height() + c.offset;
            Move(menu, QPoint(window.center().x(), y));
            ASSERT_TRUE(menu.IsScrolling());
            EXPECT_EQ(menu.LastInterval(), CCalendarMenu::kFirstScrollMs) << "the first elapse";
            menu.Advance(CCalendarMenu::kFirstScrollMs);
            EXPECT_EQ(menu.LastInterval(), c.interval);
            EXPECT_EQ(Text(menu.FirstItem()), c.offset < 0 ? "2004-05-10 00:00:00" : "2004-05-12 00:00:00");
        });
    }
}

TEST_F(CalendarMenuTest, ScrollingStopsAtTheLimits)
{
    ClockedMenu menu(nullptr);
    Track(menu, {CCalendarMenu::kDays, At(2004, 5, 15), At(2004, 5, 5), At(2004, 5, 22)}, [&](CCalendarMenu&) {
        const QRect window = menu.geometry();
        Move(menu, QPoint(window.center().x(), window.top() - 100));
        menu.Advance(CCalendarMenu::kFirstScrollMs + 5 * 100);
        EXPECT_EQ(Text(menu.FirstItem()), "2004-05-05 00:00:00") << "one day every 100 ms";
        menu.Advance(1000);
        EXPECT_EQ(Text(menu.FirstItem()), "2004-05-05 00:00:00") << "the lower limit is the top row";
        EXPECT_EQ(menu.LastInterval(), 100);

        Move(menu, QPoint(window.center().x(), window.top() + window.height() + 100));
        menu.Advance(10000);
        EXPECT_EQ(Text(menu.FirstItem()), "2004-05-14 00:00:00");
        EXPECT_EQ(menu.RowText(8), "Saturday, May 22, 2004") << "the upper limit is the bottom row";

        Move(menu, RowPoint(menu, 4));
        EXPECT_FALSE(menu.IsScrolling());
        EXPECT_FALSE(menu.running) << "back over the rows the timer stops";
    });
}

} // namespace

} // namespace calendar_menu_test
} // namespace calendartest
