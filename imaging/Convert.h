#pragma once
// Pixel-format conversion: the cost table that picks the nearest format a consumer accepts, the
// engine that turns a header and bits into 1-, 4- and 8-bit grey or palette pictures, 5-5-5 or
// 24-bit, the dispatcher over the engine and the deep conversions (declared with Dib), the row
// converters the engine and the scaler share, and the CMYK row converter.
//
// Threads: any thread; a CmykConverter is used by one thread at a time.

#include "imaging/Dib.h"

// Cost 0 (same) to 9 (worst) of converting between two of the ten known codes; -1 otherwise.
int PixelFormatConversionCost(PixelFormat from, PixelFormat to, bool* lossy);
// The candidate with the lowest cost, the one nearer the end of the list on equal costs; -1 when
// none has a cost.
PixelFormat ChooseNearestPixelFormat(PixelFormat from, const PixelFormat* candidates, int count);

// The picture in the target format, or null. Answers the very same picture when it has the target
// format already and either has more than 8 bits or no target palette is given: the caller
// releases the result only when it differs from the argument.
Dib* ConvertDibToFormat(Dib* dib, PixelFormat target, ProgressCallback progress, void* context, const RGBQUAD* palette,
                        int paletteCount);
// 1 with a new header block (40 bytes and its colour table) and pixel block in the out pointers,
// both the caller's to release with delete[]; or the source's own header and bits for equal codes
// (as above). 0 when the target or the source is not handled, or on cancel.
int ConvertBitsToFormat(PixelFormat sourceCode, const BITMAPINFOHEADER* header, const BYTE* bits, PixelFormat target,
                        BITMAPINFOHEADER** outHeader, BYTE** outBits, ProgressCallback progress, void* context,
                        const RGBQUAD* palette, int paletteCount);

// Row converters (source, destination, pixel count).
void RowRgbxToRgb(const BYTE* source, BYTE* destination, int pixels);
// Blue, green, red and alpha (not premultiplied) put over a plain colour (0x00BBGGRR), as
// 24-bit pixels.
void RowBgraOverColor(const BYTE* source, BYTE* destination, int pixels, COLORREF background);
void Row555ToRgb(const BYTE* source, BYTE* destination, int pixels);
// From the end, so source and destination may be the same row.
void Row1To8(const BYTE* source, BYTE* destination, int pixels, BYTE zero, BYTE one);
void Row4To8(const BYTE* source, BYTE* destination, int pixels);
void Row8To1(const BYTE* source, BYTE* destination, int pixels);
void Row8To4(const BYTE* source, BYTE* destination, int pixels);
// Through a colour table of 2, 16 or 256 entries.
void Row1ToRgb(const BYTE* source, BYTE* destination, int pixels, const RGBQUAD* colors);
void Row4ToRgb(const BYTE* source, BYTE* destination, int pixels, const RGBQUAD* colors);
void Row8ToRgb(const BYTE* source, BYTE* destination, int pixels, const RGBQUAD* colors);

class CmykConverter {
public:
    CmykConverter();
    // Blue, green, red bytes from interleaved or planar (c, m, y, k) rows; inverted reads 255 - v.
    void ConvertRow(const BYTE* source, BYTE* destination, int pixels, bool inverted, bool planar) const;

private:
    BYTE table_[512];
};
