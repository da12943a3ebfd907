#include "imaging/Effects.h"

#include "EffectTesting.h"

#include <cmath>
#include <array>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace effects_test {

using effecttest::Blank;
using effecttest::Flat;
using effecttest::Progress;
using effecttest::SameBits;
using effecttest::StoredPixel;
using pictures::DibPtr;
using pictures::Fixture24;
using pictures::Values;

namespace {

const char kEffects[] = "effects_reference.txt";

// An engine with its parameters bound: (destination, source, progress, context).
using Engine = std::function<int(Dib& dst, const Dib& src, ProgressCallback, void*)>;

DibPtr Apply(const Engine& engine, const Dib& src, Progress* progress = nullptr)
{
    DibPtr dst = Blank(src);
    return engine(*dst, src, progress ? Progress::Callback : nullptr, progress) ? std::move(dst) : nullptr;
}

// ---- Line tracer --------------------------------------------------------------------------------------

TEST(LineTracer, EveryPixelLiesOnExactlyOneLineAtEveryAngle)
{
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{37, 23}, {1, 1}, {23, 37}, {1, 9}}) {
        DibPtr src = Fixture24(width, height);
        for (int angle = 0; angle < 360; ++angle) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(angle));
            LineTracer tracer;
            tracer.Init(nullptr, nullptr, 0, 1);
            ASSERT_EQ(tracer.Build(width, height, angle, src->header, src->bits), 1);
            std::vector<int> visits(static_cast<std::size_t>(width * height), 0);
            for (int i = 0; i < tracer.GetLineCount(); ++i) {
                const TracedLine* line = tracer.GetLine(i);
                ASSERT_NE(line, nullptr);
                for (int j = line->first; line->first >= 0 && j <= line->last; ++j) {
                    const TracedSample& s = line->At(j);
                    ASSERT_TRUE(s.x >= 0 && s.x < width && s.y >= 0 && s.y < height);
                    ++visits[static_cast<std::size_t>(s.y * width + s.x)];
                    EXPECT_EQ(StoredPixel(*src, s.x, s.y), (std::vector<int>{s.blue, s.green, s.red}));
                }
            }
            for (std::size_t i = 0; i < visits.size(); ++i)
                ASSERT_EQ(visits[i], 1) << "pixel " << i;
            EXPECT_EQ(tracer.GetLine(tracer.GetLineCount()), nullptr);
            EXPECT_EQ(tracer.GetLine(-1), nullptr);
        }
    }
}

TEST(LineTracer, AxisAnglesGiveStraightLinesWalkedAsTheTableSays)
{
    DibPtr src = Fixture24(9, 6);
    struct Case {
        int angle;
        bool rows; // lines along rows (else along columns)
        int direction;
    };
    for (const Case& c : {Case{0, true, -1}, Case{90, false, -1}, Case{180, true, 1}, Case{270, false, 1},
                          Case{45, true, -1}, Case{300, false, 1}}) {
        SCOPED_TRACE(c.angle);
        LineTracer tracer;
        tracer.Init(nullptr, nullptr, 0, 1);
        ASSERT_EQ(tracer.Build(9, 6, c.angle, src->header, src->bits), 1);
        EXPECT_EQ(tracer.GetDirection(), c.direction);
        if (c.angle % 90 != 0)
            continue;
        for (int i = 0; i < tracer.GetLineCount(); ++i) {
            const TracedLine& line = *tracer.GetLine(i);
            for (int j = line.first; line.first >= 0 && j <= line.last; ++j) {
                const TracedSample& s = line.At(j);
                EXPECT_EQ(c.rows ? s.x : s.y, j);
                EXPECT_EQ(c.rows ? s.y : s.x, c.rows ? line.At(line.first).y : line.At(line.first).x);
            }
        }
    }
}

TEST(LineTracer, ReportsAndStops)
{
    DibPtr src = Fixture24(8, 5);
    LineTracer tracer;
    Progress all;
    tracer.Init(Progress::Callback, &all, 0, 0.5);
    ASSERT_EQ(tracer.Build(8, 5, 0, src->header, src->bits), 1);
    EXPECT_EQ(all.calls, tracer.GetLineCount());
    EXPECT_EQ(all.lastTotal, 2 * tracer.GetLineCount());
    Progress stop{0, 3};
    tracer.Init(Progress::Callback, &stop, 0, 1);
    EXPECT_EQ(tracer.Build(8, 5, 0, src->header, src->bits), 0);
    EXPECT_EQ(tracer.GetLineCount(), 0);
    DibPtr wide(NewDib(8, 5, 32));
    EXPECT_EQ(tracer.Build(8, 5, 0, wide->header, wide->bits), 0);
    EXPECT_EQ(tracer.Build(9, 5, 0, src->header, src->bits), 0); // not the source's size
}

