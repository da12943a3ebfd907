#include "imaging/Convert.h"
#include "imaging/Effects.h"
#include "imaging/ImageFilter.h"
#include "imaging/Operations.h"

#include "EffectTesting.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

using effecttest::Blank;
using effecttest::Flat;
using effecttest::Progress;
using effecttest::SameBits;
using effecttest::StoredPixel;
using pictures::DibPtr;
using pictures::Fixture24;
using pictures::Values;

namespace {

DibPtr Copy(const Dib& dib)
{
    return DibPtr(NewDib(dib.GetWidth(), dib.GetHeight(), dib.header->biBitCount, GetDibColorCount(dib.header),
                         dib.header->biBitCount <= 8 ? dib.GetColorTable() : nullptr, dib.bits,
                         dib.GetPixelFormat() == PF_GREY16));
}

DibPtr Grey8(const Dib& dib)
{
    return DibPtr(ConvertDibToFormat(const_cast<Dib*>(&dib), PF_GREY8, nullptr, nullptr, nullptr, 0));
}

// ---- The slider page and the wrappers -------------------------------------------------------------------

// The page's values for each type, in the wrappers' order.
const int kSliderValues[kSliderEffectTypes][9] = {
    {100, 5, 10},                                 // unsharp mask
    {500, 0},                                     // mirror
    {4},                                          // posterize
    {10, 10, 1, 5, 0, 7},                         // scattered tiles
    {500, 500, 50},                               // sun flare
    {1, -45, 15, 15},                             // emboss
    {500, 500, 300, 50, 1, 1, 1, 0},              // bulge
    {5, 1},                                       // pleated blinds
    {45, 10, 50, 0},                              // blinds
    {10, 8, 45, 0},                               // outline
    {500, 200, 1, 0, 7},                          // smudge
    {3, 20, 2},                                   // oil paint
    {5, 5, 1},                                    // pixelate
    {500, 500, 50, 1, 1, 7},                      // pixel burst
    {500, 500, 20, 20, 50, 1, 1, 1, 0},           // ripple
    {3, 4, 45, 0, 0xC8C8C8},                      // metallic
    {30, 50, 50, 1, 0},                           // offset
    {128, 1},                                     // solarize
    {500, 500, 300, 50, 50, 1, 1, 1, 0},          // swirl
    {5, 7},                                       // topography
    {30, 0, 0, 0, 5, 100, 10, 50},                // reflection
    {20, 0, 300, 500},                            // drops
    {45, 300, 200, 5, 10, 20, 2, 0xFFFFFF},       // streaks
    {30, 5, 4, 1, 0},                             // line waves
    {500, 500, 100, 490, 50, 1, 1, 1, 0},         // radial petals
    {3, 10, 1, 255, 0, 0xFFFFFF},                 // threshold outline
    {20},                                         // cell mosaic
};

TEST(SliderPage, EveryTypeMakesAPictureAndTheSourceStaysAsItWas)
{
    DibPtr src = Fixture24(40, 30);
    DibPtr before = Copy(*src);
    CContours contours;
    for (int type = 0; type < kSliderEffectTypes; ++type) {
        SCOPED_TRACE(type);
        DibPtr out(SliderEffectDib(type, src.get(), kSliderValues[type], &contours, nullptr, nullptr));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetWidth(), 40);
        EXPECT_EQ(out->GetHeight(), 30);
        EXPECT_TRUE(SameBits(*src, *before));
    }
    const int none[9] = {};
    EXPECT_EQ(SliderEffectDib(27, src.get(), none, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(SliderEffectDib(-1, src.get(), none, nullptr, nullptr, nullptr), nullptr);
}

TEST(Wrappers, FormatRoundTrips)
{
    DibPtr rgb = Fixture24(16, 12);
    RGBQUAD colors[256] = {};
    for (int i = 0; i < 256; ++i)
        colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
    DibPtr palette(NewDib(16, 12, 8, 256, colors));
    for (std::size_t i = 0; i < palette->GetImageSize(); ++i)
        palette->bits[i] = static_cast<BYTE>(i * 7);
    DibPtr scaled(ScaleChannelsDib(palette.get(), 10, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->GetPixelFormat(), PF_RGB24);

    DibPtr restored(EmbossDib(rgb.get(), true, -45, 15, 15, nullptr, nullptr));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->GetPixelFormat(), PF_RGB24);
    DibPtr grey(EmbossDib(rgb.get(), false, -45, 15, 15, nullptr, nullptr));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->GetPixelFormat(), PF_GREY8);

    DibPtr grey16(rgb->Convert24ToGrey16());
    DibPtr sharp(SharpenDib(grey16.get(), 50, nullptr, nullptr));
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->GetPixelFormat(), PF_GREY16);
    DibPtr soft(SoftenDib(grey16.get(), 50, nullptr, nullptr));
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->GetPixelFormat(), PF_GREY16);
    EXPECT_EQ(SharpenDib(palette.get(), 50, nullptr, nullptr), nullptr);

    DibPtr deep(rgb->Convert24To64());
    DibPtr deepEmboss(EmbossDib(deep.get(), true, 30, 30, 3, nullptr, nullptr));
    ASSERT_TRUE(deepEmboss);
    EXPECT_EQ(deepEmboss->GetPixelFormat(), PF_RGB48);
    for (const Dib* source : {static_cast<const Dib*>(palette.get()), static_cast<const Dib*>(deep.get()),
                              static_cast<const Dib*>(grey16.get())}) {
        DibPtr sepia(ColorizeDib(source, 8, 24, nullptr, nullptr));
        ASSERT_TRUE(sepia);
        EXPECT_EQ(sepia->GetPixelFormat(), PF_RGB24);
    }
}

