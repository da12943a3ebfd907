// The twelve transitions: their ends, a few frames whose shape is plain, and fade beside
// ImageMagick's blend of the same two pictures.

#include "slideshow/Transitions.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A picture with detail everywhere, so that each pixel tells where it came from.
QImage Pattern(int w, int h, int seed)
{
    QImage image(w, h, kSurfaceFormat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed * 50) & 255, (y * 5 + seed * 90) & 255, (x * y + seed * 31) & 255));
    return image;
}

TEST(Transitions, EveryTransitionStartsOnThePictureShownAndEndsOnTheNext)
{
    const QImage from = Pattern(160, 120, 1);
    const QImage to = Pattern(160, 120, 2);
    for (int index = 0; index < kTransitionCount; ++index) {
        QImage out;
        ASSERT_TRUE(RenderTransition(index, from, to, 0.0, &out)) << index;
        EXPECT_EQ(out, from) << "transition " << index << " at 0";
        ASSERT_TRUE(RenderTransition(index, from, to, 1.0, &out)) << index;
        EXPECT_EQ(out, to) << "transition " << index << " at 1";
        ASSERT_TRUE(RenderTransition(index, from, to, 0.5, &out)) << index;
        EXPECT_NE(out, from) << "transition " << index << " half way";
        EXPECT_NE(out, to) << "transition " << index << " half way";
        EXPECT_STRNE(TransitionName(index), "") << index;
    }
}

TEST(Transitions, UnknownIndicesAndMismatchedPicturesAreRefused)
{
    const QImage from = Pattern(16, 12, 1);
    QImage out;
    EXPECT_FALSE(RenderTransition(-1, from, from, 0.5, &out));
    EXPECT_FALSE(RenderTransition(kTransitionCount, from, from, 0.5, &out));
    EXPECT_FALSE(RenderTransition(kTransitionFade, from, Pattern(16, 13, 2), 0.5, &out));
    EXPECT_FALSE(RenderTransition(kTransitionFade, from, from.convertToFormat(QImage::Format_RGB888), 0.5, &out));
    EXPECT_TRUE(out.isNull()) << "nothing drawn";
    EXPECT_EQ(TransitionNameId(11), 512u);
    EXPECT_STREQ(TransitionName(12), "");
}

TEST(Transitions, ShapesOfTheWipes)
{
    const QImage from = Pattern(200, 100, 1);
    const QImage to = Pattern(200, 100, 2);
    QImage out;
    struct Point {
        int index;
        double progress;
        int x, y;
        bool fromTo;  // true: the next picture shows there
    } points[] = {
        {kTransitionClockwiseWipe, 0.25, 150, 20, true},   // the first quarter, top right
        {kTransitionClockwiseWipe, 0.25, 150, 80, false},  // bottom right comes next
        {kTransitionClockwiseWipe, 0.25, 50, 20, false},
        {kTransitionBarnDoors, 0.5, 100, 50, true},
        {kTransitionBarnDoors, 0.5, 10, 50, false},
        {kTransitionInset, 0.5, 10, 10, true},
        {kTransitionInset, 0.5, 150, 80, false},
        {kTransitionIris, 0.3, 100, 50, true},
        {kTransitionIris, 0.3, 2, 2, false},
        {kTransitionSlide, 0.25, 100, 50, false},
        {kTransitionSpiral, 0.1, 2, 2, true},              // round the edge first
        {kTransitionSpiral, 0.1, 100, 50, false},
        {kTransitionZigzag, 0.1, 2, 2, true},              // row by row from the top
        {kTransitionZigzag, 0.1, 100, 90, false},
        {kTransitionBlinds, 0.5, 50, 1, true},             // each band from its top
        {kTransitionBlinds, 0.5, 50, 8, false},
    };
    for (const Point& p : points) {
        ASSERT_TRUE(RenderTransition(p.index, from, to, p.progress, &out));
        const QRgb want = p.fromTo ? to.pixel(p.x, p.y) : from.pixel(p.x, p.y);
        EXPECT_EQ(out.pixel(p.x, p.y), want) << "transition " << p.index << " at " << p.x << "," << p.y;
    }
    // Slide moves the next picture in from the right: its left edge a quarter of the way in.
    ASSERT_TRUE(RenderTransition(kTransitionSlide, from, to, 0.25, &out));
    EXPECT_EQ(out.pixel(150, 50), to.pixel(0, 50));
    EXPECT_EQ(out.pixel(199, 50), to.pixel(49, 50));
    EXPECT_EQ(out.pixel(149, 50), from.pixel(149, 50));
}

TEST(Transitions, PixelateShowsSquaresOfTheAverageColour)
{
    QImage from(100, 100, kSurfaceFormat);
    from.fill(qRgb(0, 0, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; x += 2)
            from.setPixel(x, y, qRgb(200, 100, 50));  // stripes whose average is half
    const QImage to = Pattern(100, 100, 2);
    QImage out;
    ASSERT_TRUE(RenderTransition(kTransitionPixelate, from, to, 0.5, &out));
    EXPECT_EQ(out.pixel(10, 10), qRgb(100, 50, 25));
    EXPECT_EQ(out.pixel(11, 10), out.pixel(10, 10)) << "a square of one colour";
}

// Fade frames equal ImageMagick's blend of the two pictures within one level.
TEST(Transitions, FadeEqualsImageMagicksBlend)
{
    testsupport::TempDir folder("lumvex-fade");
    const QImage from = Pattern(96, 64, 3);
    const QImage to = Pattern(96, 64, 4);
    ASSERT_TRUE(from.save(QString::fromStdString(folder.file("from.png"))));
    ASSERT_TRUE(to.save(QString::fromStdString(folder.file("to.png"))));
    for (int i = 1; i <= 10; ++i) {
        const double progress = i / 11.0;
        const std::string blended = folder.file("blend" + std::to_string(i) + ".png");
        ASSERT_EQ(testsupport::RunToolAnswer({"composite", "-blend", std::to_string(progress * 100.0),
                                              folder.file("to.png"), folder.file("from.png"), blended})
                      .status,
                  0);
        const QImage reference = QImage(QString::fromStdString(blended)).convertToFormat(kSurfaceFormat);
        ASSERT_EQ(reference.size(), from.size());
        QImage out;
        ASSERT_TRUE(RenderTransition(kTransitionFade, from, to, progress, &out));
        int worst = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb a = out.pixel(x, y), b = reference.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 1) << "frame " << i;
    }
}

}  // namespace
