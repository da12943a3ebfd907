#include "imaging/Geometry.h"

#include "Pictures.h"
#include "imaging/Resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace geometry_test {

using pictures::DibPtr;

namespace {

const WORD kDepths[] = {1, 4, 8, 16, 24, 64};

// Raw pixel value at (x, y from the top) of a picture of any depth up to 64 bits.
std::uint64_t Raw(const Dib& dib, int x, int y)
{
    const BYTE* row = dib.Row(y);
    switch (dib.header->biBitCount) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
    default: {
        const int bytes = dib.header->biBitCount / 8;
        std::uint64_t v = 0;
        std::memcpy(&v, row + static_cast<std::size_t>(bytes) * x, bytes);
        return v;
    }
    }
}

void SetRaw(Dib& dib, int x, int y, std::uint64_t v)
{
    BYTE* row = dib.Row(y);
    switch (dib.header->biBitCount) {
    case 1:
        row[x >> 3] = static_cast<BYTE>((row[x >> 3] & ~(0x80 >> (x & 7))) | ((v & 1) << (7 - (x & 7))));
        break;
    case 4:
        row[x >> 1] =
            static_cast<BYTE>((x & 1) ? ((row[x >> 1] & 0xF0) | (v & 15)) : ((row[x >> 1] & 0x0F) | ((v & 15) << 4)));
        break;
    default:
        std::memcpy(row + static_cast<std::size_t>(dib.header->biBitCount / 8) * x, &v, dib.header->biBitCount / 8);
        break;
    }
}

// A picture whose every pixel differs from its neighbours, with a colour table below 9 bits.
DibPtr Pattern(int width, int height, WORD bitCount, bool grey16 = false)
{
    RGBQUAD colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
    DibPtr dib(NewDib(width, height, bitCount, bitCount <= 8 ? (1u << bitCount) : 0, colors, nullptr, grey16));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint64_t v = 0;
            for (int c = 0; c < 3; ++c)
                v = (v << 21) ^ pictures::FixtureValue(x, y, c) * 0x10101u;
            SetRaw(*dib, x, y, v);
        }
    return dib;
}

bool SamePixels(const Dib& a, const Dib& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.header->biBitCount != b.header->biBitCount)
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (Raw(a, x, y) != Raw(b, x, y))
                return false;
    return true;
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

// ---- Crop and paste --------------------------------------------------------------------------

TEST(Crop, RectanglesAreClippedToThePictureAndEmptyOnesRefused)
{
    const struct {
        RECT rectangle;
        int left, top, width, height; // 0 x 0: refused
    } cases[] = {
        {{1, 1, 3, 2}, 1, 1, 2, 1},
        {{0, 0, 4, 3}, 0, 0, 4, 3},
        {{-2, -1, 2, 5}, 0, 0, 2, 3},
        {{3, 0, 10, 3}, 3, 0, 1, 3},
        {{2, 2, 2, 3}, 0, 0, 0, 0},
        {{5, 5, 9, 9}, 0, 0, 0, 0},
        {{3, 1, 1, 2}, 0, 0, 0, 0},
        {{-9, -9, -1, -1}, 0, 0, 0, 0},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0, 0, 4, 3},
    };
    for (WORD depth : kDepths) {
        DibPtr source = Pattern(4, 3, depth, depth == 16);
        for (const auto& c : cases) {
            const std::string what = std::to_string(depth) + " bits, " + std::to_string(c.rectangle.left) + "," +
                                     std::to_string(c.rectangle.top) + "," + std::to_string(c.rectangle.right) + "," +
                                     std::to_string(c.rectangle.bottom);
            DibPtr out(CropDib(source.get(), c.rectangle, nullptr, nullptr));
            if (c.width == 0) {
                EXPECT_EQ(out, nullptr) << what;
                continue;
            }
            ASSERT_NE(out, nullptr) << what;
            ASSERT_EQ(out->GetWidth(), c.width) << what;
            ASSERT_EQ(out->GetHeight(), c.height) << what;
            EXPECT_EQ(out->header->biCompression, source->header->biCompression) << what;
            if (depth <= 8) {
                EXPECT_EQ(std::memcmp(out->GetColorTable(), source->GetColorTable(), 4u << depth), 0) << what;
            }
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    EXPECT_EQ(Raw(*out, x, y), Raw(*source, c.left + x, c.top + y)) << what << " at " << x << "," << y;
        }
    }
}

