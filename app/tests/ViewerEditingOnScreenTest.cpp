// The quick turn and its undo on a real X server: an Xvfb of its own runs this executable's
// on-screen case, which shows a picture in a viewer, presses Ctrl+Alt+Right and then Ctrl+Z
// with xdotool, and grabs the screen after each: the turned picture, then the original one.
// The editing mode reached through the Adjust menu and the panel's links: the saved tab's
// picture, the filter panel's buttons in the viewer's first size and their pictures, and the
// sliders' captions. Save As of a JPEG by Ctrl+S, from the editing mode, writes at the quality
// the picture was written at; a quality the user stored for JPEG wins over it.
// Skipped with a message where Xvfb or xdotool is missing.

#include "AppTestSupport.h"
#include "OnScreenSteps.h"

#include "app/CommandLine.h"
#include "app/Frames.h"
#include "editing/pages/ExposureDlg.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/FilterDlg.h"
#include "editing/panel/PanelResources.h"
#include "editing/panel/SelectionDlg.h"
#include "editing/panel/ViewTabManager.h"
#include "editing/widgets/SliderEditCtrl.h"
#include "platform/print/JpegPage.h"
#include "platform/ui/Dialogs.h"
#include "plugins/interface/LumvexPlugIn.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "viewer/EditPanes.h"
#include "viewer/VImageView.h"
#include "writing/EncodeOptions.h"
#include "writing/SaveAs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>

#include <cstring>
#include <filesystem>

