// The levels page with its histogram and markers, and the curves page with the histogram behind
// the curve, drawn on a real X server and grabbed from the screen. Skipped with a message where
// Xvfb is missing.

#include "editing/pages/CurvesDlg.h"
#include "editing/pages/ExposureLevelsDlg.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/widgets/HistogramMarker.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace exposure_pages_on_screen_test {

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 640;
constexpr QPoint kWindowAt(40, 20);
constexpr QSize kWindowSize(420, 580);

void Inspect(const QImage& shot, unsigned least)
{
    const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(uitest::DistinctColours(screen, QRect(kWindowAt, kWindowSize)), least);
}

TEST(ExposurePagesOnScreen, TheLevelsPageShowsItsHistogramAndMarkers)
{
    testsupport::RunOnScreenCase({.filter = "ExposurePagesOnScreenRun.DISABLED_LevelsPage",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .inspect = [](const QImage& shot) { Inspect(shot, 30u); }});
}

TEST(ExposurePagesOnScreen, TheCurvesPageShowsTheHistogramBehindTheCurve)
{
    testsupport::RunOnScreenCase({.filter = "ExposurePagesOnScreenRun.DISABLED_CurvesPage",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .inspect = [](const QImage& shot) { Inspect(shot, 30u); }});
}

class ExposurePagesOnScreenRun : public ::testing::Test {
protected:
    // A picture with a broad spread of levels in every channel.
    static Dib* Colourful()
    {
        Dib* picture = NewDib(120, 80, 24);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x) {
                BYTE* p = picture->Row(y) + 3 * x;
                p[0] = static_cast<BYTE>(x * 2);
                p[1] = static_cast<BYTE>(40 + (x + y) % 180);
                p[2] = static_cast<BYTE>(y * 3);
            }
        return picture;
    }

    // Shows the page in a window, grabs the screen into the shot file and answers the region
    // given, as it is on the screen.
    QImage ShowAndGrab(QWidget* part)
    {
        const char* shot = std::getenv("LUMVEX_SCREENSHOT");
        EXPECT_TRUE(shot) << "run by ExposurePagesOnScreen";
        EXPECT_EQ(QGuiApplication::platformName(), "xcb");
        window.show();
        EXPECT_TRUE(
            uitest::RunUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000));
        uitest::RunUntilDrawn();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (shot) {
            EXPECT_TRUE(screen.save(QString::fromUtf8(shot)));
        }
        const QRect region(part->mapToGlobal(QPoint(0, 0)), part->size());
        return screen.copy(region).convertToFormat(QImage::Format_RGB32);
    }

    void Open(CTabFilterPage& page)
    {
        window.resize(kWindowSize);
        window.move(kWindowAt);
        host.source = source.get();
        FilterInfo info{};
        page.GetPageInfo(&info, &host);
        ASSERT_TRUE(page.CreatePage(&window));
        page.setGeometry(QRect(QPoint(0, 0), kWindowSize));
    }

    bool application_ = (uitest::TestApplication(), true);
    std::unique_ptr<Dib, void (*)(Dib*)> source{Colourful(), DeleteDib};
    QWidget window;
    RecordingFilterCB host;
};

TEST_F(ExposurePagesOnScreenRun, DISABLED_LevelsPage)
{
    CExposureLevelsDlg page;
    Open(page);
    const QImage histogram = ShowAndGrab(page.HistogramControl());
    EXPECT_GT(uitest::DistinctColours(histogram, histogram.rect()), 20u) << "counts over the shaded strip";
    const QImage markers = ShowAndGrab(page.Markers());
    // Black, grey and white triangles at 0, 127 and 255.
    const CHistogramMarker& m = *page.Markers();
    const int tipRow = m.markerHeight - 2;
    EXPECT_EQ(markers.pixelColor(m.XOf(0), tipRow), QColor(0, 0, 0));
    EXPECT_EQ(markers.pixelColor(m.XOf(127), tipRow), QColor(127, 127, 127));
    EXPECT_EQ(markers.pixelColor(m.XOf(255), tipRow), QColor(255, 255, 255));
}

TEST_F(ExposurePagesOnScreenRun, DISABLED_CurvesPage)
{
    CCurvesDlg page;
    Open(page);
    const QImage curve = ShowAndGrab(page.Curve());
    // The grey luminance counts rise from the bottom of the black plot; the identity line is white.
    int grey = 0;
    for (int x = 10; x < curve.width() - 10; ++x)
        grey += curve.pixelColor(x, curve.height() - 3) == QColor(128, 128, 128);
    EXPECT_GT(grey, curve.width() / 2) << "the histogram behind the curve";
    bool line = false;
    for (int y = 94; y < 104; ++y)
        line = line || curve.pixelColor(95, y) == QColor(255, 255, 255);
    EXPECT_TRUE(line) << "the identity line crosses the middle";
    // The input ramp under the curve runs from black to white.
    const QImage ramp = ShowAndGrab(page.Item(IDC_CURVES_INPUT_RAMP));
    EXPECT_LT(ramp.pixelColor(1, ramp.height() / 2).value(), 10);
    EXPECT_GT(ramp.pixelColor(ramp.width() - 2, ramp.height() / 2).value(), 245);
}

} // namespace

} // namespace exposure_pages_on_screen_test
