// What reaches the viewer between commands: the load-complete notice, the watched folder's
// entries and idle time (held-key scrolling, the read-ahead picture and the flip that waits
// for it), on pictures decoded by the Netpbm decoder.

#include "ViewerFixture.h"
#include "plugins/host/testing/HeldScriptStep.h"
#include "viewer/VImageView.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>


#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <unistd.h>

namespace notices_test {

namespace {

// The frame as the picture area sees it, writing down what it is asked.
class RecordingHost : public ViewerHost {
public:
    bool catalogue = true;
    std::set<UINT> visiblePanes;
    std::vector<std::pair<int, std::string>> hints;
    std::vector<std::string> calls;
    int statusRefreshes = 0;
    int flips = 0;
    int progressShown = -1;
    std::function<void()> onFlip;

    void RefreshStatusTexts() override { ++statusRefreshes; }
    bool ShowLoadProgressBar(int progress) override
    {
        progressShown = progress;
        return true;
    }
    bool IsPaneVisible(UINT paneId) const override { return visiblePanes.count(paneId) != 0; }
    bool ConnectCatalogue() override
    {
        calls.push_back("catalogue");
        return catalogue;
    }
    void NotifyObservers(void* hint) override
    {
        const auto* record = static_cast<const CurrentPictureHint*>(hint);
        hints.emplace_back(record->code, record->entry ? record->entry : "");
    }
    void ShowHistogramOf(Image* image) override { calls.push_back(image ? "histogram" : "histogram of nothing"); }
    void RefreshMagnifier(Image* image) override { calls.push_back(image ? "magnifier" : "magnifier of nothing"); }
    void SetViewerTimer(UINT id, UINT elapseMs) override
    {
        calls.push_back("timer " + std::to_string(id) + " " + std::to_string(elapseMs));
    }
    void KillViewerTimer(UINT id) override { calls.push_back("kill " + std::to_string(id)); }
    void FlipNow() override
    {
        ++flips;
        if (onFlip)
            onFlip();
    }

    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
};

class Notices : public viewertest::ViewerFixture {
protected:
    void MakeViewer()
    {
        ViewerFixture::MakeViewer();
        pictures_->SetHost(&host_);
    }

    void Notice(const std::vector<std::string>& entries) { pictures_->OnFolderEntries(&entries); }

    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(frame_.get(), &event);
    }

