#include "imaging/Scaler.h"

#include "Pictures.h"
#include "imaging/Geometry.h"
#include "imaging/Resize.h"

#include <cstring>
#include <string>
#include <vector>

namespace scaler_test {

using pictures::DibPtr;

namespace {

RGBQUAD GreyRamp(int i)
{
    return {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
}

std::vector<RGBQUAD> Ramp()
{
    std::vector<RGBQUAD> colors;
    for (int i = 0; i < 256; ++i)
        colors.push_back(GreyRamp(i));
    return colors;
}

TEST(ImageScaler, FixedPointRowsAndColumns)
{
    // 10, 20, 30, 40 to two pixels: the first is centred on the first source pixel, the second
    // is (2048 + 20 x 2048 + 30 x 2048) >> 12 and the last source pixel does not count.
    const std::vector<RGBQUAD> ramp = Ramp();
    const struct {
        std::vector<BYTE> row;
        std::vector<BYTE> expected;
    } cases[] = {
        {{10, 20, 30, 40}, {10, 25}},
        {{10, 20, 30, 40}, {10, 20, 30, 40}},      // equal widths copy
        {{0, 255, 255, 0, 9, 200}, {0, 255, 5}},   // 2:1
        {{100, 50, 25, 12, 6, 3, 1}, {92, 31, 6}}, // 7 to 3: a step of 1755
    };
    for (const auto& c : cases) {
        ImageScaler scaler;
        const int sw = static_cast<int>(c.row.size()), dw = static_cast<int>(c.expected.size());
        ASSERT_TRUE(scaler.Init(sw, 1, dw, 1, 8, true, ramp.data(), false));
        std::vector<BYTE> out(dw + 4, 0xEE);
        scaler.ReduceRow8(c.row.data(), out.data());
        EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + dw), c.expected) << sw << " to " << dw;
        EXPECT_EQ(out[dw], 0xEE) << "written past the row";
    }

    // 2:1 vertically: row 0 is source row 0, row k the rounded mean of rows 2k - 1 and 2k.
    DibPtr source = pictures::Fixture24(5, 8);
    DibPtr half(ScaleDib(source.get(), 5, 4, kScaleAverage, nullptr, nullptr));
    ASSERT_NE(half, nullptr);
    const std::size_t stride = source->GetStride();
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 15; ++i) {
            const BYTE* s = source->bits;
            const int expected = k == 0 ? s[i] : (s[stride * (2 * k - 1) + i] + s[stride * 2 * k + i] + 1) / 2;
            EXPECT_EQ(half->bits[stride * k + i], expected) << k << " " << i;
        }
}

TEST(ImageScaler, MatchesTheReference)
{
    const struct {
        int w, h, W, H;
    } cases[] = {{33, 7, 7, 3}, {9, 9, 4, 3}, {20, 13, 20, 5}, {33, 17, 9, 6}, {9, 9, 3, 3}};
    for (const auto& c : cases) {
        DibPtr source = pictures::Fixture24(c.w, c.h);
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        DibPtr plain(ScaleDib(source.get(), c.W, c.H, kScaleAverage, nullptr, nullptr));
        DibPtr sharp(ScaleDib(source.get(), c.W, c.H, kScaleAverageSharpened, nullptr, nullptr));
        ASSERT_TRUE(plain && sharp) << size;
        EXPECT_EQ(pictures::Values(*plain), pictures::Reference("scaled-" + size, c.W, c.H)) << size;
        EXPECT_EQ(pictures::Values(*sharp), pictures::Reference("sharpened-" + size, c.W, c.H)) << size;
    }
    // At 3 x 3 only the centre is sharpened; two pixels wide, nothing is.
    DibPtr source = pictures::Fixture24(9, 9);
    DibPtr plain(ScaleDib(source.get(), 3, 3, kScaleAverage, nullptr, nullptr));
    DibPtr sharp(ScaleDib(source.get(), 3, 3, kScaleAverageSharpened, nullptr, nullptr));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (x != 1 || y != 1) {
                EXPECT_EQ(plain->GetPixel(x, y), sharp->GetPixel(x, y)) << x << "," << y;
            }
    DibPtr narrowPlain(ScaleDib(source.get(), 2, 7, kScaleAverage, nullptr, nullptr));
    DibPtr narrowSharp(ScaleDib(source.get(), 2, 7, kScaleAverageSharpened, nullptr, nullptr));
    EXPECT_EQ(pictures::Values(*narrowPlain), pictures::Values(*narrowSharp));
}

