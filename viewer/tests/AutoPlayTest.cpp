// Auto-play driven by a scripted clock: the test plays the frame's timers, calling the picture
// area's timer handler itself, and checks what is shown and which timers are armed.

#include "ViewerFixture.h"

#include "platform/base/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

// The frame's timers as the picture area arms and kills them.
class TimerHost : public ViewerHost {
public:
    std::map<UINT, UINT> running; // id -> interval
    int captionBuilds = 0;
    std::function<void()> onFlip;

    void SetViewerTimer(UINT id, UINT elapseMs) override { running[id] = elapseMs; }
    void KillViewerTimer(UINT id) override { running.erase(id); }
    void ShowCaptionAndDate() override { ++captionBuilds; }
    void FlipNow() override
    {
        if (onFlip)
            onFlip();
    }
    bool IsRunning(UINT id) const { return running.count(id) != 0; }
};

class AutoPlay : public viewertest::ViewerFixture {
protected:
    void MakeViewer()
    {
        ViewerFixture::MakeViewer();
        pictures_->SetHost(&host_);
        host_.onFlip = [this] { pictures_->FlipAutoPlay(); };
    }

    std::vector<std::string> Pictures(int count)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(Ppm("p" + std::to_string(i) + ".ppm", 8, 8));
        return paths;
    }

    // One tick of the flip timer once the shown picture has loaded and the next one is read
    // ahead.
    void Tick()
    {
        ASSERT_TRUE(WaitForLoad());
        if (pictures_->GetReadAheadImage()) {
            ASSERT_TRUE(IdleUntilReadAhead());
        }
        ASSERT_TRUE(host_.IsRunning(kAutoPlayTimer));
        pictures_->OnTimer(kAutoPlayTimer);
    }

    TimerHost host_;
};

TEST_F(AutoPlay, FlipsForwardEveryDelayAndStopsAtTheEndWithoutWrap)
{
    SetViewerOptions([](CViewerOptions* o) {
        o->ssFlipDelay = 1000;
        o->ssWrap = 0;
    });
    MakeViewer();
    ASSERT_EQ(Open(Pictures(3), 0), 1);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->IsCommandEnabled(ID_VIEWER_AUTO_PLAY));
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_AUTO_PLAY));
    EXPECT_TRUE(pictures_->IsAutoPlayRunning());
    EXPECT_EQ(host_.running[kAutoPlayTimer], 1000u);
    Tick();
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
    Tick();
    EXPECT_EQ(pictures_->GetCurrentIndex(), 2);
    EXPECT_FALSE(pictures_->IsAutoPlayRunning()); // the end of a sequence that does not wrap
    EXPECT_FALSE(host_.IsRunning(kAutoPlayTimer));
}

TEST_F(AutoPlay, ATickWhilePausedOrLoadingDoesNothingAndTheTimerGoesOn)
{
    MakeViewer();
    ASSERT_EQ(Open(Pictures(2), 0), 1);
    ASSERT_TRUE(WaitForLoad());
    pictures_->StartAutoPlay();
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_PAUSE_AUTO_PLAY));
    pictures_->OnTimer(kAutoPlayTimer);
    EXPECT_EQ(pictures_->GetCurrentIndex(), 0);
    EXPECT_TRUE(host_.IsRunning(kAutoPlayTimer));
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_RESUME_AUTO_PLAY));
    Tick();
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
}

TEST_F(AutoPlay, ASinglePictureOfSeveralPagesCyclesItsPages)
{
    MakeViewer();
    ASSERT_EQ(Open({Scripted("three.lvs", "w=8 h=6 pages=3")}, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->CanAutoPlay() || pictures_->GetCount() == 1);
    pictures_->StartAutoPlay();
    std::vector<int> pages;
    for (int i = 0; i < 4; ++i) {
        Tick();
        pages.push_back(pictures_->GetImageView()->GetShownPage());
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_TRUE(pictures_->IsAutoPlayRunning());
}

TEST_F(AutoPlay, SpaceMovesOnAtOnceAndRestartsTheDelayWhileNavigationStops)
{
    MakeViewer();
    ASSERT_EQ(Open(Pictures(4), 0), 1);
    ASSERT_TRUE(WaitForLoad());
    pictures_->StartAutoPlay();
    host_.running.clear();
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_AUTO_NEXT));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
    EXPECT_TRUE(host_.IsRunning(kAutoPlayTimer)); // armed again for a full delay
    EXPECT_TRUE(pictures_->IsAutoPlayRunning());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_AUTO_PREVIOUS));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 0);
    for (UINT id : {ID_VIEWER_LAST, ID_VIEWER_FIRST, ID_VIEWER_NEXT, ID_VIEWER_PREVIOUS}) {
        ASSERT_TRUE(WaitForLoad());
        pictures_->StartAutoPlay();
        ASSERT_TRUE(pictures_->RunCommand(id));
        EXPECT_FALSE(pictures_->IsAutoPlayRunning()) << id;
        EXPECT_FALSE(host_.IsRunning(kAutoPlayTimer)) << id;
    }
}

