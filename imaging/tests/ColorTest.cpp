#include "imaging/Color.h"
#include "imaging/ImageFilter.h"
#include "imaging/Operations.h"
#include "imaging/Quantize.h"

#include "EffectTesting.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using effecttest::Flat;
using effecttest::Progress;
using effecttest::SameBits;
using effecttest::StoredPixel;
using pictures::DibPtr;
using pictures::Fixture24;
using pictures::Values;

namespace {

// What python3 prints for the script, as numbers.
std::vector<double> Python(const std::string& script)
{
    testsupport::TempDir folder("lumvex-colour");
    const std::string out = testsupport::RunTool({"python3", "-c", script}, "", folder.file("out.txt"));
    std::istringstream in(out);
    std::vector<double> values;
    double v;
    while (in >> v)
        values.push_back(v);
    return values;
}

// ---- Hue, saturation, lightness ----------------------------------------------------------------------

TEST(Hsl, RgbToHslAgreesWithColorsysOnAGridOfColours)
{
    const std::vector<double> expected = Python("import colorsys\n"
                                                "v = range(0, 256, 7)\n"
                                                "for r in v:\n"
                                                " for g in v:\n"
                                                "  for b in v:\n"
                                                "   h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)\n"
                                                "   print('%.9f %.9f %.9f' % (h, l, s))\n");
    ASSERT_EQ(expected.size(), 37u * 37u * 37u * 3u);
    std::size_t i = 0;
    for (int r = 0; r < 256; r += 7)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 7, i += 3) {
                SCOPED_TRACE(std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
                float h, s, l;
                RgbToHsl8(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b), &h, &s, &l);
                EXPECT_NEAR(l, expected[i + 1], 1 / 255.0);
                EXPECT_NEAR(s, expected[i + 2], 1 / 255.0);
                if (r == g && g == b) {
                    EXPECT_EQ(h, -1.0f);
                    continue;
                }
                // One full turn is the same hue: red is 1 here and 0 there.
                const double turn = std::fmod(h - expected[i] + 1.5, 1.0) - 0.5;
                EXPECT_NEAR(turn, 0.0, 1 / 255.0);
                // And back again.
                BYTE rr, gg, bb;
                HslToRgb8(h, s, l, &rr, &gg, &bb);
                EXPECT_NEAR(rr, r, 1);
                EXPECT_NEAR(gg, g, 1);
                EXPECT_NEAR(bb, b, 1);
            }
}

TEST(Hsl, HslToRgbAgreesWithColorsysOnAGridOfValues)
{
    const std::vector<double> expected = Python("import colorsys\n"
                                                "for i in range(0, 36):\n"
                                                " for j in range(0, 11):\n"
                                                "  for k in range(0, 11):\n"
                                                "   r, g, b = colorsys.hls_to_rgb(i / 36, k / 10, j / 10)\n"
                                                "   print(round(r * 255), round(g * 255), round(b * 255))\n");
    ASSERT_EQ(expected.size(), 36u * 11u * 11u * 3u);
    std::size_t at = 0;
    for (int i = 0; i < 36; ++i)
        for (int j = 0; j < 11; ++j)
            for (int k = 0; k < 11; ++k, at += 3) {
                BYTE r, g, b;
                HslToRgb8(i / 36.0f, j / 10.0f, k / 10.0f, &r, &g, &b);
                EXPECT_NEAR(r, expected[at], 1) << i << " " << j << " " << k;
                EXPECT_NEAR(g, expected[at + 1], 1) << i << " " << j << " " << k;
                EXPECT_NEAR(b, expected[at + 2], 1) << i << " " << j << " " << k;
            }
}

TEST(Hsl, SixteenBitConversionsRoundTrip)
{
    for (const auto& [r, g, b] : std::vector<std::array<WORD, 3>>{{65535, 0, 0}, {1000, 30000, 65535}, {4242, 4242, 4242}}) {
        float h, s, l;
        RgbToHsl16(r, g, b, &h, &s, &l);
        WORD rr, gg, bb;
        HslToRgb16(h, s, l, &rr, &gg, &bb);
        EXPECT_NEAR(rr, r, 2);
        EXPECT_NEAR(gg, g, 2);
        EXPECT_NEAR(bb, b, 2);
    }
}