TEST(ImageScaler, SharpenRingIsOneRowBehind)
{
    ScaleSharpenRing ring;
    ASSERT_TRUE(ring.Init(3, 3, 8));
    const BYTE rows[3][4] = {{10, 10, 10}, {10, 100, 10}, {10, 10, 10}};
    BYTE out[4] = {};
    EXPECT_EQ(ring.Push(rows[0], out), 0);
    EXPECT_EQ(ring.Push(rows[1], out), 1);
    EXPECT_EQ(out[1], 10); // the first row, unchanged
    EXPECT_EQ(ring.Push(rows[2], out), 1);
    EXPECT_EQ(out[1], 167); // 28 x 100 - 2 x 40 - 40 = 2680, (2680 + 7) >> 4
    EXPECT_EQ(out[0], 10);  // edge pixels pass unchanged
    EXPECT_EQ(ring.Push(rows[2], out), 1);
    EXPECT_EQ(out[1], 10); // the last row, unchanged
    EXPECT_EQ(ring.Push(rows[2], out), 0);
}

TEST(ImageScaler, StrongReductionsFillEveryPixelAndEnd)
{
    // Steps that round to 0 or fall short of a whole pixel: every destination pixel is still
    // written, from the last source pixel or row, and the scaler comes to an end.
    const struct {
        int w, h, W, H;
    } cases[] = {{10000, 2, 3, 1}, {1, 10000, 1, 1}, {3, 9000, 3, 2}, {9000, 3, 5, 3}, {12000, 1, 1, 1}};
    for (const auto& c : cases) {
        DibPtr flat(NewDib(c.w, c.h, 24));
        std::memset(flat->bits, 0x7F, flat->GetImageSize());
        for (int type : {kScaleAverage, kScaleAverageSharpened}) {
            DibPtr out(ScaleDib(flat.get(), c.W, c.H, type, nullptr, nullptr));
            ASSERT_NE(out, nullptr);
            for (int y = 0; y < c.H; ++y)
                for (int x = 0; x < c.W; ++x)
                    ASSERT_EQ(out->GetPixel(x, y), 0x7F7F7Fu) << c.w << "x" << c.h << " at " << x << "," << y;
        }
    }
}

TEST(ImageScaler, PaletteGreyAndDeepSources)
{
    // A grey palette picture gives 8-bit grey averaged from its grey levels.
    std::vector<RGBQUAD> inverted;
    for (int i = 0; i < 256; ++i)
        inverted.push_back(GreyRamp(255 - i));
    DibPtr grey(NewDib(8, 8, 8, 256, inverted.data()));
    std::memset(grey->bits, 5, grey->GetImageSize());
    DibPtr small(ScaleDib(grey.get(), 3, 3, kScaleAverage, nullptr, nullptr));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->header->biBitCount, 8);
    EXPECT_EQ(small->Row(1)[1], 250);
    EXPECT_EQ(small->GetColorTable()[200].rgbRed, 200);

    // One-bit grey rows are reduced as grey levels, not as raw indexes.
    const RGBQUAD blackWhite[2] = {GreyRamp(0), GreyRamp(255)};
    ImageScaler scaler;
    ASSERT_TRUE(scaler.Init(8, 1, 4, 1, 1, true, blackWhite, false));
    const BYTE bits = 0xF0;
    BYTE out[4] = {};
    scaler.ScaleRowHorizontally(&bits, out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[3], 0);

    // Colour palettes, 5-5-5, 32 and 64 bits give 24-bit rows of their colours.
    DibPtr rgb = pictures::Fixture24(12, 6);
    DibPtr expected(ScaleDib(rgb.get(), 5, 3, kScaleAverage, nullptr, nullptr));
    DibPtr deep(rgb->Convert24To64());
    DibPtr fromDeep(ScaleDib(deep.get(), 5, 3, kScaleAverage, nullptr, nullptr));
    ASSERT_NE(fromDeep, nullptr);
    EXPECT_EQ(pictures::Values(*fromDeep), pictures::Values(*expected));
    DibPtr wide(NewDib(12, 6, 32));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            std::memcpy(wide->Row(y) + 4 * x, rgb->Row(y) + 3 * x, 3);
    DibPtr fromWide(ScaleDib(wide.get(), 5, 3, kScaleAverage, nullptr, nullptr));
    ASSERT_NE(fromWide, nullptr);
    EXPECT_EQ(pictures::Values(*fromWide), pictures::Values(*expected));
    const RGBQUAD two[2] = {{10, 20, 30, 0}, {200, 100, 50, 0}};
    DibPtr palette(NewDib(4, 2, 1, 2, two));
    std::memset(palette->bits, 0xFF, palette->GetImageSize());
    DibPtr fromPalette(ScaleDib(palette.get(), 2, 1, kScaleAverage, nullptr, nullptr));
    EXPECT_EQ(fromPalette->GetPixel(1, 0), 200u | (100u << 8) | (50u << 16));
    DibPtr fives(NewDib(4, 2, 16));
    for (int i = 0; i < 8; ++i) {
        fives->bits[2 * i] = 0x1F;     // blue 31
        fives->bits[2 * i + 1] = 0x40; // red 16
    }
    DibPtr fromFives(ScaleDib(fives.get(), 2, 1, kScaleAverage, nullptr, nullptr));
    EXPECT_EQ(fromFives->GetPixel(1, 0), 255u | (0u << 8) | (132u << 16)); // (16 x 255 + 16) / 31 = 132
}

