// GIF and TIFF pictures opened as the programs open them, through a loaded image: an animation
// decoded page after page with its frame delays, a TIFF page decoded in bands as the viewer does
// and at its own depth, a JPEG page decoded in bands into its bitmap; a JPEG page's EXIF items
// copied with their types and counts.

#include "DecoderTestSupport.h"

#include "plugins/host/Image.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qorstdtest;
using testsupport::ReadFile;
using testsupport::RunTool;

// A loaded image's 24-bit page bitmap as opaque pixels, or nothing.
Pixels FromBitmap(HBITMAP bitmap)
{
    DIBSECTION section{};
    if (!bitmap || !GetDibSection(bitmap, &section) || section.dsBmih.biBitCount != 24)
        return Pixels{};
    const BITMAPINFOHEADER& h = section.dsBmih;
    Pixels pixels;
    pixels.result = 0;
    pixels.width = h.biWidth;
    pixels.height = std::abs(h.biHeight);
    const std::size_t stride = DibStride(h.biWidth, 24);
    for (int y = 0; y < pixels.height; ++y) {
        const int memoryRow = h.biHeight < 0 ? y : pixels.height - 1 - y;
        const auto* row = static_cast<const std::uint8_t*>(section.dsBits) + stride * memoryRow;
        for (int x = 0; x < pixels.width; ++x)
            pixels.samples.insert(pixels.samples.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255u});
    }
    return pixels;
}

using LoadedImage = PlugInTest;

TEST_F(LoadedImage, AnAnimatedGifDecodesEveryFrameWithItsDelay)
{
    const std::string gif = Animation("Background");
    std::vector<Pixels> expected = Coalesced(gif);
    const std::string bytes = ReadFile(gif);
    auto image = Image::ImageFromMemory(*manager_, "anim.gif", bytes.data(), bytes.size());
    EXPECT_EQ(image->GetPageCount(), 5);
    EXPECT_TRUE(image->IsAnimation());
    const DWORD gifCode = 'G' | 'I' << 8 | 'F' << 16;
    EXPECT_EQ(image->GetFormatCode(), gifCode);
    DecodeOptions options;
    options.allPages = 1;
    EXPECT_EQ(image->Decode(options), 1) << "the frames simply run out after the last";
    EXPECT_EQ(image->GetLastResult(), 0);
    const int delays[] = {70, 250, 0, 0, 0};
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        ImagePage* record = image->GetPage(page);
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record->flags & kPageComplete, 0u);
        EXPECT_EQ(record->info.frameDelay, delays[page]);
        // The host shows the colours; where the screen is transparent it shows the screen's
        // background colour, which ImageMagick does not keep.
        Pixels shown = FromBitmap(image->GetPageBitmap(page));
        Pixels want = expected[static_cast<std::size_t>(page)];
        ASSERT_EQ(shown.samples.size(), want.samples.size());
        for (std::size_t p = 0; p < want.samples.size() / 4; ++p)
            if (want.samples[4 * p + 3] == 0)
                std::copy_n(&shown.samples[4 * p], 4, &want.samples[4 * p]);
        want.alpha = false;
        EXPECT_EQ(Diff(shown, want), "");
    }
}

TEST_F(LoadedImage, ATiffPageDecodesInBandsOrAtItsOwnDepth)
{
    const std::string source = work_.file("plasma16.ppm");
    RunTool({"convert", "-seed", "7", "-size", "37x23", "plasma:", "-depth", "16", "ppm:-"}, "", source);
    const std::string tiff = work_.file("deep.tif");
    Run({"convert", source, "-depth", "16", "-compress", "zip", tiff});
    const Pixels samples = ReadNetpbm(ReadFile(source));
    const std::string bytes = ReadFile(tiff);
    auto image = Image::ImageFromMemory(*manager_, "deep.tif", bytes.data(), bytes.size());
    EXPECT_TRUE(image->IsPageDeep(0));
    // The whole page at the decoder's own depth keeps all 16 bits of every sample.
    DecodeOptions options;
    options.decoderRequest = 1;
    ASSERT_EQ(image->Decode(options), 1);
    Dib* dib = image->GetPageDib(0);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->header->biBitCount, 64);
    for (int y = 0; y < samples.height; ++y)
        for (int x = 0; x < samples.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const BYTE* p = dib->bits + std::size_t{dib->GetStride()} * (samples.height - 1 - y) + 8 * x + 2 * c;
                ASSERT_EQ(p[0] | p[1] << 8, static_cast<int>(samples.At(x, y, c))) << x << "," << y << "," << c;
            }
    // Band by band, 10 rows a step, as the viewer decodes: 8-bit colour, as tifftopnm gives it.
    DecodeOptions bands;
    ASSERT_EQ(image->StartDecode(bands), 1);
    for (int steps = 0; !image->IsComplete() && steps < 100; ++steps)
        ASSERT_EQ(image->DecodeStep(10, nullptr), 1);
    EXPECT_TRUE(image->IsComplete());
    EXPECT_EQ(Diff(FromBitmap(image->GetPageBitmap(0)), ReadNetpbm(Output({"tifftopnm", "-quiet", tiff}))), "");
}