TEST(Crop, ThirtyTwoBitPicturesAndProgress)
{
    DibPtr wide(NewDib(5, 200, 32));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 5; ++x)
            SetRaw(*wide, x, y, 0x01000000u * x + y);
    Calls calls;
    DibPtr out(CropDib(wide.get(), RECT{1, 0, 4, 200}, &Calls::Record, &calls));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Raw(*out, 2, 150), 0x03000000u + 150);
    // Once per whole percentage, up to 100.
    ASSERT_EQ(calls.done.size(), 100u);
    EXPECT_EQ(calls.done.front(), 1);
    EXPECT_EQ(calls.done.back(), 100);
    Calls cancel;
    cancel.cancelAt = 3;
    EXPECT_EQ(CropDib(wide.get(), RECT{0, 0, 5, 200}, &Calls::Record, &cancel), nullptr);
    // The engine checks the rectangle against the source itself.
    EXPECT_EQ(CropBits(wide->header, wide->bits, out->header, out->bits, RECT{3, 0, 6, 200}, nullptr, nullptr), 0);
}

TEST(Paste, OnlyTheOverlapChanges)
{
    const struct {
        POINT at;
        int result;
    } cases[] = {{{-5, -5}, 1}, {{0, 0}, 1},  {{15, 17}, 1}, {{-3, 12}, 1}, {{13, -9}, 1},
                 {{20, 0}, 0},  {{0, 20}, 0}, {{-11, 0}, 0}, {{0, -11}, 0}};
    for (WORD depth : kDepths) {
        for (const auto& c : cases) {
            DibPtr big = Pattern(20, 20, depth);
            DibPtr before = Pattern(20, 20, depth);
            DibPtr small(NewDib(10, 10, depth, depth <= 8 ? (1u << depth) : 0));
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    SetRaw(*small, x, y, (x + y) & 1 ? 0 : ~std::uint64_t{0});
            const std::string what =
                std::to_string(depth) + " bits at " + std::to_string(c.at.x) + "," + std::to_string(c.at.y);
            ASSERT_EQ(PasteDibAt(big.get(), small.get(), c.at, nullptr, nullptr), c.result) << what;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) {
                    const int sx = x - c.at.x, sy = y - c.at.y;
                    const bool inside = sx >= 0 && sx < 10 && sy >= 0 && sy < 10;
                    EXPECT_EQ(Raw(*big, x, y), inside ? Raw(*small, sx, sy) : Raw(*before, x, y))
                        << what << " at " << x << "," << y;
                }
        }
    }
    DibPtr a = Pattern(4, 4, 8), b = Pattern(2, 2, 24);
    EXPECT_EQ(PasteDibAt(a.get(), b.get(), POINT{0, 0}, nullptr, nullptr), 0); // depths differ
}

// ---- Quarter turns and mirroring -------------------------------------------------------------

TEST(QuarterTurns, EveryDepthRoundTripsAtOddSizes)
{
    const std::pair<int, int> sizes[] = {{7, 5}, {13, 3}, {1, 9}, {9, 1}, {33, 17}};
    for (WORD depth : kDepths) {
        for (auto [w, h] : sizes) {
            const std::string what = std::to_string(depth) + " bits " + std::to_string(w) + "x" + std::to_string(h);
            DibPtr source = Pattern(w, h, depth, depth == 16);
            DibPtr turned(RotateDibQuarterTurns(source.get(), 90, nullptr, nullptr));
            ASSERT_NE(turned, nullptr) << what;
            ASSERT_EQ(turned->GetWidth(), h);
            ASSERT_EQ(turned->GetHeight(), w);
            EXPECT_EQ(turned->header->biCompression, source->header->biCompression) << what;
            // Clockwise as shown: the left column becomes the top row.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(Raw(*turned, h - 1 - y, x), Raw(*source, x, y)) << what << " at " << x << "," << y;
            DibPtr back(RotateDibQuarterTurns(turned.get(), 270, nullptr, nullptr));
            EXPECT_TRUE(back && SamePixels(*back, *source)) << what << ": 90 then 270";
            DibPtr four(RotateDibQuarterTurns(source.get(), 0, nullptr, nullptr));
            for (int i = 0; i < 4; ++i)
                four.reset(RotateDibQuarterTurns(four.get(), 90, nullptr, nullptr));
            EXPECT_TRUE(four && SamePixels(*four, *source)) << what << ": four quarter turns";
            DibPtr half(RotateDibQuarterTurns(source.get(), 180, nullptr, nullptr));
            DibPtr both(FlipDib(source.get(), true, true, nullptr, nullptr));
            EXPECT_TRUE(half && both && SamePixels(*half, *both)) << what << ": 180 is both flips";
            DibPtr minus(RotateDibQuarterTurns(source.get(), -90, nullptr, nullptr));
            DibPtr twoSeventy(RotateDibQuarterTurns(source.get(), 270, nullptr, nullptr));
            EXPECT_TRUE(minus && twoSeventy && SamePixels(*minus, *twoSeventy)) << what;
            DibPtr copy(FlipDib(source.get(), false, false, nullptr, nullptr));
            EXPECT_TRUE(copy && SamePixels(*copy, *source)) << what << ": no flag copies";
            DibPtr mirrored(FlipDib(source.get(), true, false, nullptr, nullptr));
            DibPtr upsideDown(FlipDib(source.get(), false, true, nullptr, nullptr));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(Raw(*mirrored, w - 1 - x, y), Raw(*source, x, y)) << what;
                    ASSERT_EQ(Raw(*upsideDown, x, h - 1 - y), Raw(*source, x, y)) << what;
                }
        }
    }
}

