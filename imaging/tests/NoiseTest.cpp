#include "imaging/Effects.h"

#include "EffectTesting.h"

#include <algorithm>
#include <array>
#include <random>
#include <thread>
#include <vector>

namespace noise_test {

using effecttest::Blank;
using effecttest::Flat;
using effecttest::Progress;
using effecttest::SameBits;
using pictures::DibPtr;
using pictures::Fixture24;
using pictures::Values;

namespace {

const char kEffects[] = "effects_reference.txt";

struct NoiseParameters {
    int intensity, proximity;
    bool adjustColor, adjustArea, monochrome;
    COLORREF noiseColor, areaColor;
    int seed;
};

DibPtr AddNoise(const Dib& src, const NoiseParameters& n, Progress* progress = nullptr)
{
    DibPtr dst = Blank(src);
    const int done = AddNoiseBits(dst->header, dst->bits, src.header, src.bits, n.intensity, n.proximity,
                                  n.adjustColor, n.adjustArea, n.monochrome, n.noiseColor, n.areaColor, n.seed,
                                  progress ? Progress::Callback : nullptr, progress);
    return done ? std::move(dst) : nullptr;
}

TEST(AddNoiseBits, MatchesTheWrittenRule)
{
    struct Case {
        const char* reference;
        NoiseParameters parameters;
    };
    const Case cases[] = {
        {"noise-plain", {600, 40, false, false, false, 0, 0, 7}},
        {"noise-mono", {1000, 90, false, false, true, 0, 0, 1}},
        {"noise-colour", {900, 20, true, true, false, RGB(0x80, 0x40, 0x20), RGB(0x80, 0x80, 0x80), 999}},
    };
    DibPtr src = Fixture24(9, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        DibPtr out = AddNoise(*src, c.parameters);
        ASSERT_TRUE(out);
        EXPECT_EQ(Values(*out), pictures::Reference(c.reference, 9, 7, kEffects));
    }
}

TEST(AddNoiseBits, FirstPixelsFollowTheGeneratorsFirstDraws)
{
    // Seed 1 draws 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962. With proximity 10,
    // q = 32767 / 20 = 1638. Pixel 0: 41 / 32 = 1 is within 500, so it moves by 18467 / 1638 - 10
    // = 1 (red), 6334 / 1638 - 10 = -7 (green), 26500 / 1638 - 10 = 6 (blue). Pixel 1: 19169 / 32
    // = 599 is above 500: copied. Pixel 2: 15724 / 32 = 491: red 11478 / 1638 - 10 = -3, green
    // 29358 / 1638 - 10 = 7, blue 26962 / 1638 - 10 = 6.
    DibPtr src = Flat(3, 1, 100, 100, 100);
    DibPtr out = AddNoise(*src, {500, 10, false, false, false, 0, 0, 1});
    ASSERT_TRUE(out);
    EXPECT_EQ(effecttest::StoredPixel(*out, 0, 0), (std::vector<int>{106, 93, 101}));
    EXPECT_EQ(effecttest::StoredPixel(*out, 1, 0), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(effecttest::StoredPixel(*out, 2, 0), (std::vector<int>{106, 107, 97}));
}

TEST(AddNoiseBits, SeedsRepeatAndAreClamped)
{
    DibPtr src = Fixture24(16, 12);
    const NoiseParameters base{800, 60, true, false, false, RGB(200, 10, 90), 0, 5};
    auto with = [&](int seed) {
        NoiseParameters n = base;
        n.seed = seed;
        return AddNoise(*src, n);
    };
    EXPECT_TRUE(SameBits(*with(5), *with(5)));
    EXPECT_TRUE(SameBits(*with(0), *with(1)));
    EXPECT_TRUE(SameBits(*with(-40), *with(1)));
    EXPECT_TRUE(SameBits(*with(1000), *with(999)));
    EXPECT_FALSE(SameBits(*with(5), *with(6)));
    EXPECT_FALSE(SameBits(*with(5), *src));
}

TEST(AddNoiseBits, MonochromeNoiseIsGreyFromRed)
{
    DibPtr src = Fixture24(12, 10);
    DibPtr out = AddNoise(*src, {1000, 3, false, false, true, 0, 0, 3});
    int grey = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const std::vector<int> s = effecttest::StoredPixel(*src, x, y), d = effecttest::StoredPixel(*out, x, y);
            if (d == s)
                continue;
            ++grey;
            EXPECT_EQ(d[0], d[1]);
            EXPECT_EQ(d[1], d[2]);
            EXPECT_LE(std::abs(d[2] - s[2]), 3);
        }
    EXPECT_GT(grey, 100);
}

TEST(AddNoiseBits, ThreadsDoNotShareTheGenerator)
{
    // Each call draws from a generator of its own: the same picture comes out however many
    // effects run at once.
    DibPtr src = Fixture24(64, 48);
    const NoiseParameters n{700, 30, false, false, false, 0, 0, 11};
    DibPtr alone = AddNoise(*src, n);
    std::vector<DibPtr> results(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round)
                results[i] = AddNoise(*src, n);
        });
    for (std::thread& t : threads)
        t.join();
    for (const DibPtr& r : results)
        EXPECT_TRUE(SameBits(*r, *alone));
}

// ---- Median ----------------------------------------------------------------------------------------

int Median(const Dib& src, Dib& dst, int type, Progress* progress = nullptr)
{
    return MedianFilterBits(dst.header, dst.bits, src.header, src.bits, type, progress ? Progress::Callback : nullptr,
                            progress);
}

