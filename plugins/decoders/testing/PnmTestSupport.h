#pragma once
// What the decoders' tests share: pictures in memory as the host hands them over, the decoded
// page in a form easy to compare, and the expected samples read from a plain anymap.

#include "plugins/interface/LumvexPlugIn.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pnmtest {

// A picture's bytes, made available as far as the decoder asks (the header byte by byte).
struct MemoryPicture {
    std::string name;
    std::string bytes;
    IdpOpenRecord record{};

    MemoryPicture(std::string fileName, std::string content);
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;
};

// The page as a bottom-up DIB: its header fields, palette and rows.
struct Page {
    int32_t result = -100;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    std::vector<std::uint8_t> palette; // 4 bytes per entry
    std::vector<std::uint8_t> rows;
    std::size_t stride = 0;

    // Top-down row y.
    const std::uint8_t* Row(int y) const { return rows.data() + (height - 1 - y) * stride; }
    // The sample of channel c (0 red or grey or the bitmap's bit or index, 1 green, 2 blue) at x, y.
    unsigned Sample(int x, int y, int c) const;
    // Every pixel as red, green and blue bytes, top row first; indices are looked up in the
    // palette (an index past its end gives black).
    std::vector<std::uint8_t> Rgb() const;
};

// A packed DIB taken apart (the block stays the caller's).
Page PageFromDib(const void* dib, int32_t result);

// Decoding calls, wrapped so the same checks run on the module and on the classes.
struct DecoderCalls {
    std::function<int32_t(const IdpDecodeParams*, IdpDecodeOutput*)> pageDecode;
    std::function<int32_t(const IdpDecodeParams*, IdpDecodeStartInfo*)> start;
    std::function<int32_t(IdpDecodeStep*)> step;
    std::function<int32_t()> stop;
};
Page DecodeWhole(const DecoderCalls& calls);
// Start, one Step per row (checking each step's band and counts), a step after the last row
// (which must answer afterEnd), Stop.
Page DecodeByRows(const DecoderCalls& calls, int32_t afterEnd = -1);

// A plain (text) anymap read by the test itself: kind 1, 2 or 3, the size, the maximum and
// every sample in file order.
struct Plain {
    int kind = 0;
    int width = 0;
    int height = 0;
    unsigned maxValue = 1;
    std::vector<unsigned> samples;
};
Plain ReadPlain(const std::string& text);

// Empty when the page equals the plain picture's samples scaled to 8 bits, else what differs.
std::string Compare(const Page& page, const Plain& plain);

// A plain anymap's pixels as red, green and blue bytes scaled to 8 bits, top row first (a
// bitmap's 1 is black).
std::vector<std::uint8_t> PlainRgb(const Plain& plain);
// Empty when the pages have the same size and pixels, else the size or the first pixels that
// differ.
std::string CompareRgb(const Page& page, const Plain& plain);

} // namespace pnmtest
