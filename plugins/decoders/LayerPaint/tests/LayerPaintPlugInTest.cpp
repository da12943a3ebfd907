// ID_LayerPaint.zpm loaded by the plug-in manager, reading the pictures of the fixture script
// beside this file pixel-exact, at once and band by band; JPEG composites against djpeg.

#include "plugins/decoders/testing/DecoderTesting.h"

#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using decodertest::CompareRgb;
using decodertest::Rgb;
using pnmtest::MemoryPicture;
using pnmtest::Page;

class LayerPaintPlugIn : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fixtures_ = new testsupport::TempDir();
        decodertest::RunPythonScript(std::string(LUMVEX_DECODER_TESTS_DIR) + "/make_psp.py", {fixtures_->path()});
    }
    static void TearDownTestSuite()
    {
        delete fixtures_;
        fixtures_ = nullptr;
    }

    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_DECODER_MODULE});
        ASSERT_NE(manager_, nullptr);
        ASSERT_EQ(manager_->ScanFolders(LVX_FAMILY_DECODER), 1);
        Table<ID_PlugIn> decoders;
        manager_->GetDecoders(decoders);
        ASSERT_EQ(decoders.GetCount(), 1);
        decoder_ = decoders[0];
    }

    void TearDown() override { manager_.reset(); }

    static std::string Fixture(const std::string& name) { return fixtures_->file(name); }

    // Opens the fixture through the manager's choice of decoder, which must be this plug-in.
    LvxImageHandle Open(MemoryPicture& picture)
    {
        LvxImageHandle image = nullptr;
        EXPECT_EQ(manager_->OpenWithDecoder(&picture.record, nullptr, &image, 1), decoder_) << picture.name;
        return image;
    }

    Page Whole(LvxImageHandle image, const IdpDecodeParams& params)
    {
        IdpDecodeOutput output{};
        const int32_t result = decoder_->PageDecode(image, &params, &output);
        Page page = pnmtest::PageFromDib(output.dib, result);
        std::free(output.dib);
        return page;
    }

    // Start, one step per row (each band one whole row, in order), Stop.
    Page Bands(LvxImageHandle image, const IdpDecodeParams& params)
    {
        IdpDecodeStartInfo start{};
        Page page;
        page.result = decoder_->PageDecodeStart(image, &params, &start);
        if (page.result != 0)
            return page;
        EXPECT_EQ(start.order, 1u);
        page.width = start.width;
        page.height = start.height;
        page.bits = start.bitsPerPixel;
        page.palette.assign(start.palette, start.palette + 4 * start.paletteCount);
        page.stride = DibStride(page.width, page.bits);
        page.rows.assign(page.stride * static_cast<std::size_t>(page.height), 0);
        for (int y = 0; y < page.height; ++y) {
            IdpDecodeStep step{};
            page.result = decoder_->PageDecodeStep(image, &step);
            if (page.result != 0)
                break;
            EXPECT_EQ(step.band.top, y);
            EXPECT_EQ(step.band.right, page.width);
            EXPECT_EQ(step.rowsDone, y + 1);
            EXPECT_EQ(step.rowsInAll, page.height);
            std::memcpy(page.rows.data() + (page.height - 1 - y) * page.stride, step.pixels, page.stride);
        }
        decoder_->PageDecodeStop(image);
        return page;
    }

    // The fixture decoded both ways, each equal to the expected picture.
    void ExpectPicture(const std::string& name, const Rgb& expected, int showWidth = 0, int showHeight = 0)
    {
        SCOPED_TRACE(name);
        MemoryPicture picture(name, testsupport::ReadFile(Fixture(name)));
        LvxImageHandle image = Open(picture);
        ASSERT_NE(image, nullptr);
        IdpDecodeParams params{};
        params.showWidth = showWidth;
        params.showHeight = showHeight;
        const Page whole = Whole(image, params);
        const Page bands = Bands(image, params);
        ASSERT_EQ(whole.result, 0);
        ASSERT_EQ(bands.result, 0);
        EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(whole), expected), "") << "at once";
        EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(bands), expected), "") << "band by band";
        EXPECT_EQ(whole.rows, bands.rows);
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }

    static testsupport::TempDir* fixtures_;
    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir work_;
    std::unique_ptr<PlugInManager> manager_;
    ID_PlugIn* decoder_ = nullptr;
};

