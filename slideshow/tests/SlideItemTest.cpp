// A slide's drawing (fitting, stretching, decoding at the show's size, captions), its choice of
// transitions and its audio.

#include "slideshow/tests/SlideShowFixture.h"

#include "platform/files/Paths.h"
#include "platform/sync/NamedSync.h"
#include "plugins/host/Image.h"
#include "testsupport/Tools.h"

#include <QPainter>

#include <filesystem>

namespace slideshowtest {
namespace {

// Keeps its image after drawing, so that the test can look at what was decoded.
class KeepingSource : public CImageSrc {
public:
    KeepingSource(PlugInManager& manager, const std::string& path) : image(manager, path.c_str()) {}
    Image* GetImage() override { return &image; }
    Image image;
};

QImage Draw(CSlideItem& slide, int w, int h, int stretch)
{
    QImage surface(w, h, kSurfaceFormat);
    QPainter painter(&surface);
    DeviceContext dc(painter);
    slide.Render(RECT{0, 0, w, h}, &dc, stretch);
    painter.end();
    slide.ReleaseImage();
    return surface;
}

// The box that differs from the background colour.
QRect Painted(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(SlidePicture, FittingAndStretching)
{
    struct Case {
        int boxW, boxH, w, h;
        bool stretch;
        RECT want;
    } cases[] = {
        {1024, 768, 100, 80, false, {462, 344, 562, 424}},
        {1024, 768, 100, 80, true, {32, 0, 992, 768}},
        {1024, 768, 1024, 768, false, {0, 0, 1024, 768}},
        {1024, 768, 2000, 500, false, {0, 256, 1024, 512}},  // larger: shrunk to fit
        {1024, 768, 1, 3000, false, {511, 0, 512, 768}},    // never thinner than a pixel
    };
    for (const Case& c : cases) {
        const RECT r = FitSlidePicture(c.boxW, c.boxH, c.w, c.h, c.stretch);
        EXPECT_EQ(r.left, c.want.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.want.top) << c.w << "x" << c.h;
        EXPECT_EQ(r.right, c.want.right) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.w << "x" << c.h;
    }
}

TEST_F(SlideShowTest, ASmallPictureIsCentredOrStretched)
{
    const std::string path = pictures_.file("small.ppm");
    WriteSolidPpm(path, 100, 80, QColor(250, 10, 10));
    CSlideItem slide(*manager_, path);
    slide.SetBackgroundColour(RGB(1, 2, 3));
    const QRgb background = qRgb(1, 2, 3);
    EXPECT_EQ(Painted(Draw(slide, 1024, 768, 0), background), QRect(462, 344, 100, 80));
    EXPECT_EQ(Painted(Draw(slide, 1024, 768, 1), background), QRect(32, 0, 960, 768));
}

TEST_F(SlideShowTest, ALargePictureIsDecodedAtTheShowsSize)
{
    const std::string path = pictures_.file("large.lvs");
    std::ofstream(path) << "LVXS w=4000 h=3000";
    KeepingSource source(*manager_, path);
    CSlideItem slide(&source);
    slide.SetBackgroundColour(RGB(1, 2, 3));
    const QImage drawn = Draw(slide, 1024, 768, 0);
    ImagePage* page = source.image.GetPage(-1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->decodedWidth, 1024);
    EXPECT_EQ(page->decodedHeight, 768);
    EXPECT_EQ(Painted(drawn, qRgb(1, 2, 3)).width(), 1024) << "it fills the width";
}

TEST_F(SlideShowTest, AMissingPictureLeavesTheBackground)
{
    CSlideItem slide(*manager_, pictures_.file("gone.ppm"));
    slide.SetBackgroundColour(RGB(9, 8, 7));
    EXPECT_TRUE(Painted(Draw(slide, 200, 100, 1), qRgb(9, 8, 7)).isEmpty());
}

TEST_F(SlideShowTest, CaptionsDrawOnlyTheirTextsAndTheFooterClearsTheBar)
{
    const std::string path = pictures_.file("none.ppm");
    CSlideItem slide(*manager_, path);
    slide.SetBackgroundColour(RGB(0, 0, 0));
    LOGFONT font{};
    font.lfHeight = -20;
    slide.SetHeaderFont(font, RGB(255, 255, 255));
    slide.SetFooterFont(font, RGB(255, 255, 255));
    slide.SetHeader(0, "", RGB(0, 0, 0), 1);
    slide.SetFooter(0, "", RGB(0, 0, 0), 1);
    EXPECT_TRUE(Painted(Draw(slide, 400, 300, 0), qRgb(0, 0, 0)).isEmpty()) << "empty texts draw nothing";

    slide.SetFooter(1, "一段很長的頁尾文字 a long footer that has to wrap over several lines of the slide", RGB(0, 0, 200), 0);
    const QImage drawn = Draw(slide, 400, 300, 0);
    const QRect footer = Painted(drawn, qRgb(0, 0, 0));
    ASSERT_FALSE(footer.isEmpty());
    EXPECT_LE(footer.bottom(), 300 - 50) << "the footer ends 50 pixels above the bottom";
    EXPECT_GE(footer.bottom(), 300 - 50 - 4);
    EXPECT_GT(footer.height(), 40) << "it wraps upwards over several lines";
    EXPECT_GE(footer.left(), 10);

    slide.SetFooter(0, "", RGB(0, 0, 0), 0);
    slide.SetHeader(0, "Header", RGB(0, 0, 0), 2);
    const QRect header = Painted(Draw(slide, 400, 300, 0), qRgb(0, 0, 0));
    ASSERT_FALSE(header.isEmpty());
    EXPECT_LT(header.top(), 25) << "at the top";
    EXPECT_GT(header.left(), 200) << "aligned right";
    EXPECT_LE(header.right(), 390);
}

TEST(SlideTransitions, OneIsAlwaysUsedAndSeveralInTurnAfterARandomFirst)
{
    SetSlideShowSeedSource([] { return 1234u; });
    CSlideItem one(nullptr);
    one.SetTransition(5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(one.ChooseTransition(), 5);
    CSlideItem none(nullptr);
    none.SetTransition(-1);
    EXPECT_EQ(none.PeekTransition(), -1);
    EXPECT_EQ(none.ChooseTransition(), -1);

    CSlideItem three(nullptr);
    three.SetTransitions({2, 6, 9}, -1);
    EXPECT_NE(three.PeekTransition(), -1);
    const std::vector<int> list = {2, 6, 9};
    const int first = three.ChooseTransition();
    const auto at = std::find(list.begin(), list.end(), first) - list.begin();
    ASSERT_LT(at, 3);
    for (int pass = 1; pass <= 4; ++pass)
        EXPECT_EQ(three.ChooseTransition(), list[(at + pass) % 3]) << "pass " << pass;

    CSlideItem started(nullptr);
    started.SetTransitions({2, 6, 9}, 1);
    EXPECT_EQ(started.ChooseTransition(), 9) << "the cursor moves on from the given start";
    started.SetTransitions({2, 6, 9}, 3);  // past the end: no start
    const int again = started.ChooseTransition();
    EXPECT_TRUE(again == 2 || again == 6 || again == 9);
    SetSlideShowSeedSource(nullptr);
}

// The slides' temporary audio copies in a folder.
std::vector<std::string> TemporaryAudioFiles(const std::string& folder)
{
    std::vector<std::string> found;
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"find", folder, "-name", "Aud*.tmp"});
    EXPECT_EQ(answer.status, 0);
    const std::string& listing = answer.output;
    std::size_t start = 0;
    while (start < listing.size()) {
        const std::size_t end = listing.find('\n', start);
        found.push_back(listing.substr(start, end - start));
        start = end == std::string::npos ? listing.size() : end + 1;
    }
    return found;
}

TEST_F(SlideShowTest, ACompanionWaveStaysAndEmbeddedAudioGoesWithTheSlide)
{
    const std::string picture = pictures_.file("voice.ppm");
    WriteSolidPpm(picture, 8, 8, Qt::red);
    std::ofstream(pictures_.file("voice.wav")) << "RIFF";
    {
        CSlideItem slide(*manager_, picture);
        EXPECT_EQ(slide.GetAudioFile(), pictures_.file("voice.wav"));
    }
    EXPECT_TRUE(std::filesystem::exists(pictures_.file("voice.wav"))) << "the companion file is the user's";

    const std::string speaking = pictures_.file("speaking.lvs");
    std::ofstream(speaking) << "LVXS audio=1";
    // The copy is made in the user's private runtime folder, none in the shared temporary one.
    const std::string own = NamedObjectFolder();
    ASSERT_FALSE(own.empty());
    const auto before = TemporaryAudioFiles(own);
    std::string copy;
    {
        CSlideItem slide(*manager_, speaking);
        copy = slide.GetAudioFile();
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(slide.GetAudioFile(), copy) << "found once";
        EXPECT_EQ(testsupport::ReadFile(copy), "LVXS audio");
        EXPECT_EQ(std::string(files::FileName(copy)).substr(0, 3), "Aud");
        EXPECT_EQ(copy.rfind(own + "/", 0), 0u) << copy;
        EXPECT_EQ(TemporaryAudioFiles(own).size(), before.size() + 1);
        EXPECT_EQ(TemporaryAudioFiles(files::TempFolder()), std::vector<std::string>{});
    }
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(TemporaryAudioFiles(own), before) << "no temporary audio file is left";

    CSlideItem silent(*manager_, pictures_.file("slide-silent.ppm"));
    EXPECT_EQ(silent.GetAudioFile(), "");
}

}  // namespace
}  // namespace slideshowtest
