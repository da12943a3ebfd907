#pragma once
// What the tests of the decoder plug-ins share beyond the PNM tests' helpers: fixture scripts
// kept beside the tests and run with the system's Python, pictures as red, green and blue
// samples compared against a netpbm file, and damaged copies of files.

#include "plugins/decoders/testing/PnmTestSupport.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace decodertest {

// Runs the script with /usr/bin/python3 (whose packages scripts/setup installs) and the
// arguments; the test fails when it does not exit with 0.
void RunPythonScript(const std::string& script, const std::vector<std::string>& arguments);

// A picture as red, green, blue samples, top row first.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> samples;

    const std::uint8_t* At(int x, int y) const { return samples.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

// A binary 8-bit P6 or P5 file; empty when it cannot be read.
Rgb ReadPnm(const std::string& path);
// A decoded page of 1, 4 or 8 bits (through its palette) or 24 bits.
Rgb RgbFromPage(const pnmtest::Page& page);
// A packed DIB of those depths (the block stays the caller's).
Rgb RgbFromDib(const void* dib);
// Empty when the two are equal in size and samples, else what differs first.
std::string CompareRgb(const Rgb& got, const Rgb& want);

// A damaged copy: a few bytes changed anywhere, bytes changed among the first headerBytes,
// bytes inserted or removed, or the end cut off.
std::string Mutate(std::string bytes, std::mt19937& random, std::size_t headerBytes);

}  // namespace decodertest
