// The browser window on a real X server: an Xvfb of its own runs this executable's on-screen
// case, which opens a browser on a folder as a start with that folder does, grabs the screen,
// hides the preview pane, moves the window, closes it and opens a second browser, which must
// come back with the same panes and placement. Skipped with a message where Xvfb is missing.

#include "AppTestSupport.h"

#include "browser/BrowserList.h"
#include "testsupport/TempDir.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <fstream>

namespace {

using apptest::Colours;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

TEST(BrowserOnScreen, TheBrowserShowsItsBarsAndPanesAndComesBackAsItWasLeft)
{
    testsupport::RunOnScreenCase(
        {.filter = "BrowserOnScreenRun.DISABLED_OpenHideMoveReopen", .width = kScreenWidth, .height = kScreenHeight});
}

// Run by the case above on its X server.
class BrowserOnScreenRun : public apptest::AppFixture {};

TEST_F(BrowserOnScreenRun, DISABLED_OpenHideMoveReopen)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by BrowserOnScreen.TheBrowserShowsItsBarsAndPanesAndComesBackAsItWasLeft";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-browser-pictures");
    for (const char* name : {"one.jpg", "two.jpg", "three.jpg"})
        std::ofstream(pictures.file(name)) << "not a picture";

    Start();
    // A viewer stays open, so closing the browser does not end the program.
    ASSERT_NE(app->OpenViewer(true), nullptr);
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(pictures.path().c_str());
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    uitest::RunUntil([&] { return browser->GetCurrentList()->GetItemCount() == 3; }, 10000);
    uitest::RunUntilDrawn();

    EXPECT_FALSE(browser->menuBar()->isHidden());
    EXPECT_FALSE(browser->GetMainToolBar()->isHidden());
    EXPECT_FALSE(browser->GetStatusBar()->isHidden());
    for (UINT id : {ID_PANE_FOLDERS, ID_PANE_PREVIEW, ID_PANE_ORGANISE, ID_PANE_CALENDAR})
        EXPECT_FALSE(browser->GetPane(id)->isHidden()) << id;
    EXPECT_TRUE(browser->GetPreviewPane()->isVisible());

    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight));
    image.save(QString::fromUtf8(shot));
    // The menu bar, the tool bar and each pane's title show something drawn, not a blank area.
    const QPoint origin = browser->mapToGlobal(QPoint(0, 0));
    auto onScreen = [&](QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    EXPECT_GT(Colours(image, onScreen(browser->menuBar())), 2u);
    EXPECT_GT(Colours(image, onScreen(browser->GetMainToolBar())), 2u);
    EXPECT_GT(Colours(image, onScreen(browser->GetFolderPane())), 2u);
    EXPECT_GT(Colours(image, onScreen(browser->GetPreviewPane())), 2u);
    EXPECT_TRUE(image.rect().contains(origin));

    browser->GetPreviewPane()->hide();
    browser->move(140, 60);
    uitest::RunUntilDrawn();
    const QRect placed = browser->geometry();
    SendMessage(browser->Handle(), WM_CLOSE, 0, 0);
    uitest::RunPending();
    EXPECT_EQ(app->GetBrowsers().GetCount(), 0);

    CBrowser* second = app->OpenBrowser(nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return second->isVisible(); }, 10000));
    uitest::RunUntilDrawn();
    EXPECT_TRUE(second->GetPreviewPane()->isHidden());
    for (UINT id : {ID_PANE_FOLDERS, ID_PANE_ORGANISE, ID_PANE_CALENDAR})
        EXPECT_FALSE(second->GetPane(id)->isHidden()) << id;
    EXPECT_EQ(second->geometry(), placed);
}

} // namespace