// The viewer's road for a colour JPEG: the decoder writes its rows into the page's bitmap where
// they fit it (full size, either way up, or shown at a size the transform gives), each picture
// djpeg's; for rows that do not fit (a size only the host's scaler gives) the output is made
// anew, the same picture either way up.
TEST_F(LoadedImage, AJpegDecodedBandByBandIsDjpegsPictureWhicheverWayUpAndSize)
{
    const std::string source = work_.file("poles.ppm");
    RunTool({"ppmpat", "-poles", "-randomseed=7", "37", "23"}, "", source);
    const std::string jpeg = work_.file("poles.jpg");
    RunTool({"cjpeg", "-quality", "90"}, source, jpeg);
    const std::string bytes = ReadFile(jpeg);
    struct Way {
        int box;
        bool topDown;
        const char* scale; // djpeg's, or null to compare with the way before
    };
    const Way ways[] = {
        {0, false, "1/1"}, {0, true, "1/1"}, {19, false, "1/2"}, {30, false, nullptr}, {30, true, nullptr}};
    Pixels before;
    for (const Way& w : ways) {
        SCOPED_TRACE(std::to_string(w.box) + (w.topDown ? " top-down" : " bottom-up"));
        auto image = Image::ImageFromMemory(*manager_, "poles.jpg", bytes.data(), bytes.size());
        DecodeOptions options;
        options.targetWidth = options.targetHeight = w.box;
        options.topDown = w.topDown;
        ASSERT_EQ(image->StartDecode(options), 1);
        for (int steps = 0; !image->IsComplete() && steps < 100; ++steps)
            ASSERT_EQ(image->DecodeStep(5, nullptr), 1);
        ASSERT_TRUE(image->IsComplete());
        const Pixels bands = FromBitmap(image->GetPageBitmap(0));
        if (w.scale) {
            EXPECT_EQ(Diff(bands, ReadNetpbm(Output({"djpeg", "-scale", w.scale, "-pnm", jpeg}))), "");
            continue;
        }
        EXPECT_EQ(bands.width, 30);
        if (before.width > 0)
            EXPECT_EQ(Diff(bands, before), "");
        before = bands;
    }
}

TEST_F(LoadedImage, APagesMetadataKeepsEachItemsTypeAndCount)
{
    const std::string jpeg = work_.file("camera.jpg");
    Run({"convert", "-size", "8x8", "xc:gray", jpeg});
    Run({"exiftool", "-q", "-overwrite_original", "-Make=Cam", "-ExposureTime=1/60", "-ISO=200", jpeg});
    const std::string bytes = ReadFile(jpeg);
    auto image = Image::ImageFromMemory(*manager_, "camera.jpg", bytes.data(), bytes.size());
    Metadata* metadata = image->GetPageMetadata(0);
    ASSERT_NE(metadata, nullptr);
    struct Want {
        std::uint32_t tag;
        std::uint16_t type;
        std::uint32_t count;
        std::size_t size;
    } wanted[] = {{271, 2, 4, 4}, {33434, 5, 1, 8}, {34855, 3, 1, 2}};
    for (const Want& want : wanted) {
        SCOPED_TRACE(want.tag);
        const MetadataItem* found = nullptr;
        for (int i = 0; i < metadata->GetCount(); ++i)
            if (metadata->GetItem(i)->tag == want.tag)
                found = metadata->GetItem(i);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->type, want.type);
        EXPECT_EQ(found->count, want.count);
        EXPECT_EQ(found->value.size(), want.size);
    }
}

} // namespace
