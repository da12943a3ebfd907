#pragma once
// Dib: the picture record every part of the program passes around, with its pixel-format
// codes, its exchange with packed blocks, sections and the clipboard, drawing, palettes and
// gamma tables.
//
// The record keeps the system's packed layout because decoders, the clipboard and stored
// thumbnails exchange it: a BITMAPINFOHEADER followed by its colour table, and the pixel rows
// bottom-up (the first row in memory is the bottom row), each padded to 4 bytes. Beside the
// system's layouts the library marks 16-bit grey rows with biCompression 1000 and rows of four
// 16-bit words (red, green, blue, fourth) with 1001.
//
// Operations that make pictures (here and in the conversion, quantizer and renderer headers)
// never change their source, return a new heap record that the caller releases with Free and
// then deletes, and return null on failure or when the progress callback answers 0. Sizes
// read from outside (packed blocks, the clipboard, sections) are checked in 64 bits against
// the block that holds them before anything is read or allocated.
//
// Threads: a Dib has no lock. Any number of threads may read one picture; a thread that
// changes one in place (ApplyGamma) needs it alone. The clipboard calls belong to the
// user-interface thread.

#include "platform/base/DibLayout.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Types.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Drawing.h"

#include <cstddef>
#include <cstdint>

enum : DWORD {
    BI_DEEP_RGB = 1001, // four little-endian 16-bit words per pixel: red, green, blue, fourth
};

// PixelFormat codes: bit 128 indexed colour, 64 grey, 32 RGB; the low five bits are the bits
// per index, grey sample or colour channel.
using PixelFormat = int;
enum : PixelFormat {
    PF_NONE = 0,
    PF_RGB555 = 37,
    PF_RGB24 = 40,
    PF_RGB48 = 48,
    PF_GREY1 = 65,
    PF_GREY4 = 68,
    PF_GREY8 = 72,
    PF_GREY16 = 80,
    PF_PALETTE1 = 129,
    PF_PALETTE4 = 132,
    PF_PALETTE8 = 136,
};

// Called after every unit of work with (context, done, total); answering 0 cancels.
using ProgressCallback = int (*)(void* context, int done, int total);

// Pixel blocks larger than this are refused rather than attempted.
constexpr std::uint64_t kMaxDibImageBytes = std::uint64_t{1} << 32;

// |biWidth| and |biHeight| (0 for the one value whose magnitude does not fit).
LONG HeaderWidth(const BITMAPINFOHEADER& header);
LONG HeaderHeight(const BITMAPINFOHEADER& header);
// Whether the library can hold a picture of this header: biSize at least 40, one plane, non-zero
// sizes, a bit count of 1, 4, 8, 16, 24, 32, 48 or 64 and a pixel block within kMaxDibImageBytes.
bool DibHeaderFits(const BITMAPINFOHEADER& header);

// Colour-table entries: biClrUsed when non-zero (at most 256), else 2^bit count up to 8 bits.
DWORD GetDibColorCount(const BITMAPINFOHEADER* header);
PixelFormat GetHeaderPixelFormat(const BITMAPINFOHEADER* header);

class GammaTable;

struct Dib {
    HGLOBAL globalBlock = nullptr;      // a packed DIB this record keeps locked (FromGlobal)
    BITMAPINFOHEADER* header = nullptr; // followed by the colour table
    BYTE* bits = nullptr;               // the first (bottom) row
    BOOL ownsBits = FALSE;              // releases the pixels, or the section that holds them
    BOOL ownsHeader = FALSE;
    HBITMAP section = nullptr;

    // Fills an empty record: a zeroed header of 40 + 4 x colorCount bytes, biCompression 1000
    // for grey16 and 1001 for 48 and 64 bits, pixels copied when given (else zeroed). False
    // when the sizes do not fit or memory is short; the record stays empty.
    bool Create(LONG width, LONG height, WORD bitCount, DWORD colorCount = 0, const RGBQUAD* colors = nullptr,
                const void* pixels = nullptr, bool grey16 = false);
    void Clear() { *this = Dib{}; }
    void Free();
    // Copies other into this empty record (header reduced to its essential fields).
    bool Assign(const Dib& other);

    LONG GetWidth() const { return header ? HeaderWidth(*header) : 0; }
    LONG GetHeight() const { return header ? HeaderHeight(*header) : 0; }
    DWORD GetStride() const;
    std::size_t GetImageSize() const;
    RGBQUAD* GetColorTable() const;
    PixelFormat GetPixelFormat() const { return header ? GetHeaderPixelFormat(header) : PF_NONE; }
    bool IsDeep() const;
    bool IsGrey() const;
    // Row y counted from the top.
    BYTE* Row(LONG y) const { return bits + static_cast<std::size_t>(GetStride()) * (GetHeight() - y - 1); }
    // The colour at (x, y from the top) as blue | green << 8 | red << 16; 0 outside the picture
    // and for formats other than 1-, 4-, 8-bit, 5-5-5 and 24-bit.
    DWORD GetPixel(LONG x, LONG y) const;
    void SetPixel24(LONG x, LONG y, int color);

