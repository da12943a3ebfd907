// The segments of JPEG files as the program reads them without decoding: the frame facts a
// printed page carries the file by, and the quality of the quantisation tables a save keeps.
// A quality outside 0 .. 100, or facts said readable that no page can carry, is a finding.
#include "platform/print/JpegPage.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const int quality = EstimateJpegQuality(bytes);
    if (quality < 0 || quality > 100)
        __builtin_trap();
    JpegFacts facts;
    if (ReadJpegFacts(bytes, &facts) &&
        (facts.width <= 0 || facts.height <= 0 || (facts.components != 1 && facts.components != 3)))
        __builtin_trap();
    return 0;
}