    RecordingHost host_;
};

// ---- Load complete ------------------------------------------------------------------------------

TEST_F(Notices, AFinishedLoadTellsTheObserversAndStartsTheCaptionTimerOnce)
{
    host_.visiblePanes = {kNavigatorPaneId, kHistogramPaneId};
    MakeViewer();
    const std::string a = Ppm("a.ppm", 16, 16), b = Ppm("b.ppm", 16, 16);
    Open({a, b}, 0);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_EQ(host_.hints.size(), 1u);
    EXPECT_EQ(host_.hints[0], std::make_pair(11, a));
    pictures_->SetMagnifierRefreshPending();
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    ASSERT_TRUE(WaitForLoad());
    ASSERT_EQ(host_.hints.size(), 2u);
    EXPECT_EQ(host_.hints[1], std::make_pair(11, b));
    EXPECT_EQ(host_.Count("timer 104 300"), 1);
    EXPECT_EQ(host_.Count("timer 68547 100"), 2);
    EXPECT_EQ(host_.Count("histogram"), 2);
    EXPECT_EQ(host_.Count("magnifier"), 1);      // only when asked for
    EXPECT_EQ(host_.Count("timer 100 2000"), 0); // no auto-play
}

TEST_F(Notices, WithoutTheCatalogueALoadRefreshesTheStatusAndStops)
{
    host_.catalogue = false;
    host_.visiblePanes = {kNavigatorPaneId};
    MakeViewer();
    Open({Ppm("a.ppm", 16, 16)}, 0);
    ASSERT_TRUE(WaitForLoad());
    EXPECT_GE(host_.statusRefreshes, 1);
    EXPECT_EQ(host_.Count("catalogue"), 1);
    EXPECT_TRUE(host_.hints.empty());
    EXPECT_EQ(host_.Count("timer 104 300"), 0);
    EXPECT_EQ(host_.Count("timer 68547 100"), 0);
}

TEST_F(Notices, TheAutoPlayDelayCountsFromTheFinishedLoad)
{
    SetViewerOptions([](CViewerOptions* o) { o->ssFlipDelay = 750; });
    MakeViewer();
    pictures_->StartAutoPlay();
    EXPECT_EQ(host_.Count("timer 100 750"), 1);
    // Appended: an open that replaces the list stops auto-play.
    host_.calls.clear();
    Open({Ppm("a.ppm", 16, 16)}, 0, 0, 1);
    ASSERT_TRUE(WaitForLoad());
    // A decode that ends before the display step is done arms the timer there as well; what
    // counts is that the last arming comes with the completed load (which then asks for the
    // catalogue).
    const auto last = std::find(host_.calls.rbegin(), host_.calls.rend(), "timer 100 750");
    ASSERT_NE(last, host_.calls.rend());
    EXPECT_NE(std::find(host_.calls.rbegin(), last, "catalogue"), last);
}

TEST_F(Notices, PanLockKeepsThePointAtTheCentreFromOnePictureToTheNext)
{
    SetViewerOptions([](CViewerOptions* o) {
        o->panLock = 1;
        o->zoomMode = kZoomActualSize;
    });
    MakeViewer();
    const std::string a = Ppm("a.ppm", 400, 300), b = Ppm("b.ppm", 800, 600);
    Open({a, b}, 0);
    ASSERT_TRUE(WaitForLoad());
    ImageView* view = pictures_->GetImageView();
    view->ScrollBy(100 - view->GetOrigin().x, 80 - view->GetOrigin().y);
    ASSERT_EQ(view->GetOrigin().x, 100);
    ASSERT_EQ(view->GetOrigin().y, 80);
    // The centre (200, 155) of 400 x 300 is the point (400, 310) of 800 x 600.
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_NEXT));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(view->GetOrigin().x, 300);
    EXPECT_EQ(view->GetOrigin().y, 235);
}

// ---- While the picture loads --------------------------------------------------------------------

// While the view's decode thread holds the current picture (here standing still inside its
// decoder), the viewer reads of the picture only what the thread lets it: the status names no
// failure and no load time, the load pane shows the progress the last portion reported, the
// pixel information knows only the rows decoded, a tick of auto-play does not flip, and the
// notice of a load that the held one overtook leaves the finished picture's panes to the held
// load's own notice.
TEST_F(Notices, WhileTheViewsThreadHoldsThePictureTheViewerReadsOnlyWhatTheLoadReported)
{
    plugintest::HeldScriptStep held((std::filesystem::path(plugIns_.path()) / "IDP_Script.zpm").string());
    ASSERT_TRUE(held.IsSet());
    host_.visiblePanes = {kHistogramPaneId};
    MakeViewer();
    // Slow rows, so that portions before the held step have been reported.
    Open({Scripted("slow.lvs", "w=40 h=30 delay=30 hold=11"), Ppm("b.ppm", 16, 16)}, 0);
    ASSERT_TRUE(held.entered.WaitFor(1));
    VImageView* view = pictures_->GetImageView();
    ASSERT_TRUE(view->IsLoading());

    const int progress = view->GetLoadProgress();
    EXPECT_GT(progress, 0);
    EXPECT_LT(progress, 10000);
    pictures_->ShowLoadProgress();
    EXPECT_EQ(host_.progressShown, progress);
    EXPECT_FALSE(pictures_->CurrentPictureFailed());
    EXPECT_FALSE(pictures_->BuildStatusTexts().loadTimeShown);
    // The scripted pixel (x, y) is red xy + 11, green 23y, blue 37x; the rows come from the top.
    COLORREF colour = 0;
    EXPECT_TRUE(view->GetPixelColour(3, 0, &colour));
    EXPECT_EQ(colour, RGB(11, 0, 111));
    EXPECT_FALSE(view->GetPixelColour(3, 29, &colour));

    pictures_->StartAutoPlay();
    pictures_->FlipAutoPlay();
    EXPECT_EQ(pictures_->GetCurrentIndex(), 0);
    pictures_->StopAutoPlay();

    host_.calls.clear();
    pictures_->OnLoadComplete();
    EXPECT_EQ(host_.Count("histogram"), 0);
    EXPECT_TRUE(pictures_->failures.empty());

    held.release.Open();
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(host_.Count("histogram"), 1);
    EXPECT_TRUE(pictures_->BuildStatusTexts().loadTimeShown);
    EXPECT_TRUE(view->GetPixelColour(3, 29, &colour));
    EXPECT_EQ(colour, RGB(98, 155, 111));
}

