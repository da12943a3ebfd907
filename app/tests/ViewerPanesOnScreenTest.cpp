// The viewer's three picture panes on a real X server: an Xvfb of its own runs this
// executable's on-screen case, which shows a picture in a viewer, presses Ctrl+Shift+H,
// Ctrl+Shift+A and Ctrl+Shift+S with xdotool, and grabs the screen with the histogram, the
// magnifier and the navigator filled for the picture. Skipped with a message where Xvfb or
// xdotool is missing.

#include "AppTestSupport.h"

#include "app/CommandLine.h"
#include "app/Frames.h"
#include "app/ViewerResources.h"
#include "core/OptionsViewer.h"
#include "testsupport/TempDir.h"
#include "testsupport/OnScreenCase.h"
#include "editing/widgets/HistogramCtrl.h"
#include "viewer/ViewerPanes.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

namespace viewer_panes_on_screen_test {

namespace {

using apptest::Colours;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

TEST(ViewerPanesOnScreen, TheShortcutsShowTheThreePanesFilledForThePicture)
{
    testsupport::RunOnScreenCase({.filter = "ViewerPanesOnScreenRun.DISABLED_ThreeShortcuts",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"}});
}

class ViewerPanesOnScreenRun : public apptest::AppFixture {};

// A picture of coloured stripes, so that every pane has something to show.
std::string StripedBmp(const std::string& path)
{
    QImage picture(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor((x * 4) & 255, (y * 3) & 255, ((x + y) / 8 % 2) * 100 + (x + y) % 100));
    picture.save(QString::fromStdString(path), "BMP");
    return path;
}

TEST_F(ViewerPanesOnScreenRun, DISABLED_ThreeShortcuts)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ViewerPanesOnScreen.TheShortcutsShowTheThreePanesFilledForThePicture";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-viewer-pictures");
    const std::string picture = StripedBmp(pictures.file("stripes.bmp"));

    Viewer* viewer = ShowViewerOnScreen(picture);
    ASSERT_NE(viewer, nullptr) << "the viewer shows";

    const std::string window = std::to_string(viewer->winId());
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", window}).status, 0);
    for (const char* keys : {"ctrl+shift+h", "ctrl+shift+a", "ctrl+shift+s"}) {
        const testsupport::ToolAnswer pressed = testsupport::RunToolAnswer({"xdotool", "key", keys});
        ASSERT_EQ(pressed.status, 0) << pressed.output;
        uitest::RunUntilDrawn();
    }
    const UINT panes[] = {ID_VIEWER_HISTOGRAM_PANE, ID_VIEWER_MAGNIFIER_PANE, ID_VIEWER_NAVIGATOR_PANE};
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            return std::all_of(std::begin(panes), std::end(panes), [&](UINT id) { return viewer->IsPaneVisible(id); });
        },
        5000));
    // The magnifier shows the part under the pointer: the pointer goes over the picture.
    QWidget* imageWindow = viewer->GetPictures()->GetImageView()->GetImageWindow();
    const QPoint centre = imageWindow->mapToGlobal(imageWindow->rect().center());
    testsupport::RunToolAnswer({"xdotool", "mousemove", std::to_string(centre.x()), std::to_string(centre.y())});

    auto onScreen = [](QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    ASSERT_NE(viewer->GetHistogramBar()->GetGraph(), nullptr);
    QWidget* magnifier = viewer->GetPictures()->GetImageView()->GetMagnifierWindow();
    ASSERT_NE(magnifier, nullptr);
    QWidget* overview = viewer->GetPictures()->GetImageView()->GetOverviewWindow();
    ASSERT_NE(overview, nullptr);
    // The navigator's picture is scaled by a thread of its own: the screen is looked at until
    // all three panes show something or the time is up.
    QImage image;
    auto drawn = [&](QWidget* widget) { return Colours(image, onScreen(widget)) > 2u; };
    uitest::RunUntil(
        [&] {
            uitest::RunUntilDrawn();
            image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            return drawn(viewer->GetHistogramBar()->GetGraph()) && drawn(magnifier) && drawn(overview);
        },
        10000);
    ASSERT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight));
    image.save(QString::fromUtf8(shot));
    EXPECT_NE(viewer->GetHistogramBar()->GetGraph()->Counts(0), nullptr) << "the histogram counted the picture";
    EXPECT_TRUE(drawn(viewer->GetHistogramBar()->GetGraph())) << "the histogram is drawn";
    EXPECT_TRUE(drawn(magnifier)) << "the magnifier shows the picture";
    EXPECT_TRUE(drawn(overview)) << "the navigator shows the picture";
}

} // namespace

} // namespace viewer_panes_on_screen_test
