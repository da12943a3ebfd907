// The loaded image and the page renderer over the scripted test decoder (IDP_Script, see
// tests/plugins/ScriptDecoder.cpp): fitting, whole-page and band-by-band decodes, the
// fallback for decoders without band decoding, colour reduction, error codes, progress and a
// reader of the page table on another thread.

#include "plugins/host/Image.h"
#include "core/RegKey.h"
#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Pixel (x, y) of page p of a 24-bit scripted picture as blue | green << 8 | red << 16.
DWORD Expected24(int x, int y, int page)
{
    const DWORD blue = static_cast<BYTE>(37 * x + 50 * page);
    const DWORD green = static_cast<BYTE>(23 * y);
    const DWORD red = static_cast<BYTE>(x * y + 11);
    return blue | green << 8 | red << 16;
}

// Pixel (x, y) of a 32-bit scripted picture put over the background (0xRRGGBB read as
// blue | green << 8 | red << 16, as the pixels are).
DWORD ExpectedOver(int x, int y, DWORD background)
{
    const DWORD alpha = 255 - 85 * ((x + 2 * y) % 4);
    const DWORD colour = Expected24(x, y, 0);
    DWORD result = 0;
    for (int shift : {0, 8, 16}) {
        const DWORD c = colour >> shift & 255;
        const DWORD b = background >> shift & 255;
        result |= (c * alpha + b * (255 - alpha) + 127) / 255 << shift;
    }
    return result;
}

// Pixel (x, y from the top) of a 8-, 16- or 24-bit section, as the colour it shows, read from
// its rows as they lie in memory (bottom-up unless the height is negative).
DWORD SectionPixel(HBITMAP bitmap, int x, int y)
{
    DIBSECTION section{};
    if (!GetDibSection(bitmap, &section))
        return 0xFFFFFFFF;
    const BITMAPINFOHEADER& h = section.dsBmih;
    const LONG height = std::abs(h.biHeight);
    const LONG memoryRow = h.biHeight < 0 ? y : height - 1 - y;
    const BYTE* row = static_cast<const BYTE*>(section.dsBits) + DibStride(h.biWidth, h.biBitCount) * memoryRow;
    if (h.biBitCount == 24)
        return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    if (h.biBitCount == 16) {
        const int v = row[2 * x] | row[2 * x + 1] << 8;
        const auto five = [](int f) { return static_cast<DWORD>(f << 3 | f >> 2); };
        return five(v & 31) | five(v >> 5 & 31) << 8 | five(v >> 10 & 31) << 16;
    }
    RGBQUAD color{};
    GetDIBColorTable(bitmap, row[x], 1, &color);
    return color.rgbBlue | color.rgbGreen << 8 | color.rgbRed << 16;
}

struct SectionInfo {
    LONG width = 0;
    LONG height = 0;
    int bits = 0;
};

SectionInfo Describe(HBITMAP bitmap)
{
    DIBSECTION section{};
    if (!GetDibSection(bitmap, &section))
        return {};
    return {section.dsBmih.biWidth, std::abs(section.dsBmih.biHeight), section.dsBmih.biBitCount};
}

class LoadedImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, "Software\\Qor Systems");
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, "Software\\Qor Systems");
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", folder_.path().c_str());
        fs::copy_file(std::string(LUMVEX_TEST_PLUGIN_DIR) + "/IDP_Script.zpm", folder_.file("IDP_Script.zpm"));
        manager_ = std::make_unique<PlugInManager>();
        manager_->SetJournalFolder(journal_.path());
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Lumvex";
        ASSERT_TRUE(manager_->Init(host));
        manager_->BeginUnattended();
        manager_->ScanFolders(PlugInManager::kAllFamilies);
    }

    // A scripted picture file and an image over it.
    std::unique_ptr<Image> Picture(const std::string& script, const char* name = "picture.lvs")
    {
        const std::string path = files_.file(name);
        std::ofstream(path, std::ios::binary) << "LVXS " << script;
        return std::make_unique<Image>(*manager_, path.c_str());
    }

    // Runs a band decode to its end; answers the number of steps and keeps the progress seen.
    int RunSteps(Image& image, std::vector<int>* progress = nullptr, std::vector<RECT>* rects = nullptr)
    {
        int steps = 0;
        while (image.HasRenderer() && steps < 10000) {
            std::vector<RECT> changed;
            if (!image.DecodeStep(1, &changed))
                break;
            ++steps;
            if (progress && image.HasRenderer())
                progress->push_back(image.GetProgress());
            if (rects)
                rects->insert(rects->end(), changed.begin(), changed.end());
        }
        return steps;
    }

    testsupport::TempDir folder_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
};

