// IDE_QORStd.zpm loaded by the plug-in manager, decoding JPEG files that cjpeg writes exactly as
// djpeg does, and the JPEG decoder class fed damaged files.

#include "DecoderTestSupport.h"
#include "plugins/decoders/testing/PnmTestSupport.h"
#include "plugins/IDE_QORStd/JpegDecoder.h"

#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace jpeg_decoder_test {

namespace {

namespace fs = std::filesystem;
using namespace pnmtest;

using testsupport::ReadFile;
using testsupport::RunTool;

// Compares the pixels only: the shared comparison also wants the anymap decoder's row padding,
// which this plug-in's rows do not promise.
std::string ComparePixels(Page page, const Plain& plain)
{
    if (page.bits <= 0 || page.width <= 0)
        return "no page (result " + std::to_string(page.result) + ")";
    const std::size_t used = (static_cast<std::size_t>(page.width) * page.bits + 7) / 8;
    for (int y = 0; y < page.height; ++y)
        std::memset(page.rows.data() + y * page.stride + used, 255, page.stride - used);
    return Compare(page, plain);
}

// A picture made by the netpbm tools, then written as JPEG by cjpeg with the given options.
struct JpegCase {
    const char* name;
    std::vector<std::string> make;
    std::vector<std::string> cjpeg;
};

const JpegCase kCases[] = {
    {"poles37x23.jpg", {"ppmpat", "-poles", "-randomseed=7", "37", "23"}, {"cjpeg", "-quality", "90"}},
    {"poles37x23p.jpg", {"ppmpat", "-poles", "-randomseed=7", "37", "23"}, {"cjpeg", "-progressive"}},
    {"ramp64x40g.jpg", {"pgmramp", "-diagonal", "64", "40"}, {"cjpeg", "-grayscale"}},
    {"ramp9x70gp.jpg", {"pgmramp", "-lr", "9", "70"}, {"cjpeg", "-progressive"}},
    {"gingham1x1.jpg", {"ppmpat", "-gingham2", "-color=rgb:ff/20/00,rgb:00/80/ff", "1", "1"}, {"cjpeg"}},
    {"poles300x17.jpg", {"ppmpat", "-poles", "-randomseed=3", "300", "17"}, {"cjpeg", "-sample", "1x1", "-restart", "2"}},
    // Inks (Adobe's inverted CMYK), which djpeg turns into colour as the decoder does.
    {"poles37x23cmyk.jpg", {"ppmpat", "-poles", "-randomseed=5", "37", "23"}, {"convert", "ppm:-", "-colorspace", "CMYK", "jpg:-"}},
};

class QorStdPlugIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_NE(manager_, nullptr);
        ASSERT_EQ(manager_->ScanFolders(LVX_FAMILY_DECODER), 1);
        Table<ID_PlugIn> decoders;
        manager_->GetDecoders(decoders);
        decoder_ = decoders[0];
    }

    void TearDown() override { manager_.reset(); }

    // The JPEG file of a case, and djpeg's decoding of it (with its options) as a plain anymap.
    std::string MakeJpeg(const JpegCase& c)
    {
        std::string made = work_.file(std::string("made-") + c.name + ".pnm");
        RunTool(c.make, "", made);
        std::string jpeg = work_.file(c.name);
        RunTool(c.cjpeg, made, jpeg);
        return jpeg;
    }

    Plain Djpeg(const std::string& jpeg, std::vector<std::string> options)
    {
        options.insert(options.begin(), "djpeg");
        options.push_back(jpeg);
        std::string raw = work_.file("djpeg.pnm");
        RunTool(options, "", raw);
        return ReadPlain(RunTool({"pnmtoplainpnm"}, raw, work_.file("djpeg-plain.pnm")));
    }

    // Opens the picture through the manager's choice of decoder and decodes it both ways.
    void DecodeBothWays(const std::string& name, const std::string& bytes, Page* whole, Page* byRows,
                        int32_t showWidth = 0, int32_t showHeight = 0)
    {
        MemoryPicture picture(name, bytes);
        LvxImageHandle image = nullptr;
        ID_PlugIn* chosen = manager_->OpenWithDecoder(&picture.record, nullptr, &image, 1);
        ASSERT_EQ(chosen, decoder_) << name;
        auto withSize = [&](const IdpDecodeParams* p) {
            static thread_local IdpDecodeParams sized;
            sized = *p;
            sized.showWidth = showWidth;
            sized.showHeight = showHeight;
            return &sized;
        };
        DecoderCalls calls{
            [&](const IdpDecodeParams* p, IdpDecodeOutput* o) { return chosen->PageDecode(image, withSize(p), o); },
            [&](const IdpDecodeParams* p, IdpDecodeStartInfo* i) {
                return chosen->PageDecodeStart(image, withSize(p), i);
            },
            [&](IdpDecodeStep* s) { return chosen->PageDecodeStep(image, s); },
            [&]() { return chosen->PageDecodeStop(image); }};
        *whole = DecodeWhole(calls);
        *byRows = DecodeByRows(calls);
        EXPECT_EQ(chosen->CloseImage(image), 0);
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir work_;
    std::unique_ptr<PlugInManager> manager_;
    ID_PlugIn* decoder_ = nullptr;
};