// ---- Directional blurs ----------------------------------------------------------------------------------

Engine Linear(int angle, int strength)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return LinearBlurBits(d.header, d.bits, s.header, s.bits, angle, strength, p, c);
    };
}

Engine Spin(int h, int v, int strength, bool clockwise)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return SpinBlurBits(d.header, d.bits, s.header, s.bits, h, v, strength, clockwise, p, c);
    };
}

Engine Zoom(int h, int v, int strength, bool zoomIn)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return ZoomBlurBits(d.header, d.bits, s.header, s.bits, h, v, strength, zoomIn, p, c);
    };
}

Engine Scatter(int h, int v, int seed)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return ScatterBlurBits(d.header, d.bits, s.header, s.bits, h, v, seed, p, c);
    };
}

TEST(DirectionalBlurs, MatchTheWrittenRule)
{
    struct Case {
        std::string reference;
        Engine engine;
    };
    std::vector<Case> cases = {
        {"spin-cw", Spin(300, 600, 40, true)},       {"spin-ccw", Spin(300, 600, 360, false)},
        {"spin-corner", Spin(1000, 0, 90, true)},    {"zoom-in", Zoom(400, 700, 300, true)},
        {"zoom-out", Zoom(400, 700, 300, false)},
    };
    for (const int angle : {0, 30, 45, 90, 135, 200, 300, 359})
        cases.push_back({"linear" + std::to_string(angle), Linear(angle, 4)});
    DibPtr src = Fixture24(13, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        DibPtr out = Apply(c.engine, *src);
        ASSERT_TRUE(out);
        EXPECT_EQ(Values(*out), pictures::Reference(c.reference, 13, 9, kEffects));
    }
}

TEST(DirectionalBlurs, WeakestSettingsCopy)
{
    DibPtr src = Fixture24(21, 14);
    for (int angle = 0; angle < 360; angle += 7)
        EXPECT_TRUE(SameBits(*Apply(Linear(angle, 1), *src), *src)) << angle;
    EXPECT_TRUE(SameBits(*Apply(Zoom(500, 500, 1, true), *src), *src));
    EXPECT_TRUE(SameBits(*Apply(Zoom(0, 1000, 1, false), *src), *src));
    EXPECT_TRUE(SameBits(*Apply(Scatter(0, 0, 3), *src), *src));
    EXPECT_FALSE(SameBits(*Apply(Linear(10, 2), *src), *src));
}

TEST(DirectionalBlurs, SpinBlurReachesEveryPixelFromACorner)
{
    // Every pixel lies on some circle around the corner; a flat picture stays flat and a
    // destination that held something else is overwritten everywhere.
    DibPtr flat = Flat(31, 17, 10, 20, 30);
    for (const auto& [h, v] : std::vector<std::pair<int, int>>{{0, 0}, {1000, 1000}, {1000, 0}, {500, 500}}) {
        DibPtr dst = Blank(*flat);
        std::memset(dst->bits, 0xEE, dst->GetImageSize());
        ASSERT_EQ(SpinBlurBits(dst->header, dst->bits, flat->header, flat->bits, h, v, 90, true, nullptr, nullptr), 1);
        EXPECT_EQ(Values(*dst), Values(*flat));
    }
}

TEST(DirectionalBlurs, ScatterBlurRepeatsItsSeed)
{
    DibPtr src = Fixture24(30, 20);
    // D = 36: amounts of 1000 scatter by up to 3 pixels.
    EXPECT_TRUE(SameBits(*Apply(Scatter(1000, 1000, 0), *src), *Apply(Scatter(1000, 1000, 1), *src)));
    EXPECT_TRUE(SameBits(*Apply(Scatter(1000, 600, 9), *src), *Apply(Scatter(1000, 600, 9), *src)));
    EXPECT_FALSE(SameBits(*Apply(Scatter(1000, 1000, 9), *src), *Apply(Scatter(1000, 1000, 10), *src)));
    EXPECT_FALSE(SameBits(*Apply(Scatter(1000, 1000, 9), *src), *src));
}

// ---- Distortions ------------------------------------------------------------------------------------------

Engine Mirror(int axis, bool horizontal)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return MirrorBits(d.header, d.bits, s.header, s.bits, axis, horizontal, p, c);
    };
}