namespace viewer_editing_on_screen_test {

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// A case of the run below on the screen of the default viewer's size, driven with xdotool.
void RunEditingCase(const char* filter)
{
    testsupport::RunOnScreenCase(
        {.filter = filter, .width = kScreenWidth, .height = kScreenHeight, .tools = {"xdotool"}});
}

TEST(ViewerEditingOnScreen, TheTurnAndItsUndoShowOnTheScreen)
{
    RunEditingCase("ViewerEditingOnScreenRun.DISABLED_TurnAndUndo");
}

TEST(ViewerEditingOnScreen, TheSavedTabShowsThePicture)
{
    RunEditingCase("ViewerEditingOnScreenRun.DISABLED_SavedTabShowsThePicture");
}

TEST(ViewerEditingOnScreen, TheFilterPanelsButtonsStayInView)
{
    RunEditingCase("ViewerEditingOnScreenRun.DISABLED_FilterButtonsStayInView");
}

TEST(ViewerEditingOnScreen, SliderCaptionsClearTheirGrooves)
{
    RunEditingCase("ViewerEditingOnScreenRun.DISABLED_SliderCaptionsClearTheirGrooves");
}

TEST(ViewerEditingOnScreen, ThePictureButtonsShowWhatTheyDo)
{
    RunEditingCase("ViewerEditingOnScreenRun.DISABLED_PictureButtonsShowWhatTheyDo");
}

TEST(ViewerEditingOnScreen, TheExposureRoadShowsThePanelTheTabsAndThePreviewBar)
{
    testsupport::RunOnScreenCase({.filter = "ViewerEditingOnScreenRun.DISABLED_ExposureRoad",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight});
}

TEST(ViewerEditingOnScreen, SaveAsFromTheEditingModeKeepsTheJpegsQuality)
{
    testsupport::RunOnScreenCase({.filter = "ViewerEditingOnScreenRun.DISABLED_SaveAsKeepsTheQuality",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

TEST(ViewerEditingOnScreen, SaveAsWritesAtTheJpegQualityTheUserStored)
{
    testsupport::RunOnScreenCase({.filter = "ViewerEditingOnScreenRun.DISABLED_SaveAsTakesTheStoredQuality",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

class ViewerEditingOnScreenRun : public apptest::AppFixture {
protected:
    // The halves picture in a viewer on the screen, in edit mode by the menu; with a link, that
    // page open and the screen then grabbed and kept as the case's screenshot.
    void OpenEditing(int link, Viewer** viewer, QImage* screen);

    testsupport::TempDir pictures{"lumvex-viewer-editing"};
};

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

// ---- The editing mode as the user reaches it: the Adjust menu, the panel's links, the tabs ----

bool ClickOn(QWidget* widget, const QPoint& at)
{
    const QPoint global = widget->mapToGlobal(at);
    return testsupport::RunToolAnswer(
               {"xdotool", "mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y()), "click", "1"})
               .status == 0;
}

// The Adjust menu's 編輯模式(&E), by its access keys.
bool EnterEditModeByMenu(Viewer* viewer)
{
    const std::string window = std::to_string(viewer->winId());
    if (testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", window}).status != 0 ||
        testsupport::RunToolAnswer({"xdotool", "key", "alt+a"}).status != 0)
        return false;
    uitest::RunUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
    if (testsupport::RunToolAnswer({"xdotool", "key", "e"}).status != 0)
        return false;
    if (!uitest::RunUntil([&] { return viewer->IsEditMode(); }, 5000))
        return false;
    uitest::RunUntilDrawn();
    return true;
}

// A category's link in the panel's chooser, clicked on its text.
bool OpenCategory(Viewer* viewer, int linkId)
{
    QWidget* link = GetDlgItem(viewer->GetEditPanel()->GetPanelDlg()->GetSelectionDlg(), linkId);
    if (!link || !ClickOn(link, QPoint(40, link->height() / 2)))
        return false;
    CEditMgr& manager = viewer->GetEditing()->EditMgr();
    if (!uitest::RunUntil([&] { return manager.GetCurrentSheet() != nullptr; }, 5000))
        return false;
    uitest::RunUntilDrawn();
    return true;
}

constexpr int kExposureLink = 26438;
constexpr int kCropLink = 26444;

void ViewerEditingOnScreenRun::OpenEditing(int link, Viewer** viewer, QImage* screen)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ViewerEditingOnScreen";
    *viewer = ShowViewerOnScreen(HalvesBmp(pictures.file("halves.bmp")));
    ASSERT_NE(*viewer, nullptr) << "the viewer shows";
    ASSERT_TRUE(EnterEditModeByMenu(*viewer));
    if (!link)
        return;
    ASSERT_TRUE(OpenCategory(*viewer, link));
    *screen = Grab();
    screen->save(QString::fromUtf8(shot));
}
// How wide the sliders' own part is, beside the number box.
constexpr int kSliderChannelWidth = 170;

// How many pixels of the rectangle (global) come near the colour.
int CountNear(const QImage& screen, const QRect& area, const QColor& colour)
{
    int count = 0;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor seen = screen.pixelColor(x, y);
            if (std::abs(seen.red() - colour.red()) < 40 && std::abs(seen.green() - colour.green()) < 40 &&
                std::abs(seen.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

QRect OnScreen(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The 儲存 tab shows the picture as its file holds it, before and after an edit.
TEST_F(ViewerEditingOnScreenRun, DISABLED_SavedTabShowsThePicture)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ViewerEditingOnScreen.TheSavedTabShowsThePicture";
    testsupport::TempDir pictures("lumvex-viewer-saved-tab");
    Viewer* viewer = ShowViewerOnScreen(HalvesBmp(pictures.file("halves.bmp")));
    ASSERT_NE(viewer, nullptr) << "the viewer shows";
    ASSERT_TRUE(EnterEditModeByMenu(viewer));
    CViewTabManager* tabs = viewer->GetViewTabs();
    QTabBar* bar = tabs->TabBar();
    ASSERT_TRUE(ClickOn(bar, bar->tabRect(CViewTabManager::kSavedTab).center()));
    ASSERT_TRUE(uitest::RunUntil([&] { return tabs->GetShownView() == tabs->GetSavedView(); }, 5000));
    uitest::RunUntilDrawn();
    const QImage screen = Grab();
    screen.save(QString::fromUtf8(shot));
    const QRect saved = OnScreen(tabs->GetSavedView());
    EXPECT_GT(CountNear(screen, saved, QColor(220, 20, 20)), 1000) << "the red half";
    EXPECT_GT(CountNear(screen, saved, QColor(20, 20, 220)), 1000) << "the blue half";
}

// In the viewer's first size the filter panel's buttons stay in view whatever the sheet: a
// click on 取消 reaches it and closes the crop page.
TEST_F(ViewerEditingOnScreenRun, DISABLED_FilterButtonsStayInView)
{
    Viewer* viewer = nullptr;
    QImage screen;
    OpenEditing(kCropLink, &viewer, &screen);
    ASSERT_FALSE(HasFatalFailure());
    CFilterDlg* filter = viewer->GetEditPanel()->GetPanelDlg()->GetFilterDlg();
    const QRect status = OnScreen(viewer->statusBar());
    for (int id : {IDC_FILTER_APPLY, IDC_FILTER_DONE, IDC_FILTER_CANCEL, IDC_FILTER_UNDO, IDC_FILTER_REDO,
                   IDC_FILTER_HELP, IDC_FILTER_PREVIEW_BAR, IDC_FILTER_DIFF}) {
        QAbstractButton* button = filter->Button(id);
        ASSERT_NE(button, nullptr) << id;
        if (button->isHidden())
            continue;
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << id << " is whole in view";
        EXPECT_LT(OnScreen(button).bottom(), status.top()) << id << " lies above the status bar";
    }
    QAbstractButton* cancel = filter->Button(IDC_FILTER_CANCEL);
    ASSERT_TRUE(ClickOn(cancel, cancel->rect().center()));
    CEditMgr& manager = viewer->GetEditing()->EditMgr();
    EXPECT_TRUE(uitest::RunUntil([&] { return manager.GetCurrentSheet() == nullptr; }, 5000)) << "取消 closed the page";
}

// A slider's caption keeps clear of its groove: between its lowest ink and the groove's top
// lies at least one row of the slider's face.
TEST_F(ViewerEditingOnScreenRun, DISABLED_SliderCaptionsClearTheirGrooves)
{
    Viewer* viewer = nullptr;
    QImage screen;
    OpenEditing(kCropLink, &viewer, &screen);
    ASSERT_FALSE(HasFatalFailure());
    // The slider has no meta-object of its own: it is told from the panel's widgets by its type.
    SliderEditCtrl* shown = nullptr;
    for (QWidget* child : viewer->GetEditPanel()->findChildren<QWidget*>())
        if (auto* slider = dynamic_cast<SliderEditCtrl*>(child); slider && slider->isVisible())
            shown = slider;
    ASSERT_NE(shown, nullptr) << "the crop page's darkening slider";
    BitmapSliderCtrl& slider = shown->Slider();
    ASSERT_EQ(slider.GetCaption(), "將裁剪區以外的區域變黑");
    // Right of the thumb, column by column of the slider's own part: the lowest row of the
    // caption's ink, and the first row of the groove, whose border is a long grey line.
    const QPoint origin = slider.mapToGlobal(QPoint(0, 0));
    const int left = slider.ThumbRect().right() + 3;
    const int right = kSliderChannelWidth - 4;
    int inkBottom = -1;
    int grooveTop = -1;
    for (int y = 0; y < slider.height(); ++y) {
        int ink = 0;
        int grey = 0;
        for (int x = left; x <= right; ++x) {
            const QColor seen = screen.pixelColor(origin + QPoint(x, y));
            if (std::max({seen.red(), seen.green(), seen.blue()}) < 110)
                ++ink;
            else if (std::abs(seen.red() - 150) < 16 && std::abs(seen.blue() - 160) < 16)
                ++grey;
        }
        if (grey > (right - left) / 2 && grooveTop < 0)
            grooveTop = y;
        else if (ink > 0 && grooveTop < 0)
            inkBottom = y;
    }
    ASSERT_GE(inkBottom, 0) << "the caption shows";
    ASSERT_GE(grooveTop, 0) << "the groove shows";
    EXPECT_GE(grooveTop - inkBottom, 2) << "a clear row between the caption and the groove";
}

// The filter panel's picture buttons show pictures of what they do, and carry their names: the
// difference before and after, and the preview bar's two views.
TEST_F(ViewerEditingOnScreenRun, DISABLED_PictureButtonsShowWhatTheyDo)
{
    Viewer* viewer = nullptr;
    QImage screen;
    OpenEditing(kExposureLink, &viewer, &screen);
    ASSERT_FALSE(HasFatalFailure());
    CFilterDlg* filter = viewer->GetEditPanel()->GetPanelDlg()->GetFilterDlg();
    struct Case {
        int id;
        const char* name;
        QColor first, second; // two parts of its picture
    } const cases[] = {
        {IDC_FILTER_DIFF, "Diff", QColor(90, 90, 100), QColor(250, 200, 60)},
        {IDC_FILTER_PREVIEW_BAR, "預覽列", QColor(50, 100, 170), QColor(120, 170, 120)},
    };
    for (const Case& c : cases) {
        QAbstractButton* button = filter->Button(c.id);
        ASSERT_NE(button, nullptr) << c.name;
        ASSERT_TRUE(button->isVisible()) << c.name;
        EXPECT_EQ(button->accessibleName().toStdString(), c.name);
        const QRect shown = OnScreen(button);
        EXPECT_GT(CountNear(screen, shown, c.first), 4) << c.name << ": the picture's first part";
        EXPECT_GT(CountNear(screen, shown, c.second), 4) << c.name << ": the picture's second part";
    }
}

// ---- Save As of a JPEG: at the quality it was written at, unless the user stored one ---------

// A photo-like picture written as JPEG at the quality.
std::string JpegAt(const std::string& path, int quality)
{
    QImage picture(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor((3 * x + y) % 256, (2 * y) % 256, (x + 2 * y) % 256));
    picture.save(QString::fromStdString(path), "JPEG", quality);
    return path;
}

// Ctrl+S, the new path typed into the Save As dialog's name box, and Enter, until the file is
// there and the dialog gone. With shownQuality, the dialog's 選項 button first, and what the
// encoder's dialog shows as the quality before it is cancelled with Escape.
::testing::AssertionResult SaveAsByKeys(Viewer* viewer, const std::string& path, int* shownQuality = nullptr)
{
    const auto dialog = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); };
    const auto quality = [] {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && !qobject_cast<QFileDialog*>(modal) && modal->isVisible()
                   ? modal->findChild<QSpinBox*>(QStringLiteral("quality"))
                   : nullptr;
    };
    const auto shown = [dialog] {
        return dialog() && dialog()->isVisible() && GetDlgItem(dialog(), IDC_SAVEAS_FILE_NAME) != nullptr;
    };
    apptest::Steps steps(30000);
    steps.Then(
        "Ctrl+S", [] { return true; }, [viewer] { return apptest::PressKeys(viewer, "ctrl+s"); });
    if (shownQuality)
        steps
            .Then("the Save As dialog", shown,
                  [dialog] { return apptest::ClickOn(GetDlgItem(dialog(), IDC_SAVEAS_OPTIONS)); })
            .Then(
                "the encoder's options", [quality] { return quality() != nullptr; },
                [quality, shownQuality] {
                    *shownQuality = quality()->value();
                    return apptest::FocusWindow(quality()) && apptest::Keys("Escape");
                });
    steps
        .Then("the Save As dialog", shown,
              [dialog, path] {
                  QWidget* name = GetDlgItem(dialog(), IDC_SAVEAS_FILE_NAME);
                  return apptest::FocusWindow(name) && apptest::ClickOn(name) && apptest::Keys("ctrl+a") &&
                         apptest::Type(path) && apptest::Keys("Return");
              })
        .Then("the file written", [dialog, path] { return !dialog() && std::filesystem::exists(path); });
    return steps.Run();
}

TEST_F(ViewerEditingOnScreenRun, DISABLED_SaveAsKeepsTheQuality)
{
    Viewer* viewer = ShowViewerOnScreen(JpegAt(pictures.file("harbour.jpg"), 92));
    ASSERT_NE(viewer, nullptr) << "the viewer shows";
    // The editing mode offers Save As once there is an edit: a quick quarter turn.
    ASSERT_TRUE(apptest::PressKeys(viewer, "ctrl+alt+Right"));
    ASSERT_TRUE(uitest::RunUntil([&] { return viewer->GetEditedPicture() != nullptr; }, 5000));
    ASSERT_TRUE(EnterEditModeByMenu(viewer));
    const std::string saved = pictures.file("harbour-again.jpg");
    int offered = 0;
    ASSERT_TRUE(SaveAsByKeys(viewer, saved, &offered));
    EXPECT_EQ(offered, 92) << "the encoder's dialog offers the quality the file will be written at";
    EXPECT_EQ(EstimateJpegFileQuality(saved), 92);
}

// Outside the editing mode, over a quality the user chose in the encoder's dialog before.
TEST_F(ViewerEditingOnScreenRun, DISABLED_SaveAsTakesTheStoredQuality)
{
    Viewer* viewer = ShowViewerOnScreen(JpegAt(pictures.file("harbour.jpg"), 92));
    ASSERT_NE(viewer, nullptr) << "the viewer shows";
    QorStdJpegParams chosen{};
    chosen.head.size = sizeof(chosen);
    chosen.quality = 70;
    chosen.subsampling = QORSTD_JPEG_SUBSAMPLE_420;
    EncodeOptionsBlock block(sizeof(chosen));
    std::memcpy(block.data(), &chosen, sizeof(chosen));
    ASSERT_TRUE(SaveEncodeOptions(viewer->GetOptions()->GetKeyPath().c_str(), "SaveOptions", QORSTD_FORMAT_JPEG, block,
                                  HKEY_CURRENT_USER));
    const std::string saved = pictures.file("harbour-again.jpg");
    ASSERT_TRUE(SaveAsByKeys(viewer, saved));
    EXPECT_EQ(EstimateJpegFileQuality(saved), 70);
}

} // namespace

} // namespace viewer_editing_on_screen_test
