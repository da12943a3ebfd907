// The viewer frame's own window: full screen on and off, the windowed placement kept across it,
// sizing the frame around the picture, the first placement restored with the first picture,
// the placement saved when the system maximises the frame, and always on top.

#include "AppTestSupport.h"
#include "app/CommandLine.h"

#include "core/OptionsViewer.h"
#include "core/RegKey.h"
#include "core/WindowUtils.h"
#include "platform/settings/Registry.h"
#include "testsupport/TempDir.h"

#include <QCursor>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>

#include <fstream>

using apptest::AppFixture;

namespace {

class ViewerWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.DeleteValue("ViewerWndPos");
        // Bars as a first start shows them, whatever layout earlier tests saved.
        RegDeleteTree(HKEY_CURRENT_USER, Viewer::BarStateKeyPath().c_str());
        Start();
    }

    // The options the tests change go back to their defaults, so later tests of this run
    // start from them.
    void TearDown() override
    {
        if (app)
            for (std::int32_t i = 0; i < app->GetViewers().GetCount(); ++i)
                SetViewerOptions(app->GetViewers()[i], [](CViewerOptions& o) { o.SetDefaults(); });
        AppFixture::TearDown();
    }

    void CloseViewer(Viewer* viewer)
    {
        SetViewerOptions(viewer, [](CViewerOptions& o) { o.SetDefaults(); });
        DestroyWindow(viewer->Handle());
        uitest::RunPending();
    }

    // A shown viewer with the frame's menu bar, tool bars and status bar.
    Viewer* MakeViewer()
    {
        Viewer* viewer = app->OpenViewer(true);
        viewer->setGeometry(100, 80, 500, 400);
        viewer->Show();
        uitest::RunPending();
        return viewer;
    }

    template <class Change> void SetViewerOptions(Viewer* viewer, Change change)
    {
        LockedSharedPtr<CViewerOptions> area = viewer->GetOptions()->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        change(*o.Get());
    }

    int FullScreenMode(Viewer* viewer)
    {
        LockedSharedPtr<CViewerOptions> area = viewer->GetOptions()->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        return o->fullScreenMode;
    }

    std::string Ppm(const std::string& name, int width, int height)
    {
        const std::string path = files_.file(name);
        std::ofstream file(path, std::ios::binary);
        file << "P6\n" << width << " " << height << "\n255\n";
        for (int i = 0; i < width * height; ++i)
            file << static_cast<char>(i & 255) << static_cast<char>(90) << static_cast<char>(20);
        return path;
    }

    // Opens the picture as the command line does and waits until it is decoded.
    bool OpenPicture(Viewer* viewer, const std::string& path)
    {
        ViewerOpenRequest request;
        request.paths = {path};
        Message message;
        message.message = WM_VIEWER_OPEN;
        message.payload = std::make_unique<PayloadOf<ViewerOpenRequest>>(request);
        SendMessage(viewer->Handle(), message);
        ViewerPictures* pictures = viewer->GetPictures();
        return uitest::RunUntil([&] {
            return pictures && pictures->GetCurrentImage() && pictures->GetCurrentImage()->IsPageReady(-1) &&
                   !pictures->GetImageView()->IsLoading();
        });
    }

    static bool BarsVisible(Viewer* viewer)
    {
        return viewer->menuWidget()->isVisible() && MainToolBar(viewer)->isVisible() &&
               viewer->statusBar()->isVisible();
    }

    static QToolBar* MainToolBar(Viewer* viewer) { return viewer->GetMainToolBar(); }
    static QToolBar* ViewModeToolBar(Viewer* viewer) { return viewer->GetViewModeToolBar(); }

    static QRect Work(Viewer* viewer) { return viewer->screen()->availableGeometry(); }

    testsupport::TempDir files_;
};