testsupport::TempDir* LayerPaintPlugIn::fixtures_ = nullptr;

TEST_F(LayerPaintPlugIn, DescribesItsOneFormat)
{
    const PlugInInfoRecord* info = decoder_->GetInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->description, "PSP 圖檔匯入程式庫");
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(formats[0].longName, "Paint Shop Pro");
    EXPECT_STREQ(formats[0].shortName, "PSP");
    EXPECT_STREQ(formats[0].extensions, "PSP");
    EXPECT_EQ(formats[0].extensions[4], '\0');
    EXPECT_EQ(formats[0].colour, 0x48A1DCu);
    EXPECT_EQ(formats[0].formatNumber, 0u);
    EXPECT_EQ(std::memcmp(&formats[0].formatCode, "PSP", 4), 0);
    char text[16] = "unchanged";
    EXPECT_EQ(decoder_->GetError(-7, text, sizeof(text)), 0);
}

TEST_F(LayerPaintPlugIn, EveryDepthAndCompressionOfTheLayerBankDecodesPixelExact)
{
    for (const char* version : {"v5", "v3"}) {
        for (const char* depth : {"1", "4", "8", "24"}) {
            if (std::string(version) == "v3" && (std::string(depth) == "1" || std::string(depth) == "4"))
                continue;
            for (const char* compression : {"none", "rle", "deflate"}) {
                const std::string name = std::string(version) + "-" + depth + "-" + compression;
                ExpectPicture(name + ".psp", decodertest::ReadPnm(Fixture(name + ".ppm")));
            }
        }
    }
}

TEST_F(LayerPaintPlugIn, RunCountsAndAVersion3CompositeDecodeAsWritten)
{
    ExpectPicture("v5-run-counts.psp", decodertest::ReadPnm(Fixture("v5-run-counts.ppm")));
    ExpectPicture("v3-composite.psp", decodertest::ReadPnm(Fixture("v3-composite.ppm")));
}

TEST_F(LayerPaintPlugIn, TheLastCompositeOfTheBankThatIsLargeEnoughIsShown)
{
    // Thumbnail 150 x 113 then the full 800 x 600: both reach 100 x 100, the last one counts.
    ExpectPicture("v5-bank.psp", decodertest::ReadPnm(Fixture("v5-bank.ppm")), 100, 100);
    ExpectPicture("v5-bank.psp", decodertest::ReadPnm(Fixture("v5-bank.ppm")), 0, 0);
    // The other order: the thumbnail is last.
    ExpectPicture("v5-bank-reversed.psp", decodertest::ReadPnm(Fixture("v5-bank-reversed-thumb.ppm")), 100, 100);
    ExpectPicture("v5-bank-reversed.psp", decodertest::ReadPnm(Fixture("v5-bank-reversed.ppm")), 200, 200);
    // None reaches 801 x 601: the layer bank is read.
    ExpectPicture("v5-bank.psp", decodertest::ReadPnm(Fixture("v5-bank-layer.ppm")), 801, 601);
}

TEST_F(LayerPaintPlugIn, JpegCompositesAreScaledByTheDctAsDjpegScalesThem)
{
    struct Case {
        int showWidth, showHeight;
        const char* scale;
        int width, height;
    };
    // Ratios 4 and 4 give a quarter; 3 and 4 a half.
    const Case cases[] = {{400, 300, "1/4", 400, 300}, {500, 300, "1/2", 800, 600}, {0, 0, "1/1", 1600, 1200}};
    for (const Case& c : cases) {
        const std::string expected = work_.file(std::string("djpeg-") + std::to_string(c.width) + ".ppm");
        testsupport::RunTool({"djpeg", "-scale", c.scale, "-dct", "int", "-ppm"}, Fixture("v5-jpeg.jpg"), expected);
        const Rgb want = decodertest::ReadPnm(expected);
        ASSERT_EQ(want.width, c.width);
        ASSERT_EQ(want.height, c.height);
        ExpectPicture("v5-jpeg.psp", want, c.showWidth, c.showHeight);
    }
    const std::string grey = work_.file("grey.pgm");
    testsupport::RunTool({"djpeg", "-dct", "int", "-pnm"}, Fixture("v5-jpeg-grey.jpg"), grey);
    ExpectPicture("v5-jpeg-grey.psp", decodertest::ReadPnm(grey));
}

