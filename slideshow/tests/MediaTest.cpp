// Video slides and picture audio, with short files that ffmpeg makes. Skipped with a message
// where the machine has no media backend or no ffmpeg.

#include "slideshow/tests/SlideShowFixture.h"

#include "testsupport/Tools.h"

#include <cstdlib>

namespace slideshowtest {
namespace {

bool MakeMedia(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testsupport::RunToolAnswer(command).status == 0;
}

class MediaSlideTest : public SlideShowTest {
protected:
    void SetUp() override
    {
        SlideShowTest::SetUp();
        if (!MediaGraph::IsBackendAvailable())
            GTEST_SKIP() << "no media backend on this machine";
        if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "ffmpeg is missing";
    }
};

TEST_F(MediaSlideTest, AVideoSlideEndsAtTheEndOfItsMediaNotByTheDelay)
{
    const std::string video = pictures_.file("clip.avi");
    ASSERT_TRUE(MakeMedia({"-i", "testsrc=duration=1:size=160x120:rate=10", "-c:v", "mpeg4", video}));
    MakeShow(0, 3, 60000);
    show_->AddSlide(SolidSlide(0));
    auto clip = std::make_unique<CSlideItem>(*manager_, video);
    clip->SetIsPicture(0);
    clip->SetTransition(-1);
    show_->AddSlide(std::move(clip));
    show_->AddSlide(SolidSlide(2));
    show_->SetDelay(1000);
    StartShow();
    timers_->AdvanceTo(startTime_ + 1000);
    ASSERT_EQ(show_->GetState().current, 1) << "the video is the current slide";
    EXPECT_FALSE(timers_->IsRunning(kDelayTimer)) << "no delay runs for a video";
    EXPECT_EQ(show_->GetShownSurface(), nullptr) << "the video window shows";
    // The video plays in real time; the end of its media ends the slide.
    ASSERT_TRUE(uitest::RunUntil([&] { return show_->GetState().current != 1 || show_->GetState().transitionPlaying; },
                                 20000))
        << "the end of the media arrives";
    timers_->Advance(4 * 50);
    EXPECT_EQ(show_->GetState().current, 2);
    EXPECT_EQ(ShownSlide(), 2);
}

TEST_F(MediaSlideTest, APicturesAudioPlaysAndEndsItsSlide)
{
    ASSERT_TRUE(MakeMedia({"-i", "sine=frequency=440:duration=0.4", pictures_.file("slide1.wav")}));
    MakeShow(3, 3, 60000);
    show_->SetPlayEmbeddedAudio(1);
    StartShow();
    timers_->AdvanceTo(startTime_ + 60000);  // 59800 ms of display, then a change of 200
    ASSERT_EQ(show_->GetState().current, 1);
    ASSERT_TRUE(show_->Graph().IsOpen()) << "slide 1's companion sound plays";
    ASSERT_TRUE(uitest::RunUntil([&] { return show_->GetState().transitionPlaying != 0; }, 20000))
        << "the end of the sound starts the change, long before the delay";
    timers_->Advance(4 * 50);
    EXPECT_EQ(ShownSlide(), 2);
}

}  // namespace
}  // namespace slideshowtest
