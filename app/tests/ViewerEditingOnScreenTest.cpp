// The quick turn and its undo on a real X server: an Xvfb of its own runs this executable's
// on-screen case, which shows a picture in a viewer, presses Ctrl+Alt+Right and then Ctrl+Z
// with xdotool, and grabs the screen after each: the turned picture, then the original one.
// Skipped with a message where Xvfb or xdotool is missing.

#include "AppTestSupport.h"

#include "app/CommandLine.h"
#include "app/Frames.h"
#include "editing/pages/ExposureDlg.h"
#include "viewer/EditPanes.h"
#include "testsupport/TempDir.h"
#include "testsupport/OnScreenCase.h"
#include "viewer/VImageView.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

namespace viewer_editing_on_screen_test {

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

TEST(ViewerEditingOnScreen, TheTurnAndItsUndoShowOnTheScreen)
{
    testsupport::RunOnScreenCase({.filter = "ViewerEditingOnScreenRun.DISABLED_TurnAndUndo",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"}});
}

TEST(ViewerEditingOnScreen, TheExposureRoadShowsThePanelTheTabsAndThePreviewBar)
{
    testsupport::RunOnScreenCase({.filter = "ViewerEditingOnScreenRun.DISABLED_ExposureRoad",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight});
}

class ViewerEditingOnScreenRun : public apptest::AppFixture {};

// A picture wider than high, red on the left half and blue on the right: turned right, red is
// on top.
std::string HalvesBmp(const std::string& path)
{
    QImage picture(320, 160, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, x < 160 ? QColor(220, 20, 20) : QColor(20, 20, 220));
    picture.save(QString::fromStdString(path), "BMP");
    return path;
}

QImage Grab()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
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

TEST_F(ViewerEditingOnScreenRun, DISABLED_TurnAndUndo)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ViewerEditingOnScreen.TheTurnAndItsUndoShowOnTheScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-viewer-turn-pictures");
    const std::string picture = HalvesBmp(pictures.file("halves.bmp"));

    Viewer* viewer = ShowViewerOnScreen(picture);
    ASSERT_NE(viewer, nullptr) << "the viewer shows";
    const QImage original = Grab();
    EXPECT_GT(AtPicturePoint(original, viewer, 0.25, 0.5).red(), 150) << "red on the left";
    EXPECT_GT(AtPicturePoint(original, viewer, 0.75, 0.5).blue(), 150) << "blue on the right";

    const std::string window = std::to_string(viewer->winId());
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", window}).status, 0);
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "key", "ctrl+alt+Right"}).status, 0);
    ASSERT_TRUE(uitest::RunUntil([&] { return viewer->GetPictures()->ShowsEditedPicture(); }, 5000));
    uitest::RunUntilDrawn();
    const QImage turned = Grab();
    turned.save(QString::fromUtf8(shot));
    EXPECT_EQ(viewer->GetPictures()->GetImageView()->GetImage()->GetPageWidth(-1), 160);
    EXPECT_GT(AtPicturePoint(turned, viewer, 0.5, 0.25).red(), 150) << "red on top";
    EXPECT_GT(AtPicturePoint(turned, viewer, 0.5, 0.75).blue(), 150) << "blue below";

    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "key", "ctrl+z"}).status, 0);
    ASSERT_TRUE(uitest::RunUntil([&] { return !viewer->GetPictures()->ShowsEditedPicture(); }, 5000));
    uitest::RunUntilDrawn();
    const QImage undone = Grab();
    QImage(undone).save(QString::fromUtf8(shot).replace(".png", "-undone.png"));
    EXPECT_EQ(viewer->GetPictures()->GetImageView()->GetImage()->GetPageWidth(-1), 320);
    EXPECT_GT(AtPicturePoint(undone, viewer, 0.25, 0.5).red(), 150) << "red on the left again";
    EXPECT_GT(AtPicturePoint(undone, viewer, 0.75, 0.5).blue(), 150) << "blue on the right again";
}

// The editing mode on the screen: the exposure link, a gamma change previewed in the edit view,
// Apply, and Undo with the step's name; the screen shows the panel, the tabs and the preview bar.
TEST_F(ViewerEditingOnScreenRun, DISABLED_ExposureRoad)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ViewerEditingOnScreen.TheExposureRoadShowsThePanelTheTabsAndThePreviewBar";
    testsupport::TempDir pictures("lumvex-viewer-exposure-pictures");
    const std::string picture = HalvesBmp(pictures.file("halves.bmp"));
    Viewer* viewer = ShowViewerOnScreen(picture);
    ASSERT_NE(viewer, nullptr) << "the viewer shows";
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_EDIT_MODE));
    uitest::RunPending();
    CEditMgr& manager = viewer->GetEditing()->EditMgr();
    viewer->GetEditPanel()->GetPanelDlg()->GetSelectionDlg()->OnLink(26438);
    auto* sheet = dynamic_cast<CExposureDlg*>(manager.GetCurrentSheet());
    ASSERT_NE(sheet, nullptr);
    sheet->SelectPage(1); // the brightness page, after the automatic exposure page
    sheet->BrightnessPage().GammaSlider().SetPos(85);
    manager.OnPreviewBarToggle(TRUE); // the filter panel's preview-bar box
    ASSERT_TRUE(uitest::RunUntil([&] { return manager.GetEditView()->HasPreview(); }, 5000)) << "the 10 ms tick";
    ASSERT_TRUE(uitest::RunUntil([&] { return manager.GetPreviewBar()->AfterView()->HasPreview(); }, 5000));
    uitest::RunUntilDrawn();
    const QImage screen = Grab();
    screen.save(QString::fromUtf8(shot));
    for (QWidget* part : {static_cast<QWidget*>(viewer->GetEditPanel()), static_cast<QWidget*>(viewer->GetViewTabs()),
                          static_cast<QWidget*>(viewer->GetPreviewPane())}) {
        ASSERT_TRUE(part->isVisible());
        const QRect onScreen(part->mapToGlobal(QPoint(0, 0)), part->size());
        EXPECT_TRUE(screen.rect().intersects(onScreen)) << part->objectName().toStdString();
    }
    // The edit view shows the brightened red half.
    CEditDIBView* edit = manager.GetEditView();
    const QColor red = screen.pixelColor(edit->mapToGlobal(QPoint(edit->width() / 4, edit->height() / 2)));
    EXPECT_GT(red.green(), 20) << "the mid-tones rose";

    viewer->GetEditPanel()->GetPanelDlg()->GetFilterDlg()->OnApply();
    uitest::RunPending();
    CmdUI undo(ID_VIEWER_UNDO);
    viewer->RouteUpdate(undo);
    EXPECT_EQ(undo.Text(), std::string("復原(&N) 亮度       Ctrl+Z"));
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_UNDO));
    EXPECT_EQ(viewer->GetEditing()->History().GetPosition(), 0);
    viewer->RouteCommand(ID_VIEWER_FINISH_EDITING);
}

} // namespace

} // namespace viewer_editing_on_screen_test
