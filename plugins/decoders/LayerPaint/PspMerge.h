#pragma once
// Merging the layers of a version-3 PSP file into one 24-bit picture: each visible layer, in
// file order, over a black canvas, through its transparency mask, its user mask, its opacity,
// its blend mode and its blend ranges.
//
// A layer's pixels lie at its image rectangle plus its saved rectangle; what falls outside the
// canvas is read and dropped. A layer whose channels end early stops there: the canvas keeps
// what lay under the rest of it.
//
// Threads: one thread at a time per set of layers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace psp {

// The channel slots of a layer (and of the decoder's chosen image).
enum Slot { kComposite, kRed, kGreen, kBlue, kTransparency, kUserMask, kSlotCount };

// A channel's compressed bytes inside the picture's data (not owned).
struct ChannelData {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// A version-3 layer: its 375-byte information chunk as read, and its channels.
struct Layer {
    static constexpr std::size_t kInfoSize = 375;
    std::array<std::uint8_t, kInfoSize> info{};
    ChannelData slots[kSlotCount];
};

// Offsets in the information chunk.
enum LayerInfo : std::size_t {
    kImageRect = 257,
    kSavedImageRect = 273,
    kOpacity = 289,
    kBlendMode = 290,
    kVisible = 291,
    kMaskRect = 294,
    kSavedMaskRect = 310,
    kBlendRangeCount = 329,
    kBlendRanges = 331,
    kChannelCount = 373,
};

// Pixels are blue, green, red.
using Pixel = std::array<int, 3>;

// The weight of the canvas pixel for a mask value: 256 - (opacity x v >> 8).
int Weight(int opacity, int maskValue);
// The blend result B of layer pixel s over canvas pixel d by blend mode (dissolve excepted:
// the merge chooses between s and d itself).
Pixel Blend(int mode, const Pixel& s, const Pixel& d);
// The blend ranges (the 32 bytes at kBlendRanges: grey, red, green, blue, each a source
// range and a destination range of four bytes) applied to the weight; a range whose second
// byte exceeds its third is first evened out in place.
int ApplyBlendRanges(std::uint8_t* ranges, const Pixel& s, const Pixel& d, int weight);
// One channel of the merged pixel: b + floor((d - b) x w / 256).
int Compose(int b, int d, int weight);

// Merges the layers into rows, a bottom-up 24-bit DIB's rows of width x height that the
// caller zeroed. colour: the layers have red, green and blue channels, else one grey channel.
// Answers 0, or -7 for a channel whose data is corrupt.
std::int32_t MergeLayers(std::vector<Layer>& layers, int compression, bool colour, std::int32_t width,
                         std::int32_t height, std::uint8_t* rows, std::uint64_t stride);

} // namespace psp
