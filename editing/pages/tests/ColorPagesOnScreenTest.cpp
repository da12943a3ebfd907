// The HSL page with its hue strips, and a slider effect page with its dial, colour button and
// button group, drawn on a real X server and grabbed from the screen. Skipped with a message
// where Xvfb is missing.

#include "editing/pages/ColorPages.h"
#include "editing/pages/SliderTabFilterPage.h"
#include "editing/testing/RecordingFilterCB.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr QPoint kWindowAt(40, 40);
constexpr QSize kWindowSize(420, 400);

void Inspect(const QImage& shot, unsigned least)
{
    const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(uitest::DistinctColours(screen, QRect(kWindowAt, kWindowSize)), least);
}

TEST(ColorPagesOnScreen, HslPageShowsItsStrips)
{
    testsupport::RunOnScreenCase({.filter = "ColorPagesOnScreenRun.DISABLED_HslPage",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .inspect = [](const QImage& shot) { Inspect(shot, 100u); }});
}

TEST(ColorPagesOnScreen, SliderPageShowsDialColourAndGroup)
{
    testsupport::RunOnScreenCase({.filter = "ColorPagesOnScreenRun.DISABLED_SliderPage",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .inspect = [](const QImage& shot) { Inspect(shot, 8u); }});
}

class ColorPagesOnScreenRun : public ::testing::Test {
protected:
    // Shows the page in a window, grabs the screen into the shot file and checks the page's
    // own region.
    void ShowAndGrab(CTabFilterPage& page, const std::function<QRect()>& region, unsigned least)
    {
        const char* shot = std::getenv("LUMVEX_SCREENSHOT");
        ASSERT_TRUE(shot) << "run by ColorPagesOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        window.resize(kWindowSize);
        window.move(kWindowAt);
        FilterInfo info{};
        page.GetPageInfo(&info, &host);
        ASSERT_TRUE(page.CreatePage(&window));
        page.setGeometry(QRect(QPoint(0, 0), kWindowSize));
        window.show();
        ASSERT_TRUE(
            uitest::RunUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000));
        uitest::RunUntilDrawn();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        ASSERT_TRUE(screen.save(QString::fromUtf8(shot)));
        EXPECT_GT(uitest::DistinctColours(screen.convertToFormat(QImage::Format_RGB32), region()), least);
    }

    bool application_ = (uitest::TestApplication(), true);
    QWidget window;
    RecordingFilterCB host;
};

TEST_F(ColorPagesOnScreenRun, DISABLED_HslPage)
{
    CColorHSLDlg page;
    ShowAndGrab(
        page,
        [&page] {
            QWidget* before = page.Item(IDC_COLOR_BEFORE);
            const QRect strip(before->mapToGlobal(QPoint(0, 0)), before->size());
            return strip.adjusted(0, 0, 0, strip.height() * 2);
        },
        30u);
}

TEST_F(ColorPagesOnScreenRun, DISABLED_SliderPage)
{
    const std::string group = "方向", first = "水平", second = "垂直", angle = "角度";
    CSliderTabFilterPage page;
    page.SetCaption("Bulge");
    page.effectType = kEffectBulge;
    page.AddSlider("Strength", -100, 100, 20);
    page.SetAngleControl(&angle, 30);
    page.SetColorButton("背景", "圖像", 1, 0);
    page.SetCheckBoxes(&group, &first, &second, 1, 1, 0);
    ShowAndGrab(
        page,
        [&page] {
            AngleControl* dial = page.AngleWrapper().Dial();
            return QRect(dial->mapToGlobal(QPoint(0, 0)), dial->size());
        },
        3u);
}

} // namespace
