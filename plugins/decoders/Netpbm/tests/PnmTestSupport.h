#pragma once
// What the PNM decoder's tests share: pictures in memory as the host hands them over, the
// decoded page in a form easy to compare, and the expected samples read from a plain file.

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
    // The sample of channel c (0 red or grey or the bitmap's bit, 1 green, 2 blue) at x, y.
    unsigned Sample(int x, int y, int c) const;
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
// Start, one Step per row (checking each step's band and counts), Stop.
Page DecodeByRows(const DecoderCalls& calls);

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

} // namespace pnmtest