Engine SunFlare(int x, int y, int brightness)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return SunFlareBits(d.header, d.bits, s.header, s.bits, x, y, brightness, p, c);
    };
}

Engine Bulge(int x, int y, int radius, int strength, bool h, bool v, bool image, COLORREF colour)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return BulgeBits(d.header, d.bits, s.header, s.bits, x, y, radius, strength, h, v, image, colour, p, c);
    };
}

Engine Swirl(int x, int y, int radius, int strength, int focus, bool h, bool v, bool image, COLORREF colour)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return SwirlBits(d.header, d.bits, s.header, s.bits, x, y, radius, strength, focus, h, v, image, colour, p, c);
    };
}

Engine Ripple(int x, int y, int amplitude, int wavelength, int light, bool h, bool v, bool image, COLORREF colour)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return RippleBits(d.header, d.bits, s.header, s.bits, x, y, amplitude, wavelength, light, h, v, image, colour,
                          p, c);
    };
}

Engine Pleat(int width, bool horizontal)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return PleatBits(d.header, d.bits, s.header, s.bits, width, horizontal, p, c);
    };
}

Engine Burst(int x, int y, int strength, bool h, bool v, int seed)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return PixelBurstBits(d.header, d.bits, s.header, s.bits, x, y, strength, h, v, seed, p, c);
    };
}

Engine Pixelate(int width, int height, bool square)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return PixelateBits(d.header, d.bits, s.header, s.bits, width, height, square, p, c);
    };
}

Engine Tiles(int width, int height, bool square, int scatter, COLORREF colour, int seed)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return ScatterTilesBits(d.header, d.bits, s.header, s.bits, width, height, square, scatter, colour, seed, p, c);
    };
}

TEST(Distortions, DisplacementsMatchTheWrittenRule)
{
    struct Case {
        const char* reference;
        Engine engine;
    };
    const Case cases[] = {
        {"bulge-out", Bulge(500, 400, 300, 600, true, true, false, RGB(0xC0, 0x60, 0x30))},
        {"bulge-in", Bulge(300, 500, 400, -800, true, false, true, 0)},
        {"swirl", Swirl(500, 500, 600, 100, 6, true, true, false, RGB(0x30, 0x20, 0x10))},
        {"swirl-back", Swirl(700, 300, 900, -150, 2, true, true, true, 0)},
        {"ripple", Ripple(500, 500, 20, 10, 30, true, true, false, RGB(0xFF, 0, 0))},
        {"ripple-image", Ripple(200, 900, 60, 5, 80, true, true, true, 0)},
    };
    DibPtr src = Fixture24(17, 13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        DibPtr out = Apply(c.engine, *src);
        ASSERT_TRUE(out);
        EXPECT_EQ(Values(*out), pictures::Reference(c.reference, 17, 13, kEffects));
    }
}

TEST(Distortions, NeutralSettingsCopy)
{
    DibPtr src = Fixture24(19, 12);
    const Engine copies[] = {
        Bulge(500, 500, 200, 0, true, true, false, 0),     Bulge(500, 500, 200, 30, false, false, false, 0),
        Swirl(500, 500, 600, 0, 6, true, true, false, 0), Swirl(500, 500, 600, 100, 6, false, false, false, 0),
        SunFlare(200, 800, 0),                            Mirror(1, false),
        Mirror(1, true),                                  Burst(500, 500, 1, false, false, 4),
    };
    for (std::size_t i = 0; i < std::size(copies); ++i)
        EXPECT_TRUE(SameBits(*Apply(copies[i], *src), *src)) << i;
    // Ripple with both axes cleared only shades: each pixel plus trunc(-light x sin(r / L)).
    DibPtr shaded = Apply(Ripple(500, 500, 8, 20, 30, false, false, false, 0), *src);
    const double L = std::sqrt(19.0 * 19 + 12.0 * 12) * 20 * 0.0004;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 19; ++x) {
            const double r = std::sqrt((x - 9.5) * (x - 9.5) + (y - 6.0) * (y - 6.0));
            const int shade = static_cast<int>(-30 * std::sin(r / L));
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(StoredPixel(*shaded, x, y)[c], std::max(0, std::min(255, StoredPixel(*src, x, y)[c] + shade)));
        }
}

