#pragma once
// The records and row layout of a device-independent bitmap, shared by the imaging library, the
// drawing helpers and the plug-ins (which link no user-interface library): a BITMAPINFOHEADER,
// its colour table of RGBQUADs, and rows that end on 32-bit boundaries.
//
// Threads: plain records and a pure function; any thread.

#include "platform/base/Types.h"

#include <cstdint>

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40 && sizeof(BITMAPCOREHEADER) == 12 &&
              sizeof(RGBQUAD) == 4);

enum : DWORD {
    BI_RGB = 0,
    BI_BITFIELDS = 3,
    BI_GREY16 = 1000,  // the imaging library's 16-bit grey rows
};

// Bytes of one row of that width and depth, padded to 4, in 64 bits. A negative width (as a
// top-down height may be) counts by its size.
constexpr std::uint64_t DibStride(std::int64_t width, std::int64_t bitCount)
{
    const std::uint64_t w = static_cast<std::uint64_t>(width < 0 ? -width : width);
    return (w * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}