TEST_F(AutoPlay, StepsWithoutAutoPlayArmNoTimer)
{
    MakeViewer();
    ASSERT_EQ(Open(Pictures(3), 0), 1);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_AUTO_NEXT));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
    EXPECT_FALSE(host_.IsRunning(kAutoPlayTimer));
}

TEST_F(AutoPlay, RandomWithoutWrapEndsWithTheShuffleAndANewStartShufflesAgain)
{
    SetViewerOptions([](CViewerOptions* o) {
        o->ssSequenceMode = 2;
        o->ssWrap = 0;
    });
    MakeViewer();
    const int n = 5;
    ASSERT_EQ(Open(Pictures(n), 0), 1);
    ASSERT_TRUE(WaitForLoad());
    pictures_->StartAutoPlay();
    const std::vector<int> order = pictures_->GetRandomOrder();
    ASSERT_EQ(order.size(), static_cast<std::size_t>(n));
    // Step to the last of the shuffle.
    pictures_->ShowPicture(order.back(), false);
    ASSERT_TRUE(WaitForLoad());
    ASSERT_TRUE(pictures_->RunCommand(ID_VIEWER_AUTO_NEXT));
    EXPECT_EQ(pictures_->GetCurrentIndex(), order.back()); // Space does nothing there
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 8; ++i) {
        pictures_->StopAutoPlay();
        pictures_->StartAutoPlay();
        orders.insert(pictures_->GetRandomOrder());
        pictures_->ShowPicture(pictures_->GetRandomOrder().back(), false);
        ASSERT_TRUE(WaitForLoad());
    }
    EXPECT_GT(orders.size(), 1u); // each start at the end shuffled again
}

TEST_F(AutoPlay, AWaitingFlipFollowsTheReadAheadPictureWhenItCompletes)
{
    SetViewerOptions([](CViewerOptions* o) { o->autoFlipReady = 1; });
    MakeViewer();
    const std::vector<std::string> paths = {Ppm("small.ppm", 8, 8), Ppm("large.ppm", 1200, 900)};
    ASSERT_EQ(Open(paths, 0), 1);
    ASSERT_TRUE(WaitForLoad());
    pictures_->StartAutoPlay();
    Image* ahead = pictures_->GetReadAheadImage();
    ASSERT_NE(ahead, nullptr);
    if (ahead->IsPageReady(-1) && !ahead->HasRenderer())
        GTEST_SKIP() << "the read-ahead picture completed before the tick";
    pictures_->OnTimer(kAutoPlayTimer);
    EXPECT_TRUE(pictures_->IsFlipPending());
    EXPECT_FALSE(host_.IsRunning(kAutoPlayTimer));
    EXPECT_EQ(pictures_->GetCurrentIndex(), 0);
    ASSERT_TRUE(IdleUntilReadAhead());
    pictures_->OnIdle(true);
    EXPECT_EQ(pictures_->GetCurrentIndex(), 1);
    EXPECT_FALSE(pictures_->IsFlipPending());
}

TEST_F(AutoPlay, TheCaptionTimerIsOneShot)
{
    MakeViewer();
    ASSERT_EQ(Open(Pictures(1), 0), 1);
    ASSERT_TRUE(WaitForLoad());
    host_.running[kCaptionTimer] = 300;
    pictures_->OnTimer(kCaptionTimer);
    EXPECT_FALSE(host_.IsRunning(kCaptionTimer));
    EXPECT_EQ(host_.captionBuilds, 1);
    pictures_->OnTimer(12345); // not the viewer's
    EXPECT_EQ(host_.captionBuilds, 1);
}

TEST(StatusDate, LabelsTheChosenDateAndSaysWhenItIsMissing)
{
    const FILETIME none{};
    EXPECT_EQ(StatusDateText(0, none), "修改日期: N/A");
    EXPECT_EQ(StatusDateText(1, none), "創建日期: N/A");
    EXPECT_EQ(StatusDateText(2, none), "訪問日期: N/A");
    EXPECT_EQ(StatusDateText(3, none), "資料庫日期: N/A");
    EXPECT_EQ(StatusDateText(4, none), "Exif 日期: N/A");
    EXPECT_EQ(StatusDateText(5, none), "");
    const std::string dated = StatusDateText(0, U64ToFileTime(133000000000000000ULL));
    EXPECT_EQ(dated.rfind("修改日期: ", 0), 0u);
    EXPECT_EQ(dated.find("N/A"), std::string::npos);
}

} // namespace