TEST_F(ViewerWindowTest, FullScreenIsAFramelessWindowOverTheMonitorWithoutBarsAndLeavingItRestoresAll)
{
    Viewer* viewer = MakeViewer();
    viewer->GetPictures()->SetPlacementRestored(true);
    const QRect windowed = viewer->geometry();
    ASSERT_TRUE(BarsVisible(viewer));
    QToolBar* second = ViewModeToolBar(viewer);

    ASSERT_TRUE(viewer->GetPictures()->RunCommand(ID_VIEWER_FULL_SCREEN));
    uitest::RunPending();
    EXPECT_TRUE(viewer->IsFullScreen());
    EXPECT_TRUE(viewer->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(viewer->GetPictures()->IsCommandChecked(ID_VIEWER_FULL_SCREEN));
    EXPECT_FALSE(viewer->menuWidget()->isVisible());
    EXPECT_FALSE(MainToolBar(viewer)->isVisible());
    EXPECT_FALSE(viewer->statusBar()->isVisible());
    EXPECT_TRUE(second->isVisible()) << "only the main tool bar goes";
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->geometry().contains(viewer->screen()->geometry()));
    EXPECT_EQ(FullScreenMode(viewer), 1);

    ASSERT_TRUE(viewer->GetPictures()->RunCommand(ID_VIEWER_FULL_SCREEN));
    uitest::RunPending();
    EXPECT_FALSE(viewer->IsFullScreen());
    EXPECT_FALSE(viewer->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(BarsVisible(viewer));
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->geometry(), windowed);
    EXPECT_EQ(FullScreenMode(viewer), 0);
}

TEST_F(ViewerWindowTest, LeavingFullScreenPullsTheSavedWindowIntoTheWorkAreaOrMaximisesItAgain)
{
    Viewer* viewer = MakeViewer();
    viewer->GetPictures()->SetPlacementRestored(true);
    const QRect work = Work(viewer);
    // Wider than the frame's smallest width (its bars) even once it is cut at the work area.
    viewer->setGeometry(work.right() - 399, work.bottom() - 299, 600, 500);
    viewer->SetFullScreen(true);
    viewer->SetFullScreen(false);
    EXPECT_EQ(viewer->geometry(), QRect(QPoint(work.right() - 399, work.bottom() - 299), work.bottomRight()));

    viewer->showMaximized();
    uitest::RunPending();
    viewer->SetFullScreen(true);
    viewer->SetFullScreen(false);
    uitest::RunPending();
    EXPECT_TRUE(viewer->isMaximized());
}

TEST_F(ViewerWindowTest, AWindowSizedToItsPictureIsSizedAgainWhenFullScreenEnds)
{
    Viewer* viewer = MakeViewer();
    SetViewerOptions(viewer, [](CViewerOptions& o) {
        o.autoSizeWindow = 1;
        o.autoCenterWindow = 0;
    });
    viewer->GetPictures()->SetPlacementRestored(true);
    viewer->SizeWindowToPicture(); // no picture: 460 by 200
    EXPECT_EQ(viewer->frameGeometry().size(), QSize(460, 200));
    viewer->setGeometry(50, 60, 600, 500); // the user's size, which is not saved
    viewer->GetPictures()->SetAutoSized(true);
    viewer->SetFullScreen(true);
    viewer->SetFullScreen(false);
    EXPECT_EQ(viewer->frameGeometry().size(), QSize(460, 200));
}

// Close all (2256) empties the list; full screen is left, and a window sized to its picture
// takes the size of no picture.
TEST_F(ViewerWindowTest, CloseAllLeavesFullScreenOrFitsTheWindowAgain)
{
    Viewer* viewer = MakeViewer();
    SetViewerOptions(viewer, [](CViewerOptions& o) {
        o.autoSizeWindow = 1;
        o.autoCenterWindow = 0;
    });
    ASSERT_TRUE(OpenPicture(viewer, Ppm("a.ppm", 320, 240)));
    viewer->SetFullScreen(true);
    ASSERT_TRUE(viewer->IsFullScreen());
    ASSERT_TRUE(viewer->OnCommand(2256));
    EXPECT_EQ(viewer->GetPictures()->GetCount(), 0);
    EXPECT_FALSE(viewer->IsFullScreen());
    EXPECT_TRUE(BarsVisible(viewer));

    ASSERT_TRUE(OpenPicture(viewer, Ppm("b.ppm", 320, 240)));
    uitest::RunPending();
    viewer->setGeometry(50, 60, 700, 560);
    ASSERT_TRUE(viewer->OnCommand(2256));
    uitest::RunPending();
    EXPECT_EQ(viewer->GetPictures()->GetCount(), 0);
    EXPECT_EQ(viewer->frameGeometry().size(), QSize(460, 200)) << "the size of no picture";
}

TEST_F(ViewerWindowTest, TheFrameIsSizedAroundASmallPictureAndCentredInTheWorkArea)
{
    Viewer* viewer = MakeViewer();
    SetViewerOptions(viewer, [](CViewerOptions& o) { o.autoSizeWindow = 1; });
    ASSERT_TRUE(OpenPicture(viewer, Ppm("small.ppm", 520, 300)));
    uitest::RunPending();
    EXPECT_TRUE(viewer->GetPictures()->IsAutoSized());
    EXPECT_DOUBLE_EQ(viewer->GetPictures()->GetImageView()->GetZoom(), 1.0);
    EXPECT_EQ(viewer->centralWidget()->size(), QSize(520, 300));
    const QRect work = Work(viewer);
    const QRect frame = viewer->frameGeometry();
    EXPECT_LE(std::abs(frame.center().x() - work.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - work.center().y()), 1);
}

