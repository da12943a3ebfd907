#pragma once
// What the PNG and BMP decoder tests share: the plug-in loaded through the manager, pages
// decoded at once and band by band into colours, the colours a reference tool decoded, and
// the damaged-file run.

#include "PnmTestSupport.h"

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

// The plug-in in a private plug-in folder, found by the manager.
class QorStdModuleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the bytes through the manager's choice of decoder, which must be the plug-in, and
    // decodes the page at once (with the flags) and band by band.
    void DecodeBothWays(const std::string& name, const std::string& bytes, Colours* whole, Colours* bands,
                        std::uint32_t flags = 0);
    // The plain decoding of a tool's output, read back through pnmtoplainpnm.
    pnmtest::Plain PlainOf(const std::vector<std::string>& tool, const std::string& input);

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir work_;
    std::unique_ptr<PlugInManager> manager_;
    ID_PlugIn* decoder_ = nullptr;
};

// How many damaged files each format's test decodes: a few hundred, or LUMVEX_MUTATIONS.
int MutationCount();
// Damages originals in turn (bytes changed, cut short, header bytes changed) and decodes each
// result; every answer must be a picture or one of the family's error codes for bad data.
// Answers how many failed.
int RunMutations(const std::vector<std::string>& originals, std::size_t headerBytes,
                 const std::function<int32_t(const std::string&)>& decode);

// Decodes bytes with a decoder object directly: information, the whole page, then the page
// band by band; the first failure is the answer.
int32_t DecodeEveryWay(IdpDecoder& decoder);

} // namespace qorstdtest
