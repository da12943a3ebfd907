// The browser's and the viewer's frames as a user sees them: at 1280 x 800 and 1920 x 1080
// their panes and bars keep their controls inside them, apart and wide enough for their texts;
// on a private X server at 1920 x 1080 every button of their bars shows a picture.

#include "AppTestSupport.h"

#include "browser/taskpane/TaskPane.h"
#include "platform/ui/TestLayout.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QWindow>

#include <cstdlib>
#include <fstream>

namespace {

class FrameLook : public apptest::AppFixture {
protected:
    CBrowser* Browser()
    {
        for (const char* name : {"one.jpg", "two.jpg"})
            std::ofstream(pictures_.file(name)) << "not a picture";
        Start();
        // A viewer stays open, so closing the browser does not end the program.
        EXPECT_NE(app->OpenViewer(true), nullptr);
        return OpenBrowserOn(pictures_.path(), 1000, 700, {ID_PANE_FOLDERS, ID_PANE_PREVIEW, ID_PANE_ORGANISE});
    }

    static void ExpectFits(QMainWindow& frame)
    {
        for (const QSize& size : {QSize(1280, 800), QSize(1920, 1080)})
            for (const std::string& fault : uitest::FrameLayoutFaults(frame, size))
                ADD_FAILURE() << size.width() << " x " << size.height() << ": " << fault;
    }

    // The frame over the whole screen, its bars checked and the screen kept.
    static void ShowMaximizedAndCheckBars(QMainWindow& frame)
    {
        const char* shot = std::getenv("LUMVEX_SCREENSHOT");
        ASSERT_TRUE(shot) << "run by FrameLookOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        frame.showMaximized();
        // Without a window manager to maximise it, the frame is given the screen itself.
        frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        ASSERT_TRUE(uitest::RunUntil([&] { return frame.windowHandle() && frame.windowHandle()->isExposed(); }));
        uitest::RunUntilDrawn();
        for (const std::string& bare : uitest::ToolBarButtonsWithoutIcons(frame))
            ADD_FAILURE() << "no picture: " << bare;
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        ASSERT_TRUE(screen.save(QString::fromLocal8Bit(shot)));
    }

    testsupport::TempDir pictures_{"lumvex-frame-look"};
};

TEST_F(FrameLook, TheBrowsersPanesAndBarsFitAtCommonScreenSizes)
{
    CBrowser* browser = Browser();
    ASSERT_NE(browser, nullptr);
    ExpectFits(*browser);
}

// The task pane under the tool bar is as tall as its buttons: no empty band above or below
// them, the folder pane and the list starting right under it.
TEST_F(FrameLook, TheBrowsersTaskPaneLeavesNoEmptyBandUnderTheToolBar)
{
    CBrowser* browser = Browser();
    ASSERT_NE(browser, nullptr);
    browser->resize(1280, 800);
    browser->show();
    uitest::RunUntilDrawn();
    auto* pane = browser->findChild<QDockWidget*>(QStringLiteral("taskPane"));
    auto* bar = browser->findChild<QToolBar*>(QStringLiteral("mainToolBar"));
    ASSERT_TRUE(pane && pane->widget() && bar);
    ASSERT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->widget()->height(), CDynamicDataBar::kHeight);
    EXPECT_EQ(pane->widget()->y(), 0) << "nothing above the buttons";
    EXPECT_LE(pane->height(), CDynamicDataBar::kHeight + 2) << "nothing below them";
    EXPECT_LE(pane->geometry().top() - bar->geometry().bottom(), 8);
}

TEST_F(FrameLook, TheViewersPanesAndBarsFitAtCommonScreenSizes)
{
    Viewer* viewer = OpenViewerOn({}, true);
    ASSERT_TRUE(uitest::RunUntil([&] { return viewer->isVisible(); }));
    ExpectFits(*viewer);
}

TEST(FrameLookOnScreen, EveryButtonOfTheBrowsersBarsShowsAPicture)
{
    testsupport::RunOnScreenCase(
        {.filter = "FrameLook.DISABLED_BrowserOnScreen", .width = 1920, .height = 1080, .ignoreLeaks = true});
}

TEST(FrameLookOnScreen, EveryButtonOfTheViewersBarsShowsAPicture)
{
    testsupport::RunOnScreenCase(
        {.filter = "FrameLook.DISABLED_ViewerOnScreen", .width = 1920, .height = 1080, .ignoreLeaks = true});
}

TEST_F(FrameLook, DISABLED_BrowserOnScreen)
{
    CBrowser* browser = Browser();
    ASSERT_NE(browser, nullptr);
    ShowMaximizedAndCheckBars(*browser);
}

TEST_F(FrameLook, DISABLED_ViewerOnScreen)
{
    Viewer* viewer = OpenViewerOn({}, true);
    ShowMaximizedAndCheckBars(*viewer);
}

} // namespace
