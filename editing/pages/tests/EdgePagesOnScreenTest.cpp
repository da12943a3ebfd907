// The user-defined convolution grid and the wind page, drawn on a real X server and grabbed from
// the screen. Skipped with a message where Xvfb is missing.

#include "editing/pages/ConvolutionPage.h"
#include "editing/pages/EdgeStrokePages.h"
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

namespace edge_pages_on_screen_test {

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 600;
constexpr QPoint kWindowAt(40, 40);
constexpr QSize kWindowSize(440, 540);

void Inspect(const QImage& shot, unsigned least)
{
    const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(uitest::DistinctColours(screen, QRect(kWindowAt, kWindowSize)), least);
}

TEST(EdgePagesOnScreen, ConvolutionGridShowsItsKernel)
{
    testsupport::RunOnScreenCase({.filter = "EdgePagesOnScreenRun.DISABLED_ConvolutionGrid",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .inspect = [](const QImage& shot) { Inspect(shot, 8u); }});
}

TEST(EdgePagesOnScreen, WindPageShowsSlidersPickersAndDial)
{
    testsupport::RunOnScreenCase({.filter = "EdgePagesOnScreenRun.DISABLED_WindPage",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .inspect = [](const QImage& shot) { Inspect(shot, 8u); }});
}

class EdgePagesOnScreenRun : public ::testing::Test {
protected:
    // Shows the page in a window, grabs the screen into the shot file and checks the region.
    void ShowAndGrab(CTabFilterPage& page, const std::function<void()>& prepare, const std::function<QRect()>& region,
                     unsigned least)
    {
        const char* shot = std::getenv("LUMVEX_SCREENSHOT");
        ASSERT_TRUE(shot) << "run by EdgePagesOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        window.resize(kWindowSize);
        window.move(kWindowAt);
        FilterInfo info{};
        page.GetPageInfo(&info, &host);
        ASSERT_TRUE(page.CreatePage(&window));
        page.setGeometry(QRect(QPoint(0, 0), kWindowSize));
        prepare();
        window.show();
        ASSERT_TRUE(
            uitest::RunUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000));
        uitest::RunUntilDrawn();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        ASSERT_TRUE(screen.save(QString::fromUtf8(shot)));
        EXPECT_GT(uitest::DistinctColours(screen.convertToFormat(QImage::Format_RGB32), region()), least);
    }

    static QRect Global(QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

    bool application_ = (uitest::TestApplication(), true);
    QWidget window;
    RecordingFilterCB host;
};

TEST_F(EdgePagesOnScreenRun, DISABLED_ConvolutionGrid)
{
    CUserDefinedConvolutionDlg page;
    ShowAndGrab(
        page, [&page] { page.ChooseBuiltIn(15); }, // the 7 x 7 outline
        [&page] {
            const QRect first = Global(page.Item(IDC_CONVOLUTION_FIRST_CELL));
            const QRect last = Global(page.Item(IDC_CONVOLUTION_FIRST_CELL + 48));
            return first.united(last);
        },
        2u);
}

TEST_F(EdgePagesOnScreenRun, DISABLED_WindPage)
{
    CWindDlg page;
    ShowAndGrab(
        page, [] {},
        [&page] {
            AngleControl* dial = page.AngleWrapper().Dial();
            return Global(dial);
        },
        2u);
}

} // namespace

} // namespace edge_pages_on_screen_test