TEST(Distortions, MirrorReflectsTheLongerSide)
{
    DibPtr src = Fixture24(7, 10);
    DibPtr out = Apply(Mirror(500, false), *src);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(StoredPixel(*out, x, y), StoredPixel(*src, x, y < 5 ? y : 10 - y)) << x << "," << y;
    // An axis below the middle: rows 0 .. g take 2g - i.
    out = Apply(Mirror(200, false), *src);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(StoredPixel(*out, 3, y), StoredPixel(*src, 3, y <= 2 ? 4 - y : y));
    out = Apply(Mirror(500, true), *src);
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(StoredPixel(*out, x, 4), StoredPixel(*src, x < 3 ? x : 6 - x, 4));
}

TEST(Distortions, SunFlareWhitensItsCentreAndFades)
{
    DibPtr src = Flat(20, 20, 10, 20, 30);
    DibPtr out = Apply(SunFlare(500, 500, 4), *src);
    EXPECT_EQ(StoredPixel(*out, 10, 10), (std::vector<int>{255, 255, 255}));
    // R = D x 4 x 0.01 x 10 = 11.31: at distance 10 trunc(1.5707963 R / 10) = 1 is added, at
    // distance 1, 17; the corner lies beyond R.
    EXPECT_EQ(StoredPixel(*out, 10, 0), (std::vector<int>{11, 21, 31}));
    EXPECT_EQ(StoredPixel(*out, 10, 9), (std::vector<int>{27, 37, 47}));
    EXPECT_EQ(StoredPixel(*out, 0, 0), (std::vector<int>{10, 20, 30}));
}

TEST(Distortions, PleatsShiftAlternateStretches)
{
    DibPtr src = Fixture24(10, 40);
    // Horizontal pleats of 5 % of 40 rows: e = 2; row i takes i + (i mod 4) - 2 when inside.
    DibPtr out = Apply(Pleat(5, true), *src);
    for (int y = 0; y < 40; ++y) {
        const int from = y + y % 4 - 2;
        EXPECT_EQ(StoredPixel(*out, 4, y), StoredPixel(*src, 4, from >= 0 && from < 40 ? from : y)) << y;
    }
    out = Apply(Pleat(20, false), *src); // e = 2 over 10 columns
    for (int x = 0; x < 10; ++x) {
        const int from = x + x % 4 - 2;
        EXPECT_EQ(StoredPixel(*out, x, 7), StoredPixel(*src, from >= 0 && from < 10 ? from : x, 7)) << x;
    }
}

TEST(Distortions, PixelateFillsBlocksFromTheBottomLeft)
{
    // A tall narrow picture: D = 50.09 gives blocks of 5, clipped to the width of 3.
    DibPtr narrow = Fixture24(3, 50);
    DibPtr out = Apply(Pixelate(100, 100, true), *narrow);
    for (int top = 0; top < 50; top += 5) {
        std::vector<int> sums(3, 0);
        for (int y = top; y < top + 5; ++y)
            for (int x = 0; x < 3; ++x)
                for (int c = 0; c < 3; ++c)
                    sums[c] += StoredPixel(*narrow, x, y)[c];
        for (int y = top; y < top + 5; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(StoredPixel(*out, x, y), (std::vector<int>{sums[0] / 15, sums[1] / 15, sums[2] / 15}));
    }
    // D = 100 x sqrt 2: width 21 gives blocks of trunc(141.4 x 0.1 x 0.21) = 2, height 36 of 5,
    // from the bottom-left corner; the top row of blocks is clipped.
    DibPtr big = Fixture24(100, 100);
    out = Apply(Pixelate(21, 36, false), *big);
    for (const auto& [x0, y0, w, h] : std::vector<std::array<int, 4>>{{0, 0, 2, 5}, {98, 95, 2, 5}, {40, 50, 2, 5}}) {
        std::vector<int> s(3, 0);
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                for (int c = 0; c < 3; ++c)
                    s[c] += StoredPixel(*big, x, y)[c];
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                EXPECT_EQ(StoredPixel(*out, x, y), (std::vector<int>{s[0] / (w * h), s[1] / (w * h), s[2] / (w * h)}));
    }
    Progress rows;
    ASSERT_TRUE(Apply(Pixelate(21, 36, false), *big, &rows));
    EXPECT_EQ(rows.calls, 20);
    EXPECT_EQ(rows.lastDone, 95);
}

TEST(Distortions, SeededEffectsRepeatTheirSeed)
{
    DibPtr src = Fixture24(40, 30);
    const std::pair<Engine, Engine> same[] = {
        {Burst(500, 500, 45, true, true, 0), Burst(500, 500, 45, true, true, 1)},
        {Burst(300, 600, 80, true, false, 1000), Burst(300, 600, 80, true, false, 999)},
        {Tiles(600, 600, true, 80, 0, 0), Tiles(600, 600, true, 80, 0, 1)},
        {Tiles(400, 300, false, 200, RGB(9, 9, 9), 77), Tiles(400, 300, false, 200, RGB(9, 9, 9), 77)},
    };
    for (const auto& [a, b] : same)
        EXPECT_TRUE(SameBits(*Apply(a, *src), *Apply(b, *src)));
    EXPECT_FALSE(SameBits(*Apply(Burst(500, 500, 45, true, true, 2), *src), *Apply(Burst(500, 500, 45, true, true, 3), *src)));
    EXPECT_FALSE(
        SameBits(*Apply(Tiles(600, 600, true, 1000, 0, 2), *src), *Apply(Tiles(600, 600, true, 1000, 0, 3), *src)));
}

TEST(Distortions, TilesAreFramedInTheBackground)
{
    // Scatter 1 on a 100 x 100 picture: o = trunc(0.001 x 141.4 x 0.3) = 0, raised to 1, so every
    // draw is 0 and the shift 0: tiles stay in place, their outer ring in the background colour.
    DibPtr src = Fixture24(100, 100);
    DibPtr out = Apply(Tiles(100, 100, true, 1, RGB(1, 2, 3), 5), *src); // tiles of trunc(14.14 x 0.1) = 1
    EXPECT_EQ(StoredPixel(*out, 50, 50), (std::vector<int>{3, 2, 1}));
    out = Apply(Tiles(500, 500, true, 1, RGB(1, 2, 3), 5), *src);      // tiles of 7
    EXPECT_EQ(StoredPixel(*out, 7, 7), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(StoredPixel(*out, 8, 8), StoredPixel(*src, 8, 8));
    EXPECT_EQ(StoredPixel(*out, 13, 10), (std::vector<int>{3, 2, 1}));
}

// ---- Artistic and colour effects ------------------------------------------------------------------------

Engine Oil(int brush, int difference, int intensity)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return OilPaintBits(s.header, s.bits, d.header, d.bits, brush, difference, intensity, p, c);
    };
}

