#pragma once
// Block decoders of the two ADPCM codings that voice recordings use: Microsoft ADPCM (format
// tag 2) and IMA ADPCM (format tag 17), each turning one block of a wave file's "data" chunk
// into interleaved 16-bit samples. They never write more than the output block given to them
// and never read beyond the block; a block too short for its own header is refused.
// The IMA block encoder makes the 4-bit voice annotations: it follows the decoder below step
// by step, so what it writes decodes here to the samples it aimed at.
//
// Threads: any; the decoders keep no state between calls, the encoder only what its caller
// hands it from block to block.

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

// The interleaved samples a channel count's IMA block of blockAlign bytes holds per channel:
// the header's and two a byte of the rest; 0 when the block cannot hold its header and one
// group of eight codes.
constexpr std::size_t ImaAdpcmSamplesPerBlock(std::size_t blockAlign, int channels)
{
    const std::size_t header = ImaAdpcmHeaderBytes(channels);
    if (channels < 1 || channels > 2 || blockAlign < header + 4u * static_cast<std::size_t>(channels))
        return 0;
    const std::size_t groups = (blockAlign - header) / (4u * static_cast<std::size_t>(channels));
    return 1 + groups * 8;
}

// What an IMA encoder carries from one block to the next: each channel's step index, and
// whether a block was written yet.
struct ImaEncoderState {
    int index[2] = {0, 0};
    bool started = false;
};

// Encodes frames interleaved samples of channels (1 or 2; at most ImaAdpcmSamplesPerBlock
// frames) into one block of blockAlign bytes at out; a short last block is filled with its
// final sample held. Each channel starts at the step that follows its samples best (any step
// for the first block, near the carried one later). Answers blockAlign, or -1 for a layout that holds no samples or too
// many frames.
long EncodeImaAdpcmBlock(const std::int16_t* in, std::size_t frames, int channels, ImaEncoderState* state, BYTE* out,
                         std::size_t blockAlign);

} // namespace audio
