// A PNM file opened through ID_Netpbm.zpm into a loaded image and rendered at a requested size
// and depth, against pixels the test computes itself.

#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 21;
constexpr int kHeight = 14;

// The file's red, green and blue at (x, y).
void Colour(int x, int y, int* red, int* green, int* blue)
{
    *red = (x * 12 + y) & 255;
    *green = (y * 18 + 3) & 255;
    *blue = (x * y * 5) & 255;
}

int Grey(int x, int y)
{
    return (x * 11 + y * 7) & 255;
}

// A section's pixel (x, y from the top) as its raw bytes, lowest first.
DWORD RawPixel(HBITMAP bitmap, int x, int y)
{
    DIBSECTION section{};
    if (!GetDibSection(bitmap, &section))
        return 0xFFFFFFFF;
    const BITMAPINFOHEADER& h = section.dsBmih;
    const LONG height = std::abs(h.biHeight);
    const LONG memoryRow = h.biHeight < 0 ? y : height - 1 - y;
    const BYTE* row = static_cast<const BYTE*>(section.dsBits) + DibStride(h.biWidth, h.biBitCount) * memoryRow;
    const int bytes = h.biBitCount / 8;
    DWORD value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= DWORD{row[bytes * x + i]} << (8 * i);
    return value;
}

class NetpbmImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_NETPBM_MODULE});
        ASSERT_NE(manager_, nullptr);
        ASSERT_EQ(manager_->ScanFolders(LVX_FAMILY_DECODER), 1);

        std::ofstream colour(files_.file("colour.ppm"), std::ios::binary);
        colour << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        std::ofstream grey(files_.file("grey.pgm"), std::ios::binary);
        grey << "P5\n" << kWidth << " " << kHeight << "\n255\n";
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                int r, g, b;
                Colour(x, y, &r, &g, &b);
                colour << static_cast<char>(r) << static_cast<char>(g) << static_cast<char>(b);
                grey << static_cast<char>(Grey(x, y));
            }
    }

    void Finish(Image& image)
    {
        for (int i = 0; image.HasRenderer() && i < 1000; ++i)
            ASSERT_EQ(image.DecodeStep(4, nullptr), 1);
        ASSERT_TRUE(image.IsComplete());
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
};

TEST_F(NetpbmImage, RendersAPixmapAtItsFullSizeAndAtHalfSize)
{
    Image image(*manager_, files_.file("colour.ppm").c_str());
    ASSERT_EQ(image.Decode(DecodeOptions{}), 1);
    EXPECT_EQ(image.GetPageCount(), 1);
    EXPECT_EQ(image.GetDisplayWidth(-1), kWidth);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int r, g, b;
            Colour(x, y, &r, &g, &b);
            ASSERT_EQ(RawPixel(image.GetPageBitmap(-1), x, y), DWORD(b | g << 8 | r << 16)) << x << "," << y;
        }

    // Banded, precise and fitted into a box half the size: every output pixel is the source
    // pixel at twice its coordinates.
    DecodeOptions half;
    half.preciseScaling = 1;
    half.targetWidth = kWidth / 2;
    half.targetHeight = kHeight / 2;
    ASSERT_EQ(image.StartDecode(half), 1);
    Finish(image);
    const int w = image.GetDisplayWidth(-1);
    const int h = image.GetDisplayHeight(-1);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int r, g, b;
            Colour(x * kWidth / w, y * kHeight / h, &r, &g, &b);
            ASSERT_EQ(RawPixel(image.GetPageBitmap(-1), x, y), DWORD(b | g << 8 | r << 16)) << x << "," << y;
        }
}

TEST_F(NetpbmImage, RendersAtSixteenBitsAndAGreyMapAtEightBits)
{
    Image colour(*manager_, files_.file("colour.ppm").c_str());
    DecodeOptions options;
    options.targetDepth = 16;
    options.dither = 0;
    ASSERT_EQ(colour.StartDecode(options), 1);
    Finish(colour);
    EXPECT_EQ(colour.GetPageDecodedBitsPerPixel(-1), 16);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int r, g, b;
            Colour(x, y, &r, &g, &b);
            ASSERT_EQ(RawPixel(colour.GetPageBitmap(-1), x, y), DWORD((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)))
                << x << "," << y;
        }

    Image grey(*manager_, files_.file("grey.pgm").c_str());
    ASSERT_EQ(grey.StartDecode(DecodeOptions{}), 1);
    Finish(grey);
    EXPECT_EQ(grey.GetPageDecodedBitsPerPixel(-1), 8);
    RGBQUAD colors[256] = {};
    ASSERT_EQ(GetDIBColorTable(grey.GetPageBitmap(-1), 0, 256, colors), 256u);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const RGBQUAD c = colors[RawPixel(grey.GetPageBitmap(-1), x, y)];
            ASSERT_EQ(c.rgbGreen, Grey(x, y)) << x << "," << y;
            ASSERT_EQ(c.rgbRed, Grey(x, y)) << x << "," << y;
        }
}

} // namespace