Engine Solarize(int threshold, bool solarize)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return SolarizeBits(d.header, d.bits, s.header, s.bits, threshold, solarize, p, c);
    };
}

Engine Posterize(int levels)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return PosterizeBits(d.header, d.bits, s.header, s.bits, levels, p, c);
    };
}

Engine Offset(int angle, int strength, int width, bool image, COLORREF colour)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return OffsetBits(d.header, d.bits, s.header, s.bits, angle, strength, width, image, colour, p, c);
    };
}

Engine Blinds(int angle, int blade, int opacity, COLORREF colour)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        return BlindsBits(d.header, d.bits, s.header, s.bits, angle, blade, opacity, colour, p, c);
    };
}

Engine ColoredEdges(int intensity, COLORREF colour, int edge, int blur, bool useBlur)
{
    return [=](Dib& d, const Dib& s, ProgressCallback p, void* c) {
        ConvolutionPreset edgeKernel{}, blurKernel{};
        GetConvolutionPreset(&edgeKernel, edge);
        GetConvolutionPreset(&blurKernel, blur);
        return ColoredEdgesBits(d.header, d.bits, s.header, s.bits, intensity, colour, edgeKernel, blurKernel, useBlur,
                                p, c);
    };
}

TEST(OilPaintBits, MatchesTheWrittenRule)
{
    DibPtr src = Fixture24(13, 11);
    const std::pair<const char*, Engine> cases[] = {
        {"oil-2-20-2", Oil(2, 20, 2)}, {"oil-6-100-0", Oil(6, 100, 0)}, {"oil-1-300--4", Oil(1, 300, -4)}};
    for (const auto& [name, engine] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Values(*Apply(engine, *src)), pictures::Reference(name, 13, 11, kEffects));
    }
}

TEST(OilPaintBits, BrushZeroKeepsColoursAndWideBrushesCountPast255)
{
    DibPtr src = Fixture24(9, 8);
    EXPECT_TRUE(SameBits(*Apply(Oil(0, 20, 0), *src), *src));
    // A 51 x 51 window over a flat picture: 2601 pixels in one band.
    DibPtr flat = Flat(60, 55, 30, 60, 90);
    EXPECT_TRUE(SameBits(*Apply(Oil(25, 255, 0), *flat), *flat));
    // The push: red leads (90 > 60), red < 140 with intensity 2 gains 6 x 2.
    DibPtr pushed = Apply(Oil(25, 255, 2), *flat);
    EXPECT_EQ(StoredPixel(*pushed, 30, 30), (std::vector<int>{30, 60, 102}));
    // Far beyond the page's intensities the channel holds at 255 rather than wrapping.
    EXPECT_EQ(StoredPixel(*Apply(Oil(0, 255, 100), *flat), 3, 3), (std::vector<int>{30, 60, 255}));
}

