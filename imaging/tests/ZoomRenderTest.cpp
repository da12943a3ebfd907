#include "imaging/ZoomRender.h"

#include "Pictures.h"
#include "imaging/Convert.h"

#include <cstring>
#include <functional>

using pictures::Canvas;
using pictures::DibPtr;

namespace {

enum class Renderer { Cubic, Linear, Replicated, Averaged };

struct Marks {
    int dark = 0, bright = 0, darkThreshold = 1, brightThreshold = 254;
};

int Render(Renderer r, Canvas& canvas, int W, int H, const Dib& dib, int flip = 0, Marks m = {},
           const GammaTable* gamma = nullptr, int sx = 0, int sy = 0, int sw = 0, int sh = 0)
{
    sw = sw ? sw : dib.GetWidth();
    sh = sh ? sh : dib.GetHeight();
    const RGBQUAD* colors = dib.header->biBitCount <= 8 ? dib.GetColorTable() : nullptr;
    switch (r) {
    case Renderer::Cubic:
        return DrawDibCubic(canvas.dc(), 0, 0, W, H, dib.header, dib.bits, colors, sx, sy, sw, sh, flip, gamma);
    case Renderer::Linear:
        return DrawDibLinear(canvas.dc(), 0, 0, W, H, dib.header, dib.bits, colors, sx, sy, sw, sh, flip, gamma);
    case Renderer::Replicated:
        return DrawDibReplicated(canvas.dc(), 0, 0, W, H, dib.header, dib.bits, colors, sx, sy, sw, sh, flip, m.dark,
                                 m.bright, m.darkThreshold, m.brightThreshold, gamma);
    case Renderer::Averaged:
        return DrawDibAveraged(canvas.dc(), 0, 0, W, H, dib.header, dib.bits, colors, sx, sy, sw, sh, flip, m.dark,
                               m.bright, m.darkThreshold, m.brightThreshold, gamma);
    }
    return 0;
}

TEST(ZoomRenderers, MatchTheReferenceBelowAtAndAbove100Percent)
{
    const struct {
        Renderer renderer;
        const char* name;
        int w, h, W, H;
    } cases[] = {
        {Renderer::Cubic, "cubic", 3, 3, 7, 7},
        {Renderer::Cubic, "cubic", 7, 3, 20, 11},
        {Renderer::Linear, "linear", 3, 3, 8, 7},
        {Renderer::Linear, "linear", 7, 3, 33, 9},
        {Renderer::Replicated, "replicated", 9, 7, 20, 15},
        {Renderer::Averaged, "averaged", 33, 33, 10, 10},
        {Renderer::Averaged, "averaged", 64, 64, 20, 20},
        {Renderer::Averaged, "averaged", 33, 7, 7, 3},
    };
    for (const auto& c : cases) {
        DibPtr source = pictures::Fixture24(c.w, c.h);
        Canvas canvas(c.W, c.H);
        EXPECT_EQ(Render(c.renderer, canvas, c.W, c.H, *source), c.H) << c.name;
        EXPECT_EQ(canvas.Values(0, 0, c.W, c.H), pictures::Reference(c.name, c.W, c.H))
            << c.name << " " << c.w << "x" << c.h << " to " << c.W << "x" << c.H;
    }
    // At 100 % every renderer gives the picture itself.
    DibPtr source = pictures::Fixture24(7, 3);
    for (Renderer r : {Renderer::Cubic, Renderer::Linear, Renderer::Replicated, Renderer::Averaged}) {
        Canvas canvas(7, 3);
        EXPECT_EQ(Render(r, canvas, 7, 3, *source), 3);
        std::vector<int> expected;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    expected.push_back(pictures::FixtureValue(x, y, ch));
        EXPECT_EQ(canvas.Values(0, 0, 7, 3), expected) << static_cast<int>(r);
    }
}

TEST(ZoomRenderers, RunsShareDestinationPixelsOut)
{
    // 2 x 2 to 5 x 5: runs of 2 and 3 in both directions, counted from the stored bottom row.
    const RGBQUAD colors[4] = {{0, 0, 0, 0}, {10, 0, 0, 0}, {20, 0, 0, 0}, {30, 0, 0, 0}};
    DibPtr dib(NewDib(2, 2, 8, 4, colors));
    dib->Row(0)[0] = 0; // top left
    dib->Row(0)[1] = 1;
    dib->Row(1)[0] = 2; // bottom left
    dib->Row(1)[1] = 3;
    Canvas canvas(5, 5);
    ASSERT_EQ(Render(Renderer::Replicated, canvas, 5, 5, *dib), 5);
    const std::vector<int> values = canvas.Values(0, 0, 5, 5);
    const int expected[5][5] = {
        {0, 0, 10, 10, 10}, {0, 0, 10, 10, 10}, {0, 0, 10, 10, 10}, {20, 20, 30, 30, 30}, {20, 20, 30, 30, 30}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(values[3 * (5 * y + x)], expected[y][x]) << x << "," << y;
}

TEST(ZoomRenderers, FlatPicturesStayFlatAndBlocksAverage)
{
    DibPtr flat(NewDib(4, 3, 24));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            flat->SetPixel24(x, y, 0x336699);
    for (Renderer r : {Renderer::Cubic, Renderer::Linear}) {
        Canvas canvas(13, 11);
        ASSERT_EQ(Render(r, canvas, 13, 11, *flat), 11);
        for (int v : canvas.Values(0, 0, 13, 11))
            ASSERT_TRUE(v == 0x33 || v == 0x66 || v == 0x99);
        const std::vector<int> values = canvas.Values(0, 0, 13, 11);
        for (std::size_t i = 0; i < values.size(); i += 3)
            ASSERT_EQ(values[i], 0x99);
    }
    DibPtr source = pictures::Fixture24(64, 64);
    Canvas canvas(8, 8);
    ASSERT_EQ(Render(Renderer::Averaged, canvas, 8, 8, *source), 8);
    const std::vector<int> values = canvas.Values(0, 0, 8, 8);
    for (int by = 0; by < 8; ++by)
        for (int bx = 0; bx < 8; ++bx) {
            int sum = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    sum += pictures::FixtureValue(8 * bx + x, 8 * by + y, 1);
            EXPECT_EQ(values[3 * (8 * by + bx) + 1], sum >> 6);
        }
}

TEST(ZoomRenderers, ExposureMarksAndGamma)
{
    DibPtr dib(NewDib(3, 1, 24));
    dib->SetPixel24(0, 0, 0x050505);
    dib->SetPixel24(1, 0, 0x320505); // red 50
    dib->SetPixel24(2, 0, 0xFEFEFE);
    const Marks marks{1, 1, 10, 250};
    for (Renderer r : {Renderer::Replicated, Renderer::Averaged}) {
        Canvas canvas(3, 1);
        ASSERT_EQ(Render(r, canvas, 3, 1, *dib, 0, marks), 1);
        EXPECT_EQ(canvas.Values(0, 0, 3, 1), (std::vector<int>{0, 255, 0, 5, 5, 50, 0, 0, 255}));
    }
    Canvas noMarks(3, 1);
    ASSERT_EQ(Render(Renderer::Replicated, noMarks, 3, 1, *dib, 0, Marks{}), 1);
    EXPECT_EQ(noMarks.Values(0, 0, 1, 1), (std::vector<int>{5, 5, 5}));
    GammaTable gamma(2.0);
    Canvas corrected(6, 2);
    ASSERT_EQ(Render(Renderer::Cubic, corrected, 6, 2, *dib, 0, {}, &gamma), 2);
    EXPECT_EQ(corrected.Values(0, 0, 1, 1)[0], gamma.Bytes()[5]);
}

TEST(ZoomRenderers, FlipDrawsTheRectangleTopDown)
{
    DibPtr source = pictures::Fixture24(9, 7);
    Canvas plain(20, 15), flipped(20, 15);
    ASSERT_EQ(Render(Renderer::Replicated, plain, 20, 15, *source), 15);
    ASSERT_EQ(Render(Renderer::Replicated, flipped, 20, 15, *source, 1), 15);
    EXPECT_EQ(flipped.Finish(), plain.Finish().mirrored(false, true));
    // A part of the picture: source y counts from the bottom stored row, or from the top when flipped.
    Canvas part(4, 4), partFlipped(4, 4);
    ASSERT_EQ(Render(Renderer::Replicated, part, 4, 4, *source, 0, {}, nullptr, 1, 0, 2, 2), 4);
    ASSERT_EQ(Render(Renderer::Replicated, partFlipped, 4, 4, *source, 1, {}, nullptr, 1, 5, 2, 2), 4);
    EXPECT_EQ(part.Values(0, 0, 1, 1)[1], pictures::FixtureValue(1, 5, 1)); // the bottom two rows, upright
    EXPECT_EQ(partFlipped.Finish(), part.Finish().mirrored(false, true));
}

TEST(ZoomRenderers, UnreadableSourcesAndBadRectanglesAreRefused)
{
    DibPtr rgb = pictures::Fixture24(4, 4);
    DibPtr deep(rgb->Convert24To64());
    DibPtr grey(rgb->Convert24ToGrey16());
    DibPtr indexed(NewDib(4, 4, 8, 256));
    for (Renderer r : {Renderer::Cubic, Renderer::Linear, Renderer::Replicated}) {
        for (const Dib* d : {deep.get(), grey.get()}) {
            Canvas canvas(8, 8);
            EXPECT_EQ(Render(r, canvas, 8, 8, *d), 0) << static_cast<int>(r) << " " << d->header->biBitCount;
        }
        Canvas canvas(8, 8);
        EXPECT_EQ(
            DrawDibCubic(canvas.dc(), 0, 0, 8, 8, indexed->header, indexed->bits, nullptr, 0, 0, 4, 4, 0, nullptr),
            0);                                                                   // no colour table
        EXPECT_EQ(Render(r, canvas, 8, 8, *rgb, 0, {}, nullptr, 1, 1, 4, 4), 0);  // past the right edge
        EXPECT_EQ(Render(r, canvas, 8, 8, *rgb, 0, {}, nullptr, -1, 0, 2, 2), 0); // before the left edge
        EXPECT_EQ(Render(r, canvas, 0, 8, *rgb), 0);
    }
    Canvas canvas(2, 2);
    EXPECT_EQ(Render(Renderer::Averaged, canvas, 2, 2, *deep), 0);
    EXPECT_EQ(Render(Renderer::Averaged, canvas, 8, 8, *rgb), 0); // the reducer does not enlarge
    EXPECT_EQ(DrawDibCubic(nullptr, 0, 0, 8, 8, rgb->header, rgb->bits, nullptr, 0, 0, 4, 4, 0, nullptr), 0);
}

// A 32-bit picture draws its colours, whatever its fourth byte holds, as its 24-bit form.
TEST(ZoomRenderers, ThirtyTwoBitPicturesDrawAsTheirColours)
{
    DibPtr rgb = pictures::Fixture24(9, 7);
    DibPtr wide(NewDib(9, 7, 32));
    for (LONG y = 0; y < 7; ++y)
        for (LONG x = 0; x < 9; ++x) {
            std::memcpy(wide->Row(y) + 4 * x, rgb->Row(y) + 3 * x, 3);
            wide->Row(y)[4 * x + 3] = static_cast<BYTE>(x * 29);
        }
    const struct {
        Renderer renderer;
        int W, H;
    } cases[] = {{Renderer::Cubic, 20, 15}, {Renderer::Linear, 20, 15}, {Renderer::Replicated, 20, 15},
                 {Renderer::Averaged, 4, 3}, {Renderer::Averaged, 9, 7}};
    for (const auto& c : cases) {
        Canvas expected(c.W, c.H);
        Canvas drawn(c.W, c.H);
        ASSERT_EQ(Render(c.renderer, expected, c.W, c.H, *rgb), c.H);
        EXPECT_EQ(Render(c.renderer, drawn, c.W, c.H, *wide), c.H) << static_cast<int>(c.renderer);
        EXPECT_EQ(drawn.Values(0, 0, c.W, c.H), expected.Values(0, 0, c.W, c.H)) << static_cast<int>(c.renderer);
    }
    HBITMAP section = wide->CreateDibSection();
    ASSERT_NE(section, nullptr);
    Canvas expected(20, 15);
    Canvas drawn(20, 15);
    ASSERT_EQ(Render(Renderer::Linear, expected, 20, 15, *rgb), 15);
    EXPECT_EQ(DrawBitmapLinear(drawn.dc(), RECT{0, 0, 20, 15}, RECT{0, 0, 9, 7}, 0, section, nullptr), 15);
    EXPECT_EQ(drawn.Values(0, 0, 20, 15), expected.Values(0, 0, 20, 15));
    DeleteObject(section);
}

// A 24-bit section of the fixture, stored bottom-up or top-down, whose pixels outside the
// readable rectangle (rows counted from the bottom, as the source rectangles count them) are
// all poison: what a decode thread has not written yet.
HBITMAP PoisonedSection(int width, int height, bool topDown, const RECT& readable, BYTE poison)
{
    const BITMAPINFOHEADER header{
        sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(&header, nullptr, &bits);
    if (!section)
        return nullptr;
    const std::size_t stride = DibRowBytes(width, 24);
    for (int y = 0; y < height; ++y) {
        BYTE* row = static_cast<BYTE*>(bits) + stride * static_cast<std::size_t>(topDown ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= readable.left && x < readable.right && y >= readable.top && y < readable.bottom;
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = inside ? pictures::FixtureValue(x, y, c) : poison;
        }
    }
    return section;
}

int RenderSection(Renderer r, Canvas& canvas, int W, int H, const RECT& source, int flip, HBITMAP section,
                  const RECT* readable)
{
    const RECT target{0, 0, W, H};
    switch (r) {
    case Renderer::Cubic:
        return DrawBitmapCubic(canvas.dc(), target, source, flip, section, nullptr, readable);
    case Renderer::Linear:
        return DrawBitmapLinear(canvas.dc(), target, source, flip, section, nullptr, readable);
    case Renderer::Replicated:
        return DrawBitmapReplicated(canvas.dc(), target, source, flip, section, 0, 0, 1, 254, nullptr, readable);
    case Renderer::Averaged:
        return DrawBitmapAveraged(canvas.dc(), target, source, flip, section, 0, 0, 1, 254, nullptr, readable);
    }
    return 0;
}

// While a decode thread fills a picture, painting may read only the rows it has finished: the
// neighbours the filters take around the source rectangle come from inside the readable part,
// so what lies outside it (here poison of two values) never shows.
TEST(ZoomRenderers, ReadOnlyTheReadableRectangle)
{
    const struct {
        Renderer renderer;
        int W, H;
    } cases[] = {{Renderer::Cubic, 17, 11},     {Renderer::Linear, 13, 8},  {Renderer::Linear, 6, 4},
                 {Renderer::Replicated, 10, 6}, {Renderer::Averaged, 3, 2}, {Renderer::Averaged, 5, 3}};
    const RECT readable{2, 3, 7, 6};
    for (const auto& c : cases) {
        for (const int flip : {0, 1}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.renderer) << " to " << c.W << "x" << c.H
                                            << (flip ? " top-down" : " bottom-up"));
            std::vector<int> drawn[2];
            for (const BYTE poison : {BYTE{0}, BYTE{255}}) {
                HBITMAP section = PoisonedSection(9, 8, flip != 0, readable, poison);
                ASSERT_NE(section, nullptr);
                Canvas canvas(c.W, c.H);
                EXPECT_EQ(RenderSection(c.renderer, canvas, c.W, c.H, readable, flip, section, &readable), c.H);
                drawn[poison ? 1 : 0] = canvas.Values(0, 0, c.W, c.H);
                // A source rectangle reaching outside what may be read draws nothing.
                Canvas outside(c.W, c.H);
                EXPECT_EQ(RenderSection(c.renderer, outside, c.W, c.H, RECT{1, 3, 7, 6}, flip, section, &readable), 0);
                DeleteObject(section);
            }
            EXPECT_EQ(drawn[0], drawn[1]);
        }
    }
}

TEST(ZoomRenderers, SectionsTakeTheirColoursFromTheSelectedPalette)
{
    BITMAPINFOHEADER h{40, 2, 1, 1, 8, 0, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(&h, nullptr, &bits);
    static_cast<BYTE*>(bits)[1] = 1;
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = 2;
    log->palPalEntry[0] = {200, 100, 50, 0};
    log->palPalEntry[1] = {1, 2, 3, 0};
    HPALETTE palette = CreatePalette(log);
    Canvas without(4, 2);
    EXPECT_EQ(DrawBitmapReplicated(without.dc(), RECT{0, 0, 4, 2}, RECT{0, 0, 2, 1}, 0, section, 0, 0, 1, 254, nullptr),
              0);
    Canvas with(4, 2);
    SelectPalette(with.dc(), palette, FALSE);
    EXPECT_EQ(DrawBitmapReplicated(with.dc(), RECT{0, 0, 4, 2}, RECT{0, 0, 2, 1}, 0, section, 0, 0, 1, 254, nullptr),
              2);
    EXPECT_EQ(with.Values(0, 1, 4, 1), (std::vector<int>{50, 100, 200, 50, 100, 200, 3, 2, 1, 3, 2, 1}));
    DeleteObject(palette);
    DeleteObject(section);
}

TEST(ScaleDib, CubicAveragingAndBothThroughAnIntermediate)
{
    DibPtr source = pictures::Fixture24(3, 3);
    Dib grown;
    ASSERT_EQ(ScaleDibForView(source.get(), &grown, 7, 7), 1);
    EXPECT_EQ(pictures::Values(grown), pictures::Reference("cubic", 7, 7));
    DibPtr upsideDown(NewDib(7, 7, 24));
    ASSERT_EQ(ScaleDibInto(source.get(), upsideDown.get(), 0), 1);
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(std::memcmp(upsideDown->Row(y), grown.Row(6 - y), 21), 0);
    grown.Free();

    DibPtr big = pictures::Fixture24(33, 7);
    Dib shrunk;
    ASSERT_EQ(ScaleDibForView(big.get(), &shrunk, 7, 3), 1);
    EXPECT_EQ(pictures::Values(shrunk), pictures::Reference("averaged", 7, 3));
    shrunk.Free();

    // Wider and lower: enlarged to 33 x 9 first, then reduced.
    DibPtr tall = pictures::Fixture24(7, 9);
    DibPtr mixed(NewDib(33, 4, 24));
    ASSERT_EQ(ScaleDibInto(tall.get(), mixed.get(), 1), 1);
    DibPtr middle(NewDib(33, 9, 24));
    DibPtr twoSteps(NewDib(33, 4, 24));
    ASSERT_EQ(ScaleDibInto(tall.get(), middle.get(), 1), 1);
    ASSERT_EQ(ScaleDibInto(middle.get(), twoSteps.get(), 1), 1);
    EXPECT_EQ(std::memcmp(mixed->bits, twoSteps->bits, mixed->GetImageSize()), 0);

    DibPtr indexed(NewDib(3, 3, 8, 256));
    Dib none;
    EXPECT_EQ(ScaleDibForView(indexed.get(), &none, 5, 5), 0);
    EXPECT_EQ(none.header, nullptr);
    EXPECT_EQ(ScaleDibInto(nullptr, mixed.get(), 1), 0);
}

} // namespace