TEST(QuarterTurns, AnglesDepthsAndBitOrder)
{
    const struct {
        int angle;
        bool accepted;
    } angles[] = {{0, true},   {90, true},  {-90, true},  {180, true},  {-180, true},  {270, true}, {-270, true},
                  {360, true}, {450, true}, {-360, true}, {-720, true}, {-450, false}, {45, false}, {91, false}};
    DibPtr source = Pattern(3, 2, 8);
    for (const auto& a : angles) {
        DibPtr out(RotateDibQuarterTurns(source.get(), a.angle, nullptr, nullptr));
        EXPECT_EQ(out != nullptr, a.accepted) << a.angle;
    }
    // 45 degrees leaves a destination untouched.
    DibPtr target(NewDib(3, 2, 8));
    std::memset(target->bits, 0xAB, target->GetImageSize());
    EXPECT_EQ(RotateQuarterTurnsBits(source->header, source->bits, target->header, target->bits, 45, nullptr, nullptr),
              0);
    EXPECT_EQ(target->bits[0], 0xAB);
    // A destination of the wrong size is refused rather than overrun.
    EXPECT_EQ(RotateQuarterTurnsBits(source->header, source->bits, target->header, target->bits, 90, nullptr, nullptr),
              0);
    DibPtr wide(NewDib(3, 2, 32));
    EXPECT_EQ(RotateDibQuarterTurns(wide.get(), 90, nullptr, nullptr), nullptr);
    EXPECT_EQ(FlipDib(wide.get(), true, false, nullptr, nullptr), nullptr);

    // 1,0,0,0,0,0,0,0 mirrored is 0,...,0,1.
    DibPtr bits(NewDib(8, 1, 1, 2));
    bits->bits[0] = 0x80;
    DibPtr mirrored(FlipDib(bits.get(), true, false, nullptr, nullptr));
    EXPECT_EQ(mirrored->bits[0], 0x01);

    DibPtr tall = Pattern(3, 250, 24);
    Calls calls;
    DibPtr turned(RotateDibQuarterTurns(tall.get(), 90, &Calls::Record, &calls));
    ASSERT_NE(turned, nullptr);
    ASSERT_EQ(calls.done.size(), 100u);
    EXPECT_EQ(calls.done.back(), 100);
    Calls none;
    DibPtr same(RotateDibQuarterTurns(tall.get(), 0, &Calls::Record, &none));
    EXPECT_TRUE(none.done.empty());
    Calls cancel;
    cancel.cancelAt = 10;
    EXPECT_EQ(FlipDib(tall.get(), true, false, &Calls::Record, &cancel), nullptr);
}