TEST(SolarizeBits, InvertsAboveOrBelowTheThreshold)
{
    // Means 0, 100, 200, 254 and 255.
    DibPtr src = effecttest::FromValues(5, 1, {0, 0, 0, 100, 100, 100, 200, 201, 199, 254, 254, 254, 255, 255, 255});
    auto inverted = [](const std::vector<int>& v) { return std::vector<int>{255 - v[0], 255 - v[1], 255 - v[2]}; };
    struct Case {
        int threshold;
        bool solarize;
        std::vector<bool> inverts;
    };
    const Case cases[] = {
        {255, false, {true, true, true, true, false}}, // moonlight at 255: every mean below 255
        {100, false, {true, false, false, false, false}},
        {100, true, {false, false, true, true, true}},
        {255, true, {false, false, false, false, false}},
        {-5, true, {false, true, true, true, true}}, // clamped to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        DibPtr out = Apply(Solarize(c.threshold, c.solarize), *src);
        for (int x = 0; x < 5; ++x) {
            const std::vector<int> s = StoredPixel(*src, x, 0);
            EXPECT_EQ(StoredPixel(*out, x, 0), c.inverts[static_cast<std::size_t>(x)] ? inverted(s) : s) << x;
        }
    }
}

TEST(PosterizeBits, StepsWhereTheTableSays)
{
    std::vector<int> ramp;
    for (int v = 0; v < 256; ++v)
        ramp.insert(ramp.end(), {v, v, v});
    DibPtr src = effecttest::FromValues(256, 1, ramp);
    struct Case {
        int levels;
        std::vector<std::pair<int, int>> steps; // from this value on, this output
    };
    const Case cases[] = {
        {7, {{0, 0}, {37, 43}, {75, 87}, {113, 131}, {151, 176}, {189, 220}, {227, 255}}},
        {2, {{0, 0}, {129, 255}}},
        {1, {{0, 0}, {129, 255}}}, // clamped to 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        DibPtr out = Apply(Posterize(c.levels), *src);
        for (int v = 0; v < 256; ++v) {
            int expected = 0;
            for (const auto& [from, value] : c.steps)
                if (v >= from)
                    expected = value;
            ASSERT_EQ(StoredPixel(*out, v, 0), (std::vector<int>(3, expected))) << v;
        }
    }
}

TEST(OffsetBits, DiffersFromCallToCallButNotBetweenFreshThreads)
{
    DibPtr src = Fixture24(60, 40);
    const Engine offset = Offset(30, 500, 20, true, 0);
    DibPtr first = Apply(offset, *src), second = Apply(offset, *src);
    EXPECT_FALSE(SameBits(*first, *second));
    // Each thread's generator starts where the run-time library's would and is its own.
    DibPtr a, b;
    std::thread([&] { a = Apply(offset, *src); }).join();
    std::thread([&] { b = Apply(offset, *src); }).join();
    EXPECT_TRUE(SameBits(*a, *b));
    // Without the image option the shifted-out samples take the colour.
    DibPtr coloured = Apply(Offset(0, 1000, 1000, false, RGB(1, 2, 3)), *src);
    int background = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            background += StoredPixel(*coloured, x, y) == std::vector<int>{3, 2, 1};
    EXPECT_GT(background, 0);
}

TEST(BlindsBits, AlternateLinesWithBladesOfOne)
{
    // D = 14.14: blade width 100 gives p = 1; opacity 50 gives no bias, so alpha runs 0, 1, 0, ...
    // line by line. At angle 0 line k holds stored row k - 14.
    DibPtr src = Fixture24(10, 10);
    DibPtr out = Apply(Blinds(0, 100, 50, RGB(10, 20, 30)), *src);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(StoredPixel(*out, x, y), (y % 2 ? std::vector<int>{30, 20, 10} : StoredPixel(*src, x, y)));
    // Opacity 99 adds 0.49: alpha 0.49 and 1.
    out = Apply(Blinds(0, 100, 99, RGB(200, 200, 200)), *src);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(StoredPixel(*out, 3, 4)[c], static_cast<int>(0.51 * StoredPixel(*src, 3, 4)[c] + 0.49 * 200));
}

