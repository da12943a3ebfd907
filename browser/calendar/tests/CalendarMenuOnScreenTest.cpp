// The date picker on a real X server: an Xvfb of its own runs this executable's on-screen cases.
// One opens the picker for days at the pointer, grabs the screen while it is open and chooses the
// middle row; the other presses the right button on a title with xdotool, moves to a row and
// releases the button there, as the user does. Skipped with a message where Xvfb or xdotool is
// missing.

#include "browser/calendar/CalendarMenu.h"
#include "browser/calendar/tests/CalendarTestSupport.h"
#include "platform/locale/Locale.h"
#include "platform/ui/TestGrab.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace calendartest {

namespace calendar_menu_on_screen_test {

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kPointerX = kScreenWidth / 2;
constexpr int kPointerY = kScreenHeight / 2;
// Away from the middle of the screen, where Xvfb starts the pointer: xdotool's move to where the
// pointer already lies waits long for a move that never comes.
constexpr int kPressX = 300;
constexpr int kPressY = 250;

// The picker on the dark screen: a white column centred on the pointer, whose row under the
// pointer is black at its margin.
void InspectScreen(const QImage& screen)
{
    const int above = kPointerY - 40;
    int left = -1, right = -1;
    for (int x = 0; x < screen.width(); ++x) {
        if (screen.pixel(x, above) != qRgb(255, 255, 255))
            continue;
        left = left < 0 ? x : left;
        right = x;
    }
    ASSERT_GE(left, 0) << "a white row above the pointer";
    EXPECT_GT(right - left, 100);
    EXPECT_NEAR((left + right) / 2, kPointerX, 2) << "centred on the pointer";
    EXPECT_EQ(screen.pixel(left + 2, kPointerY), qRgb(0, 0, 0)) << "the row under the pointer is black";
    EXPECT_EQ(screen.pixel(left + 2, above), qRgb(255, 255, 255));
}

TEST(CalendarMenuOnScreen, TheOpenPickerShowsNineDaysAroundThePointer)
{
    testsupport::RunOnScreenCase({.filter = "CalendarMenuOnScreenRun.DISABLED_OpenAndGrab",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .inspect = InspectScreen});
}

TEST(CalendarMenuOnScreenRun, DISABLED_OpenAndGrab)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by CalendarMenuOnScreen.TheOpenPickerShowsNineDaysAroundThePointer";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SetUserLocaleForTesting("en_US");
    QCursor::setPos(kPointerX, kPointerY);

    CCalendarMenu menu(nullptr);
    QImage screen;
    QRect window;
    QTimer::singleShot(0, &menu, [&] {
        const bool drawn = uitest::RunUntil(
            [&] { return menu.isVisible() && menu.windowHandle() && menu.windowHandle()->isExposed(); }, 10000);
        EXPECT_TRUE(drawn) << "the picker is shown";
        uitest::RunUntilDrawn();
        window = menu.geometry();
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const QPointF middle(window.width() / 2, 4 * menu.ItemHeight() + menu.ItemHeight() / 2);
        QMouseEvent release(QEvent::MouseButtonRelease, middle, middle + window.topLeft(), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&menu, &release);
        if (menu.isVisible())
            menu.EndDialog(0);
    });
    CalendarDateTime out;
    menu.TrackDate(out, kPointerX, kPointerY, At(2004, 5, 15), CCalendarMenu::kDays, CCalendarMenu::kRightButtonChooses,
                   At(2000, 1, 1), At(2010, 12, 31));
    SetUserLocaleForTesting(nullptr);
    ASSERT_EQ(screen.size(), QSize(kScreenWidth, kScreenHeight));
    screen.save(QString::fromUtf8(shot));

    EXPECT_EQ(Text(out), "2004-05-15 00:00:00") << "the middle row was chosen";
    const int h = menu.ItemHeight();
    const QPoint corner = window.topLeft();
    EXPECT_EQ(screen.pixel(corner + QPoint(0, h / 2)), qRgb(0, 0, 0)) << "the frame";
    EXPECT_EQ(screen.pixel(corner + QPoint(3, h / 2)), qRgb(255, 255, 255)) << "the top row";
    EXPECT_EQ(screen.pixel(corner + QPoint(3, 4 * h + h / 2)), qRgb(0, 0, 0)) << "the row under the pointer";
    for (int row = 0; row < CCalendarMenu::kRows; ++row) {
        const QRect inner(corner + QPoint(1, row * h + 1), QSize(window.width() - 2, h - 2));
        EXPECT_GT(uitest::DistinctColours(screen, inner), 1u) << "row " << row << " carries its day";
    }
}

TEST(CalendarMenuOnScreen, ARightPressMoveAndReleaseChoosesTheRow)
{
    testsupport::RunOnScreenCase({.filter = "CalendarMenuOnScreenRun.DISABLED_RightPressMoveRelease",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// A calendar title: a right press opens the picker for days at the pointer, as the day control
// does.
class Title : public QWidget {
public:
    CalendarDateTime chosen;
    std::atomic<bool> done{false};
    CCalendarMenu* menu = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::RightButton)
            return;
        CCalendarMenu picker(this);
        menu = &picker;
        const QPoint at = event->globalPosition().toPoint();
        picker.TrackDate(chosen, at.x(), at.y(), At(2004, 5, 15), CCalendarMenu::kDays,
                         CCalendarMenu::kRightButtonChooses, At(2000, 1, 1), At(2010, 12, 31));
        menu = nullptr;
        done = true;
    }
};

bool Xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testsupport::RunToolAnswer(command).status == 0;
}

std::vector<std::string> MoveTo(const QPoint& at)
{
    return {"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())};
}

// The mouse is worked from a thread of its own while the picker's modal loop holds this one; a
// timer of this thread, which the loop keeps serving, tells it where the row lies once the picker
// is open.
TEST(CalendarMenuOnScreenRun, DISABLED_RightPressMoveRelease)
{
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SetUserLocaleForTesting("en_US");
    Title title;
    title.setGeometry(kPressX - 50, kPressY - 20, 100, 40);
    title.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return title.windowHandle() && title.windowHandle()->isExposed(); }, 10000));
    uitest::RunUntilDrawn();

    std::atomic<bool> open{false};
    std::atomic<int> rowX{0}, rowY{0};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!title.menu || !title.menu->isVisible() || open)
            return;
        const QRect window = title.menu->geometry();
        rowX = window.center().x();
        rowY = window.top() + 2 * title.menu->ItemHeight() + title.menu->ItemHeight() / 2;
        open = true;
    });
    watch.start(10);
    std::string fault;
    std::thread gesture([&] {
        if (!Xdotool(MoveTo(QPoint(kPressX, kPressY))) || !Xdotool({"mousedown", "3"}))
            fault = "xdotool could not press the button";
        if (!testsupport::WaitUntil([&] { return open.load(); }, std::chrono::seconds(20)) && fault.empty())
            fault = "the picker did not open";
        Xdotool(MoveTo(QPoint(rowX, rowY)));
        Xdotool({"mouseup", "3"});
    });
    const bool ended = uitest::RunUntil([&] { return title.done.load(); }, 30000);
    if (!ended && title.menu)
        title.menu->EndDialog(0);
    gesture.join();
    SetUserLocaleForTesting(nullptr);
    ASSERT_TRUE(fault.empty()) << fault;
    ASSERT_TRUE(ended) << "the release ended the picker";
    EXPECT_EQ(Text(title.chosen), "2004-05-13 00:00:00") << "the row two above the middle";
}

} // namespace

} // namespace calendar_menu_on_screen_test
} // namespace calendartest