TEST(QuarterTurns, TurnedPicturesTooLargeAreRefused)
{
    // A one-bit column of 2^29 pixels is 2 GiB once it is a row of padded 4-byte rows: refused
    // before anything is allocated. The header alone describes it; no pixel is read.
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 8, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    *h = {40, 1 << 29, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    BYTE pixels[4] = {};
    Dib row;
    row.header = h;
    row.bits = pixels;
    EXPECT_EQ(RotateDibQuarterTurns(&row, 90, nullptr, nullptr), nullptr);
}

TEST(RotateSection, TurnsEveryDepthWithItsColours)
{
    for (WORD depth : {WORD{1}, WORD{4}, WORD{8}, WORD{16}, WORD{24}, WORD{32}}) {
        DibPtr source = depth == 32 ? DibPtr(NewDib(5, 3, 32)) : Pattern(5, 3, depth);
        if (depth == 32)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    SetRaw(*source, x, y, 0x01020304u * (x + 5 * y + 1));
        HBITMAP section = source->CreateDibSection();
        ASSERT_NE(section, nullptr);
        for (int angle : {90, -90, 270, 180}) {
            HBITMAP turned = RotateDibSection(section, nullptr, angle);
            ASSERT_NE(turned, nullptr) << depth << " " << angle;
            Dib view;
            ASSERT_TRUE(view.FromBitmap(turned));
            const int q = angle == 180 ? 180 : (angle == 90 ? 90 : 270);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    int tx = 4 - x, ty = 2 - y;
                    if (q == 90) {
                        tx = 2 - y;
                        ty = x;
                    } else if (q == 270) {
                        tx = y;
                        ty = 4 - x;
                    }
                    ASSERT_EQ(Raw(view, tx, ty), Raw(*source, x, y)) << depth << " " << angle;
                }
            if (depth <= 8) {
                EXPECT_EQ(std::memcmp(view.GetColorTable(), source->GetColorTable(), 4u << depth), 0) << depth;
            }
            view.Free();
            DeleteObject(turned);
        }
        EXPECT_EQ(RotateDibSection(section, nullptr, 45), nullptr);
        DeleteObject(section);
    }
    // A palette given for an 8-bit section supplies its colours.
    DibPtr source = Pattern(2, 2, 8);
    HBITMAP section = source->CreateDibSection();
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        log->palPalEntry[i] = {BYTE(i), 7, BYTE(255 - i), 0};
    HPALETTE palette = CreatePalette(log);
    HBITMAP turned = RotateDibSection(section, palette, 90);
    RGBQUAD colors[256];
    ASSERT_EQ(GetDIBColorTable(turned, 0, 256, colors), 256u);
    EXPECT_EQ(colors[10].rgbRed, 10);
    EXPECT_EQ(colors[10].rgbGreen, 7);
    EXPECT_EQ(colors[10].rgbBlue, 245);
    DeleteObject(turned);
    DeleteObject(palette);
    DeleteObject(section);
}

// ---- Any angle -------------------------------------------------------------------------------

