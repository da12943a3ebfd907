// A real show on a real X server: an Xvfb of its own runs this executable's on-screen cases.
// One shows a full-screen show on real timers, lets it change slides, and grabs the X screen:
// the screenshot must show a slide over the whole screen with the play bar along its bottom.
// Another plays a picture's embedded sound while inotify watches the shared temporary folder,
// in which the program must create nothing. Skipped with a message where Xvfb is missing.

#include "slideshow/tests/SlideShowFixture.h"

#include "platform/files/Paths.h"
#include "platform/sync/NamedSync.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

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

TEST(SlideShowOnScreen, APicturesSoundIsCopiedOnlyIntoTheUsersPrivateFolder)
{
    testsupport::RunOnScreenCase({.filter = "SlideShowOnScreenRun.DISABLED_SoundWithoutSharedScratchFiles",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .screenshot = testsupport::Screenshot::None});
}

// The names created in a folder (or moved into it) while the watch lasts, files made and
// removed again at once included.
class CreatedNames {
public:
    explicit CreatedNames(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching_ = fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
    }
    ~CreatedNames()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Watching() const { return watching_; }
    std::vector<std::string> Take()
    {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(fd_, buffer, sizeof(buffer))) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len)
                    names.emplace_back(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return names;
    }

private:
    int fd_;
    bool watching_ = false;
};

// Run by the case above on its X server: a full-screen show whose first slide carries
// embedded sound plays it from a copy made in the user's private runtime folder; from before
// the show starts to after it is gone, nothing is created in the shared temporary folder.
TEST_F(SlideShowOnScreenRun, DISABLED_SoundWithoutSharedScratchFiles)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const std::string speaking = pictures_.file("speaking.lvs");
    std::ofstream(speaking) << "LVXS w=64 h=48 audio=1";
    auto first = std::make_unique<CSlideItem>(*manager_, speaking);
    CSlideItem* sounding = first.get();
    show_ = std::make_unique<CSlideShow>();
    show_->SetTransitionSteps(10);
    show_->SetDelay(1000);
    show_->SetPlayEmbeddedAudio(1);
    show_->AddSlide(std::move(first));
    for (int i = 1; i < 3; ++i)
        show_->AddSlide(SolidSlide(i));
    CreatedNames shared(files::TempFolder());
    ASSERT_TRUE(shared.Watching()) << files::TempFolder();

    ASSERT_EQ(show_->CreateFullScreen(nullptr), 1);
    QWidget* window = show_->GetWindow();
    window->show();
    ASSERT_TRUE(uitest::RunUntil([&] { return window->isVisible() && window->isFullScreen(); }, 10000));
    // The first slide's sound was asked for as the show started; real time moves it on.
    ASSERT_TRUE(uitest::RunUntil([&] { return show_->GetState().current == 1; }, 15000)) << "the show moves on";
    const std::string copy = sounding->GetAudioFile();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy.rfind(NamedObjectFolder() + "/", 0), 0u) << copy;
    show_->Close();
    show_.reset();
    uitest::RunPending();
    EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy goes with its slide";
    EXPECT_EQ(shared.Take(), std::vector<std::string>{}) << "created in " << files::TempFolder();
}

}  // namespace
}  // namespace slideshowtest
