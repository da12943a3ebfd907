// The show's sequence on a clock stepped by hand: steps and delays, the frames of a change, the
// end of a show that does not repeat, keys during a change and during display, pausing, long
// delays, resizing and indices outside the lists.

#include "slideshow/tests/SlideShowFixture.h"

#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>

namespace slideshowtest {
namespace {

int Channel(QColor c, int i)
{
    return i == 0 ? c.red() : i == 1 ? c.green() : c.blue();
}

TEST(SlideShowConfiguration, StepsAndDelayKeepTheirLimits)
{
    uitest::TestApplication();
    struct Case {
        int steps;
        DWORD delay;
        int wantSteps;
        DWORD wantDelay;
    } cases[] = {{2, 3000, 3, 3000}, {30, 3000, 25, 3000}, {10, 500, 10, 550}, {25, 100, 25, 1300}, {3, 0, 3, 200}};
    for (const Case& c : cases) {
        CSlideShow show(std::make_unique<ManualTimers>());
        show.SetTransitionSteps(c.steps);
        show.SetDelay(c.delay);
        EXPECT_EQ(show.GetTransitionSteps(), c.wantSteps) << c.steps;
        EXPECT_EQ(show.GetDelay(), c.wantDelay) << c.steps << " " << c.delay;
    }
    CSlideShow show(std::make_unique<ManualTimers>());
    EXPECT_EQ(show.AddSlide(nullptr), 0);
    std::vector<std::string> names;
    show.GetTransitionNames(&names);
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[2], "淡入淡出");
    EXPECT_TRUE(CSlideShow::IsDirectXAvailable());
}

TEST_F(SlideShowTest, AChangeShowsTenFramesOnePerTickThenTheNextSlide)
{
    MakeShow(3, 10, 550);
    StartShow();
    // 550 ms less the change's 550 ms: the delay ends at once, and the change starts as soon as
    // its frames are drawn.
    EXPECT_EQ(ShownSlide(), 0);
    EXPECT_TRUE(show_->GetState().framesReady);
    const QColor a = SlideColour(0), b = SlideColour(1);
    ASSERT_TRUE(timers_->IsRunning(kFrameTimer));
    EXPECT_EQ(timers_->Period(kFrameTimer), 50u);
    for (int i = 1; i <= 10; ++i) {
        timers_->Advance(50);
        const QColor shown = ShownColour();
        for (int c = 0; c < 3; ++c) {
            const double want = Channel(a, c) + (Channel(b, c) - Channel(a, c)) * double(i) / 11.0;
            EXPECT_NEAR(Channel(shown, c), want, 1.0) << "frame " << i << " channel " << c;
        }
        EXPECT_EQ(show_->GetState().current, 0) << "one frame per tick, frame " << i;
    }
    timers_->Advance(50);
    EXPECT_EQ(ShownSlide(), 1);
    EXPECT_EQ(show_->GetState().current, 1);
    // Slide 1's time is all change too: its change to slide 2 begins at once.
    EXPECT_EQ(show_->GetState().frameIndex, 0);
}

TEST_F(SlideShowTest, TwoSlidesNotRepeatingStopOneDelayAfterTheSecond)
{
    MakeShow(2, 10, 3000);
    show_->SetRepeat(0);
    StartShow();
    const DWORD start = startTime_;
    timers_->AdvanceTo(start + 3000);
    EXPECT_EQ(ShownSlide(), 1) << "slide 2 shows when the first one's time is up";
    EXPECT_EQ(show_->GetState().current, 1);
    EXPECT_EQ(show_->GetState().playState, kPlaying);
    timers_->AdvanceTo(start + 5999);
    EXPECT_EQ(show_->GetState().playState, kPlaying);
    timers_->AdvanceTo(start + 6000);
    EXPECT_EQ(show_->GetState().playState, kStopped) << "one delay after slide 2 began";
    EXPECT_EQ(ShownSlide(), 1) << "slide 2 stays";
    CAlphaIconButton* play = show_->GetPlayBar().Button(ID_PLAYBAR_PLAY);
    ASSERT_TRUE(play);
    EXPECT_FALSE(play->isHidden()) << "the bar shows Play";
    timers_->Advance(20000);
    EXPECT_EQ(ShownSlide(), 1) << "a stopped show stays";
    // Play runs the change to the first slide.
    show_->GetPlayBar().OnCommand(ID_PLAYBAR_PLAY);
    timers_->Advance(11 * 50);
    EXPECT_EQ(ShownSlide(), 0);
}

TEST_F(SlideShowTest, SpaceDuringTheFramesShowsTheNextSlideAtOnce)
{
    MakeShow(4, 10, 3000);
    StartShow();
    timers_->AdvanceTo(startTime_ + 2450 + 5 * 50);  // half way through the change from slide 0 to 1
    ASSERT_TRUE(show_->GetState().transitionFramesRunning);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(show_->GetWindow(), &space);
    EXPECT_EQ(ShownSlide(), 1) << "the slide it was changing to shows at once";
    Settle();
    timers_->Advance(11 * 50);
    EXPECT_EQ(ShownSlide(), 2) << "then it changes on to the slide after it";
}

TEST_F(SlideShowTest, SpaceDuringDisplayChangesToTheNextSlide)
{
    MakeShow(4, 10, 3000);
    StartShow();
    timers_->Advance(1000);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(show_->GetWindow(), &space);
    EXPECT_EQ(ShownSlide(), 0) << "the change starts from the slide shown";
    Settle();
    timers_->Advance(5 * 50);
    EXPECT_NE(ShownSlide(), 0) << "half way through a fade";
    timers_->Advance(6 * 50);
    EXPECT_EQ(ShownSlide(), 1);
    EXPECT_EQ(show_->GetState().playState, kPlaying) << "a key keeps the play state";
}

TEST_F(SlideShowTest, BackspaceFromTheFirstGoesToTheLast)
{
    MakeShow(5, 3, 3000);
    StartShow();
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(show_->GetWindow(), &back);
    Settle();
    timers_->Advance(4 * 50);
    EXPECT_EQ(ShownSlide(), 4);
    EXPECT_EQ(show_->GetState().currentPosition, 4);
}

TEST_F(SlideShowTest, PausingTwiceAndResumingKeepsOnlyTheRemainingTime)
{
    MakeShow(3, 10, 3000);
    StartShow();
    timers_->AdvanceTo(startTime_ + 1000);
    show_->Pause();
    timers_->Advance(10000);
    show_->Pause();  // a second pause adds nothing
    timers_->Advance(10000);
    show_->Play(1);
    ASSERT_TRUE(timers_->IsRunning(kDelayTimer));
    EXPECT_EQ(timers_->running.at(kDelayTimer).due - timers_->now, 1450u) << "2450 less the 1000 shown";
    const DWORD resumed = timers_->now;
    timers_->AdvanceTo(resumed + 1449);
    EXPECT_EQ(ShownSlide(), 0);
    EXPECT_FALSE(show_->GetState().transitionPlaying);
    timers_->AdvanceTo(resumed + 1450);
    EXPECT_TRUE(show_->GetState().transitionPlaying);
    timers_->AdvanceTo(resumed + 2000);
    EXPECT_EQ(ShownSlide(), 1);
}

TEST_F(SlideShowTest, ADelayAboveTheMaximumPeriodEndsOnTime)
{
    MakeShow(3, 10, 3550);
    timers_->maximumPeriod = 1000;
    StartShow();
    const DWORD start = startTime_;
    EXPECT_LE(timers_->Period(kDelayTimer), 1000u) << "no piece is longer than the maximum period";
    timers_->AdvanceTo(start + 3000 - 1);
    EXPECT_FALSE(show_->GetState().transitionPlaying);
    timers_->AdvanceTo(start + 3000);
    EXPECT_TRUE(show_->GetState().transitionPlaying) << "the change starts 3000 ms in, ending the 3550 ms on time";
    timers_->AdvanceTo(start + 3550);
    EXPECT_EQ(ShownSlide(), 1);
}

TEST_F(SlideShowTest, AResizeRendersTheNextChangeAtTheNewSize)
{
    MakeShow(4, 3, 3000);
    StartShow();
    show_->GetWindow()->resize(400, 300);
    uitest::RunPending();
    EXPECT_EQ(show_->GetSurfaceSize(), QSize(320, 240)) << "nothing is redrawn in the middle of a slide";
    timers_->Advance(3000);
    EXPECT_EQ(show_->GetSurfaceSize(), QSize(400, 300)) << "the next change is drawn at the new size";
    EXPECT_EQ(show_->GetShownSurface()->size(), QSize(400, 300));
    EXPECT_EQ(ShownSlide(), 1);
    Settle();
    timers_->Advance(3000);
    EXPECT_EQ(ShownSlide(), 2);
}

TEST_F(SlideShowTest, IndicesOutsideTheListsAreRefused)
{
    MakeShow(3, 3, 3000, {40});  // a transition that the table does not have
    StartShow();
    EXPECT_EQ(show_->GetState().currentTransition, -1) << "refused";
    timers_->Advance(2800);
    EXPECT_EQ(ShownSlide(), 1) << "the slide changes without frames";
    show_->GoTo(99);
    Settle();
    timers_->Advance(50);
    EXPECT_EQ(show_->GetState().currentPosition, 0) << "a position past the end goes to the first";
    show_->GoTo(-3);
    timers_->Advance(50);
    EXPECT_EQ(show_->GetState().currentPosition, 0);
    EXPECT_EQ(ShownSlide(), 0);
}

TEST_F(SlideShowTest, OrdersAreForwardReverseOrAPermutation)
{
    for (int mode : {0, 1, 2}) {
        MakeShow(5);
        show_->SetSequenceMode(mode);
        StartShow(false);
        std::vector<int> order = show_->GetOrder();
        if (mode == 0) {
            EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
        } else if (mode == 1) {
            EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1, 0}));
        } else {
            EXPECT_NE(order, (std::vector<int>{0, 1, 2, 3, 4})) << "seed 7 shuffles";
            std::sort(order.begin(), order.end());
            EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4})) << "each slide exactly once";
        }
        EXPECT_EQ(ShownSlide(), show_->GetOrder()[0]);
        show_.reset();
        uitest::RunPending();
    }
}