TEST(PageFitting, FitsIntoTheBoxWithoutEnlargingAndScalablePagesToAnArea)
{
    struct Case {
        int boxWidth, boxHeight, width, height, expectedWidth, expectedHeight;
    } cases[] = {
        {0, 0, 400, 200, 400, 200}, {100, 100, 400, 200, 100, 50}, {100, 50, 400, 200, 100, 50},
        {100, 100, 40, 20, 40, 20}, {50, 100, 400, 200, 50, 25},   {100, 10, 400, 200, 20, 10},
        {1, 1000, 1000, 1, 1, 1},   {0, 50, 400, 200, 100, 50},    {3, 100, 200, 100, 3, 2},
    };
    for (const Case& c : cases) {
        int w = 0;
        int h = 0;
        FitPageIntoBox(c.boxWidth, c.boxHeight, c.width, c.height, &w, &h);
        EXPECT_EQ(w, c.expectedWidth) << c.boxWidth << "x" << c.boxHeight << " " << c.width << "x" << c.height;
        EXPECT_EQ(h, c.expectedHeight) << c.boxWidth << "x" << c.boxHeight << " " << c.width << "x" << c.height;
    }
    int w = 0;
    int h = 0;
    FitPageToArea(20000, 100, 50, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
}

TEST_F(LoadedImage, ReadsItsInformationLazilyAndOnlyOnce)
{
    auto image = Picture("w=6 h=5 pages=3");
    EXPECT_EQ(image->GetPageCount(), 3);
    EXPECT_FALSE(image->IsOpen());
    EXPECT_EQ(image->GetFormatCode(), DWORD{'L' | 'V' << 8 | 'X' << 16 | 'S' << 24});
    EXPECT_EQ(image->GetPageWidth(0), 6);
    EXPECT_EQ(image->GetPageBitsPerPixel(0), 24);
    EXPECT_EQ(image->GetColorDescription(), "Truecolor");
    EXPECT_EQ(image->SetCurrentPage(5), -9);
    EXPECT_EQ(image->GetCurrentPage(), 0);
    image->Close();
    EXPECT_EQ(image->SetCurrentPage(2), 0);
    EXPECT_EQ(image->GetCurrentPage(), 2);
    EXPECT_EQ(image->GetPageHeight(2), 5);
}

TEST_F(LoadedImage, DecodesAWholePageFittedIntoTheBox)
{
    auto image = Picture("w=400 h=200");
    DecodeOptions options;
    options.targetWidth = 100;
    options.targetHeight = 100;
    ASSERT_EQ(image->Decode(options), 1);
    EXPECT_EQ(image->GetDisplayWidth(-1), 100);
    EXPECT_EQ(image->GetDisplayHeight(-1), 50);
    EXPECT_FALSE(image->IsPageAtFullSize(-1));
    const SectionInfo section = Describe(image->GetPageBitmap(-1));
    EXPECT_EQ(section.width, 100);
    EXPECT_EQ(section.height, 50);
    EXPECT_EQ(section.bits, 24);
    EXPECT_TRUE(image->IsComplete());
    EXPECT_EQ(image->GetProgress(), 10000);
    EXPECT_FALSE(image->IsOpen());

    auto small = Picture("w=40 h=20", "small.lvs");
    ASSERT_EQ(small->Decode(options), 1);
    EXPECT_TRUE(small->IsPageAtFullSize(-1));
    for (int y = 0; y < 20; y += 7)
        for (int x = 0; x < 40; x += 9)
            EXPECT_EQ(SectionPixel(small->GetPageBitmap(-1), x, y), Expected24(x, y, 0)) << x << "," << y;

    // Rows asked for top-down: the decoder's bottom-up rows turned over.
    options.topDown = 1;
    ASSERT_EQ(small->Decode(options), 1);
    DIBSECTION topDown{};
    ASSERT_TRUE(GetDibSection(small->GetPageBitmap(-1), &topDown));
    EXPECT_EQ(topDown.dsBmih.biHeight, -20);
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 40; x += 9)
            EXPECT_EQ(SectionPixel(small->GetPageBitmap(-1), x, y), Expected24(x, y, 0)) << x << "," << y;

    HBITMAP taken = small->TakePageBitmap(-1);
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(small->TakePageBitmap(-1), nullptr);
    EXPECT_EQ(small->GetPageBitmap(-1), taken);
    small.reset();
    DeleteObject(taken);
}

