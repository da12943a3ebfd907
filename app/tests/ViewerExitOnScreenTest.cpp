// The viewer's menus and its way out on a real X server: a right click on the picture shows
// the picture menu (grabbed to a file), Enter on a stand-alone viewer shows a browser, Esc in a
// stand-alone viewer ends the program with exit code 0, as "/kill" does while the viewer shows an
// error box, and the program quit from the browser's File menu after its own viewer showed a
// picture's properties ends cleanly (the viewer's properties pane once released its entries
// after the browser's context had gone). Skipped with a message where Xvfb or xdotool is missing.

#include "AppTestSupport.h"
#include "BrowserSteps.h"

#include "core/RegKey.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/RunningProgram.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"
#include "testsupport/XServer.h"

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>

#include <chrono>

namespace {

void WritePicture(const std::string& path)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(QString::fromStdString(path), "PPM");
}

TEST(ViewerExitOnScreen, TheRightButtonShowsThePictureMenuAndEnterABrowser)
{
    testsupport::RunOnScreenCase({.filter = "ViewerExitOnScreenRun.DISABLED_MenuAndEnter", .tools = {"xdotool"}});
}

class ViewerExitOnScreenRun : public apptest::AppFixture {};

TEST_F(ViewerExitOnScreenRun, DISABLED_MenuAndEnter)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ViewerExitOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-viewer-menu-pictures");
    const std::string picture = pictures.file("a.ppm");
    WritePicture(picture);

    Viewer* viewer = ShowViewerOnScreen(picture);
    ASSERT_NE(viewer, nullptr) << "the viewer shows";

    const std::string window = std::to_string(viewer->winId());
    QWidget* area = viewer->GetPictures()->GetImageWindow();
    const QPoint centre = area->mapToGlobal(area->rect().center());
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", window}).status, 0);
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "mousemove", "--sync", std::to_string(centre.x()),
                                          std::to_string(centre.y()), "click", "3"})
                  .status,
              0);
    ASSERT_TRUE(uitest::RunUntil([&] { return viewer->GetContextMenu() && viewer->GetContextMenu()->isVisible(); },
                                 10000));
    uitest::RunUntilDrawn();
    QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(QString::fromUtf8(shot));
    bool print = false;
    for (QAction* action : viewer->GetContextMenu()->actions())
        print = print || action->data().toUInt() == 2259;
    EXPECT_TRUE(print) << "the picture menu offers printing";
    viewer->GetContextMenu()->close();
    uitest::RunPending();

    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", window}).status, 0);
    ASSERT_EQ(testsupport::RunToolAnswer({"xdotool", "key", "Return"}).status, 0);
    ASSERT_TRUE(uitest::RunUntil([&] { return app->GetBrowsers().GetCount() == 1; }, 10000));
    CBrowser* browser = app->GetBrowsers()[0];
    EXPECT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    EXPECT_TRUE(uitest::RunUntil([&] { return viewer->isHidden(); }, 10000)) << "the viewer made way";
    EXPECT_EQ(viewer->GetOwnerBrowser(), browser);
}

TEST(ViewerExitOnScreen, TheProgramQuitAfterTheViewerShowedPropertiesEndsCleanly)
{
    testsupport::RunOnScreenCase({.filter = "ViewerExitOnScreenRun.DISABLED_QuitAfterTheViewersProperties",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

TEST_F(ViewerExitOnScreenRun, DISABLED_QuitAfterTheViewersProperties)
{
    ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by ViewerExitOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-viewer-quit-pictures");
    for (const char* name : {"a.ppm", "b.ppm"})
        WritePicture(pictures.file(name));
    StartWithCatalogue();
    CBrowser* browser = OpenBrowserOn(pictures.path(), 1200, 850, {});
    ASSERT_NE(browser, nullptr);
    apptest::BrowserSteps on(browser);
    apptest::Steps steps;
    steps.Then("the folder listed", [&] { return on.Shows({"a.ppm", "b.ppm"}); });
    on.ViewWithProperties(steps, "a.ppm");
    const HWND tray = app->GetTrayWnd().Handle();
    steps.PickMenu(browser->menuBar(), {QStringLiteral("檔案"), QStringLiteral("結束")});
    steps.Then("the program's end", [tray] { return !IsWindow(tray); });
    ASSERT_TRUE(steps.Run());
    // The frames' posted deletes run before the case ends.
    uitest::RunPending();
}

TEST(ViewerExitOnScreen, EscInAStandAloneViewerEndsTheProgram)
{
    if (!testsupport::PrivateXServer::Available() || !testsupport::Installed("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is missing";
    testsupport::PrivateXServer server(1024, 768);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    testsupport::TempDir folder("lumvex-viewer-esc");
    const std::string picture = folder.file("esc.ppm");
    WritePicture(picture);
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteDword("VerifyFileAssocs", 0);
        key.WriteDword("RunInTray", 0);
    }
    testsupport::RunningProgram program(server.Display(), LUMVEX7_PROGRAM, {QString::fromStdString(picture)});
    ASSERT_TRUE(program.Started());
    testsupport::ToolAnswer found;
    testsupport::WaitUntil(
        [&] {
            found = program.Tool({"search", "--onlyvisible", "--name", "esc.ppm"});
            return (found.status == 0 && !found.output.empty()) || program.Ended(0);
        },
        std::chrono::seconds(30));
    ASSERT_EQ(found.status, 0) << "the viewer window never showed: " << program.Output();
    const std::string window = found.output.substr(0, found.output.find('\n'));
    program.Tool({"windowactivate", "--sync", window});
    program.Tool({"key", "--window", window, "Escape"});
    ASSERT_TRUE(program.Ended(30)) << program.Output();
    EXPECT_EQ(program.ExitCode(), 0) << "a normal exit with code 0: " << program.Output();
}

// The viewer of a missing picture shows its error box; "/kill" from a later start then ends the
// program normally, the box and the window under it gone in their order.
TEST(ViewerExitOnScreen, KillWhileTheErrorBoxIsShownEndsTheProgramNormally)
{
    if (!testsupport::PrivateXServer::Available() || !testsupport::Installed("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is missing";
    testsupport::PrivateXServer server(1024, 768);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    testsupport::TempDir folder("lumvex-viewer-kill");
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteDword("VerifyFileAssocs", 0);
        key.WriteDword("RunInTray", 0);
    }
    testsupport::RunningProgram program(server.Display(), LUMVEX7_PROGRAM,
                                        {QString::fromStdString(folder.file("nothere.jpg"))});
    ASSERT_TRUE(program.Started());
    testsupport::ToolAnswer box;
    testsupport::WaitUntil(
        [&] {
            box = program.Tool({"search", "--onlyvisible", "--name", "^錯誤$"});
            return (box.status == 0 && !box.output.empty()) || program.Ended(0);
        },
        std::chrono::seconds(30));
    ASSERT_EQ(box.status, 0) << "the error box never showed: " << program.Output();

    testsupport::RunningProgram kill(server.Display(), LUMVEX7_PROGRAM, {"/kill"});
    ASSERT_TRUE(kill.Started());
    EXPECT_TRUE(kill.Ended(30)) << kill.Output();
    ASSERT_TRUE(program.Ended(30)) << program.Output();
    EXPECT_EQ(program.ExitCode(), 0) << "a normal exit with code 0: " << program.Output();
}

} // namespace