TEST_F(QorStdPlugIn, DescribesItsFormats)
{
    const PlugInInfoRecord* info = decoder_->GetInfo();
    ASSERT_NE(info, nullptr);
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    ASSERT_GE(count, 1);
    EXPECT_STREQ(formats[0].shortName, "JPG");
    EXPECT_EQ(std::memcmp(&formats[0].formatCode, "JPG", 4), 0);
    EXPECT_STREQ(formats[0].extensions, "JPG");
    EXPECT_STREQ(formats[0].extensions + 4, "JPEG");
    EXPECT_EQ(decoder_->Help(nullptr, 2, count), -4);
    EXPECT_EQ(decoder_->Help(nullptr, 3, 0), -3);
}

TEST_F(QorStdPlugIn, DecodesBaselineAndProgressiveJpegAsDjpegDoes)
{
    for (const JpegCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string jpeg = MakeJpeg(c);
        Plain expected = Djpeg(jpeg, {"-pnm"});
        ASSERT_GT(expected.kind, 0);
        Page whole, byRows;
        DecodeBothWays(jpeg, ReadFile(jpeg), &whole, &byRows);
        EXPECT_EQ(whole.result, 0);
        EXPECT_EQ(ComparePixels(whole, expected), "") << "at once";
        EXPECT_EQ(ComparePixels(byRows, expected), "") << "by rows";
        EXPECT_EQ(whole.rows, byRows.rows);
        EXPECT_EQ(whole.palette, byRows.palette);
    }
}

TEST_F(QorStdPlugIn, APageShownSmallerIsScaledInTheTransformAsDjpegScales)
{
    const JpegCase& baseline = kCases[0];
    const JpegCase& progressive = kCases[1];
    const JpegCase& grey = kCases[2];
    struct Scaled {
        const JpegCase* source;
        int32_t showWidth, showHeight;
        const char* scale;
    };
    // Shown sizes: exactly half, a little under a quarter, an eighth (rounded up), and a side
    // that keeps the larger scale.
    const Scaled cases[] = {
        {&baseline, 19, 12, "1/2"},  {&progressive, 9, 5, "1/4"}, {&progressive, 5, 3, "1/8"},
        {&grey, 8, 5, "1/8"},        {&grey, 8, 6, "1/4"},        {&baseline, 37, 1, "1/1"},
    };
    for (const Scaled& c : cases) {
        SCOPED_TRACE(std::string(c.source->name) + " " + c.scale);
        std::string jpeg = MakeJpeg(*c.source);
        Plain expected = Djpeg(jpeg, {"-scale", c.scale, "-pnm"});
        Page whole, byRows;
        DecodeBothWays(jpeg, ReadFile(jpeg), &whole, &byRows, c.showWidth, c.showHeight);
        EXPECT_EQ(ComparePixels(whole, expected), "");
        EXPECT_EQ(ComparePixels(byRows, expected), "");
    }
}

TEST_F(QorStdPlugIn, TheProgressCallbackSeesEveryRowAndCanStopTheDecode)
{
    std::string jpeg = MakeJpeg(kCases[0]);
    qorstdtest::CheckProgressAndStop(decoder_, jpeg, ReadFile(jpeg), 23);
}

