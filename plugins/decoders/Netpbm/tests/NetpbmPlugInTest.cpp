// ID_Netpbm.zpm loaded by the plug-in manager, reading files that the netpbm tools make.

#include "plugins/decoders/testing/PnmTestSupport.h"

#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>


namespace {

namespace fs = std::filesystem;
using namespace pnmtest;

using testsupport::ReadFile;
using testsupport::RunTool;

class NetpbmPlugIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_NETPBM_MODULE});
        ASSERT_NE(manager_, nullptr);
        ASSERT_EQ(manager_->ScanFolders(LVX_FAMILY_DECODER), 1);
        Table<ID_PlugIn> decoders;
        manager_->GetDecoders(decoders);
        decoder_ = decoders[0];
    }

    void TearDown() override { manager_.reset(); }

    // Opens the picture through the manager's choice of decoder and decodes it both ways.
    void DecodeBothWays(const std::string& name, const std::string& bytes, Page* whole, Page* byRows)
    {
        MemoryPicture picture(name, bytes);
        LvxImageHandle image = nullptr;
        ID_PlugIn* chosen = manager_->OpenWithDecoder(&picture.record, nullptr, &image, 1);
        ASSERT_EQ(chosen, decoder_) << name;
        DecoderCalls calls{
            [&](const IdpDecodeParams* p, IdpDecodeOutput* o) { return chosen->PageDecode(image, p, o); },
            [&](const IdpDecodeParams* p, IdpDecodeStartInfo* i) { return chosen->PageDecodeStart(image, p, i); },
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

TEST_F(NetpbmPlugIn, DescribesItselfWithThreeFormats)
{
    const PlugInInfoRecord* info = decoder_->GetInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->description, "PNM 图像导入库");
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    ASSERT_EQ(count, 3);
    const char* names[] = {"PBM", "PGM", "PPM"};
    const uint32_t colours[] = {0x6E8080, 0x8CA0A0, 0x40C4D8};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(formats[i].shortName, names[i]);
        EXPECT_STREQ(formats[i].extensions, names[i]);
        EXPECT_EQ(formats[i].extensions[4], '\0');
        EXPECT_EQ(formats[i].colour, colours[i]);
        EXPECT_EQ(formats[i].formatNumber, static_cast<uint32_t>(i + 1));
        EXPECT_EQ(std::memcmp(&formats[i].formatCode, names[i], 4), 0);
    }
    EXPECT_STREQ(formats[1].longName, "Portable Graymap");
    // Help: type 2 takes a format index; other types are refused.
    EXPECT_EQ(decoder_->Help(nullptr, 1, 0), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 2, 1), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 2, 3), -4);
    EXPECT_EQ(decoder_->Help(nullptr, 3, 0), -3);
}

TEST_F(NetpbmPlugIn, DecodesWhatTheNetpbmToolsWriteRawAndPlainPixelExact)
{
    struct Case {
        const char* name;
        std::vector<std::string> make;
        const char* depth; // a maximum value to convert to, or null
    };
    const Case cases[] = {
        {"gray7x3.pbm", {"pbmmake", "-gray", "7", "3"}, nullptr},
        {"gray1x5.pbm", {"pbmmake", "-gray", "1", "5"}, nullptr},
        {"gray33x2.pbm", {"pbmmake", "-gray", "33", "2"}, nullptr},
        {"black8x1.pbm", {"pbmmake", "-black", "8", "1"}, nullptr},
        {"ramp13x5.pgm", {"pgmramp", "-lr", "13", "5"}, nullptr},
        {"diag1x4.pgm", {"pgmramp", "-diagonal", "1", "4"}, nullptr},
        {"rect6x7.pgm", {"pgmramp", "-rectangle", "6", "7"}, "15"},
        {"deep5x3.pgm", {"pgmramp", "-lr", "5", "3"}, "1000"},
        {"gingham9x5.ppm", {"ppmpat", "-gingham2", "-color=rgb:ff/20/00,rgb:00/80/ff", "9", "5"}, nullptr},
        {"gingham1x3.ppm", {"ppmpat", "-gingham2", "-color=rgb:ff/20/00,rgb:00/80/ff", "1", "3"}, nullptr},
        {"camo11x6.ppm", {"ppmpat", "-camo", "-randomseed=7", "11", "6"}, nullptr},
        {"deep3x2.ppm", {"ppmpat", "-gingham3", "-color=rgb:ff/20/00,rgb:00/80/ff,rgb:12/34/56", "3", "2"}, "65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string made = work_.file(std::string("made-") + c.name);
        std::string raw = work_.file(c.name);
        RunTool(c.make, "", made);
        if (c.depth)
            RunTool({"pnmdepth", c.depth}, made, raw);
        else
            fs::copy_file(made, raw, fs::copy_options::overwrite_existing);
        std::string plain = RunTool({"pnmtoplainpnm"}, raw, work_.file(std::string("plain-") + c.name));
        Plain expected = ReadPlain(plain);
        ASSERT_GT(expected.kind, 0);
        for (const std::string& bytes : {ReadFile(raw), plain}) {
            Page whole, byRows;
            DecodeBothWays(raw, bytes, &whole, &byRows);
            EXPECT_EQ(Compare(whole, expected), "") << bytes.substr(0, 2) << " at once";
            EXPECT_EQ(Compare(byRows, expected), "") << bytes.substr(0, 2) << " by rows";
            EXPECT_EQ(whole.rows, byRows.rows);
            EXPECT_EQ(whole.palette, byRows.palette);
        }
    }
}

TEST_F(NetpbmPlugIn, PalettesAreWhiteBlackAndAGreyRamp)
{
    Page whole, byRows;
    DecodeBothWays("/p/a.pbm", "P1 1 1 1", &whole, &byRows);
    EXPECT_EQ(whole.palette, (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, 0, 0}));
    DecodeBothWays("/p/a.pgm", "P2 1 1 255 7 ", &whole, &byRows);
    ASSERT_EQ(whole.palette.size(), 1024u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(whole.palette[4 * i + 1], i);
    EXPECT_EQ(whole.Sample(0, 0, 0), 7u);
}

TEST_F(NetpbmPlugIn, AFileThatIsNoAnymapIsOpenedByNoClass)
{
    MemoryPicture picture("/p/seven.ppm", "P7\nWIDTH 1\n");
    LvxImageHandle image = reinterpret_cast<LvxImageHandle>(1);
    EXPECT_EQ(decoder_->OpenImage(&picture.record, &image), -6);
    EXPECT_EQ(image, nullptr);
}

} // namespace
