// ID_AliasImage.zpm loaded by the plug-in manager, reading PIX files that a fixture script
// writes, checked against ImageMagick's own reading of them; and the decoder class on its own.

#include "plugins/decoders/AliasImage/PixDecoder.h"
#include "plugins/decoders/testing/DecoderMutations.h"
#include "plugins/decoders/testing/DecoderPlugInTest.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace pnmtest;
using testsupport::ReadFile;
using testsupport::RunTool;

class AliasImage : public decodertest::DecoderPlugInTest {
protected:
    AliasImage() : DecoderPlugInTest(LUMVEX_DECODER_MODULE) {}

    void SetUp() override
    {
        DecoderPlugInTest::SetUp();
        RunTool({"/usr/bin/python3", std::string(LUMVEX_DECODER_TESTS_DIR) + "/make_fixtures.py", work_.path()}, "",
                "/dev/null");
    }

    std::string Fixture(const std::string& name) { return ReadFile(work_.file(name)); }
};

TEST_F(AliasImage, DescribesItselfWithOneFormat)
{
    const PlugInInfoRecord* info = decoder_->GetInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->description, "PIX 圖檔匯入程式庫");
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(formats[0].longName, "Alias PIX");
    EXPECT_STREQ(formats[0].shortName, "PIX");
    EXPECT_STREQ(formats[0].extensions, "PIX");
    EXPECT_EQ(formats[0].extensions[4], '\0');
    EXPECT_STREQ(formats[0].defaultExtension, "PIX");
    EXPECT_EQ(formats[0].colour, 0xC8F0B4u);
    EXPECT_EQ(formats[0].formatNumber, 0u);
    EXPECT_EQ(std::memcmp(&formats[0].formatCode, "PIX", 4), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 1, 0), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 2, 0), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 3, 0), -1);
}

TEST_F(AliasImage, DecodesAsImageMagickReadsTheSameFile)
{
    for (const char* name : {"stripes.pix", "noise.pix"}) {
        SCOPED_TRACE(name);
        // ImageMagick's reader keeps only a file's first picture when asked for it alone.
        const std::string plain = RunTool(
            {"convert", "pix:" + work_.file(name) + "[0]", "-depth", "8", "-compress", "none", "ppm:-"}, "",
            work_.file(std::string(name) + ".ppm"));
        const Plain expected = ReadPlain(plain);
        Page whole, byRows;
        DecodeBothWays(work_.file(name), Fixture(name), &whole, &byRows, -2);
        EXPECT_EQ(CompareRgb(whole, expected), "");
        EXPECT_EQ(CompareRgb(byRows, expected), "");
        EXPECT_EQ(whole.bits, 24);
        ExpectLoadedImage(work_.file(name), whole);
    }
}

TEST_F(AliasImage, OnlyASourceNamedPixIsTaken)
{
    const std::string bytes = Fixture("noise.pix");
    EXPECT_EQ(OpenResult("/pictures/picture.PIX", bytes), 0);
    EXPECT_EQ(OpenResult("/pictures/picture.pix", bytes), 0);
    EXPECT_EQ(OpenResult("/pictures/picture.img", bytes), -6);
    EXPECT_EQ(OpenResult("/pictures.pix/picture", bytes), -6);
    EXPECT_EQ(OpenResult("", bytes), -6);
}

// Pages decoded straight from the class; a header that fails answers its own code.
Page DecodeWholeDirectly(const std::string& bytes, int32_t* header = nullptr)
{
    MemoryPicture picture("/p/a.pix", bytes);
    PixDecoder decoder(picture.record);
    IdpImageInfo info{};
    const int32_t result = decoder.GetImageInfo(&info);
    if (header)
        *header = result;
    if (result != 0) {
        Page failed;
        failed.result = result;
        return failed;
    }
    return DecodeWhole(decodertest::CallsOf(decoder));
}

