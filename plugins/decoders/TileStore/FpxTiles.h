#pragma once
// The tiles of a FlashPix resolution: 64 x 64 pixels each, stored uncompressed, as one colour
// or as JPEG, in a monochrome, PhotoYCC or RGB colour space with an optional opacity channel.
// A tile becomes 64 rows of pixels, top row first: grey bytes for one or two channels, else
// blue, green, red. Also the quarter turns of a decoded picture.
//
// Threads: pure functions; any thread.

#include <cstddef>
#include <cstdint>

namespace fpx {

constexpr int kTileSide = 64;
// The largest stored tile this decoder reads.
constexpr std::size_t kMaxTileBytes = 16384;

enum ColourSpace { kMonochrome = 1, kPhotoYcc = 2, kRgb = 3 };
enum TileCompression { kUncompressed = 0, kOneColour = 1, kJpeg = 2 };

// What a resolution's tiles hold.
struct TileFormat {
    int channels = 0;    // 1 to 4
    int colourSpace = 0; // ColourSpace
    int BytesPerPixel() const { return channels <= 2 ? 1 : 3; }
};

// A PhotoYCC pixel with its opacity (255 for pictures without one) as blue, green, red.
void YccToBgr(int y, int c1, int c2, int opacity, std::uint8_t* bgr);

// A tile into 64 x 64 pixels (top row first, BytesPerPixel a pixel): the stored samples of an
// uncompressed tile (64 x 64 x channels bytes, interleaved), a tile of one colour (the bytes of
// the compression subtype), or a JPEG tile (its stream, after the abbreviated table stream
// when the subtype names one). false when the tile cannot be decoded or its colour space and
// channels are not handled.
bool ConvertSamples(const TileFormat& format, const std::uint8_t* samples, std::uint8_t* pixels);
bool FillOneColour(const TileFormat& format, std::uint32_t subtype, std::uint8_t* pixels);
bool DecodeJpegTile(const TileFormat& format, std::uint32_t subtype, const std::uint8_t* tables, std::size_t tablesSize,
                    const std::uint8_t* data, std::size_t size, std::uint8_t* pixels);

// Turns a picture (rows top first, width x height, bytesPerPixel a pixel, rows packed) by
// 0, 90 (a quarter turn clockwise), 180 or 270 degrees into the rows of a bottom-up DIB of
// the turned size with the given stride.
void TurnPixels(const std::uint8_t* source, std::int32_t width, std::int32_t height, int bytesPerPixel, int angle,
                std::uint8_t* dibRows, std::uint64_t dibStride);

} // namespace fpx
