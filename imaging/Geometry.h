#pragma once
// Geometry of pictures: cutting out a rectangle, pasting one picture into another, quarter
// turns and mirroring, turning by any angle over a background colour, turning a DIB section for
// display, and resizing with a reconstruction filter (the engine is in Resize.h).
//
// Rectangles are left, top, right, bottom with top counted from the top row; positions are x and
// y from the top; background colours are COLORREF values. The picture-level calls follow the
// library's rule: the source is left alone (PasteDibAt alone writes into its destination) and a
// new picture or null comes back. The engines (names ending in Bits) answer 1 or 0 and fill a
// destination their caller made. No call makes a pixel block of 2^31 bytes or more.
//
// Threads: any thread; RotateDibSection wherever sections may be made.

#include "imaging/Dib.h"

// New pixel blocks stay below this many bytes.
constexpr std::uint64_t kMaxGeometryBytes = std::uint64_t{1} << 31;

// ---- Cutting and pasting ---------------------------------------------------------------------

// The part of the picture inside the rectangle, which is first clipped to the picture; null
// when nothing of it is left, for an unknown depth or on cancel. Keeps the bit count, colour
// table and 16-bit grey marker. Progress is (context, percent, 100).
Dib* CropDib(const Dib* dib, const RECT& rectangle, ProgressCallback progress, void* context);
// The destination has the rectangle's size and the source's depth; the rectangle must lie inside
// the source. 1 when done, 0 for a rectangle or depth it cannot copy or on cancel.
int CropBits(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits, const BITMAPINFOHEADER* destinationHeader,
             BYTE* destinationBits, const RECT& rectangle, ProgressCallback progress, void* context);

// Copies the source into the destination with its top-left corner at the position; the parts
// outside the destination are dropped. Both have the same bit count. 0 when the source lies
// wholly outside the destination or the depths differ, else 1.
int PasteDibAt(Dib* destination, const Dib* source, POINT position, ProgressCallback progress, void* context);
int PasteBits(const BITMAPINFOHEADER* destinationHeader, BYTE* destinationBits, const BITMAPINFOHEADER* sourceHeader,
              const BYTE* sourceBits, POINT position);

// ---- Quarter turns and mirroring -------------------------------------------------------------

// The angle becomes (angle + 360) % 360 (the remainder keeps the dividend's sign); 0, 90, 180
// and 270 are turned clockwise as shown, anything else gives null. Width and height swap for 90
// and 270; the bit count, colour table and 16-bit grey marker are kept.
Dib* RotateDibQuarterTurns(const Dib* dib, int angle, ProgressCallback progress, void* context);
Dib* FlipDib(const Dib* dib, bool horizontal, bool vertical, ProgressCallback progress, void* context);

// Pixel movers for 1-, 4-, 8-, 16-, 24- and 64-bit pictures; the destination has the turned
// size and the source's bit count. 1 when done; 0 for another angle or depth, a destination of
// the wrong size, or on cancel (the destination is then left as far as it got). Progress is
// (context, percent, 100) per source row; the 0-degree copy reports nothing.
int RotateQuarterTurnsBits(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits,
                           const BITMAPINFOHEADER* destinationHeader, BYTE* destinationBits, int angle,
                           ProgressCallback progress, void* context);
int FlipBits(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits, const BITMAPINFOHEADER* destinationHeader,
             BYTE* destinationBits, bool horizontal, bool vertical, ProgressCallback progress, void* context);

// ---- Any angle -------------------------------------------------------------------------------

// Turns the picture clockwise by the angle in degrees into a picture large enough to hold it,
// the corners filled with the background colour; bilinear when smooth, else the nearest pixel.
// 24- and 64-bit pictures, and 16-bit grey ones (turned through 64 bits). Null otherwise.
Dib* RotateDibByAngle(const Dib* dib, double angle, bool smooth, COLORREF background, ProgressCallback progress,
                      void* context);
// 1 when done; 0 for a missing argument, a destination other than 24- or 64-bit or a source of
// another depth, or on cancel. Progress is (context, row, destination height) after each row.
int RotateBitsByAngle(const BITMAPINFOHEADER* destinationHeader, BYTE* destinationBits,
                      const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits, double angle, bool smooth,
                      COLORREF background, ProgressCallback progress, void* context);
// One bilinear pixel at (x, y) in stored-row coordinates of a picture of that size.
void SampleBilinear24(const BYTE* bits, std::size_t stride, BYTE* pixel, int width, int height, double x, double y);
void SampleBilinear64(const BYTE* bits, std::size_t stride, BYTE* pixel, int width, int height, double x, double y);

// A new section turned by 90, 180 or 270 (= -90) degrees with the section's colours, or those
// of the palette when one is given for a section of 8 bits or fewer; null for another angle or
// when the section cannot be read or made.
HBITMAP RotateDibSection(HBITMAP section, HPALETTE palette, int angle);

// ---- Filtered resize -------------------------------------------------------------------------

enum : int {
    kResampleDone = 0,
    kResampleTooLarge = 1, // the picture would be too large, or memory is short
    kResampleFailed = 2,
};

// Resizes with filter type 0 .. 6 (Resize.h). The result is 64-bit for 64-bit sources, 16-bit
// grey for 16-bit grey ones, 8-bit grey for palette pictures whose colours are all grey, else
// 24-bit. Answers one of the codes above; *out holds the new picture only on kResampleDone.
int ResampleDib(const Dib* dib, Dib** out, int width, int height, int filterType, ProgressCallback progress,
                void* context);
Dib* ResampleDibOrNull(const Dib* dib, int width, int height, int filterType, ProgressCallback progress, void* context);
// Fills a destination ResampleDib made; the box filter stands in when the destination is
// narrower or lower than the filter's support. The engine's result, or 0 for a source
// compression other than none, 16-bit grey and 16 bits per channel or an unknown filter type.
int ResampleBits(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits, BITMAPINFOHEADER* destinationHeader,
                 BYTE* destinationBits, int filterType, ProgressCallback progress, void* context);
