#pragma once
// The row layout of a device-independent bitmap, shared by the imaging library and the plug-in
// skeleton (which must not depend on the imaging library): rows end on 32-bit boundaries.
//
// Threads: a pure function; any thread.

#include <cstdint>

// Bytes of one row of that width and depth, padded to 4, in 64 bits. A negative width (as a
// top-down height may be) counts by its size.
constexpr std::uint64_t DibStride(std::int64_t width, std::int64_t bitCount)
{
    const std::uint64_t w = static_cast<std::uint64_t>(width < 0 ? -width : width);
    return (w * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}
