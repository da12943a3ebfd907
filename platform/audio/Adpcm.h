#pragma once
// Block decoders of the two ADPCM codings that voice recordings use: Microsoft ADPCM (format
// tag 2) and IMA ADPCM (format tag 17), each turning one block of a wave file's "data" chunk
// into interleaved 16-bit samples. They never write more than the output block given to them
// and never read beyond the block; a block too short for its own header is refused.
//
// Threads: any; the decoders keep no state between calls.

#include "platform/base/Types.h"

#include <cstddef>
#include <cstdint>

namespace audio {

// The bytes of a block's header for the channels: each channel's predictor index, delta and
// two samples (Microsoft) or its first sample, step index and a reserved byte (IMA).
constexpr std::size_t MsAdpcmHeaderBytes(int channels)
{
    return 7u * static_cast<std::size_t>(channels);
}
constexpr std::size_t ImaAdpcmHeaderBytes(int channels)
{
    return 4u * static_cast<std::size_t>(channels);
}

// Decode one block of channels (1 or 2) into out, which holds room for outCount samples
// (samples per block x channels). Both answer the samples written, or -1 for a block shorter
// than its header and, for Microsoft ADPCM, a predictor index above 6 (a damaged block: only
// seven coefficient pairs exist).
long DecodeMsAdpcmBlock(const BYTE* block, std::size_t size, int channels, std::int16_t* out, std::size_t outCount);
long DecodeImaAdpcmBlock(const BYTE* block, std::size_t size, int channels, std::int16_t* out, std::size_t outCount);

} // namespace audio
