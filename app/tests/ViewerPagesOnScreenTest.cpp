// A picture of several pages on a real X server, opened from the browser with Enter by a quick
// user whose Shift for the page keys is already down as the browser gets to the Enter: the
// browser's own viewer draws its first page, the page strip fills beside it while the picture
// keeps the keyboard, Shift+PgDn and Shift+PgUp turn the pages at once, and Enter goes back to
// the one browser. Skipped with a message where Xvfb, xdotool or ImageMagick's convert is missing.

#include "AppTestSupport.h"
#include "BrowserSteps.h"

#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "viewer/PageView.h"
#include "viewer/VImageView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <string>
#include <vector>

namespace viewer_pages_on_screen_test {

namespace {

TEST(ViewerPagesOnScreen, AQuickShiftAfterEnterTurnsTheTiffsPagesInTheBrowsersOwnViewer)
{
    testsupport::RunOnScreenCase({.filter = "ViewerPagesOnScreenRun.DISABLED_TurnPages",
                                  .tools = {"xdotool", "convert"},
                                  .screenshot = testsupport::Screenshot::None});
}

class ViewerPagesOnScreenRun : public apptest::AppFixture {};

// An xdotool command to the window that has the keyboard focus; the case's event loop waits
// for it, so keys typed together reach the program together, as a quick user's do.
bool Xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    return testsupport::RunToolAnswer(arguments).status == 0;
}

// Whether the keyboard focus is in the page strip's pane.
bool StripHasFocus(Viewer* viewer)
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* pane = viewer->GetPageView() ? viewer->GetPageView()->parentWidget() : nullptr;
    return focus && pane && (focus == pane || pane->isAncestorOf(focus));
}

// The colour on the screen at the middle of the viewer's picture area.
QColor CentreColour(Viewer* viewer)
{
    QWidget* area = viewer->GetPictures()->GetImageWindow();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return screen.pixelColor(area->mapToGlobal(area->rect().center()));
}

TEST_F(ViewerPagesOnScreenRun, DISABLED_TurnPages)
{
    ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by ViewerPagesOnScreen";
    testsupport::TempDir pictures("lumvex-viewer-pages");
    const std::string tiff = pictures.file("pages.tif");
    const testsupport::ToolAnswer made = testsupport::RunToolAnswer(
        {"convert", "-size", "320x240", "xc:red", "xc:lime", "xc:blue", "-compress", "none", "TIFF:" + tiff});
    ASSERT_EQ(made.status, 0) << made.output;
    Start();
    CBrowser* browser = OpenBrowserOn(pictures.path(), 900, 700, {});
    ASSERT_NE(browser, nullptr);
    apptest::BrowserSteps on(browser);
    auto viewer = [browser] { return dynamic_cast<Viewer*>(browser->GetOwnViewer()); };
    auto shownPage = [viewer] { return viewer()->GetPictures()->GetImageView()->GetShownPage(); };
    bool stripHadFocus = false;
    bool firstPageShown = false;
    apptest::Steps steps;
    steps.Then("the folder listed", [&] { return on.Shows({"pages.tif"}); })
        .Then(
            "the TIFF chosen, Enter typed and Shift pressed at once", [] { return true; },
            [&] {
                return on.ClickPicture("pages.tif") && Xdotool({"key", "Return", "keydown", "shift"});
            })
        .Then(
            "the browser's own viewer with its page strip filled",
            [viewer] {
                Viewer* shown = viewer();
                CPageView* strip = shown ? shown->GetPageView() : nullptr;
                return shown && shown->isVisible() && strip && strip->isVisible() && strip->GetPageCount() == 3 &&
                       !shown->GetPictures()->GetImageView()->IsLoading() && QApplication::activeWindow() == shown;
            },
            [&] {
                stripHadFocus = StripHasFocus(viewer());
                uitest::RunUntilDrawn();
                firstPageShown = CentreColour(viewer()) == QColor(255, 0, 0);
                return Xdotool({"key", "Next", "keyup", "shift"});
            })
        .Then(
            "the second page", [&] { return shownPage() == 1; }, [&] { return apptest::Keys("shift+Prior"); })
        .Then(
            "the first page again", [&] { return shownPage() == 0; }, [&] { return apptest::Keys("Return"); })
        .Then("the browser back", [&] { return browser->isVisible() && viewer()->isHidden(); });
    const ::testing::AssertionResult run = steps.Run();
    Xdotool({"keyup", "shift"});
    ASSERT_TRUE(run);
    EXPECT_FALSE(stripHadFocus) << "the picture keeps the keyboard";
    EXPECT_TRUE(firstPageShown) << "the first page is drawn at once, not left white";
    EXPECT_EQ(app->GetBrowsers().GetCount(), 1) << "Enter went back to the one browser";
}

} // namespace

} // namespace viewer_pages_on_screen_test