TEST(MedianFilterBits, EveryShapeMatchesTheWrittenRule)
{
    DibPtr src = Fixture24(9, 7), dst = Blank(*src);
    const char* names[] = {"median0", "median1", "median2"};
    for (int type = kMedianSquare; type <= kMedianX; ++type) {
        SCOPED_TRACE(type);
        ASSERT_EQ(Median(*src, *dst, type), 1);
        EXPECT_EQ(Values(*dst), pictures::Reference(names[type], 9, 7, kEffects));
    }
}

TEST(MedianFilterBits, SquareInteriorMatchesImageMagick)
{
    const int width = 41, height = 29;
    DibPtr src = Fixture24(width, height), dst = Blank(*src);
    ASSERT_EQ(Median(*src, *dst, kMedianSquare), 1);
    const std::vector<int> magick = effecttest::Convert(*src, {"-statistic", "Median", "3x3"});
    EXPECT_EQ(effecttest::Interior(Values(*dst), width, height, 1), effecttest::Interior(magick, width, height, 1));
}

TEST(MedianFilterBits, CornersAndEdgesCountWhatLiesInside)
{
    // A corner under the X shape has itself and one diagonal neighbour: the smaller wins.
    DibPtr src = Fixture24(5, 4), dst = Blank(*src);
    ASSERT_EQ(Median(*src, *dst, kMedianX), 1);
    for (const auto& [x, y, nx, ny] : std::vector<std::array<int, 4>>{{0, 0, 1, 1}, {4, 0, 3, 1}, {0, 3, 1, 2}, {4, 3, 3, 2}}) {
        const std::vector<int> a = effecttest::StoredPixel(*src, x, y), b = effecttest::StoredPixel(*src, nx, ny);
        const std::vector<int> got = effecttest::StoredPixel(*dst, x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(got[c], std::min(a[c], b[c]));
    }
    // One-pixel-wide and one-row pictures take their edge counts too.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 6}, {6, 1}, {1, 1}, {2, 2}}) {
        DibPtr thin = Fixture24(w, h), out = Blank(*thin);
        for (int type = kMedianSquare; type <= kMedianX; ++type)
            EXPECT_EQ(Median(*thin, *out, type), 1);
    }
    DibPtr flat = Flat(7, 5, 9, 99, 199), out = Blank(*flat);
    for (int type = kMedianSquare; type <= kMedianX; ++type) {
        ASSERT_EQ(Median(*flat, *out, type), 1);
        EXPECT_TRUE(SameBits(*flat, *out));
    }
    EXPECT_EQ(Median(*src, *dst, 3), 0);
    EXPECT_EQ(Median(*src, *dst, -1), 0);
}

TEST(SelectMedianByte, GivesTheLowerMiddleOfTheSortedValues)
{
    std::mt19937 random(7);
    for (int n = 1; n <= 40; ++n)
        for (int round = 0; round < 50; ++round) {
            std::vector<BYTE> values(static_cast<std::size_t>(n));
            const int spread = round % 3 == 0 ? 3 : 256; // many equal values, or few
            for (BYTE& v : values)
                v = static_cast<BYTE>(random() % spread);
            std::vector<BYTE> sorted = values;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(SelectMedianByte(values.data(), n), sorted[static_cast<std::size_t>((n - 1) / 2)]) << n;
        }
    EXPECT_EQ(SelectMedianByte(nullptr, 3), 0);
    BYTE one = 17;
    EXPECT_EQ(SelectMedianByte(&one, 0), 0);
}

// ---- Despeckle --------------------------------------------------------------------------------------

int Despeckle(const Dib& src, Dib& dst, Progress* progress = nullptr)
{
    return DespeckleBits(src.header, src.bits, dst.header, dst.bits, progress ? Progress::Callback : nullptr, progress);
}

TEST(DespeckleBits, MatchesTheWrittenRule)
{
    DibPtr src = Fixture24(9, 7), dst = Blank(*src);
    ASSERT_EQ(Despeckle(*src, *dst), 1);
    EXPECT_EQ(Values(*dst), pictures::Reference("despeckle", 9, 7, kEffects));
}

TEST(DespeckleBits, AUniformPictureChangesOnlyWhereTheBorderPullsItDown)
{
    DibPtr flat = Flat(9, 8, 120, 120, 120), out = Blank(*flat);
    ASSERT_EQ(Despeckle(*flat, *out), 1);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 7; ++x)
            EXPECT_EQ(effecttest::StoredPixel(*out, x, y), (std::vector<int>{120, 120, 120}));
    for (int x = 0; x < 9; ++x)
        EXPECT_LT(effecttest::StoredPixel(*out, x, 0)[0], 120);
}

TEST(DespeckleBits, ReportsEveryPassAndStops)
{
    DibPtr src = Fixture24(6, 5), dst = Blank(*src);
    Progress all;
    ASSERT_EQ(Despeckle(*src, *dst, &all), 1);
    EXPECT_EQ(all.calls, 1 + 48 + 1);
    EXPECT_EQ(all.lastDone, 56);
    for (const int stopAt : {1, 20, 50}) {
        Progress stop{0, stopAt};
        EXPECT_EQ(Despeckle(*src, *dst, &stop), 0);
        EXPECT_EQ(stop.calls, stopAt);
    }
}

} // namespace

} // namespace noise_test
