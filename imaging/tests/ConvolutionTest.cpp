#include "imaging/Convolution.h"

#include "EffectTesting.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using effecttest::Blank;
using effecttest::Flat;
using effecttest::Progress;
using effecttest::SameBits;
using pictures::DibPtr;
using pictures::Fixture24;
using pictures::Values;

namespace {

const char kEffects[] = "effects_reference.txt";

int Convolve(const Dib& src, Dib& dst, const std::vector<int>& kernel, int size, int divisor, int offset,
             Progress* progress = nullptr)
{
    return ConvolveBits(dst.header, dst.bits, src.header, src.bits, kernel.data(), size,
                        progress ? Progress::Callback : nullptr, progress, divisor, offset);
}

std::vector<int> PresetKernel(const ConvolutionPreset& preset)
{
    return std::vector<int>(preset.kernel, preset.kernel + preset.size * preset.size);
}

// ---- General convolution -------------------------------------------------------------------------

struct ConvolveCase {
    const char* reference;
    int width, height;
    std::vector<int> kernel;
    int divisor, offset;
};

TEST(ConvolveBits, MatchesTheWrittenRule)
{
    const ConvolveCase cases[] = {
        // Only the centre of a 3 x 3 picture is an interior pixel; divisor 0 takes the kernel's sum.
        {"tiny", 3, 3, {1, 2, 0, 1, 1, 1, 0, 2, 1}, 0, 0},
        // Negative sums truncate toward zero before the offset (-7 / 2 gives -3).
        {"negative", 5, 4, {0, -1, 0, -3, -2, 1, 0, 0, -1}, 2, 10},
        // Divisor 1 with a kernel sum of 9 divides by 9.
        {"sumnine", 4, 4, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 0},
    };
    for (const ConvolveCase& c : cases) {
        SCOPED_TRACE(c.reference);
        DibPtr src = Fixture24(c.width, c.height), dst = Blank(*src);
        ASSERT_EQ(Convolve(*src, *dst, c.kernel, 3, c.divisor, c.offset), 1);
        EXPECT_EQ(Values(*dst), pictures::Reference(c.reference, c.width, c.height, kEffects));
    }
}

TEST(ConvolveBits, TruncatesNegativeQuotientsTowardZero)
{
    // One grey level 7 under a kernel of -1 at the centre, divisor 2: -7 / 2 = -3, plus 3 is 0.
    DibPtr src = Flat(3, 3, 7, 7, 7), dst = Blank(*src);
    ASSERT_EQ(Convolve(*src, *dst, {0, 0, 0, 0, -1, 0, 0, 0, 0}, 3, 2, 3), 1);
    EXPECT_EQ(effecttest::StoredPixel(*dst, 1, 1), (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(Convolve(*src, *dst, {0, 0, 0, 0, -1, 0, 0, 0, 0}, 3, 2, 4), 1);
    EXPECT_EQ(effecttest::StoredPixel(*dst, 1, 1), (std::vector<int>{1, 1, 1}));
}

TEST(ConvolveBits, ZeroSumKernelsGiveTheOffsetOnTheBorder)
{
    DibPtr src = Fixture24(6, 5), dst = Blank(*src);
    for (const int offset : {77, -5, 300}) {
        ASSERT_EQ(Convolve(*src, *dst, {0, -1, 0, -1, 4, -1, 0, -1, 0}, 3, 1, offset), 1);
        const int expected = std::max(0, std::min(255, offset));
        for (int x = 0; x < 6; ++x)
            for (const int y : {0, 4})
                EXPECT_EQ(effecttest::StoredPixel(*dst, x, y), (std::vector<int>(3, expected)));
    }
}

TEST(ConvolveBits, RefusesWhatItCannotDo)
{
    DibPtr src = Fixture24(5, 5), dst = Blank(*src), wide = Blank(*src, 32), other(NewDib(6, 5, 24));
    const std::vector<int> k3(9, 1), k7(49, 1), k4(16, 1);
    EXPECT_EQ(Convolve(*src, *dst, k4, 4, 0, 0), 0);      // even size
    EXPECT_EQ(Convolve(*src, *dst, k3, -3, 0, 0), 0);     // no size
    EXPECT_EQ(Convolve(*src, *dst, k7, 7, 0, 0), 0);      // a picture smaller than the kernel
    EXPECT_EQ(Convolve(*wide, *wide, k3, 3, 0, 0), 0);    // 32 bits
    EXPECT_EQ(Convolve(*src, *other, k3, 3, 0, 0), 0);    // a destination of another size
    EXPECT_EQ(ConvolveBits(dst->header, dst->bits, src->header, src->bits, nullptr, 3, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(Convolve(*src, *dst, k3, 1, 0, 0), 1);      // size 1 is a plain scale
}

TEST(ConvolveBits, WideWeightsAndHugeDivisorsKeepExactSums)
{
    // Weights beyond 16 bits take the 64-bit road; the results are the same rule.
    DibPtr src = Fixture24(7, 6), narrow = Blank(*src), wide = Blank(*src);
    const std::vector<int> small = {1, -2, 3, 4, 5, -6, 7, 8, 9};
    std::vector<int> large = small;
    for (int& v : large)
        v *= 100000;
    ASSERT_EQ(Convolve(*src, *narrow, small, 3, 7, 0), 1);
    ASSERT_EQ(Convolve(*src, *wide, large, 3, 700000, 0), 1);
    EXPECT_TRUE(SameBits(*narrow, *wide));
    // A divisor of 2^23 and more divides exactly too.
    ASSERT_EQ(Convolve(*src, *narrow, {0, 0, 0, 0, 30000, 0, 0, 0, 0}, 3, 1 << 23, 0), 1);
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 6; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(effecttest::StoredPixel(*narrow, x, y)[c],
                          30000 * effecttest::StoredPixel(*src, x, y)[c] / (1 << 23));
}

TEST(ConvolveBits, ReportsEachRowAndStops)
{
    DibPtr src = Fixture24(8, 6), dst = Blank(*src);
    Progress all;
    ASSERT_EQ(Convolve(*src, *dst, std::vector<int>(9, 1), 3, 0, 0, &all), 1);
    EXPECT_EQ(all.calls, 6);
    EXPECT_EQ(all.lastDone, 5);
    EXPECT_EQ(all.lastTotal, 6);
    Progress stop{0, 2};
    EXPECT_EQ(Convolve(*src, *dst, std::vector<int>(9, 1), 3, 0, 0, &stop), 0);
    EXPECT_EQ(stop.calls, 2);
}

// ---- Presets through the engine ------------------------------------------------------------------

TEST(ConvolutionPresets, DividingPresetsMatchTheWrittenRule)
{
    DibPtr src = Fixture24(11, 9), dst = Blank(*src);
    int compared = 0;
    for (int index = 0; index < kConvolutionPresetCount; ++index) {
        ConvolutionPreset preset{};
        ASSERT_EQ(GetConvolutionPreset(&preset, index), 1);
        int sum = 0;
        for (int v : PresetKernel(preset))
            sum += v;
        if ((sum == 0 || sum == 1) && (preset.scale == 0 || preset.scale == 1))
            continue;
        SCOPED_TRACE(index);
        ASSERT_EQ(Convolve(*src, *dst, PresetKernel(preset), preset.size, preset.scale, preset.offset), 1);
        EXPECT_EQ(Values(*dst), pictures::Reference("preset" + std::to_string(index), 11, 9, kEffects));
        ++compared;
    }
    EXPECT_EQ(compared, 14);
}

TEST(ConvolutionPresets, NonDividingPresetsMatchImageMagickInside)
{
    // ImageMagick's rows run top-down, so the kernel's rows are given to it reversed; the offset
    // is its bias in 16-bit quanta.
    const int width = 23, height = 17;
    DibPtr src = Fixture24(width, height), dst = Blank(*src);
    for (int index = 0; index < kConvolutionPresetCount; ++index) {
        ConvolutionPreset preset{};
        ASSERT_EQ(GetConvolutionPreset(&preset, index), 1);
        const std::vector<int> kernel = PresetKernel(preset);
        int sum = 0;
        for (int v : kernel)
            sum += v;
        if (sum != 0 && sum != 1)
            continue;
        SCOPED_TRACE(index);
        ASSERT_EQ(Convolve(*src, *dst, kernel, preset.size, preset.scale, preset.offset), 1);
        std::string text = std::to_string(preset.size) + "x" + std::to_string(preset.size) + ":";
        for (int r = preset.size - 1; r >= 0; --r)
            for (int c = 0; c < preset.size; ++c)
                text += std::to_string(kernel[static_cast<std::size_t>(r * preset.size + c)]) + " ";
        const std::vector<int> magick =
            effecttest::Convert(*src, {"-define", "convolve:bias=" + std::to_string(preset.offset * 257),
                                       "-morphology", "Correlate", text});
        const int m = preset.size / 2;
        EXPECT_EQ(effecttest::Interior(Values(*dst), width, height, m),
                  effecttest::Interior(magick, width, height, m));
    }
}

// ---- Gaussian blur ----------------------------------------------------------------------------------

int Blur(const Dib& src, Dib& dst, int radius, Progress* progress = nullptr)
{
    return GaussianBlurBits(src.header, src.bits, dst.header, dst.bits, radius, progress ? Progress::Callback : nullptr,
                            progress);
}

TEST(GaussianBlurBits, MatchesTheWrittenRuleAndStaysNearScipy)
{
    struct Case {
        int width, height, radius;
    };
    const Case cases[] = {{24, 17, 1}, {24, 17, 2}, {24, 17, 5}, {24, 17, 12}, {16, 12, 30}, {1, 1, 3}, {40, 3, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        DibPtr src = Fixture24(c.width, c.height), dst = Blank(*src);
        ASSERT_EQ(Blur(*src, *dst, c.radius), 1);
        const std::vector<int> ours = Values(*dst);
        const std::string name = std::to_string(c.radius);
        EXPECT_EQ(ours, pictures::Reference("gauss" + name, c.width, c.height, kEffects));
        const std::vector<int>& scipy = pictures::Reference("scipy" + name, c.width, c.height, kEffects);
        ASSERT_EQ(ours.size(), scipy.size());
        for (std::size_t i = 0; i < ours.size(); ++i)
            ASSERT_LE(std::abs(ours[i] - scipy[i]), 2) << "sample " << i;
    }
}

TEST(GaussianBlurBits, RadiusZeroCopiesAndFlatStaysFlat)
{
    DibPtr src = Fixture24(9, 7), dst = Blank(*src);
    ASSERT_EQ(Blur(*src, *dst, 0), 1);
    EXPECT_TRUE(SameBits(*src, *dst));
    for (const int radius : {1, 5, 30, 200, 5000}) {
        SCOPED_TRACE(radius);
        DibPtr flat = Flat(13, 6, 0, 128, 255), out = Blank(*flat);
        ASSERT_EQ(Blur(*flat, *out, radius), 1);
        EXPECT_TRUE(SameBits(*flat, *out));
    }
}

TEST(GaussianBlurBits, EveryDepthBlursItsChannelsAlike)
{
    // The same samples as the bytes of an 8-bit, a 24-bit and a 32-bit picture and as the words of
    // a 64-bit one (16-bit routine): every channel is blurred by the same arithmetic. Rows of 52
    // bytes go through the widest vectors, the narrower ones and one sample at a time.
    const int width = 13, height = 9;
    for (int radius = 1; radius <= 40; radius += 3) {
        SCOPED_TRACE(radius);
        DibPtr deep(NewDib(width, height, 64)), deepOut = Blank(*deep);
        DibPtr wide(NewDib(width, height, 32)), wideOut = Blank(*wide);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c) {
                    const BYTE v = pictures::FixtureValue(x, y, c);
                    wide->Row(y)[4 * x + c] = v;
                    deep->Row(y)[8 * x + 2 * c] = v;
                }
        ASSERT_EQ(Blur(*deep, *deepOut, radius), 1);
        ASSERT_EQ(Blur(*wide, *wideOut, radius), 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c) {
                    ASSERT_EQ(deepOut->Row(y)[8 * x + 2 * c], wideOut->Row(y)[4 * x + c]) << x << "," << y;
                    ASSERT_EQ(deepOut->Row(y)[8 * x + 2 * c + 1], 0);
                }
        // An 8-bit picture's columns are blurred as one channel each: the vertical pass alone
        // agrees with the wide picture's when the picture is one pixel wide.
        DibPtr column(NewDib(1, height, 8)), columnOut = Blank(*column);
        DibPtr columnWide(NewDib(1, height, 32)), columnWideOut = Blank(*columnWide);
        for (int y = 0; y < height; ++y) {
            column->Row(y)[0] = pictures::FixtureValue(0, y, 0);
            std::memset(columnWide->Row(y), pictures::FixtureValue(0, y, 0), 4);
        }
        ASSERT_EQ(Blur(*column, *columnOut, radius), 1);
        ASSERT_EQ(Blur(*columnWide, *columnWideOut, radius), 1);
        for (int y = 0; y < height; ++y)
            EXPECT_EQ(columnOut->Row(y)[0], columnWideOut->Row(y)[0]);
    }
}

TEST(GaussianBlurBits, RefusesAndReports)
{
    DibPtr src = Fixture24(6, 4), dst = Blank(*src);
    EXPECT_EQ(Blur(*src, *dst, -1), 0);
    EXPECT_EQ(Blur(*src, *dst, kGaussianMaxRadius + 1), 0);
    DibPtr grey16(NewDib(6, 4, 16, 0, nullptr, nullptr, true)), grey16Out = Blank(*grey16);
    EXPECT_EQ(Blur(*grey16, *grey16Out, 2), 0);
    DibPtr rgb48(NewDib(6, 4, 48)), rgb48Out = Blank(*rgb48);
    EXPECT_EQ(Blur(*rgb48, *rgb48Out, 2), 0);
    DibPtr small(NewDib(5, 4, 24));
    EXPECT_EQ(Blur(*src, *small, 2), 0);

    // Columns (in rows' steps) over 2 x width, then height + row over 2 x height.
    Progress all;
    ASSERT_EQ(Blur(*src, *dst, 2, &all), 1);
    EXPECT_EQ(all.calls, 8);
    EXPECT_EQ(all.lastDone, 7);
    EXPECT_EQ(all.lastTotal, 8);
    for (const int stopAt : {1, 5}) {
        Progress stop{0, stopAt};
        EXPECT_EQ(Blur(*src, *dst, 2, &stop), 0);
        EXPECT_EQ(stop.calls, stopAt);
    }
    DibPtr deep(NewDib(6, 4, 64)), deepOut = Blank(*deep);
    Progress deepAll, deepStop{0, 7};
    ASSERT_EQ(Blur(*deep, *deepOut, 2, &deepAll), 1);
    EXPECT_EQ(deepAll.calls, 6 + 4);
    EXPECT_EQ(Blur(*deep, *deepOut, 2, &deepStop), 0);
}

TEST(BuildGaussianKernel, TheBlursKernelReachesItsRadiusWithOutermostTapsOfOne)
{
    for (int radius = 1; radius <= 60; ++radius) {
        SCOPED_TRACE(radius);
        int r = -1;
        std::unique_ptr<int[]> taps(BuildGaussianKernel(std::sqrt(double(radius) * radius / (2 * std::log(255.0))), &r));
        ASSERT_TRUE(taps);
        ASSERT_GE(r, radius);
        EXPECT_EQ(taps[r], 255);
        // Past the radius nothing weighs; at it, 1 (or 0 where e^-ln 255 x 255 rounds below 1).
        for (int i = 0; i < r - radius; ++i)
            EXPECT_EQ(taps[i], 0);
        EXPECT_LE(taps[r - radius], 1);
        EXPECT_EQ(taps[r - radius], taps[r + radius]);
    }
    int r = 0;
    EXPECT_EQ(BuildGaussianKernel(0, &r), nullptr);
    EXPECT_EQ(BuildGaussianKernel(-2, &r), nullptr);
    EXPECT_EQ(BuildGaussianKernel(NAN, &r), nullptr);
}

TEST(BuildRunList, RecordsTheRestOfEachRun)
{
    const BYTE bytes[] = {5, 9, 5, 5, 9, 5, 5, 9, 7, 1, 7, 1};
    SampleRun runs[4];
    BuildRunList8(runs, bytes, 4, 3); // every third byte: 5 5 5 1
    const int lengths[] = {3, 2, 1, 1}, values[] = {5, 5, 5, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(runs[i].length, lengths[i]);
        EXPECT_EQ(runs[i].value, values[i]);
    }
    const WORD words[] = {60000, 60000, 3, 60000};
    SampleRun wordRuns[4];
    BuildRunList16(wordRuns, words, 4, 1);
    EXPECT_EQ(wordRuns[0].length, 2);
    EXPECT_EQ(wordRuns[0].value, 60000);
    EXPECT_EQ(wordRuns[2].length, 1);
    EXPECT_EQ(wordRuns[3].value, 60000);
}

// ---- Soften and sharpen -------------------------------------------------------------------------------

using SharpnessBits = int (*)(const BITMAPINFOHEADER*, const BYTE*, const BITMAPINFOHEADER*, BYTE*, int,
                              ProgressCallback, void*);

TEST(SoftenSharpen, InnerPixelsFollowTheKernelWithRounding)
{
    struct Case {
        SharpnessBits routine;
        int strength;
        int centre, side, corner, divisor;
    };
    const Case cases[] = {
        {SoftenBits, 0, 50, 2, 1, 62},   {SoftenBits, 100, 0, 2, 1, 12},  {SoftenBits, 37, 31, 2, 1, 43},
        {SharpenBits, 0, 70, -2, -1, 58}, {SharpenBits, 100, 20, -2, -1, 8}, {SharpenBits, 33, 53, -2, -1, 41},
    };
    DibPtr src = Fixture24(5, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        DibPtr dst = Blank(*src);
        ASSERT_EQ(c.routine(src->header, src->bits, dst->header, dst->bits, c.strength, nullptr, nullptr), 1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                const std::vector<int> got = effecttest::StoredPixel(*dst, x, y);
                if (y == 0 || y == 3 || x == 0 || x == 4) {
                    EXPECT_EQ(got, effecttest::StoredPixel(*src, x, y));
                    continue;
                }
                for (int ch = 0; ch < 3; ++ch) {
                    auto at = [&](int dx, int dy) { return effecttest::StoredPixel(*src, x + dx, y + dy)[ch]; };
                    const int sum = c.centre * at(0, 0) + c.side * (at(-1, 0) + at(1, 0) + at(0, -1) + at(0, 1)) +
                                    c.corner * (at(-1, -1) + at(1, -1) + at(-1, 1) + at(1, 1));
                    EXPECT_EQ(got[ch], std::max(0, std::min(255, (sum + c.divisor / 2) / c.divisor)));
                }
            }
    }
}

TEST(SoftenSharpen, SixtyFourBitPicturesKeepTheirFourthWord)
{
    // The filter computes only the colour words; every fourth word, inner pixels' too, is the
    // source's, so nothing the destination held before reaches the result.
    DibPtr src(NewDib(6, 5, 64));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            for (int c = 0; c < 4; ++c) {
                const WORD v = static_cast<WORD>(pictures::FixtureValue(x, y, c) * 257);
                std::memcpy(src->Row(y) + 8 * x + 2 * c, &v, 2);
            }
    for (SharpnessBits routine : {SoftenBits, SharpenBits}) {
        DibPtr dst = Blank(*src);
        std::memset(dst->bits, 0xA5, dst->GetImageSize());
        ASSERT_EQ(routine(src->header, src->bits, dst->header, dst->bits, 50, nullptr, nullptr), 1);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(std::memcmp(dst->Row(y) + 8 * x + 6, src->Row(y) + 8 * x + 6, 2), 0) << x << "," << y;
    }
    // A sharpened bright spot clamps at 65535.
    DibPtr spot(NewDib(3, 4, 64)), out = Blank(*spot);
    const WORD bright = 60000;
    std::memcpy(spot->bits + spot->GetStride() + 8, &bright, 2);
    ASSERT_EQ(SharpenBits(spot->header, spot->bits, out->header, out->bits, 100, nullptr, nullptr), 1);
    WORD red = 0;
    std::memcpy(&red, out->bits + out->GetStride() + 8, 2);
    EXPECT_EQ(red, 65535);
}

TEST(SoftenSharpen, RefusesCopiesSmallPicturesAndStops)
{
    DibPtr src = Fixture24(6, 5), dst = Blank(*src);
    for (SharpnessBits routine : {SoftenBits, SharpenBits}) {
        EXPECT_EQ(routine(src->header, src->bits, dst->header, dst->bits, 101, nullptr, nullptr), 0);
        EXPECT_EQ(routine(src->header, src->bits, dst->header, dst->bits, -1, nullptr, nullptr), 0);
        DibPtr wide(NewDib(6, 5, 32)), wideOut = Blank(*wide);
        EXPECT_EQ(routine(wide->header, wide->bits, wideOut->header, wideOut->bits, 10, nullptr, nullptr), 0);
        DibPtr flat = Fixture24(6, 5);
        flat->header->biCompression = BI_BITFIELDS;
        EXPECT_EQ(routine(flat->header, flat->bits, dst->header, dst->bits, 10, nullptr, nullptr), 0);
        DibPtr low = Fixture24(7, 2), lowOut = Blank(*low);
        ASSERT_EQ(routine(low->header, low->bits, lowOut->header, lowOut->bits, 50, nullptr, nullptr), 1);
        EXPECT_TRUE(SameBits(*low, *lowOut));
        Progress all, stop{0, 2};
        ASSERT_EQ(routine(src->header, src->bits, dst->header, dst->bits, 50, Progress::Callback, &all), 1);
        EXPECT_EQ(all.calls, 3); // before inner rows 1, 2, 3
        EXPECT_EQ(all.lastDone, 3);
        EXPECT_EQ(routine(src->header, src->bits, dst->header, dst->bits, 50, Progress::Callback, &stop), 0);
    }
}

} // namespace
