// Showing the current picture: the fitting zoom through the commands, pan lock across a step,
// the first placement, the frame's full screen, always-on-top and size to the picture, the
// frame's size notices, the zoom-to dialog and the rules that enable and check the commands.

#include "ViewerFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace display_test {

namespace {

// Plays the frame: records what the picture area asks of it.
class RecordingHost : public ViewerHost {
public:
    bool IsPaneVisible(UINT paneId) const override { return false; }
    bool IsFullScreen() const override { return fullScreen; }
    void SetFullScreen(bool on) override
    {
        fullScreen = on;
        calls.push_back(on ? "full screen on" : "full screen off");
    }
    bool IsMaximized() const override { return maximized; }
    bool IsMinimized() const override { return minimized; }
    void ShowFrame(int showCmd) override
    {
        shows.push_back(showCmd);
        if (showCmd == SW_RESTORE)
            minimized = false;
    }
    int RestorePlacement() override
    {
        calls.push_back("restore placement");
        return storedShowCmd;
    }
    void SavePlacement() override { calls.push_back("save placement"); }
    void SetAlwaysOnTop(bool on) override { topMost = on; }
    bool GetAvailableArea(bool whole, SIZE* size) const override
    {
        if (!area)
            return false;
        *size = *area;
        return true;
    }
    void SizeWindowToPicture() override { calls.push_back("size to picture"); }
    void ApplyColorProfile(Image* picture) override { profiles.push_back(picture); }
    bool IsPlugInViewActive() const override { return plugInView; }
    void RefreshStatusTexts() override { ++statusRefreshes; }

    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
    bool topMost = false;
    bool plugInView = false;
    int storedShowCmd = SW_SHOW;
    int statusRefreshes = 0;
    std::optional<SIZE> area;
    std::vector<std::string> calls;
    std::vector<int> shows;
    std::vector<Image*> profiles;
};

class DisplayTest : public viewertest::ViewerFixture {
protected:
    void TearDown() override
    {
        // Later tests of this run start from the default options.
        SetViewerOptions([](CViewerOptions& o) { o.SetDefaults(); });
        ViewerFixture::TearDown();
    }

    template <class Change> void SetViewerOptions(Change change)
    {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        change(*o.Get());
    }

    void MakeViewer()
    {
        ViewerFixture::MakeViewer();
        pictures_->SetHost(&host_);
    }

    // Opens the pictures and waits for the first one.
    void Show(const std::vector<std::string>& paths)
    {
        ViewerOpenRequest request;
        request.paths = paths;
        ASSERT_EQ(pictures_->OpenPaths(request), 1);
        ASSERT_TRUE(WaitForLoad());
    }

    double Zoom() const { return pictures_->GetImageView()->GetZoom(); }

    RecordingHost host_;
};

TEST_F(DisplayTest, FitPictureEnlargesOnlyWithAutoZoomAndStaysWithinOneToTenThousandPercent)
{
    struct Case {
        const char* name;
        int picture;
        SIZE area;
        int autoZoom;
        double before;
        double expected;
    };
    const Case cases[] = {
        {"a small picture stays at 100 %", 100, {1000, 800}, 0, 1.0, 1.0},
        {"enlarged with AutoZoom", 100, {1000, 800}, 1, 1.0, 8.0},
        {"an earlier 200 % stays", 100, {1000, 800}, 0, 2.0, 2.0},
        {"never below 1 %", 400, {1, 1}, 0, 1.0, 0.01},
        {"never above 10000 %", 2, {1000, 800}, 1, 1.0, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetViewerOptions([&](CViewerOptions& o) { o.autoZoom = c.autoZoom; });
        MakeViewer();
        Show({Ppm("p.ppm", c.picture, c.picture)});
        host_.area = c.area;
        pictures_->SetZoom(c.before, false);
        ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_FIT_PICTURE));
        EXPECT_DOUBLE_EQ(Zoom(), c.expected);
        EXPECT_EQ(pictures_->GetZoomMode(), kZoomFitPicture);
        WaitForLoad();
        host_.area.reset();
        pictures_.reset();
    }
}

TEST_F(DisplayTest, FitWidthUsesOnlyTheWidthAndLeavesTheHeightToScroll)
{
    SetViewerOptions([](CViewerOptions& o) { o.autoZoom = 1; });
    MakeViewer();
    Show({Ppm("tall.ppm", 100, 400)});
    EXPECT_NEAR(Zoom(), 150.0 / 400, 0.001); // fit picture: the height decides
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_FIT_WIDTH));
    EXPECT_DOUBLE_EQ(Zoom(), 2.0);
    EXPECT_GT(pictures_->GetImageView()->GetScrollLimits().y, 0);
    EXPECT_EQ(pictures_->GetImageView()->GetScrollLimits().x, 0);
    WaitForLoad();
}