TEST_F(QorStdPlugIn, InformationAndPagesOfAJpeg)
{
    std::string jpeg = MakeJpeg(kCases[2]);
    MemoryPicture picture(jpeg, ReadFile(jpeg));
    LvxImageHandle image = nullptr;
    ASSERT_EQ(decoder_->OpenImage(&picture.record, &image), 0);
    IdpImageInfo info{};
    ASSERT_EQ(decoder_->GetImageInfo(image, &info), 0);
    EXPECT_EQ(std::memcmp(&info.formatCode, "JPG", 4), 0);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 40);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.bitsPerChannel, 8);
    EXPECT_EQ(info.pageCount, 1);
    IdpPageInfo page{};
    EXPECT_EQ(decoder_->GetPageInfo(image, 1, &page), -9);
    EXPECT_EQ(decoder_->GetPageInfo(image, 0, &page), 0);
    EXPECT_EQ(page.width, 64);
    EXPECT_EQ(page.frameDelay, 0);
    IdpDecodeParams params{};
    params.page = 1;
    IdpDecodeOutput output{};
    EXPECT_EQ(decoder_->PageDecode(image, &params, &output), -9);
    EXPECT_EQ(output.dib, nullptr);
    EXPECT_EQ(decoder_->CloseImage(image), 0);
}

TEST_F(QorStdPlugIn, DataThatIsNoPictureItKnowsIsRefused)
{
    for (const char* bytes : {"", "\xFF\xD8", "GIF89a", "\xFF\xD9\xFF\xD8"}) {
        MemoryPicture picture("/p/not.jpg", bytes);
        LvxImageHandle image = reinterpret_cast<LvxImageHandle>(1);
        EXPECT_EQ(decoder_->OpenImage(&picture.record, &image), -6);
        EXPECT_EQ(image, nullptr);
    }
}

// A band-by-band decode given a bitmap's own rows (bottom-up, as the host's are) for a page of
// the shown size: the decoder writes there only when its rows are just that size and colour,
// hands out pointers into them, and the picture is the one it gives without the offer. Otherwise
// the bitmap is not touched and its own rows come as before.
TEST_F(QorStdPlugIn, RowsOfferedByTheHostAreWrittenInPlaceOnlyWhenTheyFit)
{
    struct Offer {
        int jpeg;
        int32_t showWidth, showHeight;
        bool taken;
    };
    const Offer offers[] = {
        {0, 37, 23, true},  // baseline colour at full size
        {1, 37, 23, true},  // progressive
        {0, 19, 12, true},  // shown at half: libjpeg's rows are already that size
        {0, 30, 19, false}, // a size the transform cannot give: the rows come full size
        {2, 64, 40, false}, // grey
        {6, 37, 23, false}, // inks, converted row by row
    };
    for (const Offer& o : offers) {
        const JpegCase& c = kCases[o.jpeg];
        SCOPED_TRACE(std::string(c.name) + " shown " + std::to_string(o.showWidth) + "x" +
                     std::to_string(o.showHeight));
        const std::string jpeg = MakeJpeg(c);
        Page whole, plain;
        DecodeBothWays(jpeg, ReadFile(jpeg), &whole, &plain, o.showWidth, o.showHeight);
        ASSERT_EQ(plain.result, 0);
        MemoryPicture picture(jpeg, ReadFile(jpeg));
        LvxImageHandle image = nullptr;
        ASSERT_EQ(decoder_->OpenImage(&picture.record, &image), 0);
        const std::size_t stride = (static_cast<std::size_t>(o.showWidth) * 3 + 3) / 4 * 4;
        std::vector<std::uint8_t> bitmap(stride * static_cast<std::size_t>(o.showHeight), 0xA5);
        IdpDecodeParams params{};
        params.showWidth = o.showWidth;
        params.showHeight = o.showHeight;
        params.flags = LVX_IDP_HOST_ROWS;
        params.hostRows = bitmap.data() + stride * static_cast<std::size_t>(o.showHeight - 1); // the top row
        params.hostStride = -static_cast<int32_t>(stride);
        IdpDecodeStartInfo start{};
        ASSERT_EQ(decoder_->PageDecodeStart(image, &params, &start), 0);
        ASSERT_EQ(start.width, plain.width);
        ASSERT_EQ(start.height, plain.height);
        int inPlace = 0;
        std::vector<std::uint8_t> delivered;
        const std::size_t rowBytes = static_cast<std::size_t>(start.width) * start.bitsPerPixel / 8;
        for (int32_t y = 0; y < start.height; ++y) {
            IdpDecodeStep step{};
            ASSERT_EQ(decoder_->PageDecodeStep(image, &step), 0);
            ASSERT_EQ(step.band.top, y);
            inPlace += step.pixels == params.hostRows + params.hostStride * y;
            delivered.insert(delivered.end(), step.pixels, step.pixels + rowBytes);
        }
        EXPECT_EQ(decoder_->PageDecodeStop(image), 0);
        EXPECT_EQ(decoder_->CloseImage(image), 0);
        std::vector<std::uint8_t> expected, written;
        for (int32_t y = 0; y < plain.height; ++y)
            expected.insert(expected.end(), plain.Row(y), plain.Row(y) + rowBytes);
        for (int32_t y = 0; y < o.showHeight; ++y) {
            const std::uint8_t* row = params.hostRows + params.hostStride * y;
            written.insert(written.end(), row, row + static_cast<std::size_t>(o.showWidth) * 3);
        }
        EXPECT_EQ(delivered, expected) << "the rows handed out";
        EXPECT_EQ(inPlace, o.taken ? start.height : 0);
        if (o.taken)
            EXPECT_EQ(written, expected) << "the bitmap holds the picture";
        else
            EXPECT_EQ(written, std::vector<std::uint8_t>(written.size(), 0xA5)) << "the bitmap is not touched";
    }
}