TEST(RotateByAngle, SizesFollowTheTurnedBox)
{
    const struct {
        double angle;
        int width, height;
    } cases[] = {// The turning factor 0.01745 leaves cos(180) just above -1: a half turn truncates to 99 x 49.
                 {0, 100, 50},   {90.0, 50, 100}, {30, 111, 93},  {150, 111, 93}, {180, 99, 49},
                 {210, 111, 93}, {330, 111, 93},  {390, 111, 93}, {-30, 111, 93}, {-390, 111, 93},
                 {45, 106, 106}, {270, 50, 100},  {-90, 50, 100}};
    DibPtr source = pictures::Fixture24(100, 50);
    for (const auto& c : cases) {
        DibPtr out(RotateDibByAngle(source.get(), c.angle, true, 0, nullptr, nullptr));
        ASSERT_NE(out, nullptr) << c.angle;
        EXPECT_EQ(out->GetWidth(), c.width) << c.angle;
        EXPECT_EQ(out->GetHeight(), c.height) << c.angle;
    }
    EXPECT_EQ(RotateDibByAngle(source.get(), NAN, true, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(RotateDibByAngle(source.get(), INFINITY, true, 0, nullptr, nullptr), nullptr);
    DibPtr palette = Pattern(4, 4, 8);
    EXPECT_EQ(RotateDibByAngle(palette.get(), 30, true, 0, nullptr, nullptr), nullptr);
}

TEST(RotateByAngle, PixelsBackgroundAndDepths)
{
    DibPtr source = pictures::Fixture24(9, 7);
    // No turn and no smoothing: every pixel lands where it was.
    DibPtr same(RotateDibByAngle(source.get(), 0, false, RGB(1, 2, 3), nullptr, nullptr));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(std::memcmp(same->bits, source->bits, source->GetImageSize()), 0);
    // Corners outside the turned picture take the background colour (red in the low byte).
    DibPtr turned(RotateDibByAngle(source.get(), 30, true, RGB(10, 20, 30), nullptr, nullptr));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->GetPixel(0, 0), 30u | (20u << 8) | (10u << 16));
    // The centre pixel comes from the centre: a pure turn keeps it.
    DibPtr flat(NewDib(9, 9, 24));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            flat->SetPixel24(x, y, 0x405060);
    DibPtr flatTurned(RotateDibByAngle(flat.get(), 17, true, 0, nullptr, nullptr));
    EXPECT_EQ(flatTurned->GetPixel(flatTurned->GetWidth() / 2, flatTurned->GetHeight() / 2), 0x405060u);

    DibPtr deep(source->Convert24To64());
    DibPtr deepTurned(RotateDibByAngle(deep.get(), 30, false, RGB(10, 20, 30), nullptr, nullptr));
    ASSERT_NE(deepTurned, nullptr);
    const BYTE* corner = deepTurned->Row(0);
    EXPECT_EQ(corner[0] | (corner[1] << 8), 10 * 256);
    EXPECT_EQ(corner[2] | (corner[3] << 8), 20 * 256);
    EXPECT_EQ(corner[4] | (corner[5] << 8), 30 * 256);

    DibPtr grey(source->Convert24ToGrey16());
    for (bool smooth : {false, true}) {
        DibPtr greyTurned(RotateDibByAngle(grey.get(), 33.5, smooth, RGB(255, 0, 0), nullptr, nullptr));
        ASSERT_NE(greyTurned, nullptr);
        EXPECT_EQ(greyTurned->GetPixelFormat(), PF_GREY16);
        EXPECT_EQ(greyTurned->header->biCompression, DWORD{BI_GREY16});
        EXPECT_EQ(greyTurned->Row(0)[0] | (greyTurned->Row(0)[1] << 8), 255 * 256); // red background
    }
    Calls cancel;
    cancel.cancelAt = 2;
    EXPECT_EQ(RotateDibByAngle(source.get(), 30, true, 0, &Calls::Record, &cancel), nullptr);
    Calls calls;
    DibPtr counted(RotateDibByAngle(source.get(), 10, true, 0, &Calls::Record, &calls));
    ASSERT_EQ(static_cast<int>(calls.done.size()), counted->GetHeight());
    EXPECT_EQ(calls.done.back(), counted->GetHeight() - 1);
}

TEST(RotateByAngle, BilinearSamples)
{
    // Stored rows: bottom (y 0) 0 and 100, top (y 1) 200 and 40.
    const BYTE bits[2 * 8] = {0, 0, 0, 100, 100, 100, 0, 0, 200, 200, 200, 40, 40, 40, 0, 0};
    const struct {
        double x, y;
        int value;
    } cases[] = {{0, 0, 0}, {1, 0, 100}, {0, 1, 200}, {0.5, 0, 50}, {0.5, 0.5, 85}, {0.25, 0.75, 126}, {1.9, 1.9, 40}};
    for (const auto& c : cases) {
        BYTE pixel[3];
        SampleBilinear24(bits, 8, pixel, 2, 2, c.x, c.y);
        EXPECT_EQ(pixel[1], c.value) << c.x << "," << c.y;
        EXPECT_EQ(pixel[0], pixel[2]);
    }
    BYTE deep[2 * 16] = {};
    deep[8 + 2] = 0x00;
    deep[8 + 3] = 0x10; // green of (1, 0): 4096
    BYTE pixel[8];
    SampleBilinear64(deep, 16, pixel, 2, 2, 0.5, 0);
    EXPECT_EQ(pixel[2] | (pixel[3] << 8), 2048);
}

// ---- Filtered resize -------------------------------------------------------------------------

TEST(ReconstructionFilters, GiveTheirWeights)
{
    const struct {
        int type;
        double support;
        double at[6]; // x = 0, 0.25, 0.5, 1, 1.5, 2.5
    } cases[] = {
        {0, 0.5, {1, 1, 1, 0, 0, 0}},
        {1, 1.0, {1, 0.75, 0.5, 0, 0, 0}},
        {2, 1.0, {1, 0.84375, 0.5, 0, 0, 0}},
        {3, 1.5, {0.75, 0.6875, 0.5, 0.125, 0, 0}},
        {4, 2.0, {2.0 / 3, 0.6119792, 23.0 / 48, 1.0 / 6, 1.0 / 48, 0}},
        {5, 3.0, {1, 0.8900671, 0.6079271, 0, -0.1350949, 0.0243171}},
        {6, 2.0, {16.0 / 18, 0.7821181, 0.5347222, 1.0 / 18, -0.0347222, 0}},
    };
    for (const auto& c : cases) {
        ReconstructionFilter f;
        double support;
        ASSERT_TRUE(GetReconstructionFilter(c.type, &f, &support));
        EXPECT_EQ(support, c.support);
        const double xs[6] = {0, 0.25, 0.5, 1, 1.5, 2.5};
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(f(xs[i]), c.at[i], 1e-6) << c.type << " at " << xs[i];
            EXPECT_NEAR(f(-xs[i]), c.type == 0 && i == 2 ? 0.0 : c.at[i], 1e-6) << c.type << " at " << -xs[i];
        }
    }
    ReconstructionFilter f;
    double support;
    EXPECT_FALSE(GetReconstructionFilter(7, &f, &support));
    EXPECT_FALSE(GetReconstructionFilter(-1, &f, &support));
}

