#pragma once
// The JPEG composite image of a PSP file, decoded row by row with libjpeg, scaled down by the
// DCT towards the size the host will show: by 1/2, 1/4 or 1/8 when the picture is at least
// that many times as large in both directions. Three-component pictures come as blue, green,
// red; one component as 8-bit grey; CMYK as blue, green, red made from the inks (inverted
// first when the file carries an Adobe marker).
//
// Threads: one thread at a time per object.

#include "plugins/interface/LumvexPlugIn.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace psp {

// The scale denominator (1, 2, 4 or 8) for a picture of that size shown at the wanted size;
// a wanted size of 0 either way decodes at full size.
int JpegScale(std::int64_t width, std::int64_t height, std::int64_t wantedWidth, std::int64_t wantedHeight);

class JpegComposite {
public:
    JpegComposite();
    ~JpegComposite();
    JpegComposite(const JpegComposite&) = delete;
    JpegComposite& operator=(const JpegComposite&) = delete;

    // Reads the header of the stream (the bytes stay the caller's until the object goes),
    // starts decompression at the scale for the wanted size and fills the start block:
    // rows top-down, the output size, 8 bits with a grey ramp or 24 bits. 0, or -7 when the
    // stream cannot be decoded or its picture is not of the size the file's attributes give.
    std::int32_t Open(const std::uint8_t* data, std::size_t size, std::int32_t width, std::int32_t height,
                      std::int32_t wantedWidth, std::int32_t wantedHeight, IdpDecodeStartInfo* start);
    // The next output row, padded to 4 bytes; -7 when it cannot be decoded (and ever after).
    std::int32_t NextRow(const std::uint8_t** row);

    std::int32_t Width() const;
    std::int32_t Height() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace psp
