#include "platform/audio/Adpcm.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace audio {
namespace {

std::int16_t ReadInt16(const BYTE* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

int ClampSample(long value)
{
    return static_cast<int>(std::clamp<long>(value, -32768, 32767));
}

// ---- Microsoft ADPCM

// The coefficient pairs by predictor index; a file's own copy of them is not read.
constexpr int kMsCoefficient1[7] = {256, 512, 0, 192, 240, 460, 392};
constexpr int kMsCoefficient2[7] = {0, -256, 0, 64, 0, -208, -232};
constexpr int kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// A delta that has grown this far is held there: a longer run of extreme codes would overflow
// the next adaptation step.
constexpr long kMsDeltaLimit = INT_MAX / 768;

struct MsChannel {
    int coefficient1 = 0;
    int coefficient2 = 0;
    long delta = 0;
    int sample1 = 0;
    int sample2 = 0;
};

int ExpandMs(MsChannel& c, int code)
{
    long predictor = (static_cast<long>(c.sample1) * c.coefficient1 + static_cast<long>(c.sample2) * c.coefficient2) / 256;
    predictor += (code >= 8 ? code - 16 : code) * c.delta;
    c.sample2 = c.sample1;
    c.sample1 = ClampSample(predictor);
    c.delta = std::clamp<long>(kMsAdaptation[code] * c.delta / 256, 16, kMsDeltaLimit);
    return c.sample1;
}

// ---- IMA ADPCM

constexpr int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kImaIndexChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct ImaChannel {
    int sample = 0;
    int index = 0;
};

int ExpandIma(ImaChannel& c, int code)
{
    // (magnitude + 1/2) x step / 4, rounded down once rather than term by term.
    const int difference = ((2 * (code & 7) + 1) * kImaSteps[c.index]) >> 3;
    c.sample = ClampSample(code & 8 ? c.sample - difference : c.sample + difference);
    c.index = std::clamp(c.index + kImaIndexChange[code & 7], 0, 88);
    return c.sample;
}

// The code whose expansion comes nearest the target from the channel's present state, found
// bit by bit as the step's halves allow; the channel then moves exactly as the decoder will.
int EncodeIma(ImaChannel& c, int target)
{
    const int step = kImaSteps[c.index];
    int difference = target - c.sample;
    int code = 0;
    if (difference < 0) {
        code = 8;
        difference = -difference;
    }
    for (int bit = 4, part = step; bit > 0; bit >>= 1, part >>= 1) {
        if (difference >= part) {
            code |= bit;
            difference -= part;
        }
    }
    ExpandIma(c, code);
    return code;
}

} // namespace

long DecodeMsAdpcmBlock(const BYTE* block, std::size_t size, int channels, std::int16_t* out, std::size_t outCount)
{
    if (channels < 1 || channels > 2 || size < MsAdpcmHeaderBytes(channels))
        return -1;
    MsChannel state[2];
    const BYTE* p = block;
    for (int ch = 0; ch < channels; ++ch) {
        const int predictor = *p++;
        if (predictor > 6)
            return -1;
        state[ch].coefficient1 = kMsCoefficient1[predictor];
        state[ch].coefficient2 = kMsCoefficient2[predictor];
    }
    for (int ch = 0; ch < channels; ++ch, p += 2)
        state[ch].delta = ReadInt16(p);
    for (int ch = 0; ch < channels; ++ch, p += 2)
        state[ch].sample1 = ReadInt16(p);
    for (int ch = 0; ch < channels; ++ch, p += 2)
        state[ch].sample2 = ReadInt16(p);

    std::size_t written = 0;
    for (int ch = 0; ch < channels && written < outCount; ++ch)
        out[written++] = static_cast<std::int16_t>(state[ch].sample2);
    for (int ch = 0; ch < channels && written < outCount; ++ch)
        out[written++] = static_cast<std::int16_t>(state[ch].sample1);
    // Two codes a byte, the high nibble first; the channels take turns code by code.
    int channel = 0;
    for (const BYTE* end = block + size; p < end && written < outCount; ++p) {
        for (int code : {*p >> 4, *p & 0x0F}) {
            if (written >= outCount)
                break;
            out[written++] = static_cast<std::int16_t>(ExpandMs(state[channel], code));
            channel = (channel + 1) % channels;
        }
    }
    return static_cast<long>(written);
}

long DecodeImaAdpcmBlock(const BYTE* block, std::size_t size, int channels, std::int16_t* out, std::size_t outCount)
{
    if (channels < 1 || channels > 2 || size < ImaAdpcmHeaderBytes(channels))
        return -1;
    ImaChannel state[2];
    const BYTE* p = block;
    std::size_t written = 0;
    for (int ch = 0; ch < channels; ++ch, p += 4) {
        state[ch].sample = ReadInt16(p);
        state[ch].index = std::min<int>(p[2], 88);
        if (static_cast<std::size_t>(ch) < outCount) {
            out[ch] = static_cast<std::int16_t>(state[ch].sample);
            ++written;
        }
    }
    // Each channel in turn gives four bytes, eight codes, the low nibble first; its samples
    // land at their interleaved places after the header's.
    const std::size_t perChannel = outCount / static_cast<std::size_t>(channels);
    const BYTE* end = block + size;
    for (std::size_t first = 1; first < perChannel && end - p >= 4 * channels; first += 8) {
        for (int ch = 0; ch < channels; ++ch, p += 4) {
            for (std::size_t k = 0; k < 8; ++k) {
                const int code = k % 2 == 0 ? p[k / 2] & 0x0F : p[k / 2] >> 4;
                const int sample = ExpandIma(state[ch], code);
                const std::size_t position = first + k;
                if (position < perChannel) {
                    out[position * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)] =
                        static_cast<std::int16_t>(sample);
                    ++written;
                }
            }
        }
    }
    return static_cast<long>(written);
}

