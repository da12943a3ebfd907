#pragma once
// Histograms of pictures, and colour reduction of whole pictures with the quantizers of
// imaging/quantize.
//
// Threads: a histogram object is used by one thread at a time; the picture-level functions may
// run on any thread.

#include "imaging/Dib.h"
#include "imaging/quantize/Quantizers.h"

#include <vector>

class Histogram {
public:
    Histogram() = default;
    Histogram(const Histogram&) = delete;
    Histogram& operator=(const Histogram&) = delete;
    ~Histogram() { Clear(); }

    int Compute(const Dib* dib, ProgressCallback progress, void* context);
    bool IsValidFor(LONG width, LONG height, bool ignoreSize) const;
    void Clear();
    void Free() { Clear(); }
    bool Allocate(int bins);

    int* red = nullptr;
    int* green = nullptr;
    int* blue = nullptr;
    int* luminance = nullptr;
    int bins = 0;
    LONG width = 0;
    LONG height = 0;
};

int CountHistograms(const BITMAPINFOHEADER* header, const BYTE* bits, int* red, int* green, int* blue, int* luminance,
                    ProgressCallback progress, void* context);
int CountGrey16Histogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* counts, ProgressCallback progress,
                         void* context);
int CountLuminanceHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* counts, ProgressCallback progress,
                            void* context);

// type 1 ordered dither, 2 error diffusion (a palette is accepted only here), 3 median cut.
Dib* QuantizeDib(const Dib* dib, int type, int targetBitCount, int colorCount, int, int, const RGBQUAD* palette);
// The picture to show on the current screen: a new reduced one or the very same.
Dib* ReduceForDisplay(Dib* dib, bool fixedCube, int, int);
Dib* ReduceForScreenDepth(Dib* dib, bool fixedCube, int screenBitsPerPixel);
HPALETTE CreateDisplayPalette(double gamma);