TEST_F(LayerPaintPlugIn, LayersWithMasksAreMergedByBlendModeOpacityAndMasks)
{
    for (const char* name : {"v3-merge-opaque", "v3-merge-overlay", "v3-merge-user-mask"}) {
        SCOPED_TRACE(name);
        MemoryPicture picture(std::string(name) + ".psp", testsupport::ReadFile(Fixture(std::string(name) + ".psp")));
        LvxImageHandle image = Open(picture);
        ASSERT_NE(image, nullptr);
        IdpDecodeParams params{};
        IdpDecodeStartInfo start{};
        EXPECT_EQ(decoder_->PageDecodeStart(image, &params, &start), -4);
        const Page whole = Whole(image, params);
        ASSERT_EQ(whole.result, 0);
        EXPECT_EQ(whole.bits, 24);
        EXPECT_EQ(CompareRgb(decodertest::RgbFromPage(whole), decodertest::ReadPnm(Fixture(std::string(name) + ".ppm"))),
                  "");
        EXPECT_EQ(decoder_->CloseImage(image), 0);
    }
}

TEST_F(LayerPaintPlugIn, AMergedPictureRendersThroughTheLoadedImage)
{
    // Band by band the decoder answers -4, and the loaded image decodes it whole instead.
    Image image(*manager_, Fixture("v3-merge-overlay.psp").c_str());
    ASSERT_EQ(image.StartDecode(DecodeOptions{}), 1);
    for (int i = 0; image.HasRenderer() && i < 1000; ++i)
        ASSERT_EQ(image.DecodeStep(4, nullptr), 1);
    ASSERT_TRUE(image.IsComplete());
    DIBSECTION section{};
    ASSERT_TRUE(GetDibSection(image.GetPageBitmap(-1), &section));
    EXPECT_EQ(section.dsBmih.biWidth, 24);
    const BYTE* bits = static_cast<const BYTE*>(section.dsBits);
    const std::size_t stride = DibStride(section.dsBmih.biWidth, section.dsBmih.biBitCount);
    const int bytes = section.dsBmih.biBitCount / 8;
    const auto pixel = [&](int x, int y) {
        const LONG memoryRow = section.dsBmih.biHeight < 0 ? y : std::abs(section.dsBmih.biHeight) - 1 - y;
        return bits[stride * static_cast<std::size_t>(memoryRow) + static_cast<std::size_t>(bytes * x)];
    };
    EXPECT_EQ(pixel(5, 5), 232);
    EXPECT_EQ(pixel(0, 0), 200);
}

TEST_F(LayerPaintPlugIn, RowsReportProgressAndStopWhenAsked)
{
    MemoryPicture picture("v5-24-rle.psp", testsupport::ReadFile(Fixture("v5-24-rle.psp")));
    LvxImageHandle image = Open(picture);
    ASSERT_NE(image, nullptr);
    struct Seen {
        int calls = 0;
        int last = 0;
        int inAll = 0;
    } seen;
    IdpDecodeParams params{};
    params.progressUserData = &seen;
    params.progress = [](void* user, int32_t done, int32_t inAll) -> int32_t {
        auto* s = static_cast<Seen*>(user);
        ++s->calls;
        s->last = done;
        s->inAll = inAll;
        return done < 5 ? 1 : 0;
    };
    IdpDecodeOutput output{};
    EXPECT_EQ(decoder_->PageDecode(image, &params, &output), -11);
    EXPECT_EQ(output.dib, nullptr);
    EXPECT_EQ(seen.calls, 5);
    EXPECT_EQ(seen.last, 5);
    EXPECT_EQ(seen.inAll, 23);
    // The handle decodes again from the start.
    params.progress = nullptr;
    EXPECT_EQ(Whole(image, params).result, 0);
    EXPECT_EQ(decoder_->CloseImage(image), 0);
}

TEST_F(LayerPaintPlugIn, DataThatIsNoPspIsLeftToOtherDecoders)
{
    MemoryPicture picture("/p/not.psp", "Paint Shop Pro Image Fil\n\x1a");
    LvxImageHandle image = reinterpret_cast<LvxImageHandle>(1);
    EXPECT_EQ(decoder_->OpenImage(&picture.record, &image), -6);
    EXPECT_EQ(image, nullptr);
}

} // namespace