// Every delivery order, and the fallback of a decoder without band decoding, gives the same
// picture as the whole-page decode; the rectangles reported cover the picture.
TEST_F(LoadedImage, DecodesBandByBandInEveryOrderAndThroughTheWholePageFallback)
{
    for (int order : {1, 2, 4, 8, 16, 0}) {
        for (int topDown : {0, 1}) {
            SCOPED_TRACE(order);
            SCOPED_TRACE(topDown);
            auto image = Picture("w=7 h=5 order=" + std::to_string(order));
            DecodeOptions options;
            options.topDown = topDown;
            ASSERT_EQ(image->StartDecode(options), 1);
            const HBITMAP painted = image->GetPageBitmap(-1);
            EXPECT_NE(painted, nullptr);
            EXPECT_FALSE(image->IsComplete());
            std::vector<RECT> rects;
            const int lines = order == 4 || order == 8 ? 7 : 5;
            EXPECT_EQ(RunSteps(*image, nullptr, &rects), lines);
            if (order == 0 || order == 2) { // the fallback hands out rows from the bottom, one per band
                ASSERT_EQ(rects.size(), 5u);
                EXPECT_EQ(rects[0].top, 4);
                EXPECT_EQ(rects[0].bottom, 5);
                EXPECT_EQ(rects[4].top, 0);
            }
            EXPECT_EQ(image->GetLastResult(), 0);
            EXPECT_TRUE(image->IsComplete());
            EXPECT_EQ(image->GetPageBitmap(-1), painted);
            LONG area = 0;
            for (const RECT& r : rects)
                area += (r.right - r.left) * (r.bottom - r.top);
            EXPECT_EQ(area, 35);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x)
                    EXPECT_EQ(SectionPixel(image->GetPageBitmap(-1), x, y), Expected24(x, y, 0)) << x << "," << y;
        }
    }
}

// A page with alpha reaches the bitmap put over the background that was asked for, in every
// delivery order, through the whole-page fallback and the whole-page decode, at full size and
// reduced; the output is never deeper than 24 bits.
TEST_F(LoadedImage, PutsPagesWithAlphaOverTheBackground)
{
    const COLORREF background = RGB(40, 200, 90);
    const DWORD under = 90 | 200 << 8 | 40 << 16; // as a pixel reads
    for (int order : {1, 2, 4, 8, 16, 0, -1}) {
        SCOPED_TRACE(order);
        auto image = Picture("w=7 h=5 bpp=32 order=" + std::to_string(std::max(order, 0)));
        DecodeOptions options;
        options.background = background;
        if (order < 0) {
            ASSERT_EQ(image->Decode(options), 1);
        } else {
            ASSERT_EQ(image->StartDecode(options), 1);
            RunSteps(*image);
        }
        ASSERT_TRUE(image->IsComplete());
        EXPECT_EQ(image->GetLastResult(), 0);
        EXPECT_EQ(Describe(image->GetPageBitmap(-1)).bits, 24);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(SectionPixel(image->GetPageBitmap(-1), x, y), ExpectedOver(x, y, under)) << x << "," << y;
    }
    // Reduced, both decodes give the same pixels; a pixel that is wholly transparent shows the
    // background (the reduction averages the fully transparent pixels with their neighbours,
    // so only a flat transparent area is checked).
    auto banded = Picture("w=300 h=200 bpp=32 order=2", "banded.lvs");
    auto whole = Picture("w=300 h=200 bpp=32 order=2", "whole.lvs");
    DecodeOptions fitted;
    fitted.targetWidth = 100;
    fitted.targetHeight = 100;
    fitted.background = background;
    ASSERT_EQ(whole->Decode(fitted), 1);
    ASSERT_EQ(banded->StartDecode(fitted), 1);
    RunSteps(*banded);
    ASSERT_TRUE(banded->IsComplete());
    ASSERT_EQ(banded->GetDisplayWidth(-1), 100);
    for (int y = 0; y < 66; y += 5)
        for (int x = 0; x < 100; x += 7)
            ASSERT_EQ(SectionPixel(banded->GetPageBitmap(-1), x, y), SectionPixel(whole->GetPageBitmap(-1), x, y))
                << x << "," << y;
    // To 8 bits through the palette: the rows were opaque before the reduction.
    auto reduced = Picture("w=7 h=5 bpp=32");
    DecodeOptions eight;
    eight.targetDepth = 8;
    eight.background = background;
    ASSERT_EQ(reduced->StartDecode(eight), 1);
    RunSteps(*reduced);
    ASSERT_TRUE(reduced->IsComplete());
    EXPECT_EQ(Describe(reduced->GetPageBitmap(-1)).bits, 8);
    EXPECT_EQ(reduced->GetLastResult(), 0);
}

// A page shows the bitmap of a decode still running; dropping the decode (another page, or
// closing) must not leave the page pointing at the freed bitmap.
TEST_F(LoadedImage, AnUnfinishedDecodeLeavesNoBitmapBehindWhenDropped)
{
    for (bool closeInstead : {false, true}) {
        SCOPED_TRACE(closeInstead ? "Close" : "SetCurrentPage");
        auto image = Picture("w=7 h=5 order=1");
        ASSERT_EQ(image->StartDecode(DecodeOptions{}), 1);
        std::vector<RECT> changed;
        ASSERT_TRUE(image->DecodeStep(1, &changed));
        ASSERT_NE(image->GetPageBitmap(-1), nullptr);
        if (closeInstead)
            image->Close();
        else
            image->SetCurrentPage(0);
        EXPECT_FALSE(image->HasRenderer());
        EXPECT_EQ(image->GetPageBitmap(-1), nullptr);
        EXPECT_FALSE(image->IsPageReady(-1));
        // The page decodes again in full.
        ASSERT_EQ(image->Decode(DecodeOptions{}), 1);
        EXPECT_EQ(SectionPixel(image->GetPageBitmap(-1), 6, 4), Expected24(6, 4, 0));
    }
}