namespace {

struct ImaBlockInput {
    const std::int16_t* in;
    std::size_t frames;
    std::size_t channels;
    std::size_t perChannel; // frames the block holds; a short input holds its last sample
    int Sample(std::size_t frame, std::size_t ch) const { return in[std::min(frame, frames - 1) * channels + ch]; }
};

struct ImaChannelResult {
    double error = 0; // squared, over the input's own frames
    int index = 0;    // where the next block carries on
};

// Writes one channel's header and codes into the block as the decoder reads them: per group of
// eight frames each channel's four bytes, the low nibble first.
ImaChannelResult EncodeImaChannel(const ImaBlockInput& input, std::size_t ch, int startIndex, BYTE* block)
{
    ImaChannel channel;
    channel.sample = input.Sample(0, ch);
    channel.index = startIndex;
    BYTE* header = block + 4 * ch;
    header[0] = static_cast<BYTE>(channel.sample & 0xFF);
    header[1] = static_cast<BYTE>((channel.sample >> 8) & 0xFF);
    header[2] = static_cast<BYTE>(startIndex);
    header[3] = 0;
    ImaChannelResult result;
    BYTE* p = block + 4 * input.channels + 4 * ch;
    for (std::size_t first = 1; first < input.perChannel; first += 8, p += 4 * input.channels) {
        for (std::size_t k = 0; k < 8; ++k) {
            const int target = input.Sample(first + k, ch);
            const int code = EncodeIma(channel, target);
            if (first + k < input.frames)
                result.error += static_cast<double>(target - channel.sample) * (target - channel.sample);
            BYTE& byte = p[k / 2];
            byte = static_cast<BYTE>(k % 2 == 0 ? (byte & 0xF0) | code : (byte & 0x0F) | code << 4);
        }
    }
    result.index = channel.index;
    return result;
}

// The block's first step decides how fast the codes can follow the sound: the start of a
// recording tries every step, a later block the steps near the one carried over.
int BestStartIndex(const ImaBlockInput& input, std::size_t ch, const ImaEncoderState& state, BYTE* scratch)
{
    const bool fresh = !state.started;
    const int low = fresh ? 0 : std::max(0, state.index[ch] - 8);
    const int high = fresh ? 88 : std::min(88, state.index[ch] + 8);
    int best = std::clamp(state.index[ch], low, high);
    double bestError = EncodeImaChannel(input, ch, best, scratch).error;
    for (int index = low; index <= high; ++index) {
        const double error = EncodeImaChannel(input, ch, index, scratch).error;
        if (error < bestError) {
            bestError = error;
            best = index;
        }
    }
    return best;
}

} // namespace

long EncodeImaAdpcmBlock(const std::int16_t* in, std::size_t frames, int channels, ImaEncoderState* state, BYTE* out,
                         std::size_t blockAlign)
{
    const std::size_t perChannel = ImaAdpcmSamplesPerBlock(blockAlign, channels);
    if (perChannel == 0 || frames == 0 || frames > perChannel)
        return -1;
    const ImaBlockInput input{in, frames, static_cast<std::size_t>(channels), perChannel};
    std::fill(out, out + blockAlign, BYTE{0});
    std::vector<BYTE> scratch(blockAlign);
    for (std::size_t ch = 0; ch < input.channels; ++ch) {
        const int start = BestStartIndex(input, ch, *state, scratch.data());
        state->index[ch] = EncodeImaChannel(input, ch, start, out).index;
    }
    state->started = true;
    return static_cast<long>(blockAlign);
}

} // namespace audio
