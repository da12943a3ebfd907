#pragma once
// What the plug-in's decoder tests share: the plug-in loaded through the manager; pages decoded
// at once and row by row (band by band) into colours or into pixels with alpha; netpbm files and
// a reference tool's plain output taken apart into the same forms, and their comparison; and the
// damaged-file runs.

#include "plugins/decoders/testing/PnmTestSupport.h"

#include "plugins/decoders/testing/DecoderMutations.h"

#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IdpDecoder;

namespace qorstdtest {

// A page as colours: three samples a pixel (red, green, blue), top row first; 8-bit samples,
// or 16-bit ones for a deep page.
struct Colours {
    int32_t result = -100;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;              // bits per pixel delivered
    std::uint32_t compression = 0; // of a whole-page DIB
    std::uint32_t order = 0;       // of a band-by-band decode
    std::vector<std::uint16_t> samples;
    std::vector<std::uint8_t> rows; // the delivered row bytes, top row first, for equality
};

// A packed DIB of any depth the decoders deliver, in colours.
Colours ColoursFromDib(const void* dib, int32_t result);
// PageDecode with the request flags given.
Colours DecodeWholeToColours(const pnmtest::DecoderCalls& calls, std::uint32_t flags = 0);
// Start, every step (checking the bands: single full-width rows inside the page, counts that
// grow to their total, then -1 after the end), Stop; each row placed where its band says.
Colours DecodeBandsToColours(const pnmtest::DecoderCalls& calls);

// A plain anymap's samples as colours: a bitmap's 1 is black; samples of up to 8 bits are
// scaled to 8 bits exactly, 16-bit ones are kept when keep16, else the test fails.
Colours ColoursFromPlain(const pnmtest::Plain& plain, bool keep16 = false);
// Empty when the samples agree, else the first differences.
std::string CompareColours(const Colours& decoded, const Colours& expected);
// A page decoded at once and band by band: both have the expected colours and the same row
// bytes, and the bands came in the given order.
void ExpectBothWays(const Colours& whole, const Colours& bands, const Colours& expected, std::uint32_t order);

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

// IDE_QORStd.zpm in a private plug-in folder, found and loaded by the manager.
class PlugInTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the bytes through the manager's choice of decoder, which must be the plug-in, and
    // decodes the page at once (with the flags) and band by band.
    void DecodeBothWays(const std::string& name, const std::string& bytes, Colours* whole, Colours* bands,
                        std::uint32_t flags = 0);
    // The plain decoding of a tool's output, read back through pnmtoplainpnm.
    pnmtest::Plain PlainOf(const std::vector<std::string>& tool, const std::string& input);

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
    // Page of an open picture decoded at once or row by row (with the request flags; rows
    // of a deep layout must say so in the start record).
    Pixels DecodeWhole(LvxImageHandle image, int32_t page, uint32_t flags = 0);
    Pixels DecodeByRows(LvxImageHandle image, int32_t page, uint32_t flags = 0);
    // Both ways, checked to be equal; the whole-page result.
    Pixels DecodeBoth(LvxImageHandle image, int32_t page, uint32_t flags = 0);

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir work_;
    std::unique_ptr<PlugInManager> manager_;
    ID_PlugIn* decoder_ = nullptr;
};

// What a progress callback saw during one whole-page decode.
struct Progress {
    int32_t result = -100;
    int calls = 0;
    int lastDone = 0;
    int inAll = 0;      // the rows in all every call gave; -1 when the calls differed
    bool block = false; // the decode left a DIB block
};
// Decodes a page of an open picture at once (with the request flags) with a progress callback
// that asks to stop once stopAt rows are done (0: never), frees the block and answers what the
// callback saw.
Progress DecodeWithProgress(ID_PlugIn* decoder, LvxImageHandle image, int32_t page, int stopAt,
                            std::uint32_t flags = 0);
// Opens the bytes with the decoder and checks page 0's progress: a full decode reports each of
// inAll rows; one stopped after 5 rows answers -11 and leaves no block; the handle decodes again.
void CheckProgressAndStop(ID_PlugIn* decoder, const std::string& name, const std::string& bytes, int inAll);

// The largest single block allocated on any thread while fn runs; -1 in a build without
// AddressSanitizer, whose allocator tells.
long long LargestAllocationDuring(const std::function<void()>& fn);

// The damaged-file runs every decoder plug-in's tests share.
using decodertest::DecodeDirectly;
using decodertest::MutationCount;
using decodertest::RunMutations;

// Decodes bytes with a decoder object directly: information, the whole page, then the page
// band by band; the first failure is the answer.
int32_t DecodeEveryWay(IdpDecoder& decoder);

} // namespace qorstdtest