TEST_F(LoadedImage, ReportsBandProgressInHundredthsOfAPercent)
{
    auto image = Picture("w=3 h=8");
    ASSERT_EQ(image->StartDecode(DecodeOptions{}), 1);
    EXPECT_EQ(image->GetProgress(), 0);
    std::vector<int> progress;
    RunSteps(*image, &progress);
    EXPECT_EQ(progress, (std::vector<int>{1250, 2500, 3750, 5000, 6250, 7500, 8750}));
    EXPECT_EQ(image->GetProgress(), 10000);
}

// Precise scaling samples source lines; otherwise the lines are reduced by area as they
// arrive, as the whole-page decode reduces the page.
TEST_F(LoadedImage, ScalesBandsToTheFittedSize)
{
    auto image = Picture("w=400 h=200 order=2");
    DecodeOptions options;
    options.targetWidth = 100;
    options.targetHeight = 100;
    options.preciseScaling = 1;
    ASSERT_EQ(image->StartDecode(options), 1);
    RunSteps(*image);
    ASSERT_TRUE(image->IsComplete());
    EXPECT_EQ(image->GetDisplayWidth(-1), 100);
    EXPECT_EQ(image->GetDisplayHeight(-1), 50);
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 100; x += 13)
            EXPECT_EQ(SectionPixel(image->GetPageBitmap(-1), x, y), Expected24(4 * x, 4 * y, 0)) << x << "," << y;

    for (const char* script : {"w=400 h=200 order=2", "w=150 h=90 order=2"}) {
        SCOPED_TRACE(script);
        auto banded = Picture(script, "banded.lvs");
        auto whole = Picture(script, "whole.lvs");
        DecodeOptions fitted;
        fitted.targetWidth = 100;
        fitted.targetHeight = 100;
        ASSERT_EQ(whole->Decode(fitted), 1);
        ASSERT_EQ(banded->StartDecode(fitted), 1);
        RunSteps(*banded);
        ASSERT_TRUE(banded->IsComplete());
        const LONG w = banded->GetDisplayWidth(-1);
        const LONG h = banded->GetDisplayHeight(-1);
        ASSERT_EQ(w, whole->GetDisplayWidth(-1));
        ASSERT_EQ(h, whole->GetDisplayHeight(-1));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(SectionPixel(banded->GetPageBitmap(-1), x, y), SectionPixel(whole->GetPageBitmap(-1), x, y))
                    << x << "," << y;
    }
}

TEST_F(LoadedImage, TwoPassReductionMapsToItsOptimisedPaletteAfterHalfway)
{
    auto image = Picture("w=16 h=6");
    DecodeOptions options;
    options.targetDepth = 8;
    options.dither = 3;
    ASSERT_EQ(image->StartDecode(options), 1);
    EXPECT_EQ(Describe(image->GetPageBitmap(-1)).bits, 8);
    const HBITMAP bitmap = image->GetPageBitmap(-1);
    std::vector<int> progress;
    RGBQUAD preview[256] = {};
    RGBQUAD final[256] = {};
    for (int step = 0; step < 6; ++step) {
        ASSERT_EQ(image->DecodeStep(1, nullptr), 1);
        progress.push_back(image->GetProgress());
    }
    GetDIBColorTable(bitmap, 0, 256, preview);
    RunSteps(*image, &progress);
    ASSERT_EQ(progress.size(), 11u); // the step that maps the last row ends the decode
    EXPECT_EQ(progress[5], 5000);    // the last decoded row
    EXPECT_EQ(progress[6], 5000 + 5000 / 6);
    EXPECT_EQ(image->GetProgress(), 10000);
    EXPECT_TRUE(image->IsComplete());
    GetDIBColorTable(bitmap, 0, 256, final);
    EXPECT_NE(std::memcmp(preview, final, sizeof(final)), 0);
    // 96 distinct colours fit the optimised palette: what remains is the diffused error.
    int error = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) {
            const DWORD want = Expected24(x, y, 0);
            const DWORD got = SectionPixel(bitmap, x, y);
            for (int shift : {0, 8, 16})
                error += std::abs(static_cast<int>(got >> shift & 255) - static_cast<int>(want >> shift & 255));
        }
    EXPECT_LT(error / (96 * 3), 6);
}

