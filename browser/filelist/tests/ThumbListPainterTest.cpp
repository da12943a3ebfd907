// The thumbnail painter and the drop shadow: cell geometry, the placement of thumbnails, the
// shadow's alpha, cut items and the focus mark, drawn into real images.

#include "browser/filelist/DropShadow.h"
#include "browser/filelist/ThumbListPainter.h"
#include "imaging/SharedDib.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// An item list whose switches and thumbnail the test sets.
class FakeItems : public IThumbnailInterface {
public:
    ~FakeItems() override
    {
        if (thumbnail)
            thumbnail->Release();
    }
    bool ShowInfoLines() override { return infoLines; }
    bool HasOverlayIcons() override { return overlays; }
    int GetThumbTextLineTotal() override { return lineTotal; }
    int GetItemIconIndex(int) override { return -1; }
    QIcon GetItemIcon(int, bool) override { return {}; }
    SharedDib* GetItemThumbnailState(int, int) override
    {
        if (thumbnail)
            thumbnail->AddRef();
        return thumbnail;
    }
    bool ShowLabels() override { return labels; }
    bool ShowDropShadow() override { return shadow; }
    bool ShowThumbBorder() override { return border; }
    bool ShowOuterBorder() override { return outer; }
    SIZE GetItemImageSize(int) override
    {
        ++sizeAsked;
        return realSize;
    }
    COLORREF GetSchemeColor1() override { return RGB(255, 255, 255); }
    COLORREF GetSchemeColor2(int) override { return RGB(0, 0, 255); }
    COLORREF GetSchemeColor3() override { return RGB(255, 255, 255); }
    COLORREF GetSchemeColor4() override { return RGB(0, 0, 0); }
    COLORREF GetSchemeColor5() override { return RGB(0, 0, 0); }
    bool UseHighQualityScaling() override { return false; }
    void DrawOverlayIcons(int, HDC, const RECT&, bool) override {}
    bool HandleOverlayClick(int, const RECT&, POINT) override { return false; }

    void SetThumbnail(int width, int height, COLORREF colour = RGB(200, 20, 20))
    {
        Dib* dib = NewDib(width, height, 24);
        ASSERT_NE(dib, nullptr);
        // SetPixel24 takes blue | green << 8 | red << 16.
        const int pixel = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x)
                dib->SetPixel24(x, y, pixel);
        thumbnail = SharedDib::SharedDibFromDib(dib);
    }

    bool infoLines = true, overlays = true, labels = true, shadow = true, border = true, outer = true;
    int lineTotal = 1;
    SIZE realSize{3000, 2000};
    int sizeAsked = 0;
    SharedDib* thumbnail = nullptr;
};

struct PainterFixture : ::testing::Test {
    void SetUp() override
    {
        uitest::TestApplication();
        painter.SetMetrics(&items, TEXTMETRIC{13}, QFont(), TEXTMETRIC{16}, QFont(), 1.0, nullptr);
    }
    FakeItems items;
    ThumbListPainter painter;
};

TEST_F(PainterFixture, CellSizesOfThePictureBox)
{
    struct Case {
        const char* name;
        bool border, shadow, overlays, labels;
        int kind, W, H;
        SIZE expected;
    };
    // A 160 x 120 box: margin 6, border 3, shadow 4, overlay row 10, one info row of 13 (+ 2),
    // the label trunc(1.5 x 16) = 24.
    const Case cases[] = {
        {"all on", true, true, true, true, 0, 160, 120, {182, 167 + 24}},
        {"no label", true, true, true, false, 0, 160, 120, {182, 167}},
        {"bare", false, false, false, false, 0, 160, 120, {172, 120 + 15 + 12}},
        {"tiles small box", true, true, true, true, 1, 96, 72, {96 + 200 + 4 + 4 + 10, 72 + 4 + 4 + 10}},
        {"tiles large box", true, true, true, true, 1, 256, 192, {256 + 256 + 10 + 4 + 12, 192 + 10 + 4 + 12}},
        {"details thumbnail", true, true, true, true, 2, 160, 120, {182, 152}},
    };
    for (const Case& c : cases) {
        items.border = c.border, items.shadow = c.shadow, items.overlays = c.overlays, items.labels = c.labels;
        const SIZE size = painter.GetCellSize(c.W, c.H, c.kind);
        EXPECT_EQ(size.cx, c.expected.cx) << c.name;
        EXPECT_EQ(size.cy, c.expected.cy) << c.name;
        if (c.kind == 1) {
            EXPECT_GE(size.cx - c.W, 200) << c.name;
        }
    }
}