TEST_F(AliasImage, RunsFillTheirRowAndNoMore)
{
    Page page = DecodeWholeDirectly(Fixture("one-run-255.pix"));
    ASSERT_EQ(page.result, 0);
    ASSERT_EQ(page.width, 5);
    const std::vector<std::uint8_t> rgb = page.Rgb();
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin() + 3 * x, rgb.begin() + 3 * x + 3),
                  (std::vector<std::uint8_t>{3, 2, 1}));
        EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin() + 15 + 3 * x, rgb.begin() + 18 + 3 * x),
                  (std::vector<std::uint8_t>{6, 5, 4}));
    }
    page = DecodeWholeDirectly(Fixture("zero-run.pix"));
    ASSERT_EQ(page.result, 0);
    EXPECT_EQ(page.Rgb(), (std::vector<std::uint8_t>{10, 20, 30, 10, 20, 30, 10, 20, 30}));
    page = DecodeWholeDirectly(Fixture("width-1.pix"));
    ASSERT_EQ(page.result, 0);
    EXPECT_EQ(page.stride, 4u);
    EXPECT_EQ(page.Rgb(), (std::vector<std::uint8_t>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
}

TEST_F(AliasImage, BadHeadersAndDamagedRowsAnswerTheirCodes)
{
    struct Case {
        const char* name;
        int32_t header;
        int32_t open;
        int32_t decode;
    };
    const Case cases[] = {
        {"eight-bits.pix", -6, -6, 0},  {"zero-width.pix", -6, -6, 0}, {"zero-height.pix", -6, -6, 0},
        {"short-header.pix", -5, -6, 0}, {"cut.pix", 0, 0, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t header = 1;
        const Page page = DecodeWholeDirectly(Fixture(c.name), &header);
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(OpenResult("/p/a.pix", Fixture(c.name)), c.open);
        if (c.header == 0) {
            EXPECT_EQ(page.result, c.decode);
            MemoryPicture picture("/p/a.pix", Fixture(c.name));
            PixDecoder decoder(picture.record);
            EXPECT_EQ(DecodeByRows(decodertest::CallsOf(decoder)).result, c.decode);
        }
    }
}

TEST_F(AliasImage, AStepAfterTheLastRowAndACancelAnswerTheirCodes)
{
    MemoryPicture picture("/p/a.pix", Fixture("stripes.pix"));
    PixDecoder decoder(picture.record);
    // DecodeByRows checks that the step after the last row answers -2.
    const Page byRows = DecodeByRows(decodertest::CallsOf(decoder), -2);
    ASSERT_EQ(byRows.result, 0);
    // The stop forgot the header: the next description reads it again.
    IdpImageInfo info{};
    ASSERT_EQ(decoder.GetImageInfo(&info), 0);
    EXPECT_EQ(info.width, 300);

    int calls = 0;
    IdpDecodeParams params{};
    params.progressUserData = &calls;
    params.progress = [](void* user, int32_t done, int32_t all) -> int32_t {
        ++*static_cast<int*>(user);
        EXPECT_EQ(all, 9);
        return done < 3 ? 1 : 0;
    };
    IdpDecodeOutput output{};
    EXPECT_EQ(decoder.PageDecode(&params, &output), -11);
    EXPECT_EQ(output.dib, nullptr);
    EXPECT_EQ(calls, 3);
    // The pass begins again with the first row.
    EXPECT_EQ(DecodeWhole(decodertest::CallsOf(decoder)).Rgb(), byRows.Rgb());
}

TEST_F(AliasImage, DamagedFilesNeverCrashTheDecoder)
{
    const std::vector<std::string> originals = {Fixture("stripes.pix"), Fixture("noise.pix"),
                                                Fixture("one-run-255.pix")};
    decodertest::RunMutations(originals, 10, [](const std::string& bytes) {
        return decodertest::DecodeNamed<PixDecoder>("/p/damaged.pix", bytes);
    });
}

} // namespace