TEST(ReconstructionFilters, ContributionsMirrorClampAndNormalise)
{
    // Halving with the triangle: width 2 around centre 2i, weights filter((centre - j) x 0.5) x 0.5.
    ContributionList list;
    ASSERT_EQ(ComputeContributions(&list, 0.5, 1.0, 1, 8, TriangleFilter), 0);
    const int weights[] = {0, 16384, 32768, 16384, 0};
    ASSERT_EQ(list.items.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(list.items[k].index, k);
        EXPECT_EQ(list.items[k].weight, weights[k]);
    }
    ASSERT_EQ(ComputeContributions(&list, 0.5, 1.0, 0, 8, TriangleFilter), 0);
    const int mirrored[] = {2, 1, 0, 1, 2};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(list.items[k].index, mirrored[k]);
    // A window far wider than the picture stays inside it.
    for (int n : {1, 2, 3}) {
        for (int i = 0; i < 9; ++i) {
            ASSERT_EQ(ComputeContributions(&list, 9.0 / n, 3.0, i, n, Lanczos3Filter), 0);
            for (const Contribution& c : list.items)
                ASSERT_TRUE(c.index >= 0 && c.index < n) << n << " " << i;
        }
    }
    ASSERT_EQ(ComputeContributions(&list, 0.1, 3.0, 0, 10, Lanczos3Filter), 0);
    EXPECT_EQ(list.items.size(), 61u);
    for (const Contribution& c : list.items)
        ASSERT_TRUE(c.index >= 0 && c.index < 10);
}

TEST(Resample, MatchesTheReferenceWithEveryFilter)
{
    const struct {
        int w, h, W, H;
    } sizes[] = {{7, 5, 3, 2}, {7, 5, 11, 9}, {9, 9, 4, 4}, {2, 2, 9, 7}, {31, 31, 3, 3}};
    for (const auto& s : sizes) {
        DibPtr source = pictures::Fixture24(s.w, s.h);
        for (int type = 0; type < 7; ++type) {
            const std::string name =
                "resample" + std::to_string(type) + "-" + std::to_string(s.w) + "x" + std::to_string(s.h);
            Dib* out = nullptr;
            ASSERT_EQ(ResampleDib(source.get(), &out, s.W, s.H, type, nullptr, nullptr), kResampleDone) << name;
            DibPtr result(out);
            EXPECT_EQ(pictures::Values(*result), pictures::Reference(name, s.W, s.H)) << name;
        }
    }
}

TEST(Resample, DestinationDepthsAndRefusals)
{
    DibPtr rgb = pictures::Fixture24(6, 5);
    DibPtr deep(rgb->Convert24To64());
    DibPtr grey16(rgb->Convert24ToGrey16());
    RGBQUAD ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = {BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0};
    DibPtr greyPalette(NewDib(6, 5, 8, 256, ramp));
    DibPtr colourPalette = Pattern(6, 5, 4);
    DibPtr fives = Pattern(6, 5, 16);
    const struct {
        const Dib* source;
        int result;
        WORD bitCount;
        DWORD compression;
    } cases[] = {
        {rgb.get(), kResampleDone, 24, BI_RGB},           {deep.get(), kResampleDone, 64, BI_DEEP_RGB},
        {grey16.get(), kResampleDone, 16, BI_GREY16},     {greyPalette.get(), kResampleDone, 8, BI_RGB},
        {colourPalette.get(), kResampleDone, 24, BI_RGB}, {fives.get(), kResampleDone, 24, BI_RGB},
    };
    for (const auto& c : cases) {
        Dib* out = reinterpret_cast<Dib*>(1);
        ASSERT_EQ(ResampleDib(c.source, &out, 4, 3, kFilterMitchell, nullptr, nullptr), c.result);
        DibPtr result(out);
        EXPECT_EQ(result->header->biBitCount, c.bitCount);
        EXPECT_EQ(result->header->biCompression, c.compression);
    }
    // An 8-bit grey result has the grey ramp and the source's grey levels, not its indexes.
    std::memset(greyPalette->bits, 10, greyPalette->GetImageSize());
    DibPtr greyOut(ResampleDibOrNull(greyPalette.get(), 3, 3, kFilterLanczos3, nullptr, nullptr));
    ASSERT_NE(greyOut, nullptr);
    EXPECT_EQ(greyOut->GetColorTable()[77].rgbGreen, 77);
    EXPECT_EQ(greyOut->Row(1)[1], 245);

    DibPtr wide(NewDib(6, 5, 32));
    Dib* out = reinterpret_cast<Dib*>(1);
    EXPECT_EQ(ResampleDib(wide.get(), &out, 3, 3, 0, nullptr, nullptr), kResampleFailed);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ResampleDib(rgb.get(), &out, 3, 3, 7, nullptr, nullptr), kResampleFailed);
    EXPECT_EQ(ResampleDib(rgb.get(), &out, 0, 3, 0, nullptr, nullptr), kResampleFailed);
    EXPECT_EQ(ResampleDib(nullptr, &out, 3, 3, 0, nullptr, nullptr), kResampleFailed);
    EXPECT_EQ(ResampleDibOrNull(rgb.get(), 3, 3, -1, nullptr, nullptr), nullptr);

    // 40000 x 20000 at 24 bits is refused before anything is made; the header alone says so.
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER), 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    *h = {40, 40000, 20000, 1, 24, 0, 0, 0, 0, 0, 0};
    BYTE pixel[4] = {};
    Dib huge;
    huge.header = h;
    huge.bits = pixel;
    EXPECT_EQ(ResampleDib(&huge, &out, 40000, 20000, 5, nullptr, nullptr), kResampleTooLarge);
    EXPECT_EQ(out, nullptr);
}