TEST_F(LoadedImage, ChecksTheDitherModeForTheDepthAndKeepsPalettedPages)
{
    struct Case {
        int depth, dither;
        int started, result, bits;
    } cases[] = {
        {16, 2, 0, -3, 0}, {16, 1, 1, 0, 16}, {16, 0, 1, 0, 16}, {8, 4, 0, -3, 0},
        {8, 0, 1, 0, 8},   {8, 1, 1, 0, 8},   {8, 2, 1, 0, 8},   {4, 1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + std::to_string(c.dither));
        auto image = Picture("w=9 h=4");
        DecodeOptions options;
        options.targetDepth = c.depth;
        options.dither = c.dither;
        EXPECT_EQ(image->StartDecode(options), c.started);
        EXPECT_EQ(image->GetLastResult(), c.result);
        if (c.started)
            EXPECT_EQ(Describe(image->GetPageBitmap(-1)).bits, c.bits);
        else
            EXPECT_FALSE(image->HasRenderer());
        RunSteps(*image);
        EXPECT_FALSE(image->IsOpen());
    }

    auto paletted = Picture("w=5 h=3 bpp=8");
    ASSERT_EQ(paletted->Decode(DecodeOptions{}), 1);
    EXPECT_EQ(Describe(paletted->GetPageBitmap(-1)).bits, 8);
    EXPECT_NE(paletted->GetPagePalette(-1), nullptr);
    ASSERT_EQ(paletted->StartDecode(DecodeOptions{}), 1);
    RunSteps(*paletted);
    EXPECT_EQ(Describe(paletted->GetPageBitmap(-1)).bits, 8);
    const int index = 16 * 2 + 1;
    EXPECT_EQ(SectionPixel(paletted->GetPageBitmap(-1), 2, 1),
              DWORD(index) | DWORD(255 - index) << 8 | DWORD(index / 2) << 16);
}

TEST_F(LoadedImage, AnswersTheErrorCodes)
{
    auto missing = std::make_unique<Image>(*manager_, files_.file("missing.lvs").c_str());
    EXPECT_EQ(missing->Decode(DecodeOptions{}), 0);
    EXPECT_EQ(missing->GetLastResult(), -200);

    const std::string other = files_.file("other.lvs");
    std::ofstream(other, std::ios::binary) << "not a picture";
    Image unknown(*manager_, other.c_str());
    EXPECT_EQ(unknown.Decode(DecodeOptions{}), 0);
    EXPECT_EQ(unknown.GetLastResult(), -6);
    EXPECT_EQ(unknown.GetFormatName(), "Unknown");

    auto corrupt = Picture("decodeerr=-7");
    EXPECT_EQ(corrupt->Decode(DecodeOptions{}), 0);
    EXPECT_EQ(corrupt->GetLastResult(), -7);
    EXPECT_TRUE(corrupt->IsComplete());

    auto info = Picture("infoerr=-5", "info.lvs");
    EXPECT_EQ(info->Decode(DecodeOptions{}), 0);
    EXPECT_EQ(info->GetLastResult(), -5);
    EXPECT_FALSE(info->IsOpen());

    auto bad = Picture("w=4 h=6 badband=3", "band.lvs");
    ASSERT_EQ(bad->StartDecode(DecodeOptions{}), 1);
    std::vector<RECT> rects;
    EXPECT_EQ(bad->DecodeStep(1, &rects), 1);
    EXPECT_EQ(bad->DecodeStep(1, &rects), 1);
    EXPECT_EQ(bad->DecodeStep(1, &rects), 0);
    EXPECT_EQ(bad->GetLastResult(), -2);
    EXPECT_EQ(bad->TakeRenderedPage(true), 1);
    EXPECT_FALSE(bad->IsComplete());
    EXPECT_EQ(bad->TakeRenderedPage(true), -2);
    EXPECT_NE(bad->GetPageBitmap(-1), nullptr) << "the rows decoded before the error stay";

    // A decode that fails before its first row leaves no bitmap: the renderer's blank one is
    // no picture of the page.
    auto first = Picture("w=4 h=6 badband=1", "first.lvs");
    ASSERT_EQ(first->StartDecode(DecodeOptions{}), 1);
    EXPECT_EQ(first->DecodeStep(1, &rects), 0);
    EXPECT_EQ(first->TakeRenderedPage(false), 1);
    EXPECT_TRUE(first->IsComplete());
    EXPECT_EQ(first->GetPageBitmap(-1), nullptr);

    auto plain = Picture("w=2 h=2", "plain.lvs");
    EXPECT_EQ(plain->GetAudio(files_.file("audio.wav").c_str()), 0);
    EXPECT_EQ(plain->GetLastResult(), -13);
    EXPECT_FALSE(plain->GetColorProfile(files_.file("profile.icc").c_str()));
    EXPECT_EQ(plain->GetLastResult(), -16);
    EXPECT_EQ(plain->DecodeStep(1, nullptr), 0);
    EXPECT_EQ(plain->GetLastResult(), -2);

    auto cancelled = Picture("w=3 h=30", "cancel.lvs");
    DecodeOptions options;
    options.progress = [](void*, int32_t done, int32_t) -> int32_t { return done < 10 ? 1 : 0; };
    EXPECT_EQ(cancelled->Decode(options), 0);
    EXPECT_EQ(cancelled->GetLastResult(), -11);

    // A file larger than a decoder can take (sparse, so it costs no disc): the family's -8.
    const std::string huge = files_.file("huge.lvs");
    std::ofstream(huge, std::ios::binary) << "LVXS w=2 h=2";
    fs::resize_file(huge, kMaxImageSourceBytes + 1);
    Image tooLarge(*manager_, huge.c_str());
    EXPECT_EQ(tooLarge.Decode(DecodeOptions{}), 0);
    EXPECT_EQ(tooLarge.GetLastResult(), -8);
}