TEST_F(ViewerWindowTest, SizingToThePictureKeepsToTheMinimumAndTheWorkArea)
{
    struct Case {
        const char* name;
        int width, height;
        int showToolbar, showStatusbar, showMenu;
        bool workSized;
        QSize size;
    };
    const Case cases[] = {
        {"a tiny picture with bars", 10, 10, 1, 1, 1, false, {460, 200}},
        {"a tiny picture with only the menu", 10, 10, 0, 0, 1, false, {335, 64}},
        {"a picture larger than the work area", 3000, 2000, 1, 1, 1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewer* viewer = MakeViewer();
        SetViewerOptions(viewer, [&](CViewerOptions& o) {
            o.showToolbar = c.showToolbar;
            o.showStatusbar = c.showStatusbar;
            o.showMenu = c.showMenu;
        });
        MainToolBar(viewer)->setVisible(c.showToolbar);
        ViewModeToolBar(viewer)->setVisible(c.showToolbar);
        viewer->statusBar()->setVisible(c.showStatusbar);
        ASSERT_TRUE(OpenPicture(viewer, Ppm("p.ppm", c.width, c.height)));
        viewer->GetPictures()->SetZoom(1.0, false);
        viewer->SizeWindowToPicture();
        const QRect work = Work(viewer);
        if (c.workSized) {
            EXPECT_EQ(viewer->frameGeometry(), work);
        } else {
            EXPECT_EQ(viewer->frameGeometry().size(), c.size);
        }
        CloseViewer(viewer);
    }
}

TEST_F(ViewerWindowTest, TheFirstPictureRestoresTheSavedPlacementUnlessTheViewerOpensInFullScreen)
{
    Viewer* first = MakeViewer();
    first->setGeometry(120, 90, 420, 330);
    first->SavePlacement();
    CloseViewer(first);
    const std::string picture = Ppm("a.ppm", 40, 30);

    for (int fullScreenMode : {0, 1}) {
        SCOPED_TRACE(fullScreenMode);
        Viewer* viewer = MakeViewer();
        SetViewerOptions(viewer, [&](CViewerOptions& o) { o.fullScreenMode = fullScreenMode; });
        ASSERT_TRUE(OpenPicture(viewer, picture));
        uitest::RunPending();
        if (fullScreenMode) {
            EXPECT_TRUE(viewer->IsFullScreen());
            EXPECT_FALSE(viewer->GetPictures()->IsPlacementRestored());
        } else {
            EXPECT_EQ(viewer->geometry(), QRect(120, 90, 420, 330));
            EXPECT_TRUE(viewer->GetPictures()->IsPlacementRestored());
        }
        CloseViewer(viewer);
    }
}

TEST_F(ViewerWindowTest, AMaximiseFromTheSystemSavesThePlacementAndTheFrameSizeDoesNot)
{
    Viewer* viewer = MakeViewer();
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    viewer->resize(450, 350); // the frame's own size: not saved
    uitest::RunPending();
    DWORD size = 0;
    EXPECT_NE(key.QueryValue("ViewerWndPos", nullptr, nullptr, &size), ERROR_SUCCESS);

    viewer->showMaximized();
    uitest::RunPending();
    EXPECT_FALSE(viewer->GetPictures()->IsSysSized());
    WINDOWPLACEMENT placement{};
    size = sizeof placement;
    ASSERT_EQ(key.ReadBinary("ViewerWndPos", &placement, &size), ERROR_SUCCESS);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
}

// With auto size the image window's own size changes do not refit; the maximise does, on the
// size the frame has once maximised.
TEST_F(ViewerWindowTest, AMaximisedFrameRefitsThePictureToItsNewSize)
{
    Viewer* viewer = MakeViewer();
    SetViewerOptions(viewer, [](CViewerOptions& o) { o.autoSizeWindow = 1; });
    ASSERT_TRUE(OpenPicture(viewer, Ppm("large.ppm", 2000, 1600)));
    viewer->showMaximized();
    uitest::RunPending();
    ASSERT_TRUE(viewer->isMaximized());
    const QSize area = viewer->centralWidget()->size();
    EXPECT_NEAR(viewer->GetPictures()->GetImageView()->GetZoom(),
                std::min(area.width() / 2000.0, area.height() / 1600.0), 1e-9);
}

TEST_F(ViewerWindowTest, AlwaysOnTopKeepsTheFrameShown)
{
    Viewer* viewer = MakeViewer();
    viewer->SetAlwaysOnTop(true);
    EXPECT_TRUE(viewer->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(viewer->isVisible());
    viewer->SetAlwaysOnTop(false);
    EXPECT_FALSE(viewer->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(viewer->isVisible());
}

} // namespace

TEST_F(ViewerWindowTest, BarsSavedInFullScreenAreTheWindowedBars)
{
    Viewer* viewer = MakeViewer();
    viewer->GetPictures()->SetPlacementRestored(true);
    viewer->SetFullScreen(true);
    ASSERT_FALSE(viewer->statusBar()->isVisible());
    viewer->SaveBarState();
    viewer->SetFullScreen(false);
    viewer->statusBar()->hide();
    ASSERT_TRUE(viewer->LoadBarState());
    EXPECT_FALSE(viewer->statusBar()->isHidden());
}

// Windowed, each bar command turns its bar and its option over and an auto-sized window is
// sized again; in full screen only the bar changes.
TEST_F(ViewerWindowTest, BarCommandsTurnTheBarAndItsOptionOver)
{
    Viewer* viewer = MakeViewer();
    struct Case {
        UINT id;
        int CViewerOptions::*option;
        QWidget* bar;
    };
    const Case cases[] = {
        {2247, &CViewerOptions::showStatusbar, viewer->statusBar()},
        {2252, &CViewerOptions::showToolbar, MainToolBar(viewer)},
        {2325, &CViewerOptions::showMenu, viewer->menuWidget()},
    };
    const auto option = [&](int CViewerOptions::*member) {
        int value = -1;
        SetViewerOptions(viewer, [&](CViewerOptions& o) { value = o.*member; });
        return value;
    };
    const auto checked = [&](UINT id) {
        CmdUI ui(id);
        viewer->RouteUpdate(ui);
        return ui.IsEnabled() && ui.Check().value_or(0) == 1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_FALSE(c.bar->isHidden());
        EXPECT_TRUE(checked(c.id));
        ASSERT_TRUE(viewer->RouteCommand(c.id));
        EXPECT_TRUE(c.bar->isHidden());
        EXPECT_EQ(option(c.option), 0);
        EXPECT_FALSE(checked(c.id));
        ASSERT_TRUE(viewer->RouteCommand(c.id));
        EXPECT_FALSE(c.bar->isHidden());
        EXPECT_EQ(option(c.option), 1);
    }

    SetViewerOptions(viewer, [](CViewerOptions& o) { o.autoSizeWindow = 1; });
    ASSERT_TRUE(OpenPicture(viewer, Ppm("a.ppm", 40, 30)));
    viewer->GetPictures()->SetAutoSized(false);
    ASSERT_TRUE(viewer->RouteCommand(2247));
    EXPECT_TRUE(viewer->GetPictures()->IsAutoSized());
    ASSERT_TRUE(viewer->RouteCommand(2247));

    viewer->GetPictures()->SetPlacementRestored(true);
    viewer->SetFullScreen(true);
    ASSERT_TRUE(viewer->statusBar()->isHidden());
    ASSERT_TRUE(viewer->RouteCommand(2247));
    EXPECT_FALSE(viewer->statusBar()->isHidden());
    EXPECT_EQ(option(&CViewerOptions::showStatusbar), 1);
    ASSERT_TRUE(viewer->RouteCommand(2247));
    EXPECT_TRUE(viewer->statusBar()->isHidden());
    EXPECT_EQ(option(&CViewerOptions::showStatusbar), 1);
}

TEST_F(ViewerWindowTest, SaveWindowPositionTurnsAutoSavingOverUnlessTheWindowIsCentred)
{
    Viewer* viewer = MakeViewer();
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    const auto state = [&] {
        CmdUI ui(2278);
        viewer->RouteUpdate(ui);
        return std::make_pair(ui.IsEnabled(), ui.Check().value_or(0));
    };
    SetViewerOptions(viewer, [](CViewerOptions& o) {
        o.autoCenterWindow = 1;
        o.autoSaveWindowPosition = 1;
    });
    EXPECT_EQ(state(), std::make_pair(false, 0));
    SetViewerOptions(viewer, [](CViewerOptions& o) { o.autoCenterWindow = 0; });
    EXPECT_EQ(state(), std::make_pair(true, 1));

    DWORD size = 0;
    ASSERT_NE(key.QueryValue("ViewerWndPos", nullptr, nullptr, &size), ERROR_SUCCESS);
    ASSERT_TRUE(viewer->RouteCommand(2278));
    EXPECT_EQ(state(), std::make_pair(true, 0));
    EXPECT_EQ(key.QueryValue("ViewerWndPos", nullptr, nullptr, &size), ERROR_SUCCESS);
    key.DeleteValue("ViewerWndPos");

    // A move of the user's saves the placement only while auto-saving.
    viewer->OnUserMove();
    EXPECT_NE(key.QueryValue("ViewerWndPos", nullptr, nullptr, &size), ERROR_SUCCESS);
    ASSERT_TRUE(viewer->RouteCommand(2278));
    key.DeleteValue("ViewerWndPos");
    viewer->GetPictures()->SetAutoSized(true);
    viewer->OnUserMove();
    EXPECT_EQ(key.QueryValue("ViewerWndPos", nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_FALSE(viewer->GetPictures()->IsAutoSized());
}

TEST_F(ViewerWindowTest, AMoveOfTheWindowSystemSavesThePlacementAndTheFramesOwnDoNot)
{
    Viewer* viewer = MakeViewer();
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    DWORD size = 0;
    viewer->move(150, 120);
    uitest::RunPending();
    EXPECT_NE(key.QueryValue("ViewerWndPos", nullptr, nullptr, &size), ERROR_SUCCESS);
    // The window system moves the window (as the user's drag does).
    viewer->windowHandle()->setPosition(QPoint(170, 140));
    uitest::RunPending();
    EXPECT_EQ(key.QueryValue("ViewerWndPos", nullptr, nullptr, &size), ERROR_SUCCESS);
}

TEST_F(ViewerWindowTest, TheUsersSizeEndsTheSizeOfThePictureAndIsSaved)
{
    Viewer* viewer = MakeViewer();
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    viewer->GetPictures()->SetAutoSized(true);
    viewer->windowHandle()->resize(QSize(430, 310));
    uitest::RunPending();
    EXPECT_FALSE(viewer->GetPictures()->IsAutoSized());
    DWORD size = 0;
    EXPECT_EQ(key.QueryValue("ViewerWndPos", nullptr, nullptr, &size), ERROR_SUCCESS);
}

// In full screen the pointer hides a second after its last move and comes back after a move
// of more than 3 pixels; leaving full screen brings it back.
TEST_F(ViewerWindowTest, ThePointerHidesInFullScreenAndWakesOnARealMove)
{
    Viewer* viewer = MakeViewer();
    viewer->OnMouseMoveView(0, 5, 5);
    EXPECT_FALSE(viewer->IsPointerTimerRunning());
    viewer->GetPictures()->SetPlacementRestored(true);
    viewer->SetFullScreen(true);
    viewer->OnMouseMoveView(0, 5, 5);
    EXPECT_TRUE(viewer->IsPointerTimerRunning());
    SetViewerOptions(viewer, [](CViewerOptions& o) { o.blankCursor = 0; });
    viewer->OnMouseMoveView(0, 5, 5);
    EXPECT_FALSE(viewer->IsPointerTimerRunning());

    const QPoint start(300, 300);
    QCursor::setPos(start);
    viewer->HidePointer();
    EXPECT_TRUE(viewer->IsPointerHidden());
    QCursor::setPos(start + QPoint(3, -3));
    viewer->OnMouseMoveView(0, 5, 5);
    EXPECT_TRUE(viewer->IsPointerHidden());
    QCursor::setPos(start + QPoint(0, 4));
    viewer->OnMouseMoveView(0, 5, 5);
    EXPECT_FALSE(viewer->IsPointerHidden());
    viewer->HidePointer();
    viewer->SetFullScreen(false);
    EXPECT_FALSE(viewer->IsPointerHidden());
}

TEST_F(ViewerWindowTest, AMaximisedWindowHasNoSizeGrip)
{
    Viewer* viewer = MakeViewer();
    EXPECT_TRUE(viewer->statusBar()->isSizeGripEnabled());
    viewer->showMaximized();
    uitest::RunPending();
    EXPECT_FALSE(viewer->statusBar()->isSizeGripEnabled());
    viewer->showNormal();
    uitest::RunPending();
    EXPECT_TRUE(viewer->statusBar()->isSizeGripEnabled());
}