// Decodes a file with the class directly, both ways; only the result matters.
int32_t DecodeDirectly(const std::string& bytes)
{
    MemoryPicture picture("/p/damaged.jpg", bytes);
    JpegDecoder decoder(picture.record);
    IdpImageInfo info{};
    int32_t result = decoder.GetImageInfo(&info);
    // A damaged size may be honest and huge: decoding it is right but slow, so it stops here.
    if (result != 0 || static_cast<int64_t>(info.width) * info.height > (1 << 20))
        return result;
    IdpDecodeParams params{};
    IdpDecodeOutput output{};
    result = decoder.PageDecode(&params, &output);
    std::free(output.dib);
    IdpDecodeStartInfo start{};
    params.showWidth = 1;
    params.showHeight = 1;
    if (decoder.PageDecodeStart(&params, &start) == 0) {
        IdpDecodeStep step{};
        for (int i = 0; i < start.height && decoder.PageDecodeStep(&step) == 0; ++i)
            step = IdpDecodeStep{};
        decoder.PageDecodeStop();
    }
    return result;
}

TEST_F(QorStdPlugIn, DamagedJpegFilesGiveAnErrorOrAPictureNeverACrash)
{
    std::vector<std::string> originals;
    for (int index : {0, 1, 2, 5})
        originals.push_back(ReadFile(MakeJpeg(kCases[index])));
    std::mt19937 random(20261214);
    int failed = 0;
    for (int n = 0; n < 400; ++n) {
        std::string bytes = originals[n % originals.size()];
        switch (random() % 3) {
        case 0: // a few bytes changed
            for (int k = 1 + random() % 4; k > 0; --k)
                bytes[random() % bytes.size()] = static_cast<char>(random());
            break;
        case 1: // cut short
            bytes.resize(random() % bytes.size());
            break;
        default: // a header byte changed, where the sizes and tables are
            bytes[random() % std::min<std::size_t>(bytes.size(), 700)] = static_cast<char>(random());
            break;
        }
        int32_t result = DecodeDirectly(bytes);
        EXPECT_TRUE(result == 0 || result == -5 || result == -6 || result == -7 || result == -10) << n;
        failed += result != 0;
    }
    EXPECT_GT(failed, 0);
}

} // namespace

} // namespace jpeg_decoder_test