TEST(Wrappers, TheViewerEffectsHaveBothNames)
{
    DibPtr src = Fixture24(12, 10);
    DibPtr cross(CrossEmbossDib(src.get(), nullptr, nullptr)), pattern(Convolve5x5PatternDib(src.get(), nullptr, nullptr));
    DibPtr pencil(PencilSketchDib(src.get(), nullptr, nullptr)), inverted(InvertedEdgeDib(src.get(), nullptr, nullptr));
    ASSERT_TRUE(cross && pattern && pencil && inverted);
    EXPECT_TRUE(SameBits(*cross, *pattern));
    EXPECT_TRUE(SameBits(*pencil, *inverted));
    // The sketch is the negative of the edge picture: a flat picture gives 255 - (0 + 1).
    DibPtr flat = Flat(8, 8, 90, 90, 90);
    DibPtr sketch(PencilSketchDib(flat.get(), nullptr, nullptr));
    EXPECT_EQ(StoredPixel(*sketch, 3, 3), (std::vector<int>{254, 254, 254}));
}

TEST(Wrappers, ACancelAtAnyPointGivesNullAndLeavesTheSource)
{
    DibPtr src = Fixture24(20, 14);
    DibPtr grey16(src->Convert24ToGrey16());
    DibPtr before = Copy(*src);
    struct Case {
        const char* name;
        std::function<Dib*(ProgressCallback, void*)> run;
    };
    const std::vector<Case> cases = {
        {"pencil sketch", [&](ProgressCallback p, void* c) { return InvertedEdgeDib(src.get(), p, c); }},
        {"metallic", [&](ProgressCallback p, void* c) { return MetallicDib(src.get(), 2, 4, 30, true, 0, p, c); }},
        {"emboss", [&](ProgressCallback p, void* c) { return EmbossDib(src.get(), true, 10, 20, 3, p, c); }},
        {"sharpen 16", [&](ProgressCallback p, void* c) { return SharpenDib(grey16.get(), 30, p, c); }},
        {"auto levels", [&](ProgressCallback p, void* c) { return AutoLevelsDib(src.get(), 1, 1, p, c); }},
        {"unsharp", [&](ProgressCallback p, void* c) { return UnsharpMaskDib(src.get(), 100, 3, 0, 0, 0, p, c); }},
        {"cell mosaic", [&](ProgressCallback p, void* c) { return CellMosaicDib(src.get(), 30, p, c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Progress count;
        DibPtr whole(c.run(Progress::Callback, &count));
        ASSERT_TRUE(whole);
        ASSERT_GT(count.calls, 0);
        for (int stopAt = 1; stopAt <= count.calls; stopAt += std::max(1, count.calls / 7)) {
            Progress stop{0, stopAt};
            EXPECT_EQ(c.run(Progress::Callback, &stop), nullptr) << stopAt;
        }
        EXPECT_TRUE(SameBits(*src, *before));
    }
    // The drops differ from call to call (the thread's generator goes on); their first reports are
    // the copy's rows.
    for (const int stopAt : {1, 14}) {
        Progress stop{0, stopAt};
        EXPECT_EQ(DropsDib(src.get(), 5, 0, 600, 500, 0, 0, 0, Progress::Callback, &stop), nullptr);
    }
}

// ---- Unsharp mask and metallic strokes ---------------------------------------------------------------

TEST(UnsharpMask, ThresholdTopCopiesAndAmountZeroActsAsOne)
{
    DibPtr src = Fixture24(21, 13);
    DibPtr copied(UnsharpMaskDib(src.get(), 300, 5, 255, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(copied);
    EXPECT_TRUE(SameBits(*src, *copied));
    DibPtr zero(UnsharpMaskDib(src.get(), 0, 2, 0, 0, 0, nullptr, nullptr));
    DibPtr one(UnsharpMaskDib(src.get(), 1, 2, 0, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(zero && one);
    EXPECT_TRUE(SameBits(*zero, *one));
    // The page's filter gives what the operation gives, and reuses its blur.
    CUnsharpMask filter;
    DibPtr viaFilter(filter.Apply(src.get(), 150, 3, 4, nullptr, nullptr));
    DibPtr viaWrapper(UnsharpMaskDib(src.get(), 150, 3, 4, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(viaFilter && viaWrapper);
    EXPECT_TRUE(SameBits(*viaFilter, *viaWrapper));
}

TEST(MetallicStrokes, RunsFadeBetweenTheColourAndThePictureAndUnpaintedPixelsStay)
{
    // Three levels in a row: the last sample starts a run of its own, which paints nothing.
    DibPtr src = effecttest::FromValues(3, 1, {0, 0, 0, 100, 100, 100, 200, 200, 200});
    DibPtr dst = Flat(3, 1, 7, 7, 7);
    ASSERT_EQ(MetallicStrokeBits(dst->header, dst->bits, src->header, src->bits, 0, true, RGB(50, 50, 50), nullptr,
                                 nullptr),
              1);
    const std::vector<int> values = Values(*dst);
    int kept = 0;
    for (std::size_t i = 0; i < values.size(); i += 3)
        kept += values[i] == 7;
    EXPECT_EQ(kept, 1);
    // A flat line is one run: its ends take the colour, its middle the picture.
    DibPtr flat = Flat(9, 1, 10, 20, 30), out = Flat(9, 1, 7, 7, 7);
    ASSERT_EQ(MetallicStrokeBits(out->header, out->bits, flat->header, flat->bits, 0, true, RGB(200, 100, 50), nullptr,
                                 nullptr),
              1);
    EXPECT_EQ(StoredPixel(*out, 0, 0), (std::vector<int>{50, 100, 200}));
    EXPECT_EQ(StoredPixel(*out, 4, 0), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(StoredPixel(*out, 8, 0), (std::vector<int>{50, 100, 200}));
}

TEST(PointList, HoldsRotatesAndRefusesPastItsCapacity)
{
    PointList list;
    ASSERT_EQ(list.Init(2), 1);
    EXPECT_EQ(list.Add(1, 0), 1);
    EXPECT_EQ(list.Add(3, 4), 1);
    EXPECT_EQ(list.Add(5, 5), 0);
    EXPECT_TRUE(list.Contains(3, 4));
    EXPECT_FALSE(list.Contains(5, 5));
    list.Rotate(90);
    EXPECT_EQ(list.X(0), 0);
    EXPECT_EQ(list.Y(0), 1);
}

TEST(SharedRoutines, FillCopyAndBrighten)
{
    DibPtr large = Flat(6, 5, 0, 0, 0);
    ASSERT_EQ(FillDib24(large.get(), RGB(1, 2, 3)), 1);
    EXPECT_EQ(StoredPixel(*large, 5, 4), (std::vector<int>{3, 2, 1}));
    DibPtr small = Flat(3, 2, 9, 9, 9);
    // Stored rows 3 and 4 (past the top) from column 4: only the pixels inside are copied.
    CopyDibToRect(small.get(), large.get(), RECT{4, 5, 7, 3});
    EXPECT_EQ(StoredPixel(*large, 4, 3), (std::vector<int>{9, 9, 9}));
    EXPECT_EQ(StoredPixel(*large, 5, 4), (std::vector<int>{9, 9, 9}));
    EXPECT_EQ(StoredPixel(*large, 3, 3), (std::vector<int>{3, 2, 1}));
    DibPtr back = Flat(3, 2, 0, 0, 0);
    CopyRectToDib(large.get(), back.get(), RECT{3, 5, 6, 3});
    EXPECT_EQ(StoredPixel(*back, 0, 0), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(StoredPixel(*back, 1, 1), (std::vector<int>{9, 9, 9}));
    DibPtr eight(NewDib(2, 2, 8));
    EXPECT_EQ(FillDib24(eight.get(), 0), 0);
    BYTE pixel[3] = {250, 5, 100};
    AdjustPixelBrightness(pixel, 10);
    EXPECT_EQ(pixel[0], 255);
    AdjustPixelBrightness(pixel, -20);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 90);
}

// ---- Compositing ----------------------------------------------------------------------------------------------

TEST(Composite, NormalOpaqueCopiesTheOverlayAndNothingBeside)
{
    DibPtr base = Flat(10, 8, 1, 2, 3), overlay = Fixture24(4, 3);
    CompositeParams params;
    params.x = 3, params.y = 2;
    ASSERT_EQ(CompositeDibs(base.get(), nullptr, overlay.get(), nullptr, params, 0, 0), 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const BYTE* p = base->Row(y) + 3 * x;
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
            const BYTE* want = inside ? overlay->Row(y - 2) + 3 * (x - 3) : nullptr;
            const std::vector<int> got{p[0], p[1], p[2]};
            const std::vector<int> expected =
                inside ? std::vector<int>{want[0], want[1], want[2]} : std::vector<int>{1, 2, 3};
            EXPECT_EQ(got, expected) << x << "," << y;
        }
}

TEST(Composite, BlendModesOpacityAndDissolve)
{
    auto one = [](int mode, int opacity, int b, int o) {
        DibPtr base = Flat(2, 2, static_cast<BYTE>(b), static_cast<BYTE>(b), static_cast<BYTE>(b));
        DibPtr over = Flat(2, 2, static_cast<BYTE>(o), static_cast<BYTE>(o), static_cast<BYTE>(o));
        CompositeParams params;
        params.mode = mode, params.opacity = opacity;
        DibPtr out(CompositeDibsIntoNew(base.get(), nullptr, over.get(), nullptr, params, 0, 0));
        EXPECT_TRUE(SameBits(*base, *Flat(2, 2, static_cast<BYTE>(b), static_cast<BYTE>(b), static_cast<BYTE>(b))));
        return out ? StoredPixel(*out, 1, 1)[0] : -1;
    };
    EXPECT_EQ(one(kBlendOverlay, 100, 200, 100), 189);
    EXPECT_EQ(one(kBlendNormal, 50, 200, 100), 200 + ((127 * (100 - 200)) >> 8));
    EXPECT_EQ(one(kBlendNormal, 50, 100, 200), 100 + ((127 * 100) >> 8));
    EXPECT_EQ(one(kBlendScreen, 100, 100, 100), 100 + 100 - 10000 / 255);
    EXPECT_EQ(one(kBlendMultiply, 100, 100, 200), (100 * 200) >> 8);
    EXPECT_EQ(one(kBlendDifference, 100, 30, 200), 170);
    EXPECT_EQ(one(kBlendHardLight, 100, 100, 200), 189);
    EXPECT_EQ(one(kBlendLuminosity, 100, 30, 200), 200);

    DibPtr base = Fixture24(30, 20), over = Flat(30, 20, 0, 0, 0);
    CompositeParams dissolve;
    dissolve.mode = kBlendDissolve, dissolve.opacity = 50;
    DibPtr a(CompositeDibsIntoNew(base.get(), nullptr, over.get(), nullptr, dissolve, 0, 0));
    DibPtr b(CompositeDibsIntoNew(base.get(), nullptr, over.get(), nullptr, dissolve, 0, 0));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(SameBits(*a, *b));
    EXPECT_FALSE(SameBits(*a, *base));
    EXPECT_FALSE(SameBits(*a, *over));
}

TEST(Composite, OutsideTheBaseOrClipChangesNothingAndMasksMustFit)
{
    DibPtr base = Fixture24(10, 8), over = Flat(4, 4, 0, 0, 0);
    DibPtr before = Copy(*base);
    CompositeParams params;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 0}, {-4, 0}, {0, 8}, {0, -4}, {-2147483647, 5}}) {
        params.x = x, params.y = y;
        EXPECT_EQ(CompositeDibs(base.get(), nullptr, over.get(), nullptr, params, 0, 0), 1);
    }
    const RECT clip{0, 0, 3, 3};
    params.x = 5, params.y = 4, params.clip = &clip;
    EXPECT_EQ(CompositeDibs(base.get(), nullptr, over.get(), nullptr, params, 0, 0), 1);
    EXPECT_TRUE(SameBits(*base, *before));
    // Inside the clip only the clip changes.
    params.x = 1, params.y = 1;
    ASSERT_EQ(CompositeDibs(base.get(), nullptr, over.get(), nullptr, params, 0, 0), 1);
    EXPECT_EQ(base->GetPixel(2, 2), 0u);
    EXPECT_EQ(base->GetPixel(3, 3), before->GetPixel(3, 3));

    DibPtr wrongSize(NewDib(3, 3, 8)), mask(NewDib(4, 4, 8));
    std::fill(mask->bits, mask->bits + mask->GetImageSize(), BYTE{255});
    params.clip = nullptr;
    EXPECT_EQ(CompositeDibs(base.get(), nullptr, over.get(), wrongSize.get(), params, 0, 0), 0);
    EXPECT_EQ(CompositeDibs(base.get(), wrongSize.get(), over.get(), nullptr, params, 0, 0), 0);
    EXPECT_EQ(CompositeDibsIntoNew(base.get(), nullptr, over.get(), wrongSize.get(), params, 0, 0), nullptr);
    EXPECT_EQ(CompositeDibs(base.get(), nullptr, over.get(), mask.get(), params, 0, 0), 1);
}

TEST(Composite, PaletteDepthsCopyWhereTheMaskAllows)
{
    DibPtr base(NewDib(8, 2, 4)), over(NewDib(8, 2, 4)), mask(NewDib(8, 2, 8));
    std::fill(over->bits, over->bits + over->GetImageSize(), BYTE{0xAB});
    for (int x = 0; x < 8; ++x)
        mask->bits[x] = mask->bits[mask->GetStride() + x] = x % 2 ? 255 : 0;
    CompositeParams params;
    params.opacity = 30, params.mode = kBlendScreen;
    ASSERT_EQ(CompositeDibs(base.get(), nullptr, over.get(), mask.get(), params, 0, 0), 1);
    // Odd pixels (low nibbles) take the overlay's 0xB, even ones stay 0.
    EXPECT_EQ(base->bits[0], 0x0B);
    EXPECT_EQ(base->bits[3], 0x0B);
}

// ---- Page filters ---------------------------------------------------------------------------------------

TEST(Contours, TheBlurIsReusedUntilTheSmoothnessOrSourceChanges)
{
    DibPtr src = Fixture24(30, 20);
    CContours filter;
    auto calls = [&](int smoothness, COLORREF color, bool same) {
        filter.SetSameSource(same);
        Progress count;
        DibPtr out(filter.Apply(src.get(), smoothness, 8, false, 45, color, Progress::Callback, &count));
        EXPECT_TRUE(out);
        return count.calls;
    };
    const int first = calls(4, 0, false);
    const int colourOnly = calls(4, RGB(255, 0, 0), true);
    const int smoother = calls(6, RGB(255, 0, 0), true);
    const int notSame = calls(6, RGB(255, 0, 0), false);
    // Without the blur's own reports.
    EXPECT_LT(colourOnly, first);
    EXPECT_EQ(smoother, first);
    EXPECT_EQ(notSame, first);
    // Topography: the Laplacian edges of the posterized blur.
    DibPtr lines(filter.Apply(src.get(), 5, 7, true, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(lines);
}

TEST(GrowBuffer, StartsWithRoomFor16)
{
    GrowBuffer buffer;
    ASSERT_TRUE(buffer.Init());
    EXPECT_EQ(buffer.count, 0);
    EXPECT_EQ(buffer.capacity, 16);
    buffer.count = 5;
    buffer.Reset();
    EXPECT_EQ(buffer.count, 0);
    EXPECT_NE(buffer.storage, nullptr);
    buffer.Free();
    EXPECT_EQ(buffer.storage, nullptr);
}

// ---- Smudge, wind, furry edges and cells -----------------------------------------------------------------

TEST(Strokes, SeededEffectsRepeatForTheSameSeed)
{
    DibPtr src = Fixture24(37, 29);
    ConvolutionPreset edges{};
    GetConvolutionPreset(&edges, 3);
    auto smudge = [&](int seed) { return DibPtr(SmudgeDib(src.get(), 500, 600, true, 0, seed, nullptr, nullptr)); };
    auto wind = [&](int seed) {
        return DibPtr(WindDib(src.get(), 30, 60, 40, RGB(255, 255, 255), 50, false, true, 0, edges, seed, nullptr, nullptr));
    };
    auto fur = [&](int seed) {
        CFurryEdges filter;
        return DibPtr(filter.Apply(src.get(), 800, 40, 300, edges, true, 0, true, 0, 45, 30, seed, nullptr, nullptr));
    };
    for (const auto& run : std::vector<std::function<DibPtr(int)>>{smudge, wind, fur}) {
        DibPtr a = run(7), b = run(7), c = run(8);
        ASSERT_TRUE(a && b && c);
        EXPECT_TRUE(SameBits(*a, *b));
        EXPECT_FALSE(SameBits(*a, *c));
        EXPECT_FALSE(SameBits(*a, *src));
    }
}

TEST(Strokes, WindOnAFlatPictureChangesNothing)
{
    DibPtr flat = Flat(25, 19, 40, 80, 120);
    ConvolutionPreset edges{};
    GetConvolutionPreset(&edges, 3);
    for (const int angle : {0, 45, 180, 300}) {
        DibPtr out(WindDib(flat.get(), angle, 100, 1, RGB(255, 255, 255), 100, false, true, 0, edges, 3, nullptr,
                           nullptr));
        ASSERT_TRUE(out);
        EXPECT_TRUE(SameBits(*flat, *out)) << angle;
    }
}

TEST(Strokes, CellMosaicAtSize100HasTwoCellsWithABlackBorder)
{
    DibPtr src = Fixture24(24, 16);
    DibPtr out(CellMosaicDib(src.get(), 100, nullptr, nullptr));
    ASSERT_TRUE(out);
    std::set<std::vector<int>> colours;
    int black = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const std::vector<int> p = StoredPixel(*out, x, y);
            if (p == std::vector<int>{0, 0, 0})
                ++black;
            else
                colours.insert(p);
        }
    EXPECT_EQ(colours.size(), 2u);
    EXPECT_GT(black, 0);
    DibPtr again(CellMosaicDib(src.get(), 100, nullptr, nullptr));
    EXPECT_TRUE(SameBits(*out, *again));
}

// ---- Emboss and the other relief engines ----------------------------------------------------------------

TEST(Emboss, EqualsImageMagickShadeWithTheAzimuthNegated)
{
    DibPtr src = Fixture24(26, 18);
    DibPtr grey = Grey8(*src);
    ASSERT_TRUE(grey);
    // The same grey as a 24-bit picture for convert.
    DibPtr greyRgb(ConvertDibToFormat(grey.get(), PF_RGB24, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(greyRgb);
    for (const auto& [azimuth, elevation] : std::vector<std::pair<int, int>>{{30, 30}, {135, 45}, {-100, 20}, {250, 60}}) {
        SCOPED_TRACE(std::to_string(azimuth) + "x" + std::to_string(elevation));
        DibPtr out = Blank(*grey, 8);
        ASSERT_EQ(EmbossLightBits(out->header, out->bits, grey->header, grey->bits, azimuth, elevation, 3, nullptr,
                                  nullptr),
                  1);
        const std::vector<int> magick = effecttest::Convert(
            *greyRgb, {"-shade", std::to_string(-azimuth) + "x" + std::to_string(elevation), "-depth", "8"});
        const std::vector<int> ours = Values(*out);
        ASSERT_EQ(magick.size(), 3 * ours.size());
        for (int y = 1; y < 17; ++y)
            for (int x = 1; x < 25; ++x)
                ASSERT_NEAR(ours[static_cast<std::size_t>(y * 26 + x)], magick[static_cast<std::size_t>(3 * (y * 26 + x))], 1)
                    << x << "," << y;
    }
}

TEST(Emboss, FlatGivesLzAndElevation90HasNoSideLight)
{
    DibPtr flat = Grey8(*Flat(7, 6, 80, 80, 80));
    DibPtr out = Blank(*flat, 8);
    ASSERT_EQ(EmbossLightBits(out->header, out->bits, flat->header, flat->bits, 30, 40, 3, nullptr, nullptr), 1);
    const int Lz = static_cast<int>(255.9 * std::sin(40 * 0.017453292519943295));
    for (const int v : Values(*out))
        EXPECT_EQ(v, Lz);
    DibPtr grey = Grey8(*Fixture24(12, 9));
    DibPtr a = Blank(*grey, 8), b = Blank(*grey, 8);
    EmbossLightBits(a->header, a->bits, grey->header, grey->bits, 0, 90, 2, nullptr, nullptr);
    EmbossLightBits(b->header, b->bits, grey->header, grey->bits, 137, 90, 2, nullptr, nullptr);
    EXPECT_TRUE(SameBits(*a, *b));
    EXPECT_EQ(Values(*a)[0], 255);
}

TEST(Relief, EdgeCasesOfTheEngines)
{
    DibPtr src = Fixture24(30, 22);
    // Line waves of amplitude 0 reproduce the source.
    DibPtr waves(LineWavesDib(src.get(), 30, 5, 0, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(waves);
    EXPECT_TRUE(SameBits(*src, *waves));
    // Streaks of density 0 leave the picture, or its blur.
    DibPtr none(StreaksDib(src.get(), 45, 300, 200, 0, 10, 20, 0, 0xFFFFFF, nullptr, nullptr));
    EXPECT_TRUE(SameBits(*src, *none));
    DibPtr blurred(GaussianBlurDib(src.get(), 2, nullptr, nullptr));
    DibPtr blurredNone(StreaksDib(src.get(), 45, 300, 200, 0, 10, 20, 2, 0xFFFFFF, nullptr, nullptr));
    EXPECT_TRUE(SameBits(*blurred, *blurredNone));
    // Reflection at 50 percent reflects nothing: every row is its own, 20 darker.
    DibPtr reflection(ReflectionDib(src.get(), 50, 0, 0, 0, 5, 100, 10, 50, nullptr, nullptr));
    ASSERT_TRUE(reflection);
    const std::vector<int> a = Values(*src), b = Values(*reflection);
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(b[i], std::max(0, a[i] - 20)) << i;
    // A mirror with large waves never reads past the top row.
    DibPtr waved(ReflectionDib(src.get(), 45, 0, 0, 0, 1000, 1, 1, 50, nullptr, nullptr));
    EXPECT_TRUE(waved);
    // The threshold outline with keep-edges and a white flat colour.
    DibPtr outline(ThresholdOutlineDib(src.get(), 3, 255, 1, 255, 0, 0xFFFFFF, nullptr, nullptr));
    ASSERT_TRUE(outline);
    for (const int v : Values(*outline))
        EXPECT_EQ(v, 255);
    // Drops of strength 0 displace nothing; a flat picture without drops' shade stays as it was.
    DibPtr flat = Flat(40, 30, 100, 100, 100);
    DibPtr drops(DropsDib(flat.get(), 30, 0, 400, 0, 0, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(drops);
    DibPtr petals(RadialPetalsDib(src.get(), 500, 500, 100, 490, 0, 0, 0, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(petals);
    EXPECT_TRUE(SameBits(*src, *petals));
}

} // namespace