TEST(ColoredEdgesBits, MovesEdgesTowardTheColour)
{
    std::vector<int> values(5 * 5 * 3, 0);
    for (int c = 0; c < 3; ++c)
        values[static_cast<std::size_t>(3 * 12 + c)] = 255;
    DibPtr spot = effecttest::FromValues(5, 5, values);
    const COLORREF colour = RGB(200, 100, 50);
    // Edge detection finds 8 x 255 at the centre (E = 765) and nothing elsewhere: intensity 100
    // gives the colour there, intensity 1 a third of the way (x = 255 / 256 / 3).
    DibPtr strong = Apply(ColoredEdges(100, colour, 3, 0, false), *spot);
    EXPECT_EQ(StoredPixel(*strong, 2, 2), (std::vector<int>{50, 100, 200}));
    EXPECT_EQ(StoredPixel(*strong, 1, 2), (std::vector<int>{0, 0, 0}));
    DibPtr weak = Apply(ColoredEdges(1, colour, 3, 0, false), *spot);
    EXPECT_EQ(StoredPixel(*weak, 2, 2), (std::vector<int>{255 - 68, 255 - 51, 255 - 18}));
    // Blurred edges reach the neighbours (255 / 9 = 28, E = 84, x clamped to 1), not the border.
    DibPtr blurred = Apply(ColoredEdges(100, colour, 3, 0, true), *spot);
    EXPECT_EQ(StoredPixel(*blurred, 1, 1), (std::vector<int>{50, 100, 200}));
    EXPECT_EQ(StoredPixel(*blurred, 0, 0), (std::vector<int>{0, 0, 0}));
    // A flat picture has no edges.
    DibPtr flat = Flat(8, 6, 40, 80, 120);
    EXPECT_TRUE(SameBits(*Apply(ColoredEdges(100, colour, 3, 0, true), *flat), *flat));
    // A kernel record beyond the data model is refused.
    ConvolutionPreset bad{};
    GetConvolutionPreset(&bad, 3);
    bad.size = 9;
    DibPtr out = Blank(*flat);
    EXPECT_EQ(ColoredEdgesBits(out->header, out->bits, flat->header, flat->bits, 50, colour, bad, bad, false, nullptr,
                               nullptr),
              0);
}

// ---- Every engine ---------------------------------------------------------------------------------------

struct NamedEngine {
    const char* name;
    Engine engine;
    bool takes32 = false; // the Gaussian blur's 8-bit routine takes every byte as a channel
};

std::vector<NamedEngine> AllEngines()
{
    ConvolutionPreset emboss{};
    GetConvolutionPreset(&emboss, 30);
    return {
        {"convolve", [emboss](Dib& d, const Dib& s, ProgressCallback p, void* c) {
             return ConvolveBits(d.header, d.bits, s.header, s.bits, emboss.kernel, emboss.size, p, c, emboss.scale,
                                 emboss.offset);
         }},
        {"gaussian", [](Dib& d, const Dib& s, ProgressCallback p, void* c) {
             return GaussianBlurBits(s.header, s.bits, d.header, d.bits, 3, p, c);
         }, true},
        {"soften", [](Dib& d, const Dib& s, ProgressCallback p, void* c) {
             return SoftenBits(s.header, s.bits, d.header, d.bits, 40, p, c);
         }},
        {"sharpen", [](Dib& d, const Dib& s, ProgressCallback p, void* c) {
             return SharpenBits(s.header, s.bits, d.header, d.bits, 40, p, c);
         }},
        {"noise", [](Dib& d, const Dib& s, ProgressCallback p, void* c) {
             return AddNoiseBits(d.header, d.bits, s.header, s.bits, 500, 20, true, true, false, 0, 0, 3, p, c);
         }},
        {"median", [](Dib& d, const Dib& s, ProgressCallback p, void* c) {
             return MedianFilterBits(d.header, d.bits, s.header, s.bits, kMedianPlus, p, c);
         }},
        {"despeckle", [](Dib& d, const Dib& s, ProgressCallback p, void* c) {
             return DespeckleBits(s.header, s.bits, d.header, d.bits, p, c);
         }},
        {"mirror", Mirror(500, true)},
        {"sunflare", SunFlare(200, 800, 45)},
        {"bulge", Bulge(500, 500, 200, 30, true, true, false, 0)},
        {"swirl", Swirl(500, 500, 600, 100, 6, true, true, false, 0)},
        {"ripple", Ripple(500, 500, 8, 20, 30, true, true, false, 0)},
        {"pleat", Pleat(9, false)},
        {"burst", Burst(500, 500, 45, true, true, 0)},
        {"pixelate", Pixelate(10, 10, true)},
        {"tiles", Tiles(600, 600, true, 80, 0, 0)},
        {"linear", Linear(20, 10)},
        {"spin", Spin(500, 500, 10, true)},
        {"zoom", Zoom(500, 500, 10, true)},
        {"scatter", Scatter(10, 10, 0)},
        {"oil", Oil(2, 20, 2)},
        {"solarize", Solarize(200, true)},
        {"posterize", Posterize(7)},
        {"offset", Offset(45, 50, 10, true, 0)},
        {"blinds", Blinds(0, 30, 68, 0)},
        {"colorededges", ColoredEdges(50, RGB(255, 0, 0), 3, 0, true)},
    };
}

