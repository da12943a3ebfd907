#pragma once
// TextDecoder: what the decoders of pictures written as C source (X bitmaps and pixmaps) share:
// reading the header's text byte by byte as the host makes it available, and the whole text
// once the rows are decoded. Every scan stops at a NUL byte and at the end of the data.
//
// Threads: as IdpDecoder (one thread at a time per object).

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstdint>
#include <string>

class TextDecoder : public IdpDecoder {
public:
    using IdpDecoder::IdpDecoder;

protected:
    // The byte at the position, asked of the host first; -1 when the host cannot supply it.
    int Peek();
    // Skips white space; false when the host cannot supply a byte.
    bool SkipSpace();
    // Moves onto the next byte c from the position (the position's own byte included); false
    // when the host cannot supply a byte or a NUL byte comes first.
    bool MoveTo(char c);
    // The bytes up to the next line feed, NUL byte or end of the data; the position moves past
    // the line feed. False when the line is longer than limit.
    bool ReadLine(std::string* line, std::size_t limit);
    // Makes the whole data available for decoding rows.
    bool MakeAllAvailable();
    // While rows are decoded: the byte at a place, NUL at or past the end of the data.
    std::uint8_t ByteAt(const std::uint8_t* at) const { return at < end_ ? *at : 0; }

    const std::uint8_t* end_ = nullptr;
};
