#pragma once
// What the GIF, TIFF and WebP tests share: the plug-in loaded through the manager, a decoded
// page and a netpbm file taken apart into the same form, their comparison, and the damaged
// files' decoding for the mutation runs.

#include "PnmTestSupport.h"

#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qorstd {

// Pixels as red, green, blue and alpha samples of up to 16 bits.
struct Pixels {
    int32_t result = -100;
    int width = 0;
    int height = 0;
    unsigned maxValue = 255;
    bool alpha = false; // the source said what is transparent
    std::vector<unsigned> samples;

    unsigned At(int x, int y, int c) const { return samples[(static_cast<std::size_t>(y) * width + x) * 4 + c]; }
};

// A binary netpbm file (P4, P5, P6 or P7 with grey, grey-alpha, RGB or RGB-alpha tuples).
Pixels ReadNetpbm(const std::string& bytes);
// A packed DIB of 8 (with palette), 16 (deep grey), 24, 32 or 64 (deep colour) bits.
Pixels FromDib(const void* dib, int32_t result);
// Empty when got equals want, each sample of want brought to got's range (the high byte of
// 16 bits, smaller ranges stretched); where want is transparent only the alpha is compared.
// Samples may differ by tolerance.
std::string Diff(const Pixels& got, const Pixels& want, unsigned tolerance = 0);
// The top-left part of a picture.
Pixels Crop(const Pixels& pixels, int width, int height);

// IDE_QORStd.zpm found and loaded by the plug-in manager.
class PlugInTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a tool that writes its own files.
    void Run(const std::vector<std::string>& tool);
    // Writes an animated GIF of five frames of different sizes and places into the work folder
    // and answers its path: the disposal of the first frame and of the others, a transparent
    // colour, local colour maps, frames interlaced ("GIF") or not ("None"); the delays are 70,
    // 250, 0, 0 and 0 ms. ImageMagick takes seconds to write one, so each is made once per run.
    std::string Animation(const std::string& dispose, const std::string& firstDispose = "None",
                          const std::string& interlace = "GIF");
    // Every frame of a GIF as ImageMagick composes it on the screen.
    std::vector<Pixels> Coalesced(const std::string& gif);
    // Runs a tool whose output goes to stdout and answers what it wrote.
    std::string Output(const std::vector<std::string>& tool, const std::string& input = "");

    // Opens the bytes through the manager's choice of decoder (it must be the plug-in).
    LvxImageHandle Open(pnmtest::MemoryPicture& picture);
    // Page of an open picture decoded at once (with the request flags) or row by row.
    Pixels DecodeWhole(LvxImageHandle image, int32_t page, uint32_t flags = 0);
    Pixels DecodeByRows(LvxImageHandle image, int32_t page);
    // Both ways, checked to be equal; the whole-page result.
    Pixels DecodeBoth(LvxImageHandle image, int32_t page);

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir work_;
    std::unique_ptr<PlugInManager> manager_;
    ID_PlugIn* decoder_ = nullptr;
};

// Opens the bytes with the decoder class and decodes up to a few pages at once and one by
// rows, as damaged files are fed (qorstdtest::RunMutations); answers the first failure, or 0.
template <class Decoder> int32_t DecodeDirectly(const std::string& bytes)
{
    pnmtest::MemoryPicture picture("/p/damaged", bytes);
    Decoder decoder(picture.record);
    IdpImageInfo info{};
    int32_t result = decoder.GetImageInfo(&info);
    // A damaged size may be honest and huge: decoding it is right but slow, so it stops here.
    if (result != 0 || static_cast<int64_t>(info.width) * info.height > (1 << 20))
        return result;
    for (int32_t page = 0; page < info.pageCount && page < 3; ++page) {
        IdpPageInfo pageInfo{};
        int32_t r = decoder.GetPageInfo(page, &pageInfo);
        if (r == 0 && static_cast<int64_t>(pageInfo.width) * pageInfo.height > (1 << 20))
            break;
        IdpDecodeParams params{};
        params.page = page;
        params.flags = page == 1 ? 2 : 0;
        IdpDecodeOutput output{};
        if (r == 0)
            r = decoder.PageDecode(&params, &output);
        std::free(output.dib);
        if (result == 0)
            result = r;
    }
    IdpDecodeParams params{};
    IdpDecodeStartInfo start{};
    if (decoder.PageDecodeStart(&params, &start) == 0) {
        IdpDecodeStep step{};
        for (int i = 0; i < start.height / 2 && decoder.PageDecodeStep(&step) == 0; ++i)
            step = IdpDecodeStep{};
        decoder.PageDecodeStop();
    }
    return result;
}

} // namespace qorstd