// ---- Folder notice ------------------------------------------------------------------------------

TEST_F(Notices, ANoticeOfListedFilesOnlyRefreshesTheStatus)
{
    MakeViewer();
    const std::string a = Ppm("a.ppm", 16, 16), b = Ppm("b.ppm", 16, 16), c = Ppm("c.ppm", 16, 16);
    Open({a, b, c}, 1);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(IdleUntilReadAhead());
    Image* current = pictures_->GetCurrentImage();
    Image* ahead = pictures_->GetReadAheadImage();
    const int opens = pictures_->opens;
    const int refreshes = host_.statusRefreshes;
    Notice({c, a, b});
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
    EXPECT_EQ(pictures_->GetCurrentImage(), current);
    EXPECT_EQ(pictures_->GetReadAheadImage(), ahead); // its neighbours stay ready
    EXPECT_EQ(pictures_->opens, opens);
    EXPECT_EQ(host_.statusRefreshes, refreshes + 1);
    pictures_->OnFolderEntries(nullptr);
    EXPECT_EQ(host_.statusRefreshes, refreshes + 1);
}

TEST_F(Notices, AFileStillBeingWrittenWaitsForALaterNotice)
{
    for (const int ignoreOpen : {1, 0}) {
        SCOPED_TRACE(ignoreOpen);
        MakeViewer();
        pictures_->GetSyncSwitches().ignoreOpenFiles = ignoreOpen;
        const std::string a = Ppm("a.ppm", 16, 16);
        Open({a}, 0);
        ASSERT_TRUE(WaitForLoad());
        const std::string copying = Ppm("copying" + std::to_string(ignoreOpen) + ".ppm", 16, 16);
        const int writer = open(copying.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(writer, 0);
        Notice({a, copying});
        EXPECT_EQ(pictures_->GetCount(), ignoreOpen ? 1 : 2);
        close(writer);
        Notice({a, copying});
        EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{a, copying}));
        EXPECT_EQ(pictures_->GetCurrentPath(), copying);
        ASSERT_TRUE(WaitForLoad());
        std::filesystem::remove(copying);
    }
}

TEST_F(Notices, WithoutShowingAtOnceNewFilesAreAppendedUnlessTheListWasEmpty)
{
    MakeViewer();
    pictures_->GetSyncSwitches() = SyncSwitches{0, 1, 0};
    const std::string b = Ppm("b.ppm", 16, 16), a = Ppm("a.ppm", 16, 16);
    // An empty list shows the first new file.
    Notice({b, a});
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{b, a}));
    EXPECT_EQ(pictures_->GetCurrentPath(), b);
    ASSERT_TRUE(WaitForLoad());
    Image* current = pictures_->GetCurrentImage();
    const std::string d = Ppm("d.ppm", 16, 16), c = Ppm("c.ppm", 16, 16);
    Notice({a, b, d, c});
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{b, a, d, c}));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 0);
    EXPECT_EQ(pictures_->GetCurrentImage(), current);
    EXPECT_EQ(pictures_->GetReadAheadIndex(), -1); // the neighbours changed
}

TEST_F(Notices, SortedByNameTheFirstNewFileIsShownInItsPlace)
{
    MakeViewer();
    const std::string b = Ppm("b.ppm", 16, 16), d = Ppm("d.ppm", 16, 16);
    Open({d, b}, 0);
    ASSERT_TRUE(WaitForLoad());
    const std::string c = Ppm("c.ppm", 16, 16), a = Ppm("A.ppm", 16, 16);
    Notice({c, a, b, d});
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{a, b, c, d}));
    EXPECT_EQ(pictures_->GetCurrentPath(), c);
    ASSERT_TRUE(WaitForLoad());
}

