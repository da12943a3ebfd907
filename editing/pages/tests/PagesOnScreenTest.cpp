// A two-tab test sheet with its preset strip on a real X server, grabbed from the screen: the
// tabs name the pages, the strip shows the first built-in preset, and a click on the second tab
// (through xdotool) stores the first page's presets as leaving a tab does. Skipped with a
// message where Xvfb or xdotool is missing.

#include "editing/pages/tests/PresetStore.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/testing/TestSheet.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/Tools.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace pages_on_screen_test {

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr QPoint kWindowAt(40, 40);
constexpr QSize kWindowSize(420, 300);

TEST(PagesOnScreen, ATwoTabSheetShowsItsPresetStrip)
{
    testsupport::RunOnScreenCase({.filter = "PagesOnScreenRun.DISABLED_TwoTabSheet",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .inspect = [](const QImage& shot) {
                                      const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
                                      EXPECT_GT(uitest::DistinctColours(screen, QRect(kWindowAt, kWindowSize)), 20u);
                                  }});
}

class PagesOnScreenRun : public ::testing::Test {};

TEST_F(PagesOnScreenRun, DISABLED_TwoTabSheet)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by PagesOnScreen.ATwoTabSheetShowsItsPresetStrip";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\Fenwork");

    QWidget window;
    window.setWindowTitle(QString::fromUtf8("濾鏡"));
    window.resize(kWindowSize);
    window.move(kWindowAt);
    RecordingFilterCB host;
    TestSheet sheet("Exposure", 40, {{40}, {40}});
    FilterInfo info{};
    sheet.Attach(&info, &host);
    host.sheet = &sheet;
    QWidget* created = nullptr;
    ASSERT_TRUE(sheet.CreateSheet(&window, &created));
    sheet.setGeometry(QRect(QPoint(0, 0), kWindowSize));
    window.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000));
    uitest::RunUntilDrawn();

    TestPage& first = *sheet.pages[0];
    ASSERT_TRUE(first.Presets().isVisible());
    EXPECT_EQ(first.Presets().List()->currentText(), "Soft");
    EXPECT_LT(first.Presets().List()->height(), 2 * first.Presets().List()->sizeHint().height())
        << "the list is one line high, its drop-down apart";
    EXPECT_EQ(sheet.Tabs()->tabText(0), "頁面 0");
    EXPECT_EQ(sheet.Tabs()->tabText(1), "頁面 1");

    // The screen with the first page, then a click on the second tab.
    const QImage before = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_TRUE(before.save(QString::fromUtf8(shot)));
    const QRect strip(first.Presets().mapToGlobal(QPoint(0, 0)), first.Presets().size());
    EXPECT_GT(uitest::DistinctColours(before.convertToFormat(QImage::Format_RGB32), strip), 8u);

    QTabBar* bar = sheet.Tabs()->tabBar();
    const QPoint second = bar->mapToGlobal(bar->tabRect(1).center());
    const testsupport::ToolAnswer click = testsupport::RunToolAnswer(
        {"xdotool", "mousemove", "--sync", std::to_string(second.x()), std::to_string(second.y()), "click", "1"});
    ASSERT_EQ(click.status, 0) << click.output;
    ASSERT_TRUE(uitest::RunUntil([&] { return sheet.GetCurrentPage() == sheet.pages[1].get(); }, 5000));
    EXPECT_EQ(presettest::StoredNames("頁面 0"), "Soft|Strong");
    EXPECT_TRUE(sheet.pages[1]->Presets().isVisible());
}

} // namespace

} // namespace pages_on_screen_test