TEST(Resample, EdgeCases)
{
    // One pixel enlarged with the box filter stays one colour.
    DibPtr dot(NewDib(1, 1, 24));
    dot->SetPixel24(0, 0, 0x123456);
    DibPtr spread(ResampleDibOrNull(dot.get(), 7, 5, kFilterBox, nullptr, nullptr));
    ASSERT_NE(spread, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(spread->GetPixel(x, y), 0x123456u);
    // Wide filters over pictures of a pixel or two stay inside them (and flat stays flat).
    for (int type = 0; type < 7; ++type) {
        DibPtr grown(ResampleDibOrNull(dot.get(), 9, 9, type, nullptr, nullptr));
        ASSERT_NE(grown, nullptr) << type;
        EXPECT_EQ(grown->GetPixel(8, 8), 0x123456u) << type;
    }
    // A width of 1 makes the Lanczos filter fall back to the box.
    DibPtr source = pictures::Fixture24(9, 7);
    DibPtr lanczos(ResampleDibOrNull(source.get(), 1, 7, kFilterLanczos3, nullptr, nullptr));
    DibPtr box(ResampleDibOrNull(source.get(), 1, 7, kFilterBox, nullptr, nullptr));
    EXPECT_EQ(pictures::Values(*lanczos), pictures::Values(*box));
    // Alternating black and white overshoots in the sums; outputs are clamped.
    DibPtr stripes(NewDib(8, 3, 24));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            stripes->SetPixel24(x, y, x & 1 ? 0xFFFFFF : 0);
    DibPtr ringing(ResampleDibOrNull(stripes.get(), 21, 3, kFilterLanczos3, nullptr, nullptr));
    std::vector<int> v = pictures::Values(*ringing);
    EXPECT_NE(std::count(v.begin(), v.end(), 255), 0);
    EXPECT_NE(std::count(v.begin(), v.end(), 0), 0);
    // Neighbourhoods whose colours agree copy the first contributor's alpha.
    DibPtr deep(NewDib(4, 4, 64));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetRaw(*deep, x, y, 0x1111222233330000ull >> 16 | (std::uint64_t(1000 + 100 * x + y) << 48));
    DibPtr deepOut(ResampleDibOrNull(deep.get(), 9, 9, kFilterMitchell, nullptr, nullptr));
    ASSERT_NE(deepOut, nullptr);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const std::uint64_t p = Raw(*deepOut, x, y);
            ASSERT_EQ(p & 0xFFFFFFFFFFFFull, 0x111122223333ull);
            const int alpha = static_cast<int>(p >> 48);
            ASSERT_TRUE(alpha >= 1000 && alpha <= 1303 && (alpha - 1000) % 100 <= 3) << alpha;
        }
}

