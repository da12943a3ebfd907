#pragma once
// Device contexts, logical palettes and DIB sections: the drawing targets and pixel holders
// that the imaging library's code is written against.
//
// - A device context (HDC) is a QPainter target plus the palette selected into it and the
//   stretch mode. SetDIBitsToDevice and StretchDIBits draw DIB rows through QImage, sharing
//   the rows where QImage knows their layout. The library's own markers of deep pixels
//   (16-bit grey, 16 bits per channel) are refused as the system's drawing calls refuse them.
// - A logical palette (HPALETTE) is a list of up to 256 entries.
// - A DIB section (HBITMAP) owns a header, a colour table and the pixel rows; its picture is a
//   QImage sharing those rows where the layout allows (DibSectionImage).
//
// Threads: palettes and sections are plain objects any thread may use, one at a time; a device
// context belongs to the thread that paints into its QPainter.

#include "platform/ui/Drawing.h"

#include <QImage>

#include <cstddef>

class QPainter;

class DeviceContext;
using HDC = DeviceContext*;
using HPALETTE = struct PaletteObject*;
using HBITMAP = struct DibSectionObject*;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

// The DIB section's description as GetObject gives it.
struct DIBSECTION {
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    void* dsBits;
};

enum : int {
    BLACKONWHITE = 1,
    WHITEONBLACK = 2,
    COLORONCOLOR = 3,
    HALFTONE = 4,
};

class DeviceContext {
public:
    explicit DeviceContext(QPainter& painter) : painter_(painter) {}
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    QPainter& Painter() { return painter_; }
    HPALETTE Palette() const { return palette_; }
    HPALETTE SelectPalette(HPALETTE palette);
    int StretchMode() const { return stretchMode_; }
    int SetStretchMode(int mode);

private:
    QPainter& painter_;
    HPALETTE palette_ = nullptr;
    int stretchMode_ = BLACKONWHITE;
};

// ---- Logical palettes ------------------------------------------------------------------------

// A palette of the record's entries (at most 256 are taken); null without entries.
HPALETTE CreatePalette(const LOGPALETTE* record);
UINT GetPaletteEntryCount(HPALETTE palette);
// Copies up to count entries from start; answers how many were copied.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// Selects the palette into the context and answers the one selected before.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
BOOL DeleteObject(HPALETTE palette);

// ---- DIB sections ----------------------------------------------------------------------------

// A section of that header (sizes checked; biSizeImage is recomputed), colours copied from the
// colour table for 1-, 4- and 8-bit pictures, three masks taken from the colour table's place
// for BI_BITFIELDS. *bits receives the zeroed pixel rows. Null when the header is unusable or
// the rows cannot be allocated.
HBITMAP CreateDIBSection(const BITMAPINFOHEADER* header, const RGBQUAD* colors, void** bits);
// A section, described as CreateDIBSection describes one, over rows that are already written
// inside a block made with malloc (a decoder's packed DIB): bits points at the first row in the
// block, and the section frees the block with free() when it is deleted. Null when the header
// is unusable or the rows do not lie wholly inside the block; the block then stays the caller's.
HBITMAP CreateDIBSectionOver(const BITMAPINFOHEADER* header, const RGBQUAD* colors, void* block,
                             std::size_t blockSize, void* bits);
// GetObject of a section; false for a null handle.
bool GetDibSection(HBITMAP section, DIBSECTION* out);
// Copies up to count colour-table entries from start; answers how many were copied.
UINT GetDIBColorTable(HBITMAP section, UINT start, UINT count, RGBQUAD* colors);
// Replaces up to count entries of the section's colour table from start; answers how many.
UINT SetDIBColorTable(HBITMAP section, UINT start, UINT count, const RGBQUAD* colors);
// The section's picture right way up, sharing its rows when they are stored top-down and
// QImage knows their layout, copied otherwise.
QImage DibSectionImage(HBITMAP section);
BOOL DeleteObject(HBITMAP section);

// ---- Drawing DIB rows ------------------------------------------------------------------------

// Draws width x height pixels of the DIB at (x, y). The source rectangle starts at column
// sourceX and, as the system counts it, at row sourceY from the bottom of a bottom-up DIB
// (from the top of a top-down one); startScan and lines give the rows bits holds. Answers the
// number of rows drawn, 0 when nothing could be drawn.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFOHEADER* header, const RGBQUAD* colors);
// Draws the source rectangle (counted as SetDIBitsToDevice counts it) into the destination,
// smoothed under HALFTONE. Answers the number of source rows, 0 when nothing was drawn.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFOHEADER* header, const RGBQUAD* colors);
// Sets the context's stretch mode; answers the previous one, 0 for a null context.
int SetStretchBltMode(HDC dc, int mode);