TEST(ImageScaler, EnlargementsAndHighQualityUseTheLanczosFilter)
{
    DibPtr source = pictures::Fixture24(9, 7);
    const struct {
        int W, H, type;
    } cases[] = {
        {9, 8, kScaleAverage}, {10, 3, kScaleNearest}, {12, 12, kScaleAverageSharpened}, {5, 4, kScaleHighQuality}};
    for (const auto& c : cases) {
        DibPtr scaled(ScaleDib(source.get(), c.W, c.H, c.type, nullptr, nullptr));
        DibPtr filtered(ResampleDibOrNull(source.get(), c.W, c.H, kFilterLanczos3, nullptr, nullptr));
        ASSERT_TRUE(scaled && filtered);
        EXPECT_EQ(pictures::Values(*scaled), pictures::Values(*filtered)) << c.W << "x" << c.H << " " << c.type;
    }
    EXPECT_EQ(ScaleDib(source.get(), 0, 3, kScaleAverage, nullptr, nullptr), nullptr);
    EXPECT_EQ(ScaleDib(nullptr, 3, 3, kScaleAverage, nullptr, nullptr), nullptr);
}

struct Calls {
    std::vector<int> done;
    int cancelAt = -1;
    static int Record(void* context, int done, int total)
    {
        auto* calls = static_cast<Calls*>(context);
        calls->done.push_back(done);
        return static_cast<int>(calls->done.size()) == calls->cancelAt ? 0 : 1;
    }
};

TEST(ImageScaler, ProgressCountsSourceRowsAndCancels)
{
    DibPtr source = pictures::Fixture24(20, 30);
    Calls calls;
    DibPtr out(ScaleDib(source.get(), 7, 9, kScaleAverageSharpened, &Calls::Record, &calls));
    ASSERT_NE(out, nullptr);
    ASSERT_FALSE(calls.done.empty());
    EXPECT_EQ(calls.done.front(), 1);
    EXPECT_EQ(calls.done.back(), 30);
    Calls cancel;
    cancel.cancelAt = 4;
    EXPECT_EQ(ScaleDib(source.get(), 7, 9, kScaleAverage, &Calls::Record, &cancel), nullptr);
    Calls nearest;
    nearest.cancelAt = 2;
    EXPECT_EQ(ScaleDib(source.get(), 7, 9, kScaleNearest, &Calls::Record, &nearest), nullptr);
}

// ---- Nearest neighbour -----------------------------------------------------------------------

int Expected(int i, int sw, int dw)
{
    return i == 0 ? 0 : (i * sw + dw - 1) / dw - 1; // ceil(i x sw / dw) - 1
}