TEST_F(Notices, SortedWithoutShowingTheSlotsFollowTheirPictures)
{
    MakeViewer();
    pictures_->GetSyncSwitches().showNewImmediately = 0;
    const std::string b = Ppm("b.ppm", 16, 16), d = Ppm("d.ppm", 16, 16);
    Open({d, b}, 0);
    ASSERT_TRUE(WaitForLoad());
    Image* current = pictures_->GetCurrentImage();
    const std::string c = Ppm("c.ppm", 16, 16);
    Notice({b, c, d});
    EXPECT_EQ(pictures_->GetPictures(), (std::vector<std::string>{b, c, d}));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 2);
    EXPECT_EQ(pictures_->GetCurrentImage(), current);
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_PREVIOUS));
    EXPECT_EQ(pictures_->GetCurrentPath(), c);
    ASSERT_TRUE(WaitForLoad());
}

TEST_F(Notices, ACurrentFileDeletedOutsideGivesWayToItsNeighbour)
{
    struct Case {
        const char* name;
        int current;
        std::vector<int> deleted;
        std::vector<int> left;
        int shown;
    };
    const Case cases[] = {
        {"the next one moves up", 1, {1}, {0, 2, 3}, 2},
        {"the last gives way to the one before", 3, {3}, {0, 1, 2}, 2},
        {"a gone neighbour is passed over", 3, {2, 3}, {0, 1}, 1},
        {"the read-ahead picture goes with its file", 1, {1, 2}, {0, 3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeViewer();
        std::vector<std::string> paths;
        for (int i = 0; i < 4; ++i)
            paths.push_back(Ppm(std::string(c.name) + std::to_string(i) + ".ppm", 16, 16));
        Open(paths, c.current);
        ASSERT_TRUE(WaitForLoad());
        for (int i : c.deleted)
            std::filesystem::remove(paths[static_cast<std::size_t>(i)]);
        Notice({});
        std::vector<std::string> left;
        for (int i : c.left)
            left.push_back(paths[static_cast<std::size_t>(i)]);
        EXPECT_EQ(pictures_->GetPictures(), left);
        EXPECT_EQ(pictures_->GetCurrentPath(), paths[static_cast<std::size_t>(c.shown)]);
        ASSERT_TRUE(WaitForLoad());
        EXPECT_TRUE(pictures_->failures.empty());
        for (const std::string& path : paths)
            std::filesystem::remove(path);
    }
}

TEST_F(Notices, AutoPlayPausesForTheNoticeAndGoesOn)
{
    MakeViewer();
    const std::string a = Ppm("a.ppm", 16, 16);
    Open({a}, 0);
    ASSERT_TRUE(WaitForLoad());
    pictures_->StartAutoPlay();
    pictures_->SetFlipPending(true);
    host_.calls.clear();
    Notice({a});
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"kill 100", "timer 100 2000"}));
    EXPECT_TRUE(pictures_->IsAutoPlayRunning());
    EXPECT_FALSE(pictures_->IsFlipPending());
}

// ---- Idle time ----------------------------------------------------------------------------------

TEST_F(Notices, TheReadAheadPictureIsDecodedInSlicesAndTheWaitingFlipFollowsItsLastSlice)
{
    MakeViewer();
    const std::string a = Ppm("a.ppm", 16, 16), big = Ppm("big.ppm", 3000, 3000);
    Open({a, big}, 0);
    ASSERT_TRUE(WaitForLoad());
    Image* ahead = pictures_->GetReadAheadImage();
    ASSERT_NE(ahead, nullptr);
    pictures_->SetFlipPending(true);
    int flipsAtCompletion = -1;
    host_.onFlip = [&] { flipsAtCompletion = ahead->IsPageReady(-1) ? 1 : 0; };

    EXPECT_FALSE(pictures_->OnIdle(false)); // hidden: nothing decoded
    EXPECT_EQ(ahead->GetProgress(), 0);
    int slices = 0;
    while (pictures_->OnIdle(true)) {
        ++slices;
        ASSERT_LT(slices, 10000);
        EXPECT_EQ(host_.flips, 0) << "the flip waits for the whole picture";
    }
    EXPECT_GE(slices, 1) << "one idle call decoded the whole picture";
    EXPECT_TRUE(ahead->IsPageReady(-1));
    EXPECT_EQ(host_.flips, 1);
    EXPECT_EQ(flipsAtCompletion, 1);
    EXPECT_FALSE(pictures_->IsFlipPending());
}