TEST_F(LoadedImage, DecodesEveryFrameOfAnAnimation)
{
    auto image = Picture("w=4 h=3 pages=3 infopages=1 anim");
    DecodeOptions options;
    options.allPages = 1;
    ASSERT_EQ(image->Decode(options), 1);
    EXPECT_EQ(image->GetLastResult(), 0);
    EXPECT_EQ(image->GetPageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        ASSERT_NE(image->GetPage(page), nullptr);
        EXPECT_TRUE(image->GetPage(page)->flags & kPageComplete);
        EXPECT_EQ(SectionPixel(image->GetPageBitmap(page), 1, 2), Expected24(1, 2, page));
    }
}

// The page table grows past its first block while another thread reads it.
TEST_F(LoadedImage, PagesDecodeWhileAnotherThreadReadsThePageTable)
{
    for (bool banded : {false, true}) {
        SCOPED_TRACE(banded);
        auto image = Picture("w=3 h=2 pages=70 infopages=1 anim");
        std::atomic<bool> done{false};
        std::atomic<int> seen{0};
        ASSERT_EQ(image->GetPageCount(), 1);
        std::thread reader([&] {
            // At least one pass, also when the decode ends before the thread runs. What the
            // image view reads while the frames arrive: the table, the page count, the current
            // page and whether the next frame is ready, and what painting a page reads.
            do {
                const int count = image->GetPageTableCount();
                for (int i = 0; i < count; ++i)
                    if (ImagePage* page = image->GetPage(i))
                        seen += page->info.width == 3 ? 1 : 0;
                image->GetPageBitmap(count - 1);
                const int next = (image->GetCurrentPage() + 1) % std::max(1, image->GetPageCount());
                if (image->IsPageReady(next))
                    image->GetPageBitmap(next);
                image->GetDecodedScaleX(next);
                image->GetDisplayWidth(next);
            } while (!done.load());
        });
        DecodeOptions options;
        options.allPages = 1;
        if (banded) {
            ASSERT_EQ(image->StartDecode(options), 1);
            RunSteps(*image);
        } else {
            ASSERT_EQ(image->Decode(options), 1);
        }
        done = true;
        reader.join();
        EXPECT_EQ(image->GetLastResult(), 0);
        EXPECT_EQ(image->GetPageCount(), 70);
        EXPECT_GT(seen.load(), 0);
        EXPECT_TRUE(image->GetPage(69)->flags & kPageComplete);
        EXPECT_EQ(SectionPixel(image->GetPageBitmap(69), 2, 1), Expected24(2, 1, 69));
    }
}

// The gamma reaches the pixels of true-colour rows and the colours of paletted ones, once.
TEST_F(LoadedImage, AppliesTheGammaOnceInEitherDecode)
{
    GammaTable table(2.2);
    for (const char* script : {"w=5 h=4", "w=5 h=4 bpp=8"}) {
        for (bool banded : {false, true}) {
            SCOPED_TRACE(script);
            SCOPED_TRACE(banded);
            auto plain = Picture(script, "plain.lvs");
            auto corrected = Picture(script, "gamma.lvs");
            DecodeOptions options;
            ASSERT_EQ(plain->Decode(options), 1);
            options.gamma = 2.2;
            if (banded) {
                ASSERT_EQ(corrected->StartDecode(options), 1);
                RunSteps(*corrected);
            } else {
                ASSERT_EQ(corrected->Decode(options), 1);
            }
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) {
                    const DWORD before = SectionPixel(plain->GetPageBitmap(-1), x, y);
                    const DWORD after = SectionPixel(corrected->GetPageBitmap(-1), x, y);
                    for (int shift : {0, 8, 16})
                        ASSERT_EQ(after >> shift & 255, table.Bytes()[before >> shift & 255]) << x << "," << y;
                }
        }
    }
}

TEST_F(LoadedImage, TurnsItsPageAndKeepsTheDecodedSizeAndScale)
{
    auto image = Picture("w=300 h=200");
    DecodeOptions options;
    options.targetWidth = 150;
    ASSERT_EQ(image->Decode(options), 1);
    EXPECT_DOUBLE_EQ(image->GetDecodedScale(-1), 0.5);
    ASSERT_EQ(image->RotatePage(90), 1);
    EXPECT_EQ(image->GetDisplayWidth(-1), 100);
    EXPECT_EQ(image->GetDisplayHeight(-1), 150);
    EXPECT_EQ(image->GetPageRotation(), 90);
    EXPECT_EQ(Describe(image->GetPageBitmap(-1)).width, 100);
    EXPECT_DOUBLE_EQ(image->GetDecodedScaleX(-1), 0.5);
    ASSERT_EQ(image->RotatePage(270), 1);
    EXPECT_EQ(image->GetPageRotation(), 0);
    EXPECT_EQ(image->GetDisplayWidth(-1), 150);
}