// The resize of a 24-bit picture done the plain way, one sample at a time, on the rows as they
// lie: each source row's horizontal results, then each destination sample from those; a sample
// whose contributors all hold the same colour is that colour.
std::vector<BYTE> PlainResize(const Dib& source, int width, int height, int type)
{
    ReconstructionFilter filter;
    double support;
    EXPECT_TRUE(GetReconstructionFilter(type, &filter, &support));
    const int w = source.GetWidth(), h = source.GetHeight();
    const auto lists = [&](int count, int length) {
        std::vector<ContributionList> all(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            ComputeContributions(&all[i], static_cast<double>(count) / length, support, i, length, filter);
        return all;
    };
    const std::vector<ContributionList> columns = lists(width, w), rows = lists(height, h);
    const auto clamp = [](int sum) { return static_cast<BYTE>(std::clamp(sum >> 16, 0, 255)); };
    std::vector<BYTE> across(static_cast<std::size_t>(h) * width * 3);
    for (int r = 0; r < h; ++r) {
        const BYTE* row = source.bits + std::size_t{source.GetStride()} * r;
        for (int x = 0; x < width; ++x) {
            const auto& items = columns[x].items;
            const BYTE* first = row + 3 * items[0].index;
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                bool same = true;
                for (const Contribution& k : items) {
                    sum += row[3 * k.index + c] * k.weight;
                    same = same && std::memcmp(row + 3 * k.index, first, 3) == 0;
                }
                across[(std::size_t{static_cast<std::size_t>(r)} * width + x) * 3 + c] = same ? first[c] : clamp(sum);
            }
        }
    }
    std::vector<BYTE> out(static_cast<std::size_t>(height) * width * 3);
    for (int y = 0; y < height; ++y) {
        const auto& items = rows[y].items;
        for (int x = 0; x < width; ++x) {
            const auto at = [&](int r) { return &across[(std::size_t{static_cast<std::size_t>(r)} * width + x) * 3]; };
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                bool same = true;
                for (const Contribution& k : items) {
                    sum += at(k.index)[c] * k.weight;
                    same = same && std::memcmp(at(k.index), at(items[0].index), 3) == 0;
                }
                out[(std::size_t{static_cast<std::size_t>(y)} * width + x) * 3 + c] =
                    same ? at(items[0].index)[c] : clamp(sum);
            }
        }
    }
    return out;
}

// Pictures large enough for the engine's faster ways (contributors taken two at a time where
// the weights fit 16 bits, rows shared between destination rows, uniform runs found by looking
// ahead) give what the plain way gives, sample for sample: reductions by more and by less than
// half and an enlargement, over noise, flat areas and their edges.
TEST(Resample, LargerPicturesMatchThePlainWaySampleForSample)
{
    DibPtr source(NewDib(203, 151, 24));
    std::uint32_t state = 99;
    for (int y = 0; y < 151; ++y)
        for (int x = 0; x < 203; ++x) {
            state = state * 1664525u + 1013904223u;
            const bool flat = (x > 40 && x < 120 && y > 30 && y < 100) || x > 190;
            source->SetPixel24(x, y, flat ? 0x406080 : static_cast<int>(state >> 8));
        }
    const struct {
        int width, height;
    } sizes[] = {{41, 29}, {120, 90}, {230, 170}};
    for (const auto& size : sizes) {
        for (int type = 0; type < 7; ++type) {
            SCOPED_TRACE(std::to_string(size.width) + " filter " + std::to_string(type));
            DibPtr out(ResampleDibOrNull(source.get(), size.width, size.height, type, nullptr, nullptr));
            ASSERT_NE(out, nullptr);
            const std::vector<BYTE> plain = PlainResize(*source, size.width, size.height, type);
            std::size_t differing = 0;
            for (int y = 0; y < size.height; ++y)
                differing += std::memcmp(out->bits + std::size_t{out->GetStride()} * y,
                                         plain.data() + std::size_t{static_cast<std::size_t>(y)} * size.width * 3,
                                         std::size_t{static_cast<std::size_t>(size.width)} * 3) != 0;
            EXPECT_EQ(differing, 0u);
        }
    }
}

TEST(Resample, ProgressOncePerPercentAndCancel)
{
    DibPtr source = pictures::Fixture24(40, 300);
    Calls calls;
    DibPtr out(ResampleDibOrNull(source.get(), 20, 250, kFilterTriangle, &Calls::Record, &calls));
    ASSERT_NE(out, nullptr);
    EXPECT_LE(calls.done.size(), 100u);
    EXPECT_GE(calls.done.size(), 99u);
    for (std::size_t i = 1; i < calls.done.size(); ++i)
        ASSERT_GT(calls.done[i], calls.done[i - 1]);
    Calls cancel;
    cancel.cancelAt = 5;
    Dib* none = nullptr;
    EXPECT_EQ(ResampleDib(source.get(), &none, 20, 250, kFilterTriangle, &Calls::Record, &cancel), kResampleFailed);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(cancel.done.size(), 5u);
}

} // namespace

} // namespace geometry_test