TEST_F(Notices, TheHeldKeyStepGrowsWithTheWindowAndTheTimeBetweenSteps)
{
    struct Case {
        int width, height, interval;
        bool shift, ctrl;
        LONG cx, cy;
    };
    const Case cases[] = {
        {1000, 500, 50, false, false, 101, 51},
        {1000, 500, 100, false, false, 202, 102}, // twice the time, twice the way
        {1000, 500, 50, false, true, 404, 204},
        {1000, 500, 50, true, false, 6, 3},
        {100, 100, 2, true, false, 1, 1}, // at least a pixel
        {5000, 5000, 500, false, true, 1000, 1000},
        {100, 100, 0, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        const SIZE step = HeldKeyScrollStep(c.width, c.height, c.interval, c.shift, c.ctrl);
        EXPECT_EQ(step.cx, c.cx) << c.width << "x" << c.height << " " << c.interval;
        EXPECT_EQ(step.cy, c.cy) << c.width << "x" << c.height << " " << c.interval;
    }
}

TEST_F(Notices, AHeldArrowScrollsFromIdleTimeUntilReleased)
{
    SetViewerOptions([](CViewerOptions* o) { o->zoomMode = kZoomActualSize; });
    MakeViewer();
    Open({Ppm("wide.ppm", 2000, 1000)}, 0);
    ASSERT_TRUE(WaitForLoad());
    ImageView* view = pictures_->GetImageView();
    ASSERT_EQ(view->GetOrigin().x, 0);
    EXPECT_FALSE(pictures_->OnIdle(true));
    // The scroll follows the clock: the test's own, moved by hand.
    auto clock = std::make_shared<std::int64_t>(1000);
    std::int64_t& now = *clock;
    pictures_->SetScrollClock([clock] { return *clock; });

    Key(QEvent::KeyPress, Qt::Key_Right);
    EXPECT_TRUE(pictures_->OnIdle(true));
    const LONG first = view->GetOrigin().x;
    EXPECT_GT(first, 0);
    now += 2;
    EXPECT_TRUE(pictures_->OnIdle(true));
    EXPECT_GT(view->GetOrigin().x, first);
    // An idle loop that spins faster than the clock moves about a pixel a millisecond (the
    // average interval stays near one), not a pixel a call.
    const LONG before = view->GetOrigin().x;
    const std::int64_t started = now;
    for (int i = 0; i < 20000; ++i) {
        if (i % 5000 == 0)
            ++now;
        pictures_->OnIdle(true);
    }
    const std::int64_t elapsed = now - started;
    EXPECT_LE(view->GetOrigin().x - before, 2 * (elapsed + 2));
    Key(QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_FALSE(pictures_->OnIdle(true));
    const LONG stopped = view->GetOrigin().x;
    pictures_->OnIdle(true);
    EXPECT_EQ(view->GetOrigin().x, stopped);

    // Keypad 2 scrolls down; a deactivated frame forgets the held key.
    Key(QEvent::KeyPress, Qt::Key_2, Qt::KeypadModifier);
    EXPECT_TRUE(pictures_->OnIdle(true));
    EXPECT_GT(view->GetOrigin().y, 0);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(frame_.get(), &deactivate);
    EXPECT_FALSE(pictures_->IsScrolling());

    // The digit row is not the keypad, and Alt with an arrow is a command.
    Key(QEvent::KeyPress, Qt::Key_2);
    Key(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
    EXPECT_FALSE(pictures_->IsScrolling());
}

} // namespace

} // namespace notices_test