TEST(EveryEngine, RefusesOtherDepthsAndMismatchedDestinations)
{
    DibPtr src = Fixture24(12, 9);
    DibPtr wide(NewDib(12, 9, 32)), wideOut = Blank(*wide);
    DibPtr grey(NewDib(12, 9, 8)), greyOut = Blank(*grey);
    DibPtr smaller(NewDib(11, 9, 24)), deeper(NewDib(12, 9, 64));
    for (const NamedEngine& e : AllEngines()) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.engine(*wideOut, *wide, nullptr, nullptr), e.takes32 ? 1 : 0);
        EXPECT_EQ(e.engine(*greyOut, *grey, nullptr, nullptr), e.takes32 ? 1 : 0);
        EXPECT_EQ(e.engine(*smaller, *src, nullptr, nullptr), 0);
        EXPECT_EQ(e.engine(*deeper, *src, nullptr, nullptr), 0);
        DibPtr out = Apply(e.engine, *src);
        EXPECT_TRUE(out);
    }
    // Missing pictures.
    DibPtr out = Blank(*src);
    EXPECT_EQ(MirrorBits(nullptr, out->bits, src->header, src->bits, 500, true, nullptr, nullptr), 0);
    EXPECT_EQ(MirrorBits(out->header, nullptr, src->header, src->bits, 500, true, nullptr, nullptr), 0);
    EXPECT_EQ(MirrorBits(out->header, out->bits, nullptr, src->bits, 500, true, nullptr, nullptr), 0);
    EXPECT_EQ(MirrorBits(out->header, out->bits, src->header, nullptr, 500, true, nullptr, nullptr), 0);
}

TEST(EveryEngine, ReportsProgressAndStopsOnZero)
{
    DibPtr src = Fixture24(12, 9);
    for (const NamedEngine& e : AllEngines()) {
        SCOPED_TRACE(e.name);
        Progress all;
        ASSERT_TRUE(Apply(e.engine, *src, &all));
        EXPECT_GE(all.calls, 1);
        EXPECT_LE(all.lastDone, all.lastTotal);
        for (const int stopAt : {1, all.calls}) {
            Progress stop{0, stopAt};
            EXPECT_FALSE(Apply(e.engine, *src, &stop));
            EXPECT_EQ(stop.calls, stopAt);
        }
    }
}

TEST(EveryEngine, DrawsOverWideRangesStayDefined)
{
    // Pictures whose diagonal makes the ranges of the random draws wider than 32767: the draw's
    // divisor is then 0 and the draw gives the low end, 0, where it would have divided by zero.
    auto ramp = [](int width) {
        DibPtr dib(NewDib(width, 1, 24));
        for (int x = 0; x < 3 * width; ++x)
            dib->bits[x] = static_cast<BYTE>(x % 251);
        return dib;
    };
    DibPtr line = ramp(110000);
    EXPECT_TRUE(Apply(Tiles(1000, 1000, true, 1000, 0, 4), *line));
    EXPECT_TRUE(Apply(Offset(0, 1000, 1, true, 0), *line));
    DibPtr longer = ramp(330000);
    DibPtr scattered = Apply(Scatter(1000, 1000, 4), *longer);
    ASSERT_TRUE(scattered);
    // Every column then moves by -16500 (or stays, where that falls outside).
    EXPECT_EQ(StoredPixel(*scattered, 20000, 0), StoredPixel(*longer, 3500, 0));
    EXPECT_EQ(StoredPixel(*scattered, 100, 0), StoredPixel(*longer, 100, 0));
}

} // namespace

} // namespace effects_test
