#include "plugins/decoders/testing/DecoderPlugInTest.h"

#include "platform/ui/DeviceContext.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/TestPlugInManager.h"

#include <cstdlib>
#include <vector>

namespace decodertest {

namespace {

// A page bitmap of 1, 4 or 8 bits (with its colour table), 24 or 32 bits as red, green and blue
// bytes, top row first.
std::vector<std::uint8_t> BitmapRgb(HBITMAP bitmap)
{
    DIBSECTION section{};
    if (!GetDibSection(bitmap, &section))
        return {};
    const BITMAPINFOHEADER& h = section.dsBmih;
    const LONG height = std::abs(h.biHeight);
    RGBQUAD colours[256] = {};
    const int bits = h.biBitCount;
    if (bits <= 8)
        GetDIBColorTable(bitmap, 0, 256, colours);
    std::vector<std::uint8_t> rgb;
    for (LONG y = 0; y < height; ++y) {
        const LONG memoryRow = h.biHeight < 0 ? y : height - 1 - y;
        const BYTE* row = static_cast<const BYTE*>(section.dsBits) + DibStride(h.biWidth, h.biBitCount) * memoryRow;
        for (LONG x = 0; x < h.biWidth; ++x) {
            if (bits <= 8) {
                const int perByte = 8 / bits;
                const int index = row[x / perByte] >> (8 - bits * (x % perByte + 1)) & ((1 << bits) - 1);
                const RGBQUAD& c = colours[index];
                rgb.insert(rgb.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
            } else {
                const BYTE* p = row + x * (h.biBitCount / 8);
                rgb.insert(rgb.end(), {p[2], p[1], p[0]});
            }
        }
    }
    return rgb;
}

std::string FirstDifference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want)
{
    if (got.size() != want.size())
        return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(got[i]) + " != " + std::to_string(want[i]);
    return "";
}

} // namespace

pnmtest::DecoderCalls CallsOf(IdpDecoder& decoder)
{
    return pnmtest::DecoderCalls{
        [&](const IdpDecodeParams* p, IdpDecodeOutput* o) { return decoder.PageDecode(p, o); },
        [&](const IdpDecodeParams* p, IdpDecodeStartInfo* i) { return decoder.PageDecodeStart(p, i); },
        [&](IdpDecodeStep* s) { return decoder.PageDecodeStep(s); }, [&]() { return decoder.PageDecodeStop(); }};
}

void DecoderPlugInTest::SetUp()
{
    manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {module_});
    ASSERT_NE(manager_, nullptr);
    ASSERT_EQ(manager_->ScanFolders(LVX_FAMILY_DECODER), 1);
    Table<ID_PlugIn> decoders;
    manager_->GetDecoders(decoders);
    decoder_ = decoders[0];
}

LvxImageHandle DecoderPlugInTest::Open(pnmtest::MemoryPicture& picture)
{
    LvxImageHandle image = nullptr;
    ID_PlugIn* chosen = manager_->OpenWithDecoder(&picture.record, nullptr, &image, 1);
    EXPECT_EQ(chosen, decoder_) << picture.name;
    return chosen == decoder_ ? image : nullptr;
}

pnmtest::DecoderCalls DecoderPlugInTest::CallsOf(LvxImageHandle image)
{
    ID_PlugIn* decoder = decoder_;
    return pnmtest::DecoderCalls{
        [=](const IdpDecodeParams* p, IdpDecodeOutput* o) { return decoder->PageDecode(image, p, o); },
        [=](const IdpDecodeParams* p, IdpDecodeStartInfo* i) { return decoder->PageDecodeStart(image, p, i); },
        [=](IdpDecodeStep* s) { return decoder->PageDecodeStep(image, s); },
        [=]() { return decoder->PageDecodeStop(image); }};
}

void DecoderPlugInTest::DecodeBothWays(const std::string& name, const std::string& bytes, pnmtest::Page* whole,
                                       pnmtest::Page* byRows, int32_t afterEnd)
{
    pnmtest::MemoryPicture picture(name, bytes);
    LvxImageHandle image = Open(picture);
    ASSERT_NE(image, nullptr) << name;
    *whole = pnmtest::DecodeWhole(CallsOf(image));
    *byRows = pnmtest::DecodeByRows(CallsOf(image), afterEnd);
    EXPECT_EQ(decoder_->CloseImage(image), 0);
}

int32_t DecoderPlugInTest::OpenResult(const std::string& name, const std::string& bytes)
{
    pnmtest::MemoryPicture picture(name, bytes);
    LvxImageHandle image = nullptr;
    const int32_t result = decoder_->OpenImage(&picture.record, &image);
    if (image)
        decoder_->CloseImage(image);
    return result;
}

void DecoderPlugInTest::ExpectLoadedImage(const std::string& path, const pnmtest::Page& page)
{
    SCOPED_TRACE(path);
    Image whole(*manager_, path.c_str());
    ASSERT_EQ(whole.Decode(DecodeOptions{}), 1);
    EXPECT_EQ(whole.GetDisplayWidth(-1), page.width);
    EXPECT_EQ(whole.GetDisplayHeight(-1), page.height);
    EXPECT_EQ(FirstDifference(BitmapRgb(whole.GetPageBitmap(-1)), page.Rgb()), "") << "at once";
    Image bands(*manager_, path.c_str());
    ASSERT_EQ(bands.StartDecode(DecodeOptions{}), 1);
    for (int i = 0; bands.HasRenderer() && i < 1000000; ++i)
        ASSERT_EQ(bands.DecodeStep(4, nullptr), 1);
    ASSERT_TRUE(bands.IsComplete());
    EXPECT_EQ(FirstDifference(BitmapRgb(bands.GetPageBitmap(-1)), page.Rgb()), "") << "band by band";
}

} // namespace decodertest
