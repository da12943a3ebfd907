// A real show on a real X server: an Xvfb of its own runs this executable's on-screen case,
// which shows a full-screen show on real timers, lets it change slides, and grabs the X
// screen. The screenshot must show a slide over the whole screen with the play bar along its
// bottom. Skipped with a message where Xvfb is missing.

#include "slideshow/tests/SlideShowFixture.h"

#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <string>

namespace slideshowtest {
namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// The slide among the first three whose colour this is, -1 for none.
int SlideOfColour(QColor colour)
{
    for (int i = 0; i < 3; ++i)
        if (Near(colour, SlideColour(i)))
            return i;
    return -1;
}

// What the screenshot must show: a slide in the middle and near the corners above the bar, the
// bar's rows along the bottom (not the slide).
void ExpectShowWithItsBar(const QImage& shot)
{
    ASSERT_EQ(shot.size(), QSize(kScreenWidth, kScreenHeight));
    const int slide = SlideOfColour(shot.pixelColor(kScreenWidth / 2, kScreenHeight / 2));
    EXPECT_GE(slide, 0) << "a slide fills the middle";
    EXPECT_EQ(SlideOfColour(shot.pixelColor(2, 2)), slide) << "and the top left corner: full screen";
    EXPECT_EQ(SlideOfColour(shot.pixelColor(kScreenWidth - 3, kScreenHeight - 40)), slide);
    // The bar: 34 rows along the bottom, shaded, not the slide; the close button at the right.
    EXPECT_EQ(SlideOfColour(shot.pixelColor(400, kScreenHeight - 20)), -1) << "the play bar";
    EXPECT_EQ(SlideOfColour(shot.pixelColor(400, kScreenHeight - 2)), -1);
    EXPECT_NE(shot.pixelColor(400, kScreenHeight - 32), shot.pixelColor(400, kScreenHeight - 3))
        << "the bar is shaded from top to bottom";
}

TEST(SlideShowOnScreen, AFullScreenShowRunsOnAnXServer)
{
    testsupport::RunOnScreenCase(
        {.filter = "SlideShowOnScreenRun.DISABLED_RunAndGrab",
         .width = kScreenWidth,
         .height = kScreenHeight,
         .inspect = [](const QImage& shot) { ExpectShowWithItsBar(shot.convertToFormat(QImage::Format_RGB32)); }});
}

// Run by the case above on its X server: a full-screen show of three slides on real timers.
using SlideShowOnScreenRun = SlideShowTest;

TEST_F(SlideShowOnScreenRun, DISABLED_RunAndGrab)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by SlideShowOnScreen.AFullScreenShowRunsOnAnXServer";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    show_ = std::make_unique<CSlideShow>();
    show_->SetTransitionSteps(10);
    show_->SetDelay(1000);
    show_->SetAutoHidePlayBar(0);
    show_->SetStretchImages(1);
    for (int i = 0; i < 3; ++i)
        show_->AddSlide(SolidSlide(i));
    ASSERT_EQ(show_->CreateFullScreen(nullptr), 1);
    QWidget* window = show_->GetWindow();
    window->show();
    ASSERT_TRUE(uitest::RunUntil([&] { return window->isVisible() && window->isFullScreen(); }, 10000));
    EXPECT_EQ(window->geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(show_->GetState().playState, kPlaying);
    // Real time: the first change (after 1000 ms) runs through its ten frames to slide 1.
    ASSERT_TRUE(uitest::RunUntil([&] { return show_->GetState().current == 1; }, 15000)) << "the show moves on";
    uitest::RunUntilDrawn();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(screen.save(QString::fromUtf8(shot)));
    ExpectShowWithItsBar(screen);
    show_->Close();
}

}  // namespace
}  // namespace slideshowtest
