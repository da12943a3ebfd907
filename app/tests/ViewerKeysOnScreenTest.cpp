// The viewer's '*' on a real X server: the private X server runs this executable's on-screen
// case, which shows a picture at its actual size, types '*' with xdotool (Shift+8 on the US
// layout) and grabs the screen. The picture is fitted to the window and nothing else happens to
// it: its colours and depth stay, it is not an edited picture, and its file is untouched.
// Skipped with a message where Xvfb or xdotool is missing.

#include "AppTestSupport.h"

#include "app/Frames.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "viewer/VImageView.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <fstream>
#include <iterator>

namespace viewer_keys_on_screen_test {

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// The viewer's actual-size command.
constexpr UINT kActualSize = 2254;

TEST(ViewerKeysOnScreen, AsteriskFitsThePictureAndLeavesItAsItWas)
{
    testsupport::RunOnScreenCase({.filter = "ViewerKeysOnScreenRun.DISABLED_TypeAsterisk",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"}});
}

class ViewerKeysOnScreenRun : public apptest::AppFixture {};

// Larger than the window: red on the left half, blue on the right.
std::string HalvesBmp(const std::string& path)
{
    QImage picture(1600, 1000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, x < 800 ? QColor(220, 20, 20) : QColor(20, 20, 220));
    picture.save(QString::fromStdString(path), "BMP");
    return path;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The colour on the screen at a point of the shown picture (page coordinates).
QColor AtPicturePoint(const QImage& screen, Viewer* viewer, double fx, double fy)
{
    VImageView* view = viewer->GetPictures()->GetImageView();
    const SIZE zoomed = view->GetZoomedSize();
    QWidget* window = view->GetImageWindow();
    const QRect shown(QPoint((window->width() - zoomed.cx) / 2, (window->height() - zoomed.cy) / 2),
                      QSize(zoomed.cx, zoomed.cy));
    const QPoint local(shown.left() + static_cast<int>(fx * shown.width()),
                       shown.top() + static_cast<int>(fy * shown.height()));
    return screen.pixelColor(window->mapToGlobal(local));
}

TEST_F(ViewerKeysOnScreenRun, DISABLED_TypeAsterisk)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ViewerKeysOnScreen.AsteriskFitsThePictureAndLeavesItAsItWas";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-viewer-keys-pictures");
    const std::string picture = HalvesBmp(pictures.file("halves.bmp"));
    const std::string original = Bytes(picture);

    Viewer* viewer = ShowViewerOnScreen(picture);
    ASSERT_NE(viewer, nullptr) << "the viewer shows";
    auto* pictureArea = viewer->GetPictures();
    VImageView* view = pictureArea->GetImageView();
    viewer->RouteCommand(kActualSize);
    ASSERT_TRUE(uitest::RunUntil([&] { return pictureArea->GetZoomMode() == kZoomActualSize; }, 5000));
    ASSERT_EQ(view->GetZoomedSize().cx, 1600);
    const int depth = view->GetImage()->GetPageBitsPerPixel(-1);

    const std::string window = std::to_string(viewer->winId());
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", window}).status, 0);
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "type", "*"}).status, 0);
    EXPECT_TRUE(uitest::RunUntil([&] { return pictureArea->GetZoomMode() == kZoomFitPicture; }, 5000))
        << "the picture is fitted";
    EXPECT_TRUE(uitest::RunUntil([&] { return view->GetZoomedSize().cx < 1600; }, 5000));
    // Whatever else the key ran has run by the time its events are handled.
    uitest::RunPending();
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    screen.save(QString::fromUtf8(shot));

    EXPECT_FALSE(pictureArea->ShowsEditedPicture()) << "the picture was changed";
    EXPECT_EQ(view->GetImage()->GetPageBitsPerPixel(-1), depth);
    const QColor left = AtPicturePoint(screen, viewer, 0.25, 0.5), right = AtPicturePoint(screen, viewer, 0.75, 0.5);
    EXPECT_GT(left.red(), 150) << "red on the left, not grey";
    EXPECT_LT(left.blue(), 80);
    EXPECT_GT(right.blue(), 150) << "blue on the right, not grey";
    EXPECT_LT(right.red(), 80);
    EXPECT_EQ(Bytes(picture), original) << "the file is untouched";
}

} // namespace

} // namespace viewer_keys_on_screen_test
