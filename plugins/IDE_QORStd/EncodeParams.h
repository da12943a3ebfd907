#pragma once
// The encode-parameters blocks of the standard picture plug-in's encoders. Each begins with
// the family's common head {size of the block, flags}; the host stores a block as it is and
// hands it back only while its size equals the default's, so a field is never moved or
// reused, only appended. BMP and GIF have no block.

#include "plugins/interface/LumvexPlugIn.h"

#include <cstdint>

// A format's code as the format records keep it: the characters in memory order, the rest
// zero.
constexpr std::uint32_t EncoderFormatCode(const char* text)
{
    std::uint32_t code = 0;
    for (int i = 0; i < 4 && text[i]; ++i)
        code |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i])) << (8 * i);
    return code;
}

constexpr std::uint32_t kJpegCode = EncoderFormatCode("JPG");
constexpr std::uint32_t kPngCode = EncoderFormatCode("PNG");
constexpr std::uint32_t kTiffCode = EncoderFormatCode("TIFF");
constexpr std::uint32_t kBmpCode = EncoderFormatCode("BMP");
constexpr std::uint32_t kGifCode = EncoderFormatCode("GIF");

enum JpegSubsampling : std::int32_t {
    kJpegSubsample420 = 0, // chroma halved both ways
    kJpegSubsample422 = 1, // chroma halved across
    kJpegSubsample444 = 2, // full chroma
};

struct JpegEncodeParams {
    IepParamsHead head;
    std::int32_t quality;     // 1 .. 100 (85)
    std::int32_t progressive; // 0 baseline, 1 progressive (0)
    std::int32_t subsampling; // JpegSubsampling (kJpegSubsample420)
};

struct PngEncodeParams {
    IepParamsHead head;
    std::int32_t interlace;   // 0 none, 1 Adam7 (0)
    std::int32_t compression; // zlib level 0 .. 9 (6)
};

enum TiffCompression : std::int32_t {
    kTiffNone = 0,
    kTiffLzw = 1,
    kTiffDeflate = 2,
    kTiffPackBits = 3,
    kTiffJpeg = 4,    // 8-bit grey and 24-bit colour pages only
    kTiffCcittG4 = 5, // 1-bit pages only
};

struct TiffEncodeParams {
    IepParamsHead head;
    std::int32_t compression; // TiffCompression (kTiffLzw)
    std::int32_t jpegQuality; // 1 .. 100 for kTiffJpeg (85)
};

static_assert(sizeof(JpegEncodeParams) == 20);
static_assert(sizeof(PngEncodeParams) == 16);
static_assert(sizeof(TiffEncodeParams) == 16);
