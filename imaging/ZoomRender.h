#pragma once
// Zoomed display renderers: a rectangle of a picture drawn into a device context at another
// size without a scaled copy of the whole picture. Each renderer scales the visible source
// rectangle straight into 24-bit rows of the destination size and draws them with
// SetDIBitsToDevice: a cubic and a linear enlarger, a pixel-replicating enlarger and a
// block-averaging reducer, the last two with exposure-warning marks (pixels darker than the
// dark threshold in all three channels drawn pure green, brighter than the bright threshold
// pure red). Callers that want no marks pass both flags 0 with thresholds 1 and 254.
//
// Sources are 1-, 4- and 8-bit pictures with their colour table, 5-5-5, 24-bit and 32-bit
// pictures (the fourth byte is not read, as a 32-bit section draws); deep pictures are refused
// (convert them to 24 bits first). The visible rectangle
// must lie inside the picture. Without the flip flag source y counts stored rows from the
// bottom row and the output is drawn bottom-up; with it source y counts from the top row and
// the output is drawn top-down.
//
// The drawing routines answer the number of lines drawn, or 0 when a size or pointer is zero,
// the source is refused or lacks its colour table.
//
// Threads: the thread that paints into the device context; ScaleDibInto and ScaleDibForView on
// any thread.

#include "imaging/Dib.h"

int DrawDibCubic(HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                 const RGBQUAD* colors, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int flip,
                 const GammaTable* gamma);
int DrawDibLinear(HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                  const RGBQUAD* colors, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int flip,
                  const GammaTable* gamma);
int DrawDibReplicated(HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                      const RGBQUAD* colors, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int flip,
                      int darkFlag, int brightFlag, int darkThreshold, int brightThreshold, const GammaTable* gamma);
int DrawDibAveraged(HDC dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header, const BYTE* bits,
                    const RGBQUAD* colors, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int flip,
                    int darkFlag, int brightFlag, int darkThreshold, int brightThreshold, const GammaTable* gamma);

// The same from a DIB section; for sections of 8 bits or fewer the colour table is the palette
// selected into the device context. Rectangles are (left, top, right, bottom).
//
// readable, when given, is the only part of the section read, in the source rectangle's
// coordinates: the part a decode thread has finished while it still writes the rest. The
// source rectangle must lie inside it (else nothing is drawn), and the neighbours the cubic,
// linear and averaging renderers take beyond its edges repeat its edge pixels, as they do at
// the picture's own edges.
int DrawBitmapCubic(HDC dc, const RECT& destination, const RECT& source, int flip, HBITMAP bitmap,
                    const GammaTable* gamma, const RECT* readable = nullptr);
int DrawBitmapLinear(HDC dc, const RECT& destination, const RECT& source, int flip, HBITMAP bitmap,
                     const GammaTable* gamma, const RECT* readable = nullptr);
int DrawBitmapReplicated(HDC dc, const RECT& destination, const RECT& source, int flip, HBITMAP bitmap, int darkFlag,
                         int brightFlag, int darkThreshold, int brightThreshold, const GammaTable* gamma,
                         const RECT* readable = nullptr);
int DrawBitmapAveraged(HDC dc, const RECT& destination, const RECT& source, int flip, HBITMAP bitmap, int darkFlag,
                       int brightFlag, int darkThreshold, int brightThreshold, const GammaTable* gamma,
                       const RECT* readable = nullptr);

// Scales a 24-bit picture into a 24-bit destination of its final size: cubic when both sides
// grow, block averaging when neither does, cubic to the larger of each side and then averaging
// otherwise. With the orientation flag the picture keeps its orientation, without it the result
// is upside down. 1 when done; 0 when a picture is missing or not 24-bit.
int ScaleDibInto(const Dib* source, Dib* destination, int orientation);
// Creates a 24-bit picture of that size in the empty out record and fills it with
// ScaleDibInto (orientation kept). 1 when done, else 0 with the record left empty.
int ScaleDibForView(const Dib* picture, Dib* out, int width, int height);
