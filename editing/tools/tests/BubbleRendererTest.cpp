// The text-bubble renderer: where the speech tail ends (and that the mask reaches it), the
// thought trail, text kept out of the masks of bubbles but drawn in their pictures and cut at
// the text box, a bubble squeezed to nothing, and the masks of a speech and a thought bubble
// against reference pictures with a small allowance for antialiasing.

#include "editing/tools/BubbleRenderer.h"

#include "imaging/Operations.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Picture = std::unique_ptr<Dib, FreeDib>;

BubbleStyle Style(int style, int width, int height)
{
    BubbleStyle s;
    s.style = style;
    s.rect = RECT{10, 20, 10 + width, 20 + height};
    s.faceName = "DejaVu Sans";
    s.fontSize = 12;
    return s;
}

Picture Render(const BubbleStyle& style, bool mask)
{
    return Picture(RenderBubble(style, mask));
}

int MaskAt(const Dib& mask, int x, int y)
{
    return mask.Row(y)[x];
}

bool SameBits(const Dib& a, const Dib& b)
{
    return a.GetImageSize() == b.GetImageSize() && std::memcmp(a.bits, b.bits, a.GetImageSize()) == 0;
}

QImage AsImage(const Dib& mask)
{
    QImage image(mask.GetWidth(), mask.GetHeight(), QImage::Format_Grayscale8);
    for (int y = 0; y < mask.GetHeight(); ++y)
        std::memcpy(image.scanLine(y), mask.Row(y), static_cast<std::size_t>(mask.GetWidth()));
    return image;
}

TEST(BubbleRenderer, SpeechTailTipFollowsLengthAndAngleAndStaysInside)
{
    uitest::TestApplication();
    // 200 x 200: rx = ry = 87 around (100, 100).
    struct Case {
        int angle, length;
        POINT tip;
    };
    const Case cases[] = {
        {0, 2, {187, 100}},   // k = 1.0: the tip at rx from the centre
        {0, 0, {169, 100}},   // k = 0.8
        {90, 2, {100, 13}},   // pointing up
        {90, 20, {100, 0}},   // past the top edge: clamped
        {180, 20, {0, 100}},  // past the left edge
        {270, 20, {100, 199}},  // past the bottom edge
        {0, 20, {199, 100}},    // past the right edge
    };
    for (const Case& c : cases) {
        const POINT tip = SpeechTailTip(200, 200, c.angle, c.length);
        EXPECT_NEAR(tip.x, c.tip.x, 1) << c.angle << "/" << c.length;
        EXPECT_NEAR(tip.y, c.tip.y, 1) << c.angle << "/" << c.length;
    }
}

TEST(BubbleRenderer, SpeechMaskReachesTheTailTip)
{
    uitest::TestApplication();
    BubbleStyle style = Style(BubbleStyle::kSpeech, 200, 200);
    // The body ends at x = 175 on the centre line: a tail of k = 1.0 goes past it, k = 0.8 not.
    style.tailLength = 2;
    const Picture longTail = Render(style, true);
    style.tailLength = 0;
    const Picture shortTail = Render(style, true);
    ASSERT_TRUE(longTail && shortTail);
    EXPECT_GT(MaskAt(*longTail, 182, 100), 128);
    EXPECT_EQ(MaskAt(*shortTail, 182, 100), 0);
    EXPECT_EQ(MaskAt(*longTail, 195, 100), 0) << "nothing beyond the tip";

    // At 90 degrees the tail rises above the body (top at y = 25) and nothing hangs below it.
    style.tailAngle = 90;
    style.tailLength = 2;
    const Picture up = Render(style, true);
    EXPECT_GT(MaskAt(*up, 100, 18), 128);
    EXPECT_EQ(MaskAt(*up, 100, 185), 0);
    // A tail far too long ends at the picture's edge rather than leaving it.
    style.tailLength = 30;
    const Picture clamped = Render(style, true);
    EXPECT_GT(MaskAt(*clamped, 100, 2), 0);
}

TEST(BubbleRenderer, ThoughtTrailHasTailLengthCircles)
{
    uitest::TestApplication();
    BubbleStyle style = Style(BubbleStyle::kThought, 240, 200);
    style.tailAngle = 0;
    style.lineWidth = 1;
    // Body: rx = 90, ry = 75, centre X = 120 - 30 = 90, Y = 100; the trail starts at x = 198.
    const auto litRight = [](const Dib& mask) {
        int lit = 0;
        for (int y = 0; y < mask.GetHeight(); ++y)
            for (int x = 184; x < mask.GetWidth(); ++x)
                lit += MaskAt(mask, x, y) > 0;
        return lit;
    };
    style.tailLength = 0;
    const Picture none = Render(style, true);
    style.tailLength = 3;
    const Picture three = Render(style, true);
    ASSERT_TRUE(none && three);
    EXPECT_EQ(litRight(*none), 0) << "no trail circles";
    EXPECT_GT(MaskAt(*three, 198, 100), 128) << "the first circle";
    EXPECT_GT(MaskAt(*three, 198 + 30, 100), 128) << "the second, one circle width on";
    EXPECT_EQ(MaskAt(*three, 198 + 15, 80), 0) << "circles, not a band";
}

