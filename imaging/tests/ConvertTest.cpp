#include "imaging/Convert.h"

#include "Pictures.h"

#include <cstring>
#include <tuple>

using pictures::DibPtr;

namespace {

const std::pair<int, int> kSizes[] = {{1, 1}, {3, 3}, {7, 3}, {33, 7}};

// Releases a conversion result unless it is the argument itself.
struct Converted {
    Converted(Dib* source, Dib* result) : source_(source), result_(result) {}
    ~Converted()
    {
        if (result_ != source_)
            DeleteDib(result_);
    }
    Dib* get() const { return result_; }
    Dib* operator->() const { return result_; }
    explicit operator bool() const { return result_ != nullptr; }

private:
    Dib* source_;
    Dib* result_;
};

TEST(ConversionCost, TableAndNearestChoice)
{
    const struct {
        PixelFormat from, to;
        int cost;
        bool lossy;
    } cases[] = {
        {37, 37, 0, false},  {37, 40, 1, false},  {40, 37, 2, true},   {40, 48, 1, false},  {48, 40, 1, true},
        {48, 80, 5, true},   {65, 129, 1, false}, {65, 48, 9, false},  {68, 65, 9, true},   {72, 136, 1, false},
        {72, 37, 5, true},   {80, 48, 1, false},  {80, 72, 2, true},   {129, 40, 3, false}, {132, 37, 4, true},
        {136, 40, 1, false}, {136, 72, 4, true},  {136, 132, 6, true}, {40, 0, -1, false},  {32, 40, -1, false},
    };
    for (const auto& c : cases) {
        bool lossy = !c.lossy;
        EXPECT_EQ(PixelFormatConversionCost(c.from, c.to, &lossy), c.cost) << c.from << " to " << c.to;
        EXPECT_EQ(lossy, c.lossy) << c.from << " to " << c.to;
    }
    const PixelFormat greyOrRgb[] = {72, 40};
    EXPECT_EQ(ChooseNearestPixelFormat(136, greyOrRgb, 2), 40);
    EXPECT_EQ(ChooseNearestPixelFormat(80, greyOrRgb, 2), 72);
    const PixelFormat three[] = {132, 37, 136}; // from 65: 3, 7 and 5
    EXPECT_EQ(ChooseNearestPixelFormat(65, three, 3), 132);
    const PixelFormat withUnknown[] = {40, 0, 136}; // from 129: 3, none and 2
    EXPECT_EQ(ChooseNearestPixelFormat(129, withUnknown, 3), 136);
    const PixelFormat unknown[] = {0, 32};
    EXPECT_EQ(ChooseNearestPixelFormat(40, unknown, 2), -1);
    EXPECT_EQ(ChooseNearestPixelFormat(40, nullptr, 0), -1);
}

TEST(Conversions, MatchTheReferenceAtOddSizes)
{
    const struct {
        PixelFormat target;
        const char* reference;
    } targets[] = {{PF_GREY8, "grey8"}, {PF_GREY16, "grey16"}, {PF_RGB555, "rgb555"}};
    for (auto [w, h] : kSizes) {
        DibPtr source = pictures::Fixture24(w, h);
        for (const auto& t : targets) {
            Converted out(source.get(), ConvertDibToFormat(source.get(), t.target, nullptr, nullptr, nullptr, 0));
            ASSERT_TRUE(out) << t.reference;
            EXPECT_EQ(out->GetPixelFormat(), t.target);
            EXPECT_EQ(pictures::Values(*out.get()), pictures::Reference(t.reference, w, h))
                << t.reference << " " << w << "x" << h;
        }
    }
}

TEST(Conversions, RoundTripsThatShouldBeExactAre)
{
    for (auto [w, h] : kSizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        DibPtr rgb = pictures::Fixture24(w, h);
        // 24 -> 16 bits per channel -> 24.
        Converted deep(rgb.get(), ConvertDibToFormat(rgb.get(), PF_RGB48, nullptr, nullptr, nullptr, 0));
        Converted back(deep.get(), ConvertDibToFormat(deep.get(), PF_RGB24, nullptr, nullptr, nullptr, 0));
        EXPECT_EQ(std::memcmp(back->bits, rgb->bits, rgb->GetImageSize()), 0);
        // 16-bit grey -> 16 bits per channel -> grey by red.
        DibPtr grey(rgb->Convert24ToGrey16());
        Converted wide(grey.get(), ConvertDibToFormat(grey.get(), PF_RGB48, nullptr, nullptr, nullptr, 0));
        DibPtr again(wide->Convert64ToGrey16ByRed());
        EXPECT_EQ(std::memcmp(again->bits, grey->bits, grey->GetImageSize()), 0);
        // 8-bit grey -> 24 -> 8-bit grey.
        Converted grey8(rgb.get(), ConvertDibToFormat(rgb.get(), PF_GREY8, nullptr, nullptr, nullptr, 0));
        Converted grey24(grey8.get(), ConvertDibToFormat(grey8.get(), PF_RGB24, nullptr, nullptr, nullptr, 0));
        Converted grey8again(grey24.get(), ConvertDibToFormat(grey24.get(), PF_GREY8, nullptr, nullptr, nullptr, 0));
        EXPECT_EQ(pictures::Values(*grey8again.get()), pictures::Values(*grey8.get()));
        // A palette picture -> 24 -> onto the same palette, with diffusion that finds no error.
        RGBQUAD palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = {BYTE(i * 37), BYTE(i), BYTE(255 - i), 0};
        DibPtr indexed(NewDib(w, h, 8, 256, palette));
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x)
                indexed->Row(y)[x] = pictures::FixtureValue(x, y, 1);
        Converted colors(indexed.get(), ConvertDibToFormat(indexed.get(), PF_RGB24, nullptr, nullptr, nullptr, 0));
        Converted mapped(colors.get(), ConvertDibToFormat(colors.get(), PF_PALETTE8, nullptr, nullptr, palette, 256));
        ASSERT_TRUE(mapped);
        EXPECT_EQ(pictures::Values(*mapped.get()), pictures::Values(*indexed.get()));
        // 1-bit black and white, 4-bit grey: through 24-bit and back.
        Converted bw(rgb.get(), ConvertDibToFormat(rgb.get(), PF_GREY1, nullptr, nullptr, nullptr, 0));
        Converted bw24(bw.get(), ConvertDibToFormat(bw.get(), PF_RGB24, nullptr, nullptr, nullptr, 0));
        Converted bwAgain(bw24.get(), ConvertDibToFormat(bw24.get(), PF_GREY1, nullptr, nullptr, nullptr, 0));
        EXPECT_EQ(std::memcmp(bwAgain->bits, bw->bits, bw->GetImageSize()), 0);
        Converted g4(rgb.get(), ConvertDibToFormat(rgb.get(), PF_GREY4, nullptr, nullptr, nullptr, 0));
        Converted g4rgb(g4.get(), ConvertDibToFormat(g4.get(), PF_RGB24, nullptr, nullptr, nullptr, 0));
        Converted g4Again(g4rgb.get(), ConvertDibToFormat(g4rgb.get(), PF_GREY4, nullptr, nullptr, nullptr, 0));
        EXPECT_EQ(std::memcmp(g4Again->bits, g4->bits, g4->GetImageSize()), 0);
    }
}