TEST_F(LoadedImage, TakesItsContentFromADib)
{
    Dib* grey = NewDib(6, 4, 16, 0, nullptr, nullptr, true);
    ASSERT_NE(grey, nullptr);
    Image image(*manager_, nullptr, false);
    EXPECT_EQ(image.GetSourceName(), nullptr) << "a picture without a source has no source name";
    ASSERT_EQ(image.SetFromDib(grey), 1);
    EXPECT_EQ(image.GetFormatCode(), 2u);
    EXPECT_EQ(image.GetPageCount(), 1);
    EXPECT_EQ(image.GetPage(0)->info.bitsPerChannel, 8);
    EXPECT_EQ(image.GetPage(0)->info.channels, 1);
    EXPECT_EQ(Describe(image.GetPageBitmap(0)).bits, 24);
    EXPECT_EQ(image.GetPageDib(0), grey);
    DeleteDib(grey);
}

} // namespace

TEST_F(LoadedImage, CopiesPageMetadataAndEmbeddedDataOnceAndClosesAgain)
{
    auto image = Picture("pages=2 meta=2 embed=1");
    Metadata* metadata = image->GetPageMetadata(1);
    ASSERT_NE(metadata, nullptr);
    EXPECT_FALSE(image->IsOpen());
    ASSERT_EQ(metadata->GetCount(), 2);
    EXPECT_EQ(metadata->GetItem(1)->tag, 101u);
    EXPECT_EQ(metadata->GetItem(1)->type, 3u) << "the item's type comes with it";
    EXPECT_EQ(metadata->GetItem(1)->count, 2u) << "two SHORTs in four bytes";
    const std::vector<std::uint8_t>& value = metadata->GetItem(1)->value;
    EXPECT_EQ(std::string(value.begin(), value.end()), "p1i1");
    EXPECT_EQ(metadata->GetItem(2), nullptr);
    EXPECT_EQ(image->GetPageMetadata(1), metadata);
    EXPECT_TRUE(image->GetPage(1)->flags & kPageOwnsMetadata);

    EmbeddedDataList* embedded = image->GetPageEmbeddedData(0);
    ASSERT_NE(embedded, nullptr);
    ASSERT_EQ(embedded->GetCount(), 1);
    EXPECT_EQ(embedded->GetItem(0)->name, "part0");
    const std::vector<std::uint8_t>& data = embedded->GetItem(0)->data;
    EXPECT_EQ(std::string(data.begin(), data.end()), "data00");
    EXPECT_FALSE(image->IsOpen());

    // A taken object is the caller's; the page forgets it and asks the decoder again.
    std::unique_ptr<Metadata> taken(image->TakePageMetadata(1));
    EXPECT_EQ(taken.get(), metadata);
    EXPECT_FALSE(image->GetPage(1)->flags & kPageOwnsMetadata);
    Metadata* again = image->GetPageMetadata(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCount(), 2);
    std::unique_ptr<EmbeddedDataList> takenData(image->TakePageEmbeddedData(0));
    EXPECT_EQ(takenData.get(), embedded);
    EXPECT_EQ(image->GetPage(0)->embedded, nullptr);
}

TEST_F(LoadedImage, AnswersNoPageDataWhenThePageHasNoneOrTheDecoderRefuses)
{
    struct Case {
        const char* script;
        int page;
    } cases[] = {{"pages=2", 0}, {"meta=1 embed=1", 3}, {"meta=1 embed=1 metaerr=-4", 0},
                 {"meta=1 embed=1 metaerr=-7", 0}};
    for (const Case& c : cases) {
        auto image = Picture(c.script);
        EXPECT_EQ(image->GetPageMetadata(c.page), nullptr) << c.script;
        EXPECT_EQ(image->GetPageEmbeddedData(c.page), nullptr) << c.script;
        EXPECT_EQ(image->TakePageMetadata(c.page), nullptr) << c.script;
        EXPECT_FALSE(image->IsOpen()) << c.script;
    }
    // An image left open by its caller stays open.
    auto image = Picture("meta=1");
    ASSERT_EQ(image->Open(), 0);
    EXPECT_NE(image->GetPageMetadata(0), nullptr);
    EXPECT_TRUE(image->IsOpen());
}