TEST_F(DisplayTest, PanLockKeepsTheZoomAndTheScrollPositionAcrossAStep)
{
    for (int panLock : {1, 0}) {
        SCOPED_TRACE(panLock ? "pan lock" : "no pan lock");
        MakeViewer();
        Show({Ppm("a.ppm", 400, 400), Ppm("b.ppm", 400, 400)});
        pictures_->SetZoom(2.0, false);
        ASSERT_TRUE(WaitForLoad());
        POINT origin{100, 125};
        SendMessage(pictures_->GetImageView()->GetImageWindowHandle(), kViewScrollTo, 0,
                    reinterpret_cast<LPARAM>(&origin));
        SetViewerOptions([&](CViewerOptions& o) { o.panLock = panLock; });
        ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
        ASSERT_EQ(pictures_->GetCurrentIndex(), 1);
        if (panLock) {
            EXPECT_DOUBLE_EQ(Zoom(), 2.0);
            EXPECT_EQ(pictures_->GetImageView()->GetOrigin().x, 100);
            EXPECT_EQ(pictures_->GetImageView()->GetOrigin().y, 125);
        } else {
            EXPECT_NEAR(Zoom(), 150.0 / 400, 0.001);
            EXPECT_EQ(pictures_->GetImageView()->GetOrigin().x, 0);
            EXPECT_EQ(pictures_->GetImageView()->GetOrigin().y, 0);
        }
        WaitForLoad();
        pictures_.reset();
        SetViewerOptions([](CViewerOptions& o) { o.panLock = 0; });
    }
}

TEST_F(DisplayTest, TheFittingCommandsClearPanLock)
{
    MakeViewer();
    Show({Ppm("a.ppm", 40, 40)});
    SetViewerOptions([](CViewerOptions& o) { o.panLock = 1; });
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_FIT_HEIGHT));
    LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
    LockHolder<CViewerOptions> o(area);
    EXPECT_EQ(o->panLock, 0);
}

TEST_F(DisplayTest, TheFirstPictureRestoresTheSavedPlacementUnlessTheViewerOpensInFullScreen)
{
    for (int fullScreenMode : {0, 1}) {
        SCOPED_TRACE(fullScreenMode ? "full screen" : "windowed");
        host_ = RecordingHost{};
        SetViewerOptions([&](CViewerOptions& o) { o.fullScreenMode = fullScreenMode; });
        MakeViewer();
        Show({Ppm("a.ppm", 40, 40), Ppm("b.ppm", 40, 40)});
        ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
        WaitForLoad();
        if (fullScreenMode) {
            EXPECT_EQ(host_.calls, std::vector<std::string>{"full screen on"});
            EXPECT_FALSE(pictures_->IsPlacementRestored());
        } else {
            EXPECT_EQ(host_.calls, std::vector<std::string>{"restore placement"}); // once only
            EXPECT_TRUE(pictures_->IsPlacementRestored());
        }
        pictures_.reset();
    }
    SetViewerOptions([](CViewerOptions& o) { o.fullScreenMode = 0; });
}

TEST_F(DisplayTest, TheFrameFollowsTheOptionsWhenAPictureIsShown)
{
    struct Case {
        const char* name;
        int autoSize;
        int alwaysOnTop;
        bool maximized;
        int storedShowCmd;
        std::vector<std::string> calls;
        std::vector<int> shows;
    };
    const Case cases[] = {
        {"shown with the stored command", 0, 1, false, SW_SHOWMAXIMIZED, {"restore placement"}, {SW_SHOWMAXIMIZED}},
        {"sized to the picture", 1, 0, false, SW_SHOW, {"restore placement", "size to picture"}, {}},
        {"a stored maximised window is not sized",
         1,
         0,
         false,
         SW_SHOWMAXIMIZED,
         {"restore placement"},
         {SW_SHOWMAXIMIZED}},
        {"a maximised frame is not sized", 1, 0, true, SW_SHOW, {"restore placement"}, {SW_SHOW}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_ = RecordingHost{};
        host_.maximized = c.maximized;
        host_.minimized = true;
        host_.storedShowCmd = c.storedShowCmd;
        SetViewerOptions([&](CViewerOptions& o) {
            o.autoSizeWindow = c.autoSize;
            o.alwaysOnTop = c.alwaysOnTop;
        });
        MakeViewer();
        Show({Ppm("a.ppm", 40, 40)});
        EXPECT_EQ(host_.calls, c.calls);
        std::vector<int> expectedShows{SW_RESTORE}; // the minimised frame comes back first
        expectedShows.insert(expectedShows.end(), c.shows.begin(), c.shows.end());
        EXPECT_EQ(host_.shows, expectedShows);
        EXPECT_EQ(host_.topMost, c.alwaysOnTop != 0);
        EXPECT_EQ(host_.profiles, std::vector<Image*>{pictures_->GetCurrentImage()});
        pictures_.reset();
    }
    SetViewerOptions([](CViewerOptions& o) {
        o.autoSizeWindow = 0;
        o.alwaysOnTop = 0;
    });
}

TEST_F(DisplayTest, AFullScreenFrameLeavesFullScreenWhenTheOptionSaysSo)
{
    MakeViewer();
    host_.fullScreen = true;
    Show({Ppm("a.ppm", 40, 40)});
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"restore placement", "full screen off"}));
}

