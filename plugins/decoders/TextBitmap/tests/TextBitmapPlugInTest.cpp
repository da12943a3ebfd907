// ID_TextBitmap.zpm loaded by the plug-in manager, reading X bitmaps and pixmaps that netpbm and
// ImageMagick write, against the pictures those tools read.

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

class TextBitmapPlugIn : public decodertest::DecoderPlugInTest {
protected:
    TextBitmapPlugIn() : DecoderPlugInTest(LUMVEX_DECODER_MODULE) {}

    // The picture a tool wrote (its path) decoded both ways against the anymap it was made from.
    void ExpectSamePixels(const std::string& written, const std::string& source, int bits)
    {
        SCOPED_TRACE(written);
        const Plain expected = ReadPlain(RunTool({"pnmtoplainpnm"}, source, written + ".plain"));
        ASSERT_GT(expected.kind, 0);
        Page whole, byRows;
        DecodeBothWays(written, ReadFile(written), &whole, &byRows);
        EXPECT_EQ(CompareRgb(whole, expected), "");
        EXPECT_EQ(CompareRgb(byRows, expected), "");
        EXPECT_EQ(whole.bits, bits);
        EXPECT_EQ(whole.rows, byRows.rows);
        ExpectLoadedImage(written, whole);
    }
};

TEST_F(TextBitmapPlugIn, DescribesItselfWithTwoFormats)
{
    const PlugInInfoRecord* info = decoder_->GetInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->description, "XBM/XPM 图档导入链接库");
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(formats[0].longName, "X Bitmap");
    EXPECT_STREQ(formats[1].longName, "X Pixmap");
    EXPECT_STREQ(formats[0].extensions, "XBM");
    EXPECT_STREQ(formats[1].defaultExtension, "XPM");
    EXPECT_EQ(formats[0].colour, 0xB1B1B1u);
    EXPECT_EQ(formats[1].colour, 0xF0C8E6u);
    EXPECT_EQ(formats[0].formatNumber, 1u);
    EXPECT_EQ(formats[1].formatNumber, 2u);
    EXPECT_EQ(std::memcmp(&formats[1].formatCode, "XPM", 4), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 1, 0), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 2, 0), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 2, 1), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 2, 2), -3);
    EXPECT_EQ(decoder_->Help(nullptr, 3, 0), -3);
}

TEST_F(TextBitmapPlugIn, DecodesWhatNetpbmAndImageMagickWrite)
{
    const std::string bitmap = work_.file("plasma.pbm");
    RunTool({"convert", "-seed", "5", "-size", "37x9", "plasma:", "-monochrome", "pbm:-"}, "", bitmap);
    RunTool({"pbmtoxbm"}, bitmap, work_.file("netpbm.xbm"));
    ExpectSamePixels(work_.file("netpbm.xbm"), bitmap, 1);
    RunTool({"convert", bitmap, "xbm:-"}, "", work_.file("magick.xbm"));
    ExpectSamePixels(work_.file("magick.xbm"), bitmap, 1);
    const std::string gray = work_.file("gray.pbm");
    RunTool({"pbmmake", "-gray", "17", "3"}, "", gray);
    RunTool({"pbmtoxbm"}, gray, work_.file("gray.xbm"));
    ExpectSamePixels(work_.file("gray.xbm"), gray, 1);

    // One and two characters a pixel; names and hexadecimal values.
    const std::string few = work_.file("gingham.ppm");
    RunTool({"ppmpat", "-gingham2", "-color=rgb:ff/20/00,rgb:00/80/ff", "9", "5"}, "", few);
    const std::string many = work_.file("plasma.ppm");
    RunTool({"convert", "-seed", "5", "-size", "23x11", "plasma:", "-colors", "200", "-depth", "8", "ppm:-"}, "",
            many);
    const std::string named = work_.file("named.ppm");
    RunTool({"convert", "-size", "6x2", "xc:white", "-fill", "red", "-draw", "point 1,0", "-fill", "navy", "-draw",
             "point 2,1", "ppm:-"},
            "", named);
    for (const std::string& source : {few, many, named}) {
        RunTool({"ppmtoxpm"}, source, source + ".netpbm.xpm");
        ExpectSamePixels(source + ".netpbm.xpm", source, 24);
        RunTool({"convert", source, "xpm:-"}, "", source + ".magick.xpm");
        ExpectSamePixels(source + ".magick.xpm", source, 24);
    }
}

TEST_F(TextBitmapPlugIn, WhatIsNoBitmapOrPixmapIsOpenedByNoClass)
{
    EXPECT_EQ(OpenResult("/p/a.xbm", "#define a_width 8\n#define a_height 1\nstatic char a[] = { 0x01 };"), 0);
    EXPECT_EQ(OpenResult("/p/a.xpm", "/* XPM */ { \"1 1 1 1\", \"a c red\", \"a\" };"), 0);
    EXPECT_EQ(OpenResult("/p/a.xbm", "#define a_width 0\n#define a_height 1\n"), -6);
    EXPECT_EQ(OpenResult("/p/a.xpm", "/* XPM */ { \"1 1 512 1\" };"), -6);
    EXPECT_EQ(OpenResult("/p/a.xpm", "P1 1 1 0"), -6);
}

} // namespace