TEST_F(LoadedImage, TellsWhichPathsAndPicturesCanBeOpened)
{
    struct PathCase {
        const char* path;
        int decodable;
    } paths[] = {{"picture.lvs", 1}, {"/a/b.c/x.png.lvs", 1}, {"picture", 0}, {"picture.", 0},
                 {"dir.lvs/picture", 0}, {"picture.jpg", 0}, {"", 0}};
    for (const PathCase& c : paths)
        EXPECT_EQ(IsDecodablePath(*manager_, c.path), c.decodable) << c.path;
    EXPECT_EQ(IsDecodablePath(*manager_, nullptr), 0);

    std::ofstream(files_.file("text.lvs"), std::ios::binary) << "not a picture";
    struct OpenCase {
        std::string path;
        int canOpen;
        int lastResult;
    } opens[] = {
        {files_.file("missing.lvs"), 0, -200},
        {files_.file("text.lvs"), 0, -6},
    };
    for (const OpenCase& c : opens) {
        Image image(*manager_, c.path.c_str());
        EXPECT_EQ(std::string(image.GetSourceName()), c.path);
        EXPECT_EQ(image.CanOpen(), c.canOpen) << c.path;
        EXPECT_EQ(image.GetLastResult(), c.lastResult) << c.path;
        EXPECT_FALSE(image.IsOpen()) << c.path;
    }
    struct ScriptCase {
        const char* script;
        const char* name;
        int canOpen;
        int lastResult;
    } scripts[] = {{"w=3", "picture.lvs", 1, 0}, {"infoerr=-7", "picture.lvs", 0, -7}, {"w=3", "picture.abc", 0, -6}};
    for (const ScriptCase& c : scripts) {
        auto image = Picture(c.script, c.name);
        EXPECT_EQ(image->CanOpen(), c.canOpen) << c.script << " " << c.name;
        EXPECT_EQ(image->GetLastResult(), c.lastResult) << c.script << " " << c.name;
        EXPECT_FALSE(image->IsOpen()) << c.script << " " << c.name;
    }
    auto image = Picture("w=3");
    ASSERT_EQ(image->Open(), 0);
    EXPECT_EQ(image->CanOpen(), 1);
    EXPECT_TRUE(image->IsOpen());
}

TEST_F(LoadedImage, KeepsADeepWholePageResultAsItsDibAndPaintsItFromA24BitCopy)
{
    struct Case {
        const char* script;
        int bits;
        PixelFormat format;
    } cases[] = {{"w=5 h=3 bpp=64", 64, PF_NONE}, {"w=5 h=3 bpp=16 grey", 16, PF_GREY16}};
    for (const Case& c : cases) {
        auto image = Picture(c.script);
        EXPECT_TRUE(image->IsPageDeep(0)) << c.script;
        ASSERT_EQ(image->Decode(DecodeOptions{}), 1) << c.script;
        Dib* dib = image->GetPageDib(0);
        ASSERT_NE(dib, nullptr) << c.script;
        EXPECT_TRUE(image->GetPage(0)->flags & kPageOwnsDib);
        EXPECT_TRUE(image->IsPageReady(0));
        EXPECT_EQ(image->GetPageBitmap(0), nullptr);
        EXPECT_EQ(image->GetPageDecodedBitsPerPixel(0), c.bits);
        EXPECT_EQ(dib->GetWidth(), 5);
        EXPECT_EQ(dib->GetHeight(), 3);
        if (c.format != PF_NONE) {
            EXPECT_EQ(dib->GetPixelFormat(), c.format);
        }
        ASSERT_EQ(image->BuildPageBitmap(0), 1) << c.script;
        HBITMAP bitmap = image->GetPageBitmap(0);
        ASSERT_EQ(Describe(bitmap).bits, 24);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                std::uint16_t word[4] = {};
                std::memcpy(word, dib->Row(y) + (c.bits / 8) * x, c.bits / 8);
                if (c.bits == 64) {
                    EXPECT_EQ(word[0], 257 * static_cast<BYTE>(x * y + 11));
                    EXPECT_EQ(word[2], 257 * static_cast<BYTE>(37 * x));
                    EXPECT_EQ(SectionPixel(bitmap, x, y), Expected24(x, y, 0)) << x << "," << y;
                } else {
                    EXPECT_EQ(word[0], 1000 * x + 10 * y);
                    const DWORD level = static_cast<DWORD>((1000 * x + 10 * y) >> 8);
                    EXPECT_EQ(SectionPixel(bitmap, x, y), level | level << 8 | level << 16) << x << "," << y;
                }
            }
        }
        std::unique_ptr<Dib, void (*)(Dib*)> taken(image->TakePageDib(0), &DeleteDib);
        EXPECT_NE(taken.get(), nullptr);
        EXPECT_EQ(image->GetPageDib(0), nullptr);
    }
}

TEST_F(LoadedImage, RefusesABandDecodeOfDeepRowsAndStillDecodesTheWholePage)
{
    auto image = Picture("w=5 h=3 bpp=64");
    EXPECT_EQ(image->StartDecode(DecodeOptions{}), 0);
    EXPECT_NE(image->GetLastResult(), 0);
    EXPECT_FALSE(image->HasRenderer());
    EXPECT_FALSE(image->IsOpen());
    ASSERT_EQ(image->Decode(DecodeOptions{}), 1);
    EXPECT_NE(image->GetPageDib(0), nullptr);
}