TEST(NearestRows, PickTheDocumentedSourcePixels)
{
    const std::pair<int, int> widths[] = {{10, 3}, {7, 7}, {5, 12}, {9, 4}, {3, 2}, {33, 10}};
    for (auto [sw, dw] : widths) {
        std::vector<BYTE> source(8 * sw + 8);
        for (std::size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<BYTE>(i * 37 + 11);
        const struct {
            int bytes;
            void (*sampler)(const BYTE*, int, BYTE*, int);
        } samplers[] = {{1, RowNearest8}, {2, RowNearest16}, {3, RowNearest24}, {4, RowNearest32}, {8, RowNearest64}};
        for (const auto& s : samplers) {
            std::vector<BYTE> out(8 * dw + 8, 0);
            s.sampler(source.data(), sw, out.data(), dw);
            for (int i = 0; i < dw; ++i)
                ASSERT_EQ(std::memcmp(out.data() + s.bytes * i, source.data() + s.bytes * Expected(i, sw, dw), s.bytes),
                          0)
                    << sw << " to " << dw << " at " << i << ", " << s.bytes << " bytes";
        }
        // 5-5-5 is written as blue, green, red bytes.
        std::vector<BYTE> rgb(3 * dw), one(3);
        RowNearest555ToRgb(source.data(), sw, rgb.data(), dw);
        for (int i = 0; i < dw; ++i) {
            const BYTE* p = source.data() + 2 * Expected(i, sw, dw);
            const unsigned v = p[0] | (p[1] << 8);
            EXPECT_EQ(rgb[3 * i], static_cast<BYTE>(v << 3));
            EXPECT_EQ(rgb[3 * i + 2], static_cast<BYTE>((v >> 7) & 248));
        }
        // 4 bits: the same pixels whatever the destination held before.
        std::vector<BYTE> clean(dw, 0), dirty(dw, 0xFF);
        RowNearest4(source.data(), sw, clean.data(), dw);
        RowNearest4(source.data(), sw, dirty.data(), dw);
        EXPECT_EQ(std::memcmp(clean.data(), dirty.data(), (dw + 1) / 2), 0);
        for (int i = 0; i < dw; ++i) {
            const int p = Expected(i, sw, dw);
            const int v = (p & 1) ? (source[p >> 1] & 15) : (source[p >> 1] >> 4);
            ASSERT_EQ((i & 1) ? (clean[i >> 1] & 15) : (clean[i >> 1] >> 4), v) << sw << " to " << dw;
        }
        // 1 bit: destination bit k from source pixel ceil((k + 1) x sw / dw) - 1.
        std::vector<BYTE> bits((dw + 7) / 8 + 1, 0xFF);
        RowNearest1(source.data(), sw, bits.data(), dw);
        for (int k = 0; k < dw; ++k) {
            const int p = ((k + 1) * sw + dw - 1) / dw - 1;
            ASSERT_EQ((bits[k >> 3] >> (7 - (k & 7))) & 1, (source[p >> 3] >> (7 - (p & 7))) & 1)
                << sw << " to " << dw << " bit " << k;
        }
    }
    BYTE row[16] = {}, out[16] = {};
    EXPECT_EQ(RowNearestByDepth(row, 2, out, 2, 64), 0);
    EXPECT_EQ(RowNearestByDepth(row, 2, out, 2, 32), 1);
}

TEST(NearestRows, ScaleDibKeepsDepthColoursAndMarker)
{
    RGBQUAD colors[16];
    for (int i = 0; i < 16; ++i)
        colors[i] = {BYTE(i * 16), BYTE(i), BYTE(255 - i), 0};
    DibPtr nibbles(NewDib(9, 7, 4, 16, colors));
    for (std::size_t i = 0; i < nibbles->GetImageSize(); ++i)
        nibbles->bits[i] = static_cast<BYTE>(i * 29);
    DibPtr out(ScaleDib(nibbles.get(), 4, 3, kScaleNearest, nullptr, nullptr));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->header->biBitCount, 4);
    EXPECT_EQ(std::memcmp(out->GetColorTable(), colors, sizeof colors), 0);
    for (int y = 0; y < 3; ++y) {
        const int sy = MulDiv(y, 7, 3); // stored rows
        for (int x = 0; x < 4; ++x) {
            const int sx = Expected(x, 9, 4);
            const BYTE* s = nibbles->bits + nibbles->GetStride() * sy;
            const BYTE* d = out->bits + out->GetStride() * y;
            ASSERT_EQ((x & 1) ? (d[x >> 1] & 15) : (d[x >> 1] >> 4), (sx & 1) ? (s[sx >> 1] & 15) : (s[sx >> 1] >> 4));
        }
    }
    DibPtr grey(pictures::Fixture24(9, 7)->Convert24ToGrey16());
    DibPtr greyOut(ScaleDib(grey.get(), 4, 3, kScaleNearest, nullptr, nullptr));
    ASSERT_NE(greyOut, nullptr);
    EXPECT_EQ(greyOut->GetPixelFormat(), PF_GREY16);
}

} // namespace

} // namespace scaler_test
