#pragma once
// Colour reduction of rows: the one-pass ColorQuantizer maps pixels onto a fixed colour cube (or
// to 5-5-5) with no dithering, ordered dithering or Floyd-Steinberg error diffusion; the
// two-pass MedianCutQuantizer chooses a palette by median cut and maps pixels onto it through a
// lazily filled inverse colour map, with or without error diffusion. Both follow the Independent
// JPEG Group's one-pass and two-pass quantizers, on rows stored blue, green, red. They need
// nothing but the DIB records, so that encoders in plug-ins, which link no user-interface
// library, use them too.
//
// Threads: a quantizer object is used by one thread at a time.

#include "platform/base/DibLayout.h"

#include <vector>

class ColorQuantizer {
public:
    enum Mode { kNone = 0, kOrdered = 1, kDiffused = 2, kOrdered555 = 3, kOrdered5Bit = 4 };

    // Input is 24-bit (blue, green, red), 16-bit 5-5-5, or 8-bit indexes into palette. False when
    // the input cannot be mapped.
    bool Init(int maximumColors, int mode, int width, int inputBitCount, const RGBQUAD* palette);
    int GetPalette(RGBQUAD* colors) const;
    void Free();
    // Maps columns first .. last (-1: the last) of one row; row numbers choose dither rows and,
    // for error diffusion, the direction (even rows left to right).
    void MapRow(const BYTE* source, BYTE* destination, int row, int first = 0, int last = -1);

    int Levels(int component) const { return levels_[component]; }
    int ColorCount() const { return actualColors_; }
    BYTE MapValue(int component, int index) const { return colorMap_[component][index]; }

    static void SelectColorCounts(int maximum, int levels[3]);

private:
    void BuildColorCube();
    void BuildDitherTables();
    void Pixel(const BYTE* source, int x, int out[3]) const;

    int mode_ = 0;
    int width_ = 0;
    int maxColors_ = 0;
    int actualColors_ = 0;
    int levels_[3] = {0, 0, 0};
    int inputBits_ = 24;
    BYTE planes_[3][256] = {}; // a given palette: blue, green, red
    BYTE colorMap_[3][256] = {};
    int colorIndex_[3][766] = {}; // values -255 .. 510
    std::vector<BYTE> dither_;    // 64 cells x 3 components x 256 values
    std::vector<short> errors_;   // per component, width + 2 entries
    BYTE rangeLimit_[256 + 256 + 384 + 384] = {};
};

class MedianCutQuantizer {
public:
    // colors: up to colorCount entries taken as the palette (blue, green, red bytes), or null.
    bool Init(int colorCount, bool dither, int width, const RGBQUAD* colors);
    void Free();
    void AddRow(const BYTE* row);
    void SelectColors();
    void SetPalette(const RGBQUAD* colors);
    int GetPalette(RGBQUAD* colors) const;
    void MapRow(const BYTE* source, BYTE* destination, int width);
    int ColorCount() const { return count_; }

private:
    void MapRowPlain(const BYTE* source, BYTE* destination, int width);
    void MapRowDiffused(const BYTE* source, BYTE* destination, int width);
    int Lookup(int b, int g, int r);
    void FillInverseCell(int b, int g, int r);

    BYTE planes_[3][256] = {}; // blue, green, red
    int count_ = 0;
    int width_ = 0;
    bool dither_ = false;
    std::vector<WORD> histogram_; // [blue >> 3][green >> 2][red >> 3]
    std::vector<short> errors_;
    int errorLimit_[511] = {}; // -255 .. 255
    BYTE rangeLimit_[256 + 256 + 384 + 384] = {};
    bool oddRow_ = false;
};