TEST_F(SlideShowTest, FewerThanTwoSlidesCloseTheShow)
{
    MakeShow(1);
    ASSERT_EQ(show_->CreatePreview(nullptr, RECT{0, 0, 320, 240}, 1000, false), 1);
    show_->GetWindow()->show();
    EXPECT_TRUE(show_->GetState().closing);
    EXPECT_TRUE(uitest::RunUntil([&] { return show_->GetWindow() == nullptr; })) << "the window is destroyed";
    show_->Play(1);
    show_->Next();  // nothing happens while closing
}

TEST_F(SlideShowTest, EscClosesAndTheWindowManagersCloseDoesNot)
{
    MakeShow(3);
    StartShow();
    show_->GetWindow()->close();
    EXPECT_FALSE(show_->GetState().closing);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(show_->GetWindow(), &escape);
    EXPECT_TRUE(show_->GetState().closing);
    EXPECT_EQ(show_->GetSlideCount(), 0) << "the slides go with the show";
}

TEST_F(SlideShowTest, AFullScreenShowCoversThePrimaryScreen)
{
    MakeShow(3);
    ASSERT_EQ(show_->CreateFullScreen(nullptr), 1);
    QWidget* window = show_->GetWindow();
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    window->show();
    uitest::RunPending();
    EXPECT_EQ(window->geometry(), QGuiApplication::primaryScreen()->geometry());
    QWidget* bar = show_->GetPlayBar().GetWindow();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->geometry(), QRect(0, window->height() - 34, window->width(), 34));
    EXPECT_EQ(show_->GetState().playState, kPlaying) << "a full show plays through the bar";
    EXPECT_TRUE(show_->GetPlayBar().Button(ID_PLAYBAR_PLAY)->isHidden());
    timers_->FireNow(kHidePointerTimer);
}

}  // namespace
}  // namespace slideshowtest
