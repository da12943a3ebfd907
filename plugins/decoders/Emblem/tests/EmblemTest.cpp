// ID_Emblem.zpm loaded by the plug-in manager, reading ICN files that a fixture script writes
// beside the pixels they must give; and the decoder class on its own.

#include "plugins/decoders/Emblem/IcnDecoder.h"
#include "plugins/decoders/testing/DecoderMutations.h"
#include "plugins/decoders/testing/DecoderPlugInTest.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace pnmtest;
using testsupport::ReadFile;
using testsupport::RunTool;

class Emblem : public decodertest::DecoderPlugInTest {
protected:
    Emblem() : DecoderPlugInTest(LUMVEX_DECODER_MODULE) {}

    void SetUp() override
    {
        DecoderPlugInTest::SetUp();
        RunTool({"/usr/bin/python3", std::string(LUMVEX_DECODER_TESTS_DIR) + "/make_fixtures.py", work_.path()}, "",
                "/dev/null");
    }

    std::string Fixture(const std::string& name) { return ReadFile(work_.file(name)); }
};

std::uint32_t Get32(const void* at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

TEST_F(Emblem, DescribesItselfWithOneFormat)
{
    const PlugInInfoRecord* info = decoder_->GetInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->description, "ICN 圖檔匯入程式庫");
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(formats[0].longName, "AT&T / Multigen");
    EXPECT_STREQ(formats[0].shortName, "ICN");
    EXPECT_STREQ(formats[0].extensions, "ICN");
    EXPECT_STREQ(formats[0].defaultExtension, "ICN");
    EXPECT_EQ(formats[0].colour, 0x64FAEBu);
    EXPECT_EQ(std::memcmp(&formats[0].formatCode, "ICN", 4), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 1, 0), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 2, 0), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 0, 0), -1);
}

TEST_F(Emblem, DecodesEightAndTwentyFourBitPicturesBothWays)
{
    struct Case {
        const char* name;
        int bits;
        int colours;
    };
    const Case cases[] = {{"palette", 8, 256}, {"small-palette", 8, 4}, {"width-3", 8, 16}, {"rgb", 24, 0},
                          {"rgb-with-map", 24, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plain expected = ReadPlain(Fixture(std::string(c.name) + ".ppm"));
        Page whole, byRows;
        DecodeBothWays(work_.file(std::string(c.name) + ".icn"), Fixture(std::string(c.name) + ".icn"), &whole,
                       &byRows);
        EXPECT_EQ(CompareRgb(whole, expected), "");
        EXPECT_EQ(CompareRgb(byRows, expected), "");
        EXPECT_EQ(whole.bits, c.bits);
        EXPECT_EQ(whole.palette.size(), 4u * c.colours);
        EXPECT_EQ(byRows.palette.size(), 4u * c.colours);
        ExpectLoadedImage(work_.file(std::string(c.name) + ".icn"), whole);
    }
    // Rows of three 8-bit pixels fill DIB rows of four bytes.
    MemoryPicture picture("/p/a.icn", Fixture("width-3.icn"));
    IcnDecoder decoder(picture.record);
    IdpImageInfo info{};
    ASSERT_EQ(decoder.GetImageInfo(&info), 0);
    EXPECT_EQ(info.channels, 1);
    IdpDecodeOutput output{};
    ASSERT_EQ(decoder.PageDecode(nullptr, &output), 0);
    const auto* block = static_cast<const std::uint8_t*>(output.dib);
    EXPECT_EQ(Get32(block + 32), 16u) << "colours used";
    EXPECT_EQ(Get32(block + 36), 16u) << "colours important";
    const std::uint8_t* top = block + 40 + 64 + 4 * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(top, top + 4), (std::vector<std::uint8_t>{0, 1, 2, 0}));
    std::free(output.dib);
}

