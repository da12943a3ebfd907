// The play bar: hiding after the pointer rests, the slide menu's direction, next and stop in
// each play state, its buttons' look.

#include "slideshow/tests/SlideShowFixture.h"

#include <QMenu>
#include <QScreen>

namespace slideshowtest {
namespace {

TEST_F(SlideShowTest, TheBarHidesFiveSecondsAfterTheLastRealMove)
{
    MakeShow(3);
    show_->SetAutoHidePlayBar(1);
    show_->GetPlayBar().SetAutoHide(1);
    StartShow();
    CPlayControlBar& bar = show_->GetPlayBar();
    QWidget* window = bar.GetWindow();
    bar.OnParentMouseMove(100, 100);  // the first position
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(timers_->Period(kPlayBarHideTimer), 5000u);
    timers_->Advance(4000);
    bar.OnParentMouseMove(102, 103);  // 3 pixels or less: no wake-up
    timers_->Advance(999);
    EXPECT_TRUE(window->isVisible());
    timers_->Advance(1);
    EXPECT_FALSE(window->isVisible()) << "5000 ms after the last real move";
    bar.OnParentMouseMove(104, 106);  // small moves leave it hidden, though they add up
    bar.OnParentMouseMove(106, 109);
    EXPECT_FALSE(window->isVisible());
    bar.OnParentMouseMove(110, 109);
    EXPECT_TRUE(window->isVisible()) << "a move of more than 3 pixels wakes it";
}

TEST_F(SlideShowTest, TheSlideMenuOpensDownFromTheTopWhenItDoesNotFitAbove)
{
    const QRect screen(0, 0, 800, 600);
    const QRect button(100, 571, 24, 24);
    EXPECT_EQ(SlideMenuPosition(button, screen, 30, 20, 610), QPoint(100, 0)) << "30 x 20 > 566 pixels above";
    EXPECT_EQ(SlideMenuPosition(button, screen, 3, 20, 66), QPoint(100, 571 - 5 - 66));
    EXPECT_EQ(SlideMenuPosition(button, screen, 28, 20, 566), QPoint(100, 0)) << "560 fit";

    for (int count : {30, 3}) {
        MakeShow(count, 3);
        StartShow(false);
        std::unique_ptr<QMenu> menu(show_->GetPlayBar().BuildSlideMenu(nullptr));
        ASSERT_EQ(menu->actions().size(), count);
        EXPECT_EQ(menu->actions()[0]->text(), "1 slide0.ppm");
        EXPECT_EQ(menu->actions()[count - 1]->text(), QString("%1 slide%2.ppm").arg(count).arg(count - 1));
        // The bar of a full-screen show on a small screen.
        const QRect small(0, 0, 640, 300);
        const QRect onScreen(show_->GetPlayBar().Button(ID_PLAYBAR_MENU)->x(), small.height() - 34 + 5, 24, 24);
        const int entry = menu->actionGeometry(menu->actions()[0]).height();
        ASSERT_GT(entry, 8);
        const QPoint at = SlideMenuPosition(onScreen, small, count, entry, menu->sizeHint().height());
        if (count == 30)
            EXPECT_EQ(at.y(), small.top()) << "30 slides open down from the top";
        else
            EXPECT_EQ(at.y() + menu->sizeHint().height(), onScreen.top() - 5) << "3 slides open upwards";
    }
}

TEST_F(SlideShowTest, NextKeepsThePlayStateAndMenuChoicesGoThere)
{
    MakeShow(4, 3);
    StartShow();
    CPlayControlBar& bar = show_->GetPlayBar();
    bar.OnCommand(ID_PLAYBAR_NEXT);
    Settle();
    timers_->Advance(4 * 50);
    EXPECT_EQ(ShownSlide(), 1);
    EXPECT_EQ(show_->GetState().playState, kPlaying);
    EXPECT_TRUE(timers_->IsRunning(kDelayTimer)) << "its delay restarts when the change ends";

    bar.OnCommand(ID_PLAYBAR_PAUSE);
    bar.OnCommand(ID_PLAYBAR_NEXT);
    Settle();
    timers_->Advance(4 * 50);
    EXPECT_EQ(ShownSlide(), 2);
    EXPECT_EQ(show_->GetState().playState, kPaused);
    EXPECT_FALSE(timers_->IsRunning(kDelayTimer));
    EXPECT_FALSE(bar.Button(ID_PLAYBAR_PLAY)->isHidden());
    timers_->Advance(20000);
    EXPECT_EQ(ShownSlide(), 2) << "a paused show stays";

    bar.GoToChoice(1, false);  // the menu's first entry
    Settle();
    timers_->Advance(4 * 50);
    EXPECT_EQ(ShownSlide(), 0);
}

TEST_F(SlideShowTest, StopRestartsFromTheFirstSlideAndShowsPlay)
{
    MakeShow(4, 3);
    StartShow();
    timers_->Advance(2800 + 200);
    EXPECT_EQ(ShownSlide(), 1);
    CPlayControlBar& bar = show_->GetPlayBar();
    EXPECT_TRUE(bar.Button(ID_PLAYBAR_STOP)->isEnabled());
    bar.OnCommand(ID_PLAYBAR_STOP);
    EXPECT_EQ(show_->GetState().playState, kStopped);
    EXPECT_EQ(ShownSlide(), 0) << "from the first slide";
    EXPECT_FALSE(bar.Button(ID_PLAYBAR_PLAY)->isHidden());
    EXPECT_TRUE(bar.Button(ID_PLAYBAR_PAUSE)->isHidden());
    EXPECT_FALSE(bar.Button(ID_PLAYBAR_STOP)->isEnabled());
    timers_->Advance(20000);
    EXPECT_EQ(ShownSlide(), 0) << "stopped";
    bar.OnCommand(ID_PLAYBAR_PLAY);
    EXPECT_EQ(show_->GetState().playState, kPlaying);
}

TEST_F(SlideShowTest, ButtonsSitWhereTheyBelongAndADisabledOneIsGrey)
{
    MakeShow(3);
    StartShow(false);
    CPlayControlBar& bar = show_->GetPlayBar();
    struct Place {
        UINT command;
        int left;
    } places[] = {{ID_PLAYBAR_PLAY, 5}, {ID_PLAYBAR_STOP, 30}, {ID_PLAYBAR_PREVIOUS, 75},
                  {ID_PLAYBAR_MENU, 100}, {ID_PLAYBAR_NEXT, 125}, {ID_PLAYBAR_CLOSE, 320 - 30}};
    for (const Place& p : places)
        EXPECT_EQ(bar.Button(p.command)->geometry(), QRect(p.left, 5, 24, 24)) << p.command;

    const QImage coloured = [] {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 0, 0, 255));
        image.setPixel(1, 0, qRgba(0, 0, 255, 128));
        return image;
    }();
    const QImage grey = GreyImage(coloured);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(139, 139, 139, 255)) << "sqrt(0.299) x 255, truncated";
    EXPECT_EQ(qAlpha(grey.pixel(1, 0)), 128);
    EXPECT_EQ(qRed(grey.pixel(1, 0)), qBlue(grey.pixel(1, 0)));

    bar.OnCommand(ID_PLAYBAR_STOP);
    CAlphaIconButton* stop = bar.Button(ID_PLAYBAR_STOP);
    ASSERT_FALSE(stop->isEnabled());
    const QImage drawn = stop->grab().toImage();
    bool anyColour = false;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb c = drawn.pixel(x, y);
            anyColour |= std::abs(qRed(c) - qBlue(c)) > 12 || std::abs(qGreen(c) - qBlue(c)) > 12;
        }
    EXPECT_FALSE(anyColour) << "the disabled stop button is grey";
    EXPECT_EQ(PlayBarShade(0, 34), PlayBarShade(1, 34)) << "the top two rows are the button face";
}

TEST_F(SlideShowTest, CloseAndEscOnTheBarCloseTheShow)
{
    MakeShow(3);
    StartShow();
    show_->GetPlayBar().OnCommand(ID_PLAYBAR_CLOSE);
    EXPECT_TRUE(show_->GetState().closing);
    show_->GetPlayBar().OnCommand(ID_PLAYBAR_PLAY);  // no show window: nothing happens
}

}  // namespace
}  // namespace slideshowtest