TEST_F(DisplayTest, TheFullScreenCommandTogglesTheFrameAndRefitsToTheMonitor)
{
    SetViewerOptions([](CViewerOptions& o) { o.autoZoom = 1; });
    MakeViewer();
    Show({Ppm("a.ppm", 100, 50)});
    EXPECT_DOUBLE_EQ(Zoom(), 2.0);
    host_.calls.clear();
    host_.area = SIZE{800, 600}; // what the frame answers in full screen
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_FULL_SCREEN));
    EXPECT_EQ(host_.calls, std::vector<std::string>{"full screen on"});
    EXPECT_TRUE(pictures_->IsCommandChecked(ID_VIEWER_FULL_SCREEN));
    EXPECT_DOUBLE_EQ(Zoom(), 8.0);
    EXPECT_FALSE(pictures_->IsSysSized());
    host_.area.reset();
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_FULL_SCREEN));
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"full screen on", "full screen off"}));
    EXPECT_DOUBLE_EQ(Zoom(), 2.0);

    pictures_->SetEditMode(true);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_FULL_SCREEN));
    EXPECT_EQ(host_.calls.size(), 2u) << "nothing in the editing mode";
    pictures_->SetEditMode(false);
    WaitForLoad();
}

TEST_F(DisplayTest, ZoomToSetsThePercentageOrAModeAndTheLock)
{
    struct Case {
        const char* name;
        ZoomToChoice answer;
        int startMode;
        double zoom;
        int mode;
    };
    const Case cases[] = {
        {"150 % without the lock is fitted again later", {"150", 5, false}, kZoomFitPicture, 1.5, kZoomFitPicture},
        {"150 % with the lock", {"150", 5, true}, kZoomFitPicture, 1.5, kZoomLock},
        {"0 % changes nothing", {"0", 5, true}, kZoomFitWidth, 0.5, kZoomFitWidth},
        {"text that is no number changes nothing", {"abc", 5, false}, kZoomFitWidth, 0.5, kZoomFitWidth},
        {"far beyond the range stays at 10000 %", {"999999", 5, false}, kZoomFitPicture, 100.0, kZoomFitPicture},
        {"below the range stays at 1 %", {"-40", 5, false}, kZoomFitPicture, 0.01, kZoomFitPicture},
        {"fit height, then locked", {"", 2, true}, kZoomFitPicture, 1.0, kZoomLock},
        {"fit width", {"", 1, false}, kZoomFitPicture, 0.5, kZoomFitWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetViewerOptions([&](CViewerOptions& o) { o.zoomMode = c.startMode; });
        MakeViewer();
        Show({Ppm("wide.ppm", 400, 100)});
        pictures_->zoomAnswer = c.answer;
        const int refreshes = host_.statusRefreshes;
        ASSERT_TRUE(pictures_->IsCommandEnabled(ID_VIEWER_ZOOM_TO));
        ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ZOOM_TO));
        EXPECT_EQ(pictures_->zoomShown.selection, 5);
        EXPECT_DOUBLE_EQ(Zoom(), c.zoom);
        EXPECT_EQ(pictures_->GetZoomMode(), c.mode);
        EXPECT_GT(host_.statusRefreshes, refreshes);
        WaitForLoad();
        pictures_.reset();
    }
    SetViewerOptions([](CViewerOptions& o) { o.zoomMode = kZoomFitPicture; });
}

TEST_F(DisplayTest, ZoomToStartsFromTheCurrentZoomAndLock)
{
    SetViewerOptions([](CViewerOptions& o) { o.zoomMode = kZoomLock; });
    MakeViewer();
    EXPECT_FALSE(pictures_->IsCommandEnabled(ID_VIEWER_ZOOM_TO)) << "no picture";
    Show({Ppm("a.ppm", 40, 40)});
    pictures_->SetZoom(2.5, false);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_ZOOM_TO)); // cancelled
    EXPECT_EQ(pictures_->zoomShown.percentText, "250");
    EXPECT_TRUE(pictures_->zoomShown.lock);
    EXPECT_EQ(pictures_->GetZoomMode(), kZoomLock);
    EXPECT_DOUBLE_EQ(Zoom(), 2.5);
    WaitForLoad();
    pictures_.reset();
    SetViewerOptions([](CViewerOptions& o) { o.zoomMode = kZoomFitPicture; });
}