TEST(Conversions, EveryAllowedPairRunsAtOddSizes)
{
    const PixelFormat codes[] = {37, 40, 48, 65, 68, 72, 80, 129, 132, 136};
    for (auto [w, h] : kSizes) {
        DibPtr rgb = pictures::Fixture24(w, h);
        for (PixelFormat from : codes) {
            Converted source(rgb.get(), ConvertDibToFormat(rgb.get(), from, nullptr, nullptr, nullptr, 0));
            ASSERT_TRUE(source) << "to " << from;
            // 1-bit palettes from colour sources come out as black and white.
            if (from != 129) {
                ASSERT_EQ(source->GetPixelFormat(), from);
            }
            for (PixelFormat to : codes) {
                Converted out(source.get(), ConvertDibToFormat(source.get(), to, nullptr, nullptr, nullptr, 0));
                ASSERT_TRUE(out) << from << " to " << to << " at " << w << "x" << h;
                EXPECT_EQ(out->GetWidth(), w);
                EXPECT_EQ(out->GetHeight(), h);
            }
        }
    }
}

TEST(Conversions, DispatcherEdgeCases)
{
    DibPtr rgb(NewDib(1, 1, 24));
    rgb->SetPixel24(0, 0, 0x0000FF); // blue 255
    EXPECT_EQ(ConvertDibToFormat(rgb.get(), PF_RGB24, nullptr, nullptr, nullptr, 0), rgb.get());
    Converted grey(rgb.get(), ConvertDibToFormat(rgb.get(), PF_GREY8, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(grey->Row(0)[0], 29);
    EXPECT_EQ(ConvertDibToFormat(rgb.get(), 33, nullptr, nullptr, nullptr, 0), nullptr);

    // 8-bit grey to 136 without a palette: the table and pixels as they are.
    DibPtr grey8 = pictures::Fixture24(5, 3);
    Converted g(grey8.get(), ConvertDibToFormat(grey8.get(), PF_GREY8, nullptr, nullptr, nullptr, 0));
    Converted copied(g.get(), ConvertDibToFormat(g.get(), PF_PALETTE8, nullptr, nullptr, nullptr, 0));
    EXPECT_NE(copied.get(), g.get());
    EXPECT_EQ(std::memcmp(copied->GetColorTable(), g->GetColorTable(), 1024), 0);
    EXPECT_EQ(pictures::Values(*copied.get()), pictures::Values(*g.get()));

    DibPtr pixel(NewDib(1, 1, 24));
    pixel->SetPixel24(0, 0, 0x0180FF); // blue 255, green 128, red 1
    DibPtr deep(pixel->Convert24To64());
    WORD words[4];
    std::memcpy(words, deep->bits, 8);
    EXPECT_EQ(words[0], 256);
    EXPECT_EQ(words[1], 32768);
    EXPECT_EQ(words[2], 65280);
    EXPECT_EQ(words[3], 65535);
    Converted deepGrey(deep.get(), ConvertDibToFormat(deep.get(), PF_GREY8, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(deepGrey->Row(0)[0], (306 * 1 + 601 * 128 + 117 * 255) >> 10);
    Converted grey16(deep.get(), ConvertDibToFormat(deep.get(), PF_GREY16, nullptr, nullptr, nullptr, 0));
    WORD g16;
    std::memcpy(&g16, grey16->bits, 2);
    EXPECT_EQ(g16, static_cast<WORD>(0.11 * 65280 + 0.59 * 32768 + 0.30 * 256));
    DibPtr byRed(deep->Convert64ToGrey16ByRed());
    std::memcpy(&g16, byRed->bits, 2);
    EXPECT_EQ(g16, 256);
    // Deep conversions refuse sources of other formats.
    EXPECT_EQ(rgb->ConvertDeepTo24(), nullptr);
    EXPECT_EQ(deep->Convert24To64(), nullptr);
}

TEST(Conversions, TheEngineRefusesDeepSourcesInsteadOfLeavingPixelsUnfilled)
{
    DibPtr deep(NewDib(3, 3, 64));
    BITMAPINFOHEADER* h = nullptr;
    BYTE* b = nullptr;
    for (PixelFormat target : {PF_GREY8, PF_PALETTE8, PF_PALETTE4, PF_RGB24, PF_RGB555, PF_GREY1})
        EXPECT_EQ(ConvertBitsToFormat(PF_RGB48, deep->header, deep->bits, target, &h, &b, nullptr, nullptr, nullptr, 0),
                  0)
            << target;
}

struct Calls {
    std::vector<std::pair<int, int>> seen;
    int cancelAt = -1;
};

int Record(void* context, int done, int total)
{
    auto* calls = static_cast<Calls*>(context);
    calls->seen.emplace_back(done, total);
    return static_cast<int>(calls->seen.size()) - 1 == calls->cancelAt ? 0 : 1;
}

TEST(Conversions, ProgressIsPerRowAndZeroCancels)
{
    DibPtr rgb = pictures::Fixture24(7, 5);
    Calls rows;
    Converted grey(rgb.get(), ConvertDibToFormat(rgb.get(), PF_GREY8, &Record, &rows, nullptr, 0));
    ASSERT_EQ(rows.seen.size(), 5u);
    EXPECT_EQ(rows.seen.back(), std::make_pair(4, 5));
    Calls twoPass;
    Converted palette(rgb.get(), ConvertDibToFormat(rgb.get(), PF_PALETTE8, &Record, &twoPass, nullptr, 0));
    ASSERT_EQ(twoPass.seen.size(), 10u);
    EXPECT_EQ(twoPass.seen[4], std::make_pair(4, 10));
    EXPECT_EQ(twoPass.seen[5], std::make_pair(5, 10));
    EXPECT_EQ(twoPass.seen.back(), std::make_pair(9, 10));
    for (PixelFormat target : {PF_GREY8, PF_PALETTE8, PF_RGB48, PF_GREY16, PF_GREY1, PF_RGB555}) {
        Calls cancel;
        cancel.cancelAt = 2;
        EXPECT_EQ(ConvertDibToFormat(rgb.get(), target, &Record, &cancel, nullptr, 0), nullptr) << target;
        EXPECT_EQ(cancel.seen.size(), 3u);
    }
}

TEST(RowConverters, PackingAndUnpacking)
{
    const BYTE ones[9] = {1, 0, 1, 1, 0, 0, 0, 1, 1};
    BYTE packed[2] = {0xFF, 0xFF};
    Row8To1(ones, packed, 9);
    EXPECT_EQ(packed[0], 0xB1);
    EXPECT_EQ(packed[1], 0x80); // a last partial byte is left-aligned
    BYTE row[9] = {packed[0], packed[1]};
    Row1To8(row, row, 9, 10, 20); // in place
    EXPECT_EQ(row[0], 20);
    EXPECT_EQ(row[1], 10);
    EXPECT_EQ(row[8], 20);
    const BYTE nibbles[3] = {1, 2, 15};
    BYTE four[2];
    Row8To4(nibbles, four, 3);
    EXPECT_EQ(four[0], 0x12);
    EXPECT_EQ(four[1], 0xF0);
    BYTE wide[3] = {four[0], four[1]};
    Row4To8(wide, wide, 3);
    EXPECT_EQ(wide[0], 1);
    EXPECT_EQ(wide[1], 2);
    EXPECT_EQ(wide[2], 15);
    const BYTE rgbx[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BYTE rgb[6];
    RowRgbxToRgb(rgbx, rgb, 2);
    EXPECT_EQ(rgb[3], 5);
    EXPECT_EQ(rgb[5], 7);
    const BYTE v555[2] = {0xFF, 0x7F};
    Row555ToRgb(v555, rgb, 1);
    EXPECT_EQ(rgb[0], 248);
    EXPECT_EQ(rgb[1], 248);
    EXPECT_EQ(rgb[2], 248);
}

TEST(Cmyk, ConvertsInterleavedPlanarAndInverted)
{
    CmykConverter cmyk;
    const struct {
        BYTE c, m, y, k;
        BYTE blue, green, red;
    } cases[] = {
        {0, 0, 0, 0, 255, 255, 255},    {255, 0, 0, 0, 255, 255, 1},    {0, 0, 0, 255, 1, 1, 1},
        {128, 64, 0, 0, 255, 192, 128}, {100, 0, 0, 100, 156, 156, 96},
    };
    for (const auto& c : cases) {
        const BYTE interleaved[4] = {c.c, c.m, c.y, c.k};
        BYTE out[3];
        cmyk.ConvertRow(interleaved, out, 1, false, false);
        EXPECT_EQ(out[0], c.blue);
        EXPECT_EQ(out[1], c.green);
        EXPECT_EQ(out[2], c.red);
        const BYTE inverted[4] = {BYTE(255 - c.c), BYTE(255 - c.m), BYTE(255 - c.y), BYTE(255 - c.k)};
        BYTE again[3];
        cmyk.ConvertRow(inverted, again, 1, true, false);
        EXPECT_EQ(std::memcmp(again, out, 3), 0);
    }
    const BYTE planar[8] = {0, 255, 0, 0, 0, 0, 0, 0}; // two pixels: cyan 0 and 255
    BYTE two[6];
    cmyk.ConvertRow(planar, two, 2, false, true);
    EXPECT_EQ(two[2], 255);
    EXPECT_EQ(two[5], 1);
}

} // namespace