    bool FromGlobal(HGLOBAL block);
    bool FromBitmapShared(HBITMAP bitmap, bool takeOwnership);
    bool FromBitmap(HBITMAP bitmap);
    HBITMAP CreateDibSection() const;
    HGLOBAL CopyToGlobal() const;

    BOOL Draw(HDC dc, const RECT& rect, int stretchMode) const;
    BOOL DrawFit(HDC dc, const RECT& rect) const;
    HPALETTE CreatePalette(double gamma) const;
    void ApplyGamma(double gamma);
    void ApplyGammaTable(const GammaTable& table);

    // Deep conversions; each reports per row and returns a new picture or null.
    Dib* ConvertDeepTo24(ProgressCallback progress = nullptr, void* context = nullptr) const;
    Dib* Convert24To64(ProgressCallback progress = nullptr, void* context = nullptr) const;
    Dib* Convert24ToGrey16(ProgressCallback progress = nullptr, void* context = nullptr) const;
    Dib* ConvertGrey16To24(ProgressCallback progress = nullptr, void* context = nullptr) const;
    Dib* ConvertGrey16To64(ProgressCallback progress = nullptr, void* context = nullptr) const;
    Dib* Convert64ToGrey16(ProgressCallback progress = nullptr, void* context = nullptr) const;
    Dib* Convert64ToGrey16ByRed(ProgressCallback progress = nullptr, void* context = nullptr) const;

    // Each channel w x a + (1 - w) x b, truncated toward zero (white and black at 0.5 give
    // 127); the top byte 0.
    static COLORREF BlendColor(COLORREF a, COLORREF b, double w);
};

// A new heap record made by Dib::Create, or null.
Dib* NewDib(LONG width, LONG height, WORD bitCount, DWORD colorCount = 0, const RGBQUAD* colors = nullptr,
            const void* pixels = nullptr, bool grey16 = false);
// Free, then delete; null is fine.
void DeleteDib(Dib* dib);

DWORD GetImageColorCount(const Dib* dib);

// Rewrites 16-bit BI_BITFIELDS pixels as 5-5-5 (rows of (width + 1) / 2 x 4 bytes in both).
void ConvertBitFields16To555(const DWORD masks[3], const void* source, void* destination, LONG width, LONG height,
                             WORD bitCount);
HGLOBAL CopyDibSectionToGlobal(HBITMAP bitmap);

// A packed DIB from outside (the clipboard's, another program's) as a new picture: every
// size checked against the block; null when anything does not fit. 32-bit rows become 24-bit
// ones: their fourth byte is dropped, or, with alphaOver, read as alpha (not premultiplied)
// and the pixels put over that colour.
Dib* DibFromPackedBlock(const void* block, std::size_t size, const COLORREF* alphaOver = nullptr);
// A packed DIB seen where it lies: the record's header, colour table and rows point into the
// block, which stays the caller's (the record owns nothing). Every size is checked as
// DibFromPackedBlock checks it; false for rows that it would convert (bit fields, 32 bits), for
// top-down rows, for a colour table longer than the bit count allows, and when anything does
// not fit.
bool ViewPackedBlock(void* block, std::size_t size, Dib* view);
Dib* PasteDibFromClipboard();
int ClipboardHasImage();

BOOL DrawDibPart(HDC dc, int x, int y, int width, int height, const Dib* dib, int sourceX, int sourceY, int sourceWidth,
                 int sourceHeight, bool smooth);
BOOL DrawDibBits(HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                 int sourceX, int sourceY, int sourceWidth, int sourceHeight, bool smooth);

// Gamma lookup tables for 8-bit channels and 5-bit fields. A gamma that is not a positive
// finite number (0, negative, NaN, infinite) gives the identity table and reads back as 1.0.
// Threads: an object is used by one thread at a time.
class GammaTable {
public:
    GammaTable() { Build(1.0); }
    explicit GammaTable(double gamma) { Build(gamma); }

    void SetGamma(double gamma);
    double GetGamma() const { return gamma_; }
    const BYTE* Bytes() const { return bytes_; }
    const WORD* Fives() const { return fives_; }

    void ApplyRgb(const BYTE* source, BYTE* destination, int pixels) const;
    void ApplyRgbInPlace(BYTE* row, int pixels) const;
    void ApplyRgbx(BYTE* row, int pixels) const;
    void Apply555(const WORD* source, WORD* destination, int pixels) const;

private:
    void Build(double gamma);

    double gamma_ = 1.0;
    BYTE bytes_[256];
    WORD fives_[32];
};