TEST_F(PainterFixture, ThumbnailsAreEnlargedOnlyForLargePhotos)
{
    const RECT area{9, 19, 169, 139}; // 160 x 120
    const RECT large = painter.PlacePicture(area, SIZE{80, 60}, SIZE{3000, 2000});
    EXPECT_EQ(large.right - large.left, 160);
    EXPECT_EQ(large.bottom - large.top, 120);
    const RECT small = painter.PlacePicture(area, SIZE{80, 60}, SIZE{80, 60});
    EXPECT_EQ(small.right - small.left, 80);
    EXPECT_EQ(small.bottom - small.top, 60);
    EXPECT_EQ(small.left, (9 + 169) / 2 - 40 + 1);
    EXPECT_EQ(small.top, (19 + 139) / 2 - 30 + 1);
    // A thumbnail without pixels (a corrupt one) has no place: it is drawn as no thumbnail.
    const RECT none = painter.PlacePicture(area, SIZE{0, 60}, SIZE{3000, 2000});
    EXPECT_EQ(none.right - none.left, 0);
}

QImage Canvas(int width, int height, QColor fill = Qt::white)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// The picture's own size can cost a read of the file on the painting thread: a cell waiting
// for its thumbnail, or one whose thumbnail fills the box, must not ask for it; a small
// thumbnail of a small picture does (and stays unenlarged).
TEST_F(PainterFixture, ThePictureSizeIsAskedOnlyForAThumbnailThatCouldBeEnlarged)
{
    struct Case {
        const char* name;
        int thumbWidth, thumbHeight; // 0: no thumbnail yet
        SIZE real;
        int asked;
    } cases[] = {
        {"waiting for its thumbnail", 0, 0, {3000, 2000}, 0},
        {"filling the box", 160, 120, {3000, 2000}, 0},
        {"as wide as the box", 160, 90, {3000, 2000}, 0},
        {"small picture", 80, 60, {80, 60}, 1},
    };
    for (const Case& c : cases) {
        if (items.thumbnail)
            items.thumbnail->Release();
        items.thumbnail = nullptr;
        if (c.thumbWidth)
            items.SetThumbnail(c.thumbWidth, c.thumbHeight);
        items.realSize = c.real;
        items.sizeAsked = 0;
        QImage image = Canvas(200, 220);
        {
            QPainter p(&image);
            DeviceContext dc(p);
            painter.DrawItem(&dc, 0, 0, 160, 120, RECT{0, 0, 182, 191}, 0, -1, "photo");
        }
        EXPECT_EQ(items.sizeAsked, c.asked) << c.name;
    }
    // The small picture kept its size: the box's corner is not its colour.
    QImage image = Canvas(200, 220);
    {
        QPainter p(&image);
        DeviceContext dc(p);
        painter.DrawItem(&dc, 0, 0, 160, 120, RECT{0, 0, 182, 191}, 0, -1, "photo");
    }
    EXPECT_EQ(image.pixel(91, 81), qRgb(200, 20, 20));
    EXPECT_NE(image.pixel(20, 30), qRgb(200, 20, 20));
}

TEST(DropShadow, AlphaFadesFromTheFrame)
{
    uitest::TestApplication();
    QImage image = Canvas(200, 200, Qt::transparent);
    {
        QPainter p(&image);
        DeviceContext dc(p);
        CDropShadow shadow;
        EXPECT_TRUE(shadow.Draw(&dc, 10, 10, 110, 90, 4));
    }
    auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    // Bottom band 96 x 4 from x = 14, right band 4 x 76 from y = 14.
    EXPECT_EQ(alpha(14, 90), 128);
    EXPECT_EQ(alpha(109, 90), 128);
    EXPECT_EQ(alpha(60, 93), 32);
    EXPECT_EQ(alpha(110, 14), 128);
    EXPECT_EQ(alpha(110, 89), 128);
    EXPECT_EQ(alpha(113, 50), 32);
    // The outer corner: 128 next to the frame's corner, max(0, trunc(128 - sqrt(18) x 32)) = 0
    // at its far pixel.
    EXPECT_EQ(alpha(110, 90), 128);
    EXPECT_EQ(alpha(113, 93), 0);
    // Nothing inside the frame or above the right band.
    EXPECT_EQ(alpha(50, 50), 0);
    // The corner beside the frame's top-right end fades from where the right band begins.
    EXPECT_EQ(alpha(112, 11), int(std::trunc(128 - std::sqrt(13.0) * 32)));
}