TEST_F(DisplayTest, TheCommandsAreEnabledAndCheckedByTheModeAndThePlugInView)
{
    MakeViewer();
    Show({Ppm("a.ppm", 40, 40)});
    const UINT fits[] = {ID_VIEWER_FIT_WIDTH, ID_VIEWER_FIT_HEIGHT, ID_VIEWER_FIT_PICTURE};
    const int modes[] = {kZoomFitWidth, kZoomFitHeight, kZoomFitPicture};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pictures_->RunCommand(fits[i]));
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(pictures_->IsCommandChecked(fits[j]), i == j) << fits[j] << " after " << fits[i];
        EXPECT_EQ(pictures_->GetZoomMode(), modes[i]);
    }
    EXPECT_TRUE(pictures_->IsCommandEnabled(ID_VIEWER_ZOOM_TO));
    EXPECT_FALSE(pictures_->IsCommandChecked(ID_VIEWER_FULL_SCREEN));
    host_.plugInView = true;
    for (UINT id : fits)
        EXPECT_FALSE(pictures_->IsCommandEnabled(id)) << id;
    EXPECT_FALSE(pictures_->IsCommandEnabled(ID_VIEWER_ZOOM_TO));
    EXPECT_TRUE(pictures_->IsCommandEnabled(ID_VIEWER_FULL_SCREEN));
    WaitForLoad();
}

TEST_F(DisplayTest, AFittingCommandSizesTheFrameOnlyWhenItMay)
{
    struct Case {
        const char* name;
        int autoSize;
        bool maximized;
        bool fullScreen;
        bool sized;
    };
    const Case cases[] = {
        {"auto size", 1, false, false, true},
        {"no auto size", 0, false, false, false},
        {"maximised", 1, true, false, false},
        {"full screen", 1, false, true, false},
    };
    MakeViewer();
    Show({Ppm("a.ppm", 40, 40)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetViewerOptions([&](CViewerOptions& o) { o.autoSizeWindow = c.autoSize; });
        host_.calls.clear();
        host_.maximized = c.maximized;
        host_.fullScreen = c.fullScreen;
        pictures_->SetSysSized(true);
        ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_FIT_PICTURE));
        EXPECT_EQ(host_.calls == std::vector<std::string>{"size to picture"}, c.sized);
        EXPECT_FALSE(pictures_->IsSysSized());
    }
    SetViewerOptions([](CViewerOptions& o) { o.autoSizeWindow = 0; });
}

TEST_F(DisplayTest, ASizeFromTheSystemSavesThePlacementAndRefits)
{
    SetViewerOptions([](CViewerOptions& o) { o.autoZoom = 1; });
    MakeViewer();
    Show({Ppm("a.ppm", 100, 50)});
    host_.calls.clear();
    host_.area = SIZE{400, 300};

    pictures_->SetSysSized(true);
    pictures_->OnFrameSize(SIZE_MINIMIZED);
    EXPECT_TRUE(host_.calls.empty()) << "a minimised frame keeps its placement";

    pictures_->OnFrameSize(SIZE_MAXIMIZED);
    EXPECT_EQ(host_.calls, std::vector<std::string>{"save placement"});
    EXPECT_DOUBLE_EQ(Zoom(), 4.0);
    EXPECT_FALSE(pictures_->IsSysSized());

    host_.calls.clear();
    pictures_->OnFrameSize(SIZE_RESTORED);
    EXPECT_TRUE(host_.calls.empty()) << "without sysSized the size is the user's";

    SetViewerOptions([](CViewerOptions& o) { o.autoSaveWindowPosition = 0; });
    pictures_->SetSysSized(true);
    pictures_->OnFrameSize(SIZE_RESTORED);
    EXPECT_TRUE(host_.calls.empty());

    // A display change while the frame was hidden: full screen is entered again once restored.
    host_.fullScreen = true;
    pictures_->SetFullScreenRefitPending(true);
    pictures_->OnFrameSize(SIZE_RESTORED);
    EXPECT_EQ(host_.calls, std::vector<std::string>{"full screen on"});
    EXPECT_FALSE(pictures_->IsFullScreenRefitPending());
    SetViewerOptions([](CViewerOptions& o) {
        o.autoSaveWindowPosition = 1;
        o.autoZoom = 0;
    });
    WaitForLoad();
}

} // namespace

} // namespace display_test
