#include "imaging/Quantize.h"

#include "Pictures.h"

#include <cstring>
#include <set>

using pictures::DibPtr;

namespace {

TEST(ColorQuantizer, LevelsPerComponent)
{
    const struct {
        int maximum;
        int blue, green, red;
    } cases[] = {{240, 5, 8, 6}, {256, 6, 7, 6}, {236, 6, 6, 6}, {8, 2, 2, 2}, {27, 3, 3, 3},
                 {100, 4, 5, 5}, {12, 2, 3, 2},  {7, 0, 0, 0},   {1, 0, 0, 0}};
    for (const auto& c : cases) {
        int levels[3];
        ColorQuantizer::SelectColorCounts(c.maximum, levels);
        EXPECT_EQ(levels[0], c.blue) << c.maximum;
        EXPECT_EQ(levels[1], c.green) << c.maximum;
        EXPECT_EQ(levels[2], c.red) << c.maximum;
    }
    ColorQuantizer q;
    ASSERT_TRUE(q.Init(256, ColorQuantizer::kNone, 4, 24, nullptr));
    EXPECT_EQ(q.ColorCount(), 252);
    std::set<int> blues;
    for (int i = 0; i < q.ColorCount(); ++i)
        blues.insert(q.MapValue(0, i));
    EXPECT_EQ(blues, (std::set<int>{0, 51, 102, 153, 204, 255}));
    RGBQUAD palette[256];
    EXPECT_EQ(q.GetPalette(palette), 252);
    EXPECT_EQ(palette[251].rgbBlue, 255);
    EXPECT_EQ(palette[251].rgbRed, 255);
    EXPECT_EQ(palette[0].rgbGreen, 0);
    EXPECT_FALSE(q.Init(256, ColorQuantizer::kNone, 4, 8, nullptr)); // indexes without their palette
}

TEST(ColorQuantizer, QuantizedPicturesMatchTheReference)
{
    const struct {
        int type;
        int colors;
        const char* reference;
    } cases[] = {{0, 256, "plain256"}, {1, 240, "ordered240"}, {2, 8, "diffused8"}, {2, 27, "diffused27"}};
    for (auto [w, h] : {std::pair{1, 1}, {3, 3}, {7, 3}, {33, 7}}) {
        DibPtr source = pictures::Fixture24(w, h);
        for (const auto& c : cases) {
            DibPtr out(QuantizeDib(source.get(), c.type, 8, c.colors, 0, 0, nullptr));
            ASSERT_TRUE(out) << c.reference;
            EXPECT_EQ(out->header->biClrUsed, DWORD(c.colors));
            EXPECT_EQ(pictures::Values(*out), pictures::Reference(c.reference, w, h))
                << c.reference << " " << w << "x" << h;
        }
    }
}

TEST(ColorQuantizer, A236ColourCubeDeclaresItsUnusedEntries)
{
    DibPtr source = pictures::Fixture24(5, 5);
    DibPtr out(QuantizeDib(source.get(), 2, 8, 236, 0, 0, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->header->biClrUsed, 236u);
    const RGBQUAD* table = out->GetColorTable();
    EXPECT_EQ(table[215].rgbBlue, 255);
    for (int i = 216; i < 236; ++i)
        EXPECT_EQ(table[i].rgbBlue | table[i].rgbGreen | table[i].rgbRed, 0) << i;
    // Bad requests: palettes only with diffusion, colour counts by target.
    const RGBQUAD palette[2] = {};
    EXPECT_FALSE(DibPtr(QuantizeDib(source.get(), 1, 8, 2, 0, 0, palette)));
    EXPECT_FALSE(DibPtr(QuantizeDib(source.get(), 1, 8, 1, 0, 0, nullptr)));
    EXPECT_FALSE(DibPtr(QuantizeDib(source.get(), 1, 16, 5, 0, 0, nullptr)));
    EXPECT_FALSE(DibPtr(QuantizeDib(source.get(), 1, 4, 16, 0, 0, nullptr)));
}

TEST(ColorQuantizer, OrderedDitherTo555)
{
    // The 5-5-5 path is the one the conversion engine uses: its results are in the reference.
    DibPtr source = pictures::Fixture24(7, 3);
    DibPtr out(QuantizeDib(source.get(), 1, 16, 0, 0, 0, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(pictures::Values(*out), pictures::Reference("rgb555", 7, 3));
    DibPtr plain(QuantizeDib(source.get(), 3, 16, 0, 0, 0, nullptr));
    ASSERT_TRUE(plain);
    const DWORD pixel = source->GetPixel(2, 1);
    const WORD expected =
        static_cast<WORD>((((pixel >> 16) & 0xFF) >> 3) << 10 | ((pixel >> 8) & 248) << 2 | (pixel & 0xFF) >> 3);
    WORD got;
    std::memcpy(&got, plain->Row(1) + 4, 2);
    EXPECT_EQ(got, expected);
}

DibPtr ThreeColours(int width, int height)
{
    DibPtr dib(NewDib(width, height, 24));
    const int colors[3] = {0xC83264, 0x10F020, 0x0000FF}; // red | green | blue
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib->SetPixel24(x, y, colors[(x + y) % 3]);
    return dib;
}

TEST(MedianCut, FewerCellsThanColoursGiveOnlyThoseColours)
{
    DibPtr source = ThreeColours(7, 5);
    DibPtr out(QuantizeDib(source.get(), 3, 8, 236, 0, 0, nullptr));
    ASSERT_TRUE(out);
    MedianCutQuantizer q;
    ASSERT_TRUE(q.Init(236, true, 7, nullptr));
    for (int y = 0; y < 5; ++y)
        q.AddRow(source->Row(y));
    q.SelectColors();
    ASSERT_EQ(q.ColorCount(), 3);
    RGBQUAD colors[3];
    q.GetPalette(colors);
    // Each colour is the centre of the one cell its pixels fall in.
    std::set<std::tuple<int, int, int>> found;
    for (const RGBQUAD& c : colors)
        found.insert({c.rgbBlue, c.rgbGreen, c.rgbRed});
    EXPECT_EQ(found, (std::set<std::tuple<int, int, int>>{{100, 50, 204}, {36, 242, 20}, {252, 2, 4}}));
    // The picture maps every pixel to its own colour, the rest of the 236 entries unused.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const RGBQUAD c = out->GetColorTable()[out->Row(y)[x]];
            const DWORD want = source->GetPixel(x, y);
            EXPECT_LT(std::abs(c.rgbRed - int((want >> 16) & 0xFF)), 8);
            EXPECT_LT(std::abs(c.rgbGreen - int((want >> 8) & 0xFF)), 8);
        }
}

TEST(MedianCut, RunsAreRepeatableAndGivenPalettesAreUsed)
{
    DibPtr source = pictures::Fixture24(33, 7);
    DibPtr first(QuantizeDib(source.get(), 3, 8, 16, 0, 0, nullptr));
    DibPtr second(QuantizeDib(source.get(), 3, 8, 16, 0, 0, nullptr));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(std::memcmp(first->bits, second->bits, first->GetImageSize()), 0);
    EXPECT_EQ(std::memcmp(first->GetColorTable(), second->GetColorTable(), 16 * 4), 0);
    std::set<int> used(first->bits, first->bits + first->GetImageSize());
    EXPECT_GT(used.size(), 4u);

    const RGBQUAD greys[4] = {{0, 0, 0, 0}, {85, 85, 85, 0}, {170, 170, 170, 0}, {255, 255, 255, 0}};
    DibPtr mapped(QuantizeDib(source.get(), 2, 8, 4, 0, 0, greys));
    ASSERT_TRUE(mapped);
    EXPECT_EQ(std::memcmp(mapped->GetColorTable(), greys, sizeof greys), 0);
    for (std::size_t i = 0; i < mapped->GetImageSize(); i += mapped->GetStride())
        EXPECT_LT(mapped->bits[i], 4);
    // The median cut reads 24-bit pixels only.
    DibPtr indexed(NewDib(3, 3, 8, 4, greys));
    EXPECT_FALSE(DibPtr(QuantizeDib(indexed.get(), 3, 8, 16, 0, 0, nullptr)));
}

TEST(Histograms, CountsAndLuminance)
{
    DibPtr white(NewDib(1, 1, 24));
    white->SetPixel24(0, 0, 0xFFFFFF);
    Histogram h;
    ASSERT_EQ(h.Compute(white.get(), nullptr, nullptr), 1);
    EXPECT_EQ(h.bins, 256);
    EXPECT_TRUE(h.IsValidFor(1, 1, false));
    EXPECT_FALSE(h.IsValidFor(2, 1, false));
    EXPECT_TRUE(h.IsValidFor(2, 1, true));
    for (const int* a : {h.red, h.green, h.blue, h.luminance})
        EXPECT_EQ(a[255], 1);

    DibPtr deep(NewDib(1, 1, 64));
    const WORD red[4] = {65535, 0, 0, 65535};
    std::memcpy(deep->bits, red, 8);
    ASSERT_EQ(h.Compute(deep.get(), nullptr, nullptr), 1);
    EXPECT_EQ(h.bins, 65536);
    EXPECT_EQ(h.luminance[19594], 1);
    EXPECT_EQ(h.red[65535], 1);
    EXPECT_EQ(h.green[0], 1);
    h.Clear();
    EXPECT_FALSE(h.IsValidFor(1, 1, true));

    DibPtr rgb555(NewDib(2, 2, 16));
    int counts[256];
    EXPECT_EQ(CountHistograms(rgb555->header, rgb555->bits, counts, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    DibPtr grey(NewDib(3, 1, 16, 0, nullptr, nullptr, true));
    const WORD samples[3] = {0x1234, 0x12FF, 0xFF00};
    std::memcpy(grey->bits, samples, 6);
    ASSERT_EQ(CountGrey16Histogram(grey->header, grey->bits, counts, nullptr, nullptr), 1);
    EXPECT_EQ(counts[0x12], 2);
    EXPECT_EQ(counts[0xFF], 1);
    DibPtr indexed(NewDib(3, 1, 8, 256));
    indexed->bits[0] = indexed->bits[1] = 7;
    ASSERT_EQ(CountLuminanceHistogram(indexed->header, indexed->bits, counts, nullptr, nullptr), 1);
    EXPECT_EQ(counts[7], 2);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(CountLuminanceHistogram(rgb555->header, rgb555->bits, counts, nullptr, nullptr), 0);
}

int CountPercent(void* context, int done, int total)
{
    auto* calls = static_cast<std::vector<int>*>(context);
    EXPECT_EQ(total, 100);
    calls->push_back(done);
    return done < 50 ? 1 : 0;
}

TEST(Histograms, ProgressIsPerPercentAndCancels)
{
    DibPtr rgb = pictures::Fixture24(3, 300);
    int luminance[256];
    std::vector<int> calls;
    EXPECT_EQ(CountHistograms(rgb->header, rgb->bits, nullptr, nullptr, nullptr, luminance, &CountPercent, &calls), 0);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), 50);
    EXPECT_EQ(std::set<int>(calls.begin(), calls.end()).size(), calls.size()); // once per percent
}

TEST(Display, ReductionByScreenDepthAndTheHalftonePalette)
{
    DibPtr rgb = pictures::Fixture24(9, 4);
    EXPECT_EQ(ReduceForScreenDepth(rgb.get(), false, 32), rgb.get());
    EXPECT_EQ(ReduceForScreenDepth(rgb.get(), false, 24), rgb.get());
    DibPtr eight(ReduceForScreenDepth(rgb.get(), false, 8));
    ASSERT_NE(eight.get(), rgb.get());
    EXPECT_EQ(eight->header->biBitCount, 8);
    EXPECT_EQ(eight->header->biClrUsed, 236u);
    DibPtr cube(ReduceForScreenDepth(rgb.get(), true, 8));
    EXPECT_EQ(cube->GetColorTable()[216].rgbGreen, 0); // 216 cube colours of 236
    DibPtr sixteen(ReduceForScreenDepth(rgb.get(), false, 16));
    EXPECT_EQ(sixteen->GetPixelFormat(), PF_RGB555);
    EXPECT_EQ(ReduceForScreenDepth(eight.get(), false, 8), eight.get());
    DibPtr recubed(ReduceForScreenDepth(eight.get(), true, 8));
    ASSERT_NE(recubed.get(), eight.get());
    EXPECT_EQ(recubed->header->biClrUsed, 240u);
    EXPECT_EQ(ReduceForScreenDepth(sixteen.get(), false, 16), sixteen.get());
    EXPECT_EQ(ReduceForScreenDepth(nullptr, false, 8), nullptr);

    HPALETTE palette = CreateDisplayPalette(1.0);
    ASSERT_EQ(GetPaletteEntryCount(palette), 240u);
    PALETTEENTRY last;
    GetPaletteEntries(palette, 239, 1, &last);
    EXPECT_EQ(last.peRed, 255);
    EXPECT_EQ(last.peGreen, 255);
    EXPECT_EQ(last.peBlue, 255);
    PALETTEENTRY second;
    GetPaletteEntries(palette, 1, 1, &second);
    EXPECT_EQ(second.peRed, 51); // red varies fastest over its six levels
    DeleteObject(palette);
    HPALETTE bright = CreateDisplayPalette(2.0);
    GetPaletteEntries(bright, 1, 1, &second);
    EXPECT_EQ(second.peRed, GammaTable(2.0).Bytes()[51]);
    DeleteObject(bright);
}

} // namespace
