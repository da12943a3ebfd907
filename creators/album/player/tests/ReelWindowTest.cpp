// The playing window on the offscreen platform: what a slide looks like, the order, manual
// advance and a transition between two slides.
#include "creators/album/player/ReelWindow.h"
#include "creators/album/player/tests/ShowPackage.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace reeltest;

namespace {

class ReelWindowTest : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    void Open(const ReelGlobalProperties& properties, std::vector<Picture> pictures = {})
    {
        std::ofstream(program_, std::ios::binary) << std::string(100, 'P');
        if (pictures.empty())
            pictures = {{MakeJpeg(folder_.file("red.jpg"), Qt::red), "Header", "", "", -1, "", ""},
                        {MakeJpeg(folder_.file("green.jpg"), Qt::green), "", "", "", 2, "", ""},
                        {MakeJpeg(folder_.file("blue.jpg"), Qt::blue), "", "", "", -1, "", ""}};
        WriteShow(program_, show_, properties, pictures);
        ASSERT_EQ(package_.Open(show_.c_str(), 0), 1);
        ASSERT_EQ(LoadReelShow(package_, &reel_), kReelLoaded);
        window_ = std::make_unique<ReelWindow>(package_, reel_, false);
        window_->resize(400, 300);
    }
    QColor Middle() const { return window_->Shown().pixelColor(200, 160); }
    static bool Near(QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &press);
    }

    testsupport::TempDir folder_{"lumvex-reel-window"};
    std::string program_ = folder_.file("program");
    std::string show_ = folder_.file("show");
    PackageFile package_;
    ReelShow reel_;
    std::unique_ptr<ReelWindow> window_;
};

TEST_F(ReelWindowTest, ASlideHasItsHeaderBandAndItsPictureOnTheBackground)
{
    Open(DefaultProperties());
    const QImage slide = window_->ComposeSlide(0, QSize(400, 300));
    EXPECT_TRUE(Near(slide.pixelColor(200, 160), Qt::red)) << "the picture in the middle";
    // The 4:3 picture fits the area under the header band, so the background shows at its sides.
    EXPECT_TRUE(Near(slide.pixelColor(2, 160), kBackground));
    EXPECT_TRUE(Near(slide.pixelColor(2, 4), kHeaderBand)) << "the header band along the top";
    bool text = false;
    for (int x = 150; x < 250 && !text; ++x)
        for (int y = 2; y < 24 && !text; ++y)
            text = slide.pixelColor(x, y).red() > 200 && slide.pixelColor(x, y).blue() > 200;
    EXPECT_TRUE(text) << "white header text in the band's middle";
    EXPECT_TRUE(Near(slide.pixelColor(200, 298), kBackground)) << "no footer band without a footer";
}

TEST_F(ReelWindowTest, ManualAdvanceFollowsKeysInTheRecordsOrder)
{
    ReelGlobalProperties properties = DefaultProperties();
    properties.manualAdvance = 1;
    properties.order = 1;
    properties.repeat = 1;
    Open(properties);
    EXPECT_EQ(window_->Order(), (std::vector<int>{2, 1, 0}));
    window_->Start();
    EXPECT_EQ(window_->CurrentSlide(), 2);
    EXPECT_TRUE(Near(Middle(), Qt::blue));
    Key(Qt::Key_Right);
    EXPECT_EQ(window_->CurrentSlide(), 1);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    EXPECT_EQ(window_->CurrentSlide(), 0) << "a repeating show goes round backwards too";
}

TEST_F(ReelWindowTest, TheIncomingSlidesTransitionRunsAndEndsOnTheSlide)
{
    ReelGlobalProperties properties = DefaultProperties();
    properties.manualAdvance = 1;
    properties.transitionQuality = 5;
    Open(properties);
    window_->Start();
    EXPECT_FALSE(window_->InTransition()) << "the first slide comes without one";
    window_->Next();
    EXPECT_TRUE(window_->InTransition()) << "the green slide fades in";
    EXPECT_FALSE(Near(Middle(), Qt::green));
    ASSERT_TRUE(uitest::RunUntil([&] { return !window_->InTransition(); }));
    EXPECT_TRUE(Near(Middle(), Qt::green));
}

TEST_F(ReelWindowTest, AShowThatDoesNotRepeatClosesAfterItsLastSlide)
{
    ReelGlobalProperties properties = DefaultProperties();
    properties.displayTime = 1;
    Open(properties);
    window_->show();
    window_->Start();
    ASSERT_TRUE(uitest::RunUntil([&] { return !window_->isVisible(); }));
    EXPECT_EQ(window_->CurrentSlide(), 2);
}

} // namespace

namespace {

TEST_F(ReelWindowTest, AShowGoingRoundWritesEachSoundOnce)
{
    ReelGlobalProperties properties = DefaultProperties();
    properties.manualAdvance = 1;
    properties.repeat = 1;
    Open(properties, {{MakeJpeg(folder_.file("red.jpg"), Qt::red), "", "", "", -1, "red.jpg_0_0.wma", "SOUND"},
                      {MakeJpeg(folder_.file("green.jpg"), Qt::green), "", "", "", -1, "", ""}});
    window_->Start();
    for (int step = 0; step < 4; ++step)
        window_->Next();
    ASSERT_EQ(window_->CurrentSlide(), 0);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(window_->Sounds().Folder()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"red.jpg_0_0.wma"});
}

} // namespace
