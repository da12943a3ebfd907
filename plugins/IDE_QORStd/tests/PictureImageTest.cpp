// PNG and BMP files opened through IDE_QORStd.zpm into the host's loaded image: interlaced rows
// and bottom-up rows land where they belong in the shown bitmap, and a full-depth decode keeps
// 16-bit samples as the page's deep Dib.

#include "DecoderTestSupport.h"

#include "imaging/Dib.h"
#include "plugins/host/Image.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qorstdtest;
using testsupport::RunTool;

class PictureImage : public PlugInTest {
protected:
    // Decodes band by band as the viewer does and compares the shown bitmap with the colours.
    void ExpectShownBandByBand(const std::string& path, const Colours& expected)
    {
        Image image(*manager_, path.c_str());
        ASSERT_EQ(image.StartDecode(DecodeOptions{}), 1);
        for (int i = 0; image.HasRenderer() && i < 1000; ++i)
            ASSERT_EQ(image.DecodeStep(3, nullptr), 1);
        ASSERT_TRUE(image.IsComplete());
        Dib shown;
        ASSERT_TRUE(shown.FromBitmapShared(image.GetPageBitmap(-1), false));
        ASSERT_EQ(shown.GetWidth(), expected.width);
        ASSERT_EQ(shown.GetHeight(), expected.height);
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x) {
                const std::uint16_t* c = expected.samples.data() + 3 * (expected.width * y + x);
                ASSERT_EQ(shown.GetPixel(x, y), DWORD(c[2] | c[1] << 8 | c[0] << 16)) << x << "," << y;
            }
        shown.Free();
    }
};

TEST_F(PictureImage, AnInterlacedPngIsShownWholeAfterTheLastPass)
{
    const std::string made = work_.file("plasma.ppm");
    RunTool({"convert", "-seed", "5", "-size", "37x23", "plasma:", "-colors", "12", "-depth", "8", "ppm:-"}, "", made);
    const std::string png = work_.file("interlaced.png");
    RunTool({"pnmtopng", "-interlace"}, made, png);
    ExpectShownBandByBand(png, ColoursFromPlain(PlainOf({"pngtopnm", png}, "")));
}

TEST_F(PictureImage, ABottomUpRunLengthBmpIsShownTheRightWayUp)
{
    const std::string bmp = work_.file("runs.bmp");
    RunTool({"convert", "-seed", "5", "-size", "37x23", "plasma:", "-colors", "40", "-compress", "RLE", "BMP3:-"}, "",
            bmp);
    // bmptopnm refuses the runs ImageMagick writes for an odd width: ImageMagick reads them.
    ExpectShownBandByBand(bmp, ColoursFromPlain(PlainOf({"convert", bmp, "ppm:-"}, "")));
}

TEST_F(PictureImage, AFullDepthDecodeKeepsSixteenBitSamplesAsTheDeepDib)
{
    const std::string png = work_.file("deep.png");
    RunTool({"convert", "-seed", "5", "-size", "37x23", "plasma:", "-depth", "16", "png:-"}, "", png);
    Image full(*manager_, png.c_str());
    DecodeOptions options;
    options.targetDepth = 64;
    options.decoderRequest = 1;
    ASSERT_EQ(full.Decode(options), 1);
    ASSERT_NE(full.GetPageDib(-1), nullptr);
    EXPECT_EQ(full.GetPageDib(-1)->GetPixelFormat(), PF_RGB48);
    EXPECT_TRUE(full.IsPageDeep(-1));

    Image screen(*manager_, png.c_str());
    ASSERT_EQ(screen.Decode(DecodeOptions{}), 1);
    EXPECT_EQ(screen.GetPageDib(-1), nullptr);
    EXPECT_EQ(screen.GetPageDecodedBitsPerPixel(-1), 24);
}

} // namespace