TEST(BubbleRenderer, MasksOfBubblesHoldNoTextButTheirPicturesDo)
{
    uitest::TestApplication();
    for (const int kind : {BubbleStyle::kSpeech, BubbleStyle::kThought}) {
        BubbleStyle style = Style(kind, 220, 160);
        style.lineWidth = 2;
        style.textColour = 0x000000;
        const Picture emptyMask = Render(style, true), emptyPicture = Render(style, false);
        style.text = "WWWW MMMM WWWW";
        const Picture textMask = Render(style, true), textPicture = Render(style, false);
        ASSERT_TRUE(emptyMask && textMask && emptyPicture && textPicture);
        EXPECT_TRUE(SameBits(*emptyMask, *textMask)) << kind;
        EXPECT_FALSE(SameBits(*emptyPicture, *textPicture)) << kind;
    }
    // Plain text is nothing but its glyphs: the mask is their antialiased coverage.
    BubbleStyle plain = Style(BubbleStyle::kText, 160, 60);
    plain.text = "Hello";
    const Picture mask = Render(plain, true);
    ASSERT_TRUE(mask);
    int full = 0, partial = 0;
    for (int y = 0; y < mask->GetHeight(); ++y)
        for (int x = 0; x < mask->GetWidth(); ++x) {
            const int v = MaskAt(*mask, x, y);
            full += v == 255;
            partial += v > 0 && v < 255;
        }
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 0);
}

TEST(BubbleRenderer, OverlongTextIsCutAtTheTextBox)
{
    uitest::TestApplication();
    BubbleStyle style = Style(BubbleStyle::kSpeech, 200, 160);
    style.fillColour = 0xFFFFFF;
    style.textColour = 0x0000FF; // red
    style.fontSize = 14;
    for (int i = 0; i < 40; ++i)
        style.text += "word ";
    const Picture picture = Render(style, false);
    ASSERT_TRUE(picture);
    // rx = 87, ry = 70 around (100, 80): the box is (38, 30) - (161, 129).
    const int left = static_cast<int>(100 - 87 * 0.7071), right = static_cast<int>(100 + 87 * 0.7071);
    const int top = static_cast<int>(80 - 70 * 0.7071), bottom = static_cast<int>(80 + 70 * 0.7071);
    int inside = 0, outside = 0, lastRow = 0;
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x) {
            const BYTE* p = picture->Row(y) + 3 * x;
            const bool red = p[2] > 128 && p[1] < 100 && p[0] < 100;
            if (!red)
                continue;
            if (x >= left && x < right && y >= top && y < bottom) {
                ++inside;
                lastRow = std::max(lastRow, y);
            } else {
                ++outside;
            }
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    // Centred and taller than the box, the text runs on past its bottom edge (within a line).
    EXPECT_GE(lastRow, bottom - 20);
}

TEST(BubbleRenderer, ABubbleSqueezedToNothingStillComposes)
{
    uitest::TestApplication();
    for (const RECT rect : {RECT{5, 5, 5, 40}, RECT{5, 5, 40, 5}, RECT{5, 5, 5, 5}, RECT{9, 9, 2, 2}}) {
        for (const int kind : {BubbleStyle::kText, BubbleStyle::kSpeech, BubbleStyle::kThought}) {
            BubbleStyle style = Style(kind, 1, 1);
            style.rect = rect;
            style.text = "x";
            const Picture picture = Render(style, false), mask = Render(style, true);
            ASSERT_TRUE(picture && mask) << kind;
            EXPECT_GE(picture->GetWidth(), 1);
            EXPECT_GE(mask->GetHeight(), 1);
            Picture base(NewDib(20, 20, 24));
            std::memset(base->bits, 0x40, base->GetImageSize());
            CompositeParams params;
            params.x = 5;
            params.y = 5;
            const Picture composed(CompositeDibsIntoNew(base.get(), nullptr, picture.get(), mask.get(), params, 0, 0));
            EXPECT_TRUE(composed) << kind;
        }
    }
}

// The masks of a speech and a thought bubble, against pictures made once and checked by eye.
// LUMVEX_WRITE_BUBBLE_REFERENCES names a folder to write new ones into.
TEST(BubbleRenderer, MasksMatchTheReferencePictures)
{
    uitest::TestApplication();
    struct Case {
        const char* file;
        int kind, width, height, angle, length, line;
    };
    const Case cases[] = {
        {"speech-mask.png", BubbleStyle::kSpeech, 200, 150, 300, 2, 3},
        {"speech-up-mask.png", BubbleStyle::kSpeech, 160, 160, 90, 4, 0},
        {"thought-mask.png", BubbleStyle::kThought, 200, 150, 45, 3, 2},
    };
    const char* out = std::getenv("LUMVEX_WRITE_BUBBLE_REFERENCES");
    for (const Case& c : cases) {
        BubbleStyle style = Style(c.kind, c.width, c.height);
        style.tailAngle = c.angle;
        style.tailLength = c.length;
        style.lineWidth = c.line;
        style.text = "ignored by masks";
        const Picture mask = Render(style, true);
        ASSERT_TRUE(mask);
        const QImage ours = AsImage(*mask);
        if (out) {
            ours.save(QString::fromUtf8(out) + "/" + c.file);
            continue;
        }
        const QImage reference =
            QImage(QString::fromUtf8(LUMVEX_BUBBLE_REFERENCES) + "/" + c.file).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(reference.size(), ours.size()) << c.file;
        int off = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                off += std::abs(ours.constScanLine(y)[x] - reference.constScanLine(y)[x]) > 48;
        // Antialiasing may move an edge pixel; the shapes may not move.
        EXPECT_LE(off, ours.width() * ours.height() / 200) << c.file;
    }
}

} // namespace