TEST(DropShadow, DepthZeroDrawsNothing)
{
    uitest::TestApplication();
    QImage image = Canvas(100, 100, Qt::transparent);
    {
        QPainter p(&image);
        DeviceContext dc(p);
        CDropShadow shadow;
        EXPECT_FALSE(shadow.Draw(&dc, 10, 10, 50, 50, 0));
    }
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
}

TEST(CutPattern, CheckersTwentyFourAndEightBitPicturesOnly)
{
    for (WORD bits : {WORD(24), WORD(8), WORD(16), WORD(32)}) {
        Dib dib;
        ASSERT_TRUE(dib.Create(4, 3, bits, bits == 8 ? 256 : 0));
        ApplyCutPattern(dib);
        for (LONG y = 0; y < 3; ++y)
            for (LONG x = 0; x < 4; ++x) {
                const BYTE first = dib.Row(y)[bits == 8 ? x : x * (bits / 8)];
                const bool white = (bits == 24 || bits == 8) && (x % 2) == (y % 2);
                EXPECT_EQ(first, white ? 255 : 0) << bits << " bits at " << x << "," << y;
            }
        dib.Free();
    }
}

TEST_F(PainterFixture, DrawsThePictureTheShadowAndTheMarks)
{
    items.SetThumbnail(160, 120);
    const SIZE cell = painter.GetCellSize(160, 120, 0);
    QImage image = Canvas(cell.cx + 20, cell.cy + 20);
    {
        QPainter p(&image);
        DeviceContext dc(p);
        painter.DrawItem(&dc, 0, 0, 160, 120, RECT{0, 0, cell.cx, cell.cy}, kCellFocused | kCellCut, -1, "photo");
    }
    // The picture fills the box: its centre is the thumbnail's colour, and the cut pattern
    // whitens every other pixel.
    const QRgb a = image.pixel(91, 81), b = image.pixel(92, 81);
    EXPECT_TRUE((a == qRgb(255, 255, 255)) != (b == qRgb(255, 255, 255))) << std::hex << a << " " << b;
    EXPECT_TRUE(a == qRgb(200, 20, 20) || b == qRgb(200, 20, 20));
    // The focused cell's outline is dotted in the frame colour.
    int blue = 0, other = 0;
    for (int x = 10; x < 30; ++x)
        (image.pixel(x, 0) == qRgb(0, 0, 255) ? blue : other)++;
    EXPECT_GT(blue, 5);
    EXPECT_GT(other, 5);
    // The shadow darkens the background under the frame's bottom edge (frame 6..172 x 16..142).
    EXPECT_LT(qRed(image.pixel(90, 6 + 10 + 126 + 1)), 200);
}

TEST_F(PainterFixture, ZeroSizeThumbnailDrawsAsNoThumbnail)
{
    items.SetThumbnail(80, 60);
    // Corrupt the header as a broken store might: no width.
    items.thumbnail->GetDib().header->biWidth = 0;
    QImage image = Canvas(200, 220);
    {
        QPainter p(&image);
        DeviceContext dc(p);
        painter.DrawItem(&dc, 0, 0, 160, 120, RECT{0, 0, 182, 191}, 0, -1, "photo");
    }
    EXPECT_EQ(image.pixel(91, 81), qRgb(255, 255, 255));
    EXPECT_EQ(painter.CachedPictureCount(), 0u);
    items.thumbnail->GetDib().header->biWidth = 80;
}

TEST_F(PainterFixture, HitTestAndLabelFollowTheLastCell)
{
    QImage image = Canvas(400, 400);
    QPainter p(&image);
    DeviceContext dc(p);
    painter.DrawItem(&dc, 0, 0, 160, 120, RECT{100, 50, 282, 241}, 0, -1, "photo");
    const RECT label = painter.GetLabelRectAt(RECT{100, 50, 282, 241}, "photo");
    EXPECT_EQ(label.top, 50 + 167);
    EXPECT_EQ(label.bottom - label.top, 24);
    RECT hit{};
    EXPECT_EQ(painter.HitTest(POINT{150, label.top + 3}, POINT{100, 50}, &hit, "photo"), kHitLabel);
    EXPECT_EQ(painter.HitTest(POINT{150, 100}, POINT{100, 50}, &hit, "photo"), kHitPicture);
    EXPECT_EQ(painter.HitTest(POINT{101, 51}, POINT{100, 50}, &hit, "photo"), 0);
}

} // namespace