TEST_F(Emblem, HeadersAnswerTheirCodes)
{
    struct Case {
        const char* name;
        int32_t header;
    };
    const Case cases[] = {
        {"map-768.icn", 0},       {"map-771.icn", -7},      {"bytes-2.icn", -7},         {"bad-magic.icn", -7},
        {"zero-width.icn", -7},   {"negative-height.icn", -7}, {"no-colours.icn", -7}, {"too-large.icn", -7},
        {"short-header.icn", -7},
    };
    for (const Case& c : cases) {
        MemoryPicture picture("/p/a.icn", Fixture(c.name));
        IcnDecoder decoder(picture.record);
        IdpImageInfo info{};
        EXPECT_EQ(decoder.GetImageInfo(&info), c.header) << c.name;
        EXPECT_EQ(OpenResult("/p/a.icn", Fixture(c.name)), c.header == 0 ? 0 : -6) << c.name;
    }
}

TEST_F(Emblem, AFailedHeaderReadStartsOverOnTheNextCall)
{
    const std::string bytes = Fixture("rgb.icn");
    MemoryPicture picture("/p/a.icn", bytes);
    bool refuse = true;
    picture.record.readUserData = &refuse;
    picture.record.read = [](void* user, std::size_t wanted, std::size_t* available) -> int32_t {
        if (*static_cast<bool*>(user))
            return 0;
        *available = wanted;
        return 1;
    };
    IcnDecoder decoder(picture.record);
    IdpPageInfo page{};
    EXPECT_EQ(decoder.GetPageInfo(0, &page), -7);
    refuse = false;
    ASSERT_EQ(decoder.GetPageInfo(0, &page), 0);
    EXPECT_EQ(page.width, 11);
    EXPECT_EQ(page.flags, 0u);
    EXPECT_EQ(decoder.GetPageInfo(1, &page), -9);
}

TEST_F(Emblem, DataThatEndsEarlyAnswersMinusFive)
{
    MemoryPicture map("/p/a.icn", Fixture("cut-map.icn"));
    IcnDecoder cutMap(map.record);
    IdpDecodeStartInfo start{};
    EXPECT_EQ(cutMap.PageDecodeStart(nullptr, &start), -5);
    IdpDecodeOutput output{};
    EXPECT_EQ(cutMap.PageDecode(nullptr, &output), -5);
    EXPECT_EQ(output.dib, nullptr) << "no block without its colour map";

    MemoryPicture rows("/p/a.icn", Fixture("cut-rows.icn"));
    IcnDecoder cutRows(rows.record);
    EXPECT_EQ(DecodeByRows(decodertest::CallsOf(cutRows)).result, -5);
    output = IdpDecodeOutput{};
    EXPECT_EQ(cutRows.PageDecode(nullptr, &output), -5);
    ASSERT_NE(output.dib, nullptr) << "the rows read so far stay in the block";
    const Page page = PageFromDib(output.dib, 0);
    EXPECT_EQ(page.height, 3);
    std::free(output.dib);
}

TEST_F(Emblem, CancellingBeforeTheFirstRowLeavesNoPage)
{
    MemoryPicture picture("/p/a.icn", Fixture("palette.icn"));
    IcnDecoder decoder(picture.record);
    int calls = 0;
    IdpDecodeParams params{};
    params.progressUserData = &calls;
    params.progress = [](void* user, int32_t done, int32_t all) -> int32_t {
        ++*static_cast<int*>(user);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(all, 7);
        return 0;
    };
    IdpDecodeOutput output{};
    EXPECT_EQ(decoder.PageDecode(&params, &output), -11);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(output.dib, nullptr);
    // Counted progress over a whole decode: once a row.
    calls = 0;
    params.progress = [](void* user, int32_t, int32_t) -> int32_t { return ++*static_cast<int*>(user) > 0; };
    output = IdpDecodeOutput{};
    EXPECT_EQ(decoder.PageDecode(&params, &output), 0);
    EXPECT_EQ(calls, 7);
    std::free(output.dib);
}

TEST_F(Emblem, DamagedFilesNeverCrashTheDecoder)
{
    const std::vector<std::string> originals = {Fixture("palette.icn"), Fixture("small-palette.icn"),
                                                Fixture("rgb.icn")};
    decodertest::RunMutations(originals, 72, decodertest::DecodeDirectly<IcnDecoder>);
}

} // namespace
