// The edit view on a real X server: an Xvfb of its own runs this executable's on-screen case,
// which shows a picture zoomed to 2/1, draws an ellipse selection with the mouse modes and a
// handle frame, and grabs the screen. Skipped with a message where Xvfb is missing.

#include "editing/view/EditDIBView.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kViewWidth = 600;
constexpr int kViewHeight = 400;
const QColor kHandle(255, 200, 0);

// Red on the left half, blue on the right: 200 x 120 pixels.
OwnedDib Halves()
{
    OwnedDib dib(NewDib(200, 120, 24), DeleteDib);
    for (int y = 0; y < 120; ++y) {
        BYTE* row = dib->Row(y);
        for (int x = 0; x < 200; ++x) {
            row[3 * x] = x < 100 ? 20 : 220;
            row[3 * x + 1] = 20;
            row[3 * x + 2] = x < 100 ? 220 : 20;
        }
    }
    return dib;
}

// Where the view's client point (x, y) is on the screen, when the view sits at the screen's
// top-left corner without a frame.
struct Expectations {
    static void Check(const QImage& screen)
    {
        // Zoomed to 2/1 and centred: the picture spans client x 100..499 and y 80..319.
        EXPECT_GT(screen.pixelColor(150, 200).red(), 150) << "the red half, zoomed";
        EXPECT_GT(screen.pixelColor(450, 200).blue(), 150) << "the blue half, zoomed";
        EXPECT_NE(screen.pixelColor(50, 200).red(), screen.pixelColor(150, 200).red()) << "outside the picture";
        // The frame's top-left handle sits on picture (20, 20), client (141, 121).
        EXPECT_EQ(screen.pixelColor(141, 121), kHandle);
        EXPECT_EQ(screen.pixelColor(141 + 60 * 2, 121 + 40 * 2), kHandle) << "the bottom-right handle";
        // TODO(merge with the selection mask): the marching ants of the ellipse drawn from client
        // (201, 141) to (301, 221) lie on its outline: check dash pixels there once the real
        // SelectionMask draws them (its stand-in draws nothing).
    }
};

TEST(EditViewOnScreen, AZoomedPictureWithASelectionAndAFrameShowsOnTheScreen)
{
    testsupport::RunOnScreenCase({.filter = "EditViewOnScreenRun.DISABLED_ZoomSelectAndFrame",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .ignoreLeaks = true,
                                  .inspect = [](const QImage& shot) {
                                      Expectations::Check(shot.convertToFormat(QImage::Format_RGB32));
                                  }});
}

TEST(EditViewOnScreenRun, DISABLED_ZoomSelectAndFrame)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by EditViewOnScreen.AZoomedPictureWithASelectionAndAFrameShowsOnTheScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    OwnedDib picture = Halves();
    CEditDIBView view;
    view.setWindowFlags(Qt::FramelessWindowHint);
    view.setFrameStyle(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setGeometry(0, 0, kViewWidth, kViewHeight);
    view.SetBackgroundColor(RGB(40, 160, 40));
    view.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return view.isVisible() && view.ClientWidth() == kViewWidth; }, 10000));
    view.SetDib(picture.get(), TRUE);
    view.SetZoom(2, 1, FALSE);

    ViewState state;
    view.GetViewState(&state);
    state.showSelection = 1;
    state.mouseMode = kModeEllipse;
    view.SetViewState(&state);
    view.OnLButtonDown(MK_LBUTTON, 201, 141);
    view.OnMouseMove(MK_LBUTTON, 251, 181);
    view.OnMouseMove(MK_LBUTTON, 301, 221);
    view.OnLButtonUp(0, 301, 221);
    ASSERT_NE(view.GetSelection(), nullptr);
    // The frame an overlay object's tracker sets on the view.
    // TODO(merge with the overlay layer): an OverlayLayer with one selected, resizable object.
    const RECT frame{20, 20, 80, 60};
    view.SetFrame(&frame, TRUE);

    uitest::RunUntilDrawn();
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(screen.save(QString::fromUtf8(shot)));
    ASSERT_EQ(view.mapToGlobal(QPoint(0, 0)), QPoint(0, 0)) << "the view sits at the screen's corner";
    Expectations::Check(screen);
}

} // namespace