// ---- The HSL filter ------------------------------------------------------------------------------------

TEST(HslFilter, ZeroShiftsReturnThePictureAndHue50TurnsRedIntoCyan)
{
    DibPtr src = Fixture24(23, 17);
    CHSL filter;
    DibPtr same(filter.Apply(src.get(), 0, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(same);
    const std::vector<int> a = Values(*src), b = Values(*same);
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1) << i;

    DibPtr red = Flat(4, 4, 0, 0, 255);
    DibPtr cyan(filter.Apply(red.get(), 50, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(cyan);
    EXPECT_EQ(StoredPixel(*cyan, 1, 1), (std::vector<int>{255, 255, 0}));
}

TEST(HslFilter, GreyKeepsItsHueAndChangesOnlyWithLightness)
{
    DibPtr grey = Flat(3, 3, 100, 100, 100);
    CHSL filter;
    DibPtr shifted(filter.Apply(grey.get(), 37, 80, 0, nullptr, nullptr));
    ASSERT_TRUE(shifted);
    EXPECT_EQ(StoredPixel(*shifted, 0, 0), (std::vector<int>{100, 100, 100}));
    DibPtr lighter(filter.Apply(grey.get(), 37, 0, 20, nullptr, nullptr));
    ASSERT_TRUE(lighter);
    EXPECT_EQ(StoredPixel(*lighter, 0, 0), (std::vector<int>{151, 151, 151}));
}

TEST(HslFilter, CachesServeOnlyTheSameSourceAndACancelLeavesNone)
{
    DibPtr red = Flat(4, 4, 0, 0, 255), blue = Flat(4, 4, 255, 0, 0);
    CHSL filter;
    DibPtr first(filter.Apply(red.get(), 0, 0, 0, nullptr, nullptr));
    // Without the page's word the next source is read afresh, even of the same size.
    DibPtr second(filter.Apply(blue.get(), 0, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(StoredPixel(*second, 0, 0), (std::vector<int>{255, 0, 0}));
    // With it the cached values serve (here, visibly, those of the blue picture).
    filter.SetSameSource(true);
    DibPtr cached(filter.Apply(red.get(), 0, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(cached);
    EXPECT_EQ(StoredPixel(*cached, 0, 0), (std::vector<int>{255, 0, 0}));
    // A different size never takes them.
    DibPtr small = Flat(2, 2, 0, 255, 0);
    filter.SetSameSource(true);
    DibPtr other(filter.Apply(small.get(), 0, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(other);
    EXPECT_EQ(StoredPixel(*other, 0, 0), (std::vector<int>{0, 255, 0}));

    Progress stop{0, 2};
    EXPECT_EQ(filter.Apply(red.get(), 0, 0, 0, Progress::Callback, &stop), nullptr);
    DibPtr again(filter.Apply(red.get(), 0, 0, 0, nullptr, nullptr));
    ASSERT_TRUE(again);
    EXPECT_EQ(StoredPixel(*again, 0, 0), (std::vector<int>{0, 0, 255}));
}

// ---- Colour and tone engines ----------------------------------------------------------------------------

std::string Percent(int value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9f%%", value * 100.0 / 255.0);
    return text;
}

TEST(ToneEngines, TheNeutralToneMapIsTheIdentityAndTheNegativeEqualsImageMagick)
{
    DibPtr src = Fixture24(31, 19);
    DibPtr same(ApplyToneMapDib(src.get(), ToneMapParams{}, false, nullptr, nullptr));
    ASSERT_TRUE(same);
    EXPECT_TRUE(SameBits(*src, *same));

    DibPtr negative(InvertDib(src.get(), nullptr, nullptr));
    ASSERT_TRUE(negative);
    EXPECT_EQ(Values(*negative), effecttest::Convert(*src, {"-negate"}));
    DibPtr back(InvertDib(negative.get(), nullptr, nullptr));
    EXPECT_TRUE(SameBits(*src, *back));
}

TEST(ToneEngines, ChannelLevelsEqualImageMagickLevel)
{
    DibPtr src = Fixture24(29, 21);
    struct Case {
        int black, white;
        double gamma;
    };
    for (const Case& c : {Case{0, 255, 1.0}, Case{10, 240, 1.5}, Case{40, 200, 0.6}}) {
        SCOPED_TRACE(std::to_string(c.black) + " " + std::to_string(c.white));
        const ChannelLevels levels{c.black, c.white, c.gamma};
        DibPtr ours(ApplyChannelLevelsDib(src.get(), levels, levels, levels, false, nullptr, nullptr));
        ASSERT_TRUE(ours);
        const std::vector<int> magick =
            effecttest::Convert(*src, {"-level", Percent(c.black) + "," + Percent(c.white) + "," + std::to_string(c.gamma)});
        const std::vector<int> mine = Values(*ours);
        ASSERT_EQ(mine.size(), magick.size());
        for (std::size_t i = 0; i < mine.size(); ++i)
            ASSERT_NEAR(mine[i], magick[i], 1) << i;
    }
    // Black 10 makes everything at or below 10 black.
    DibPtr dark = Flat(2, 2, 10, 5, 11);
    const ChannelLevels ten{10, 255, 1.0};
    DibPtr out(ApplyChannelLevelsDib(dark.get(), ten, ten, ten, false, nullptr, nullptr));
    EXPECT_EQ(StoredPixel(*out, 0, 0), (std::vector<int>{0, 0, 1}));
    // The clipping display marks a channel above its white red, below its black green.
    const ChannelLevels narrow{6, 10, 1.0};
    DibPtr shown(ApplyChannelLevelsDib(dark.get(), narrow, narrow, narrow, true, nullptr, nullptr));
    EXPECT_EQ(StoredPixel(*shown, 0, 0), (std::vector<int>{0, 0, 255}));
}

TEST(ToneEngines, CurvesAddTheMasterOffsetAndShowClipping)
{
    std::vector<int> identity(256), zero(256, 0), lifted(256);
    for (int i = 0; i < 256; ++i)
        identity[i] = i, lifted[i] = i + 20;
    DibPtr src = effecttest::FromValues(3, 1, {0, 50, 100, 30, 60, 90, 255, 255, 255});
    DibPtr noBlue(ApplyCurvesDib(src.get(), identity.data(), identity.data(), identity.data(), zero.data(), nullptr,
                                 nullptr, false));
    ASSERT_TRUE(noBlue);
    EXPECT_EQ(Values(*noBlue), (std::vector<int>{0, 50, 100, 0, 60, 90, 0, 255, 255}));
    DibPtr shown(ApplyCurvesDib(src.get(), identity.data(), identity.data(), identity.data(), zero.data(), nullptr,
                                nullptr, true));
    // Blue 0 stays as it was; the others lost their blue: pure green.
    EXPECT_EQ(Values(*shown), (std::vector<int>{0, 50, 100, 0, 255, 0, 0, 255, 0}));
    DibPtr brighter(ApplyCurvesDib(src.get(), lifted.data(), identity.data(), identity.data(), identity.data(),
                                   nullptr, nullptr, false));
    EXPECT_EQ(Values(*brighter), (std::vector<int>{20, 70, 120, 50, 80, 110, 255, 255, 255}));
}

TEST(ToneEngines, ChannelScalingDoublesAndZeroes)
{
    DibPtr src = effecttest::FromValues(2, 1, {10, 20, 100, 10, 20, 200});
    DibPtr out(ScaleChannelsDib(src.get(), 100, -100, 0, nullptr, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(Values(*out), (std::vector<int>{10, 0, 200, 10, 0, 255}));
}

TEST(ToneEngines, SepiaTonesByBrightnessAndEightBitSourcesByIndex)
{
    DibPtr src = Fixture24(9, 7);
    DibPtr sepia(ColorizeDib(src.get(), 8, 24, nullptr, nullptr));
    ASSERT_TRUE(sepia);
    EXPECT_EQ(sepia->header->biBitCount, 24);
    const BYTE* s = src->bits;
    const int index = (587 * s[1] + 299 * s[2] + 114 * s[0] + 500) / 1000;
    BYTE r, g, b;
    HslToRgb8(0.08f, 0.24f, index / 256.0f, &r, &g, &b);
    EXPECT_EQ(StoredPixel(*sepia, 0, 0), (std::vector<int>{b, g, r}));
}

TEST(ToneEngines, EightBitToneMapGivesTheGreyRampAndRefusesBadParameters)
{
    RGBQUAD colors[256] = {};
    for (int i = 0; i < 256; ++i)
        colors[i] = RGBQUAD{0, static_cast<BYTE>(255 - i), 0, 0};
    const BYTE pixels[4] = {0, 10, 255, 0};
    DibPtr src(NewDib(4, 1, 8, 256, colors, pixels));
    DibPtr out(ApplyToneMapDib(src.get(), ToneMapParams{}, false, nullptr, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(Values(*out), (std::vector<int>{255, 245, 0, 255}));
    EXPECT_EQ(out->GetColorTable()[77].rgbRed, 77);
    ToneMapParams bad;
    bad.black = 200, bad.white = 100;
    EXPECT_EQ(ApplyToneMapDib(src.get(), bad, false, nullptr, nullptr), nullptr);
    bad = ToneMapParams{};
    bad.gamma = 0;
    EXPECT_EQ(ApplyToneMapDib(src.get(), bad, false, nullptr, nullptr), nullptr);
}

TEST(ToneEngines, ColourCastOfPureGreyChangesNothing)
{
    DibPtr src = Fixture24(8, 8);
    const BYTE grey[3] = {90, 90, 90}, warm[3] = {60, 90, 160};
    DibPtr same(RemoveColorCastDib(src.get(), 100, grey, nullptr, nullptr));
    ASSERT_TRUE(same);
    EXPECT_TRUE(SameBits(*src, *same));
    BYTE preview[3];
    ColorCastPreview(preview, 100, warm);
    const int g = (306 * 160 + 601 * 90 + 117 * 60) >> 10;
    EXPECT_EQ(preview[0], g);
    EXPECT_EQ(preview[1], g);
    EXPECT_EQ(preview[2], g);
}

TEST(LevelPoints, SearchesPlaceThePointsAndTheShadowSearchStaysInItsTable)
{
    DibPtr src = effecttest::FromValues(4, 1, {0, 0, 0, 10, 10, 10, 200, 200, 200, 255, 255, 255});
    int low = -5, high = -5;
    ASSERT_EQ(FindLevelPoints(src->header, src->bits, &low, &high, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 254);
    ASSERT_EQ(FindLevelPoints(src->header, src->bits, &low, &high, 25, 25, nullptr, nullptr), 1);
    EXPECT_EQ(low, 11);
    EXPECT_EQ(high, 199);
    Histogram histogram;
    ASSERT_EQ(histogram.Compute(src.get(), nullptr, nullptr), 1);
    int p[6];
    ASSERT_EQ(FindChannelLevelPointsFromHistogram(src->header, src->bits, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5],
                                                  &histogram, 25, 25, nullptr, nullptr),
              1);
    EXPECT_EQ(p[0], 11);
    EXPECT_EQ(p[1], 199);
    EXPECT_EQ(FindLevelPointsFromHistogram(src->header, src->bits, &low, &high, nullptr, 0, 0, nullptr, nullptr), 0);

    int c[6];
    ASSERT_EQ(FindShadowHighlightColors(src->header, src->bits, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], 100, 100,
                                        nullptr, nullptr),
              1);
    EXPECT_EQ(c[0], 255); // the last bin, not one past it
    EXPECT_EQ(c[1], 0);   // the first bin, not one before it
    ASSERT_EQ(FindShadowHighlightColors(src->header, src->bits, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], 50, 0,
                                        nullptr, nullptr),
              1);
    EXPECT_EQ(c[0], 0); // bin 31, just past the two darkest pixels, holds none: black
    DibPtr eight(NewDib(4, 1, 8, 256));
    EXPECT_EQ(FindShadowHighlightColors(eight->header, eight->bits, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], 1, 1,
                                        nullptr, nullptr),
              0);
}

TEST(AutoLevels, StretchThePictureToTheFoundPoints)
{
    DibPtr src = effecttest::FromValues(3, 1, {50, 50, 50, 100, 100, 100, 150, 150, 150});
    DibPtr out(AutoLevelsDib(src.get(), 0, 0, nullptr, nullptr));
    ASSERT_TRUE(out);
    EXPECT_EQ(Values(*out)[0], 0);
    EXPECT_EQ(Values(*out)[8], 255);
    Histogram histogram;
    ASSERT_EQ(histogram.Compute(src.get(), nullptr, nullptr), 1);
    DibPtr colour(AutoColorLevelsDib(src.get(), 0, 0, &histogram, nullptr, nullptr));
    ASSERT_TRUE(colour);
    EXPECT_EQ(AutoColorLevelsDib(src.get(), 0, 0, nullptr, nullptr, nullptr), nullptr);
}

// ---- Red eye ----------------------------------------------------------------------------------------------

// A 9 x 9 picture of one colour with the whole rectangle as the eye.
DibPtr RedEye(const Dib& src, int eyeColor, int amount = 255, COLORREF custom = 0)
{
    return DibPtr(RemoveRedEyeDib(&src, amount, RECT{0, 0, src.GetWidth(), src.GetHeight()}, eyeColor, custom, nullptr,
                                  nullptr));
}

TEST(RedEyeRemoval, RepaintsThePupilInTheEyeColour)
{
    DibPtr brown = Flat(9, 9, 30, 40, 200);
    DibPtr out = RedEye(*brown, kEyeBrown);
    ASSERT_TRUE(out);
    EXPECT_EQ(StoredPixel(*out, 4, 4), (std::vector<int>{30, 30, 68}));
    DibPtr red = Flat(9, 9, 0, 0, 255);
    out = RedEye(*red, kEyeGrey);
    EXPECT_EQ(StoredPixel(*out, 4, 4), (std::vector<int>{102, 102, 102}));
    // Outside the ellipse: copied exactly.
    EXPECT_EQ(StoredPixel(*out, 0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(StoredPixel(*out, 8, 4), (std::vector<int>{0, 0, 255}));
    // 7 acts as the custom colour.
    DibPtr custom = RedEye(*red, 7, 255, RGB(0, 0, 255));
    DibPtr four = RedEye(*red, kEyeCustom, 255, RGB(0, 0, 255));
    EXPECT_TRUE(SameBits(*custom, *four));
    EXPECT_EQ(StoredPixel(*four, 4, 4), (std::vector<int>{128, 0, 0}));
}

TEST(RedEyeRemoval, ChannelsNearTheTopAreClampedAndBadRectanglesHandled)
{
    DibPtr src = Flat(9, 9, 250, 250, 255);
    // A low amount would leave this barely red picture alone; amount 255 marks every pupil pixel.
    DibPtr blue = RedEye(*src, kEyeBlue);
    ASSERT_TRUE(blue);
    EXPECT_EQ(StoredPixel(*blue, 4, 4), (std::vector<int>{255, 250, (255 + 2 * 500) / 5}));
    DibPtr green = RedEye(*src, kEyeGreen);
    EXPECT_EQ(StoredPixel(*green, 4, 4), (std::vector<int>{250, 255, 250}));
    // A rectangle past the picture is clipped to it; one without area is refused.
    DibPtr clipped(RemoveRedEyeDib(src.get(), 255, RECT{-50, -50, 500, 500}, kEyeGrey, 0, nullptr, nullptr));
    ASSERT_TRUE(clipped);
    EXPECT_EQ(RemoveRedEyeDib(src.get(), 255, RECT{3, 3, 4, 9}, kEyeGrey, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(RemoveRedEyeDib(src.get(), 255, RECT{20, 20, 40, 40}, kEyeGrey, 0, nullptr, nullptr), nullptr);
}

TEST(RedEyeRemoval, SixteenBitPicturesKeepTheirAlpha)
{
    DibPtr src(NewDib(9, 9, 64));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            WORD* p = reinterpret_cast<WORD*>(src->bits + src->GetStride() * y + 8 * x);
            p[0] = 65535, p[1] = 0, p[2] = 0, p[3] = 1234;
        }
    DibPtr out = RedEye(*src, kEyeGrey);
    ASSERT_TRUE(out);
    const WORD* p = reinterpret_cast<const WORD*>(out->bits + out->GetStride() * 4 + 8 * 4);
    EXPECT_EQ(p[0], 26214);
    EXPECT_EQ(p[1], 26214);
    EXPECT_EQ(p[3], 1234);
}

} // namespace
