// The base control's cell tooltip on a real X server: xdotool rests the pointer on a day of the
// grid, and the tooltip that opens names that day and its count. Skipped with a message where
// Xvfb or xdotool is missing.

#include "browser/calendar/tests/CalendarCtrlTestSupport.h"
#include "browser/calendar/tests/CalendarTestSupport.h"
#include "core/ThreadLib.h"
#include "platform/locale/Locale.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/Tools.h"

#include <QGuiApplication>
#include <QToolTip>
#include <QWindow>

#include <string>
#include <thread>

namespace calendartest {
namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

TEST(CalendarBaseCtrlOnScreen, ThePointerRestingOnADayShowsItsCount)
{
    testsupport::RunOnScreenCase({.filter = "CalendarBaseCtrlOnScreenRun.DISABLED_RestOnADay",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

TEST(CalendarBaseCtrlOnScreenRun, DISABLED_RestOnADay)
{
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SetUserLocaleForTesting("en_US");
    const bool openedThreads = ThreadLib::Initialize() != 0;
    FakeCalendarView view;
    {
        CCalendarCache cache(std::make_unique<NoDates>(), &view);
        TestCtrl ctrl(&view, &cache, CCalendarBaseCtrl::kMonthMode);
        ctrl.Create();
        ctrl.setGeometry(100, 100, 2 * ctrl.CellWidth() + 40, ctrl.CellHeight() + 60);
        ctrl.show();
        ASSERT_TRUE(uitest::RunUntil([&] { return ctrl.windowHandle() && ctrl.windowHandle()->isExposed(); }, 10000));
        CalendarExtentHint extent{CCalendarCache::kCatalogueExtent, At(2004, 5, 1), At(2004, 5, 31, 23, 59, 59)};
        ctrl.Update(nullptr, &extent);
        ASSERT_TRUE(uitest::RunUntil([&] { return ctrl.Columns() >= 2; }));
        ctrl.SetPage(At(2004, 5, 1));
        CDBDateCountRec bucket;
        FILETIME second{};
        At(2004, 5, 2).ToFileTime(second);
        bucket.periodStart = DBFileTime(second);
        bucket.count = 3;
        CalendarCountsHint counts{CCalendarCache::kMonthCounts, &bucket, 1};
        ctrl.Update(nullptr, &counts);
        ASSERT_TRUE(uitest::RunUntil([&] { return ctrl.StoredCountRecords() == 1; }));

        const RECT cell = ctrl.GetCellRect(1, 0);
        const QPoint middle = ctrl.mapToGlobal(QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        std::thread mouse([&] {
            testsupport::RunToolAnswer({"xdotool", "mousemove", "--sync", std::to_string(middle.x() - 5),
                                        std::to_string(middle.y() - 5)});
            testsupport::RunToolAnswer(
                {"xdotool", "mousemove", "--sync", std::to_string(middle.x()), std::to_string(middle.y())});
        });
        const bool shown = uitest::RunUntil([] { return QToolTip::isVisible(); }, 15000);
        mouse.join();
        ASSERT_TRUE(shown) << "the tooltip opened";
        EXPECT_EQ(QToolTip::text().toStdString(), "5/2/04 - 3 物件");
        QToolTip::hideText();
        ctrl.Destroy();
    }
    SetUserLocaleForTesting(nullptr);
    if (openedThreads)
        ThreadLib::Shutdown();
}

} // namespace
} // namespace calendartest
