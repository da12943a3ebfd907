#pragma once
// The thumbnail scaler: reduction by area averaging in 12-bit fixed point in one pass over the
// source rows (so it can follow a decoder row by row), optionally followed by a mild sharpening
// of the finished rows; nearest-neighbour sampling on request; enlargements and the high-quality
// mode go to the filtered resize.
//
// Weights: 4096 is one destination pixel and a source pixel weighs the step (destination size
// x 4096 / source size). The first destination row and column are centred on the first source
// row and column: they collect half a pixel of weight and are scaled by 2 when emitted.
//
// Threads: ScaleDib and the row samplers on any thread; an ImageScaler or ScaleSharpenRing is
// used by one thread at a time.

#include "imaging/Dib.h"

#include <vector>

// Sharpens a picture's rows as they are pushed, one row behind: the first and last rows and the
// first and last pixel of each row pass unchanged, pictures of two rows or columns or fewer pass
// whole.
class ScaleSharpenRing {
public:
    // bitCount 8 or 24; false when memory is short.
    bool Init(int width, int height, int bitCount);
    // 1 when a row was written to destination, else 0.
    int Push(const BYTE* source, BYTE* destination);

private:
    void Filter(BYTE* destination) const;

    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 24;
    std::size_t rowBytes_ = 0;
    std::vector<BYTE> rows_; // previous, current, next
    int pushed_ = 0;
};

class ImageScaler {
public:
    ImageScaler() = default;
    ImageScaler(const ImageScaler&) = delete;
    ImageScaler& operator=(const ImageScaler&) = delete;

    // Source bit count 1, 4, 8 (with its colour table of 2^bit count entries), 16 (5-5-5), 24,
    // 32 (blue, green, red, unused) or 64 (16-bit red, green, blue, fourth; the high bytes are
    // used); grey for palette pictures whose colours are all grey, which give 8-bit rows. The
    // destination is not larger than the source either way. False for other arguments or when
    // memory is short.
    bool Init(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight, int sourceBitCount,
              bool grey, const RGBQUAD* colors, bool sharpen);
    void Release();

    // Takes the next source row in stored order; non-zero when a destination row was written.
    // Once every destination row is out, a sharpening scaler gives its last row on the next
    // call; after that each call answers 0.
    int FeedRow(const BYTE* source, BYTE* destination);
    // One raw source row reduced horizontally only (palette rows through their colours).
    void ScaleRowHorizontally(const BYTE* source, BYTE* destination);
    // Horizontal area averaging of an 8-bit or a blue, green, red row of the source width.
    void ReduceRow8(const BYTE* source, BYTE* destination) const;
    void ReduceRow24(const BYTE* source, BYTE* destination) const;

    int OutputBitCount() const { return grey_ ? 8 : 24; }
    int RowsEmitted() const { return rowsEmitted_; }

private:
    bool Setup();
    void ExpandRow(const BYTE* source, BYTE* out) const;
    void AccumulateRow(const BYTE* pixels, unsigned weight);
    void EmitRow(const BYTE* pixels);
    template <int C> void Reduce(const BYTE* source, BYTE* destination) const;

    int sourceWidth_ = 0, sourceHeight_ = 0;
    int destinationWidth_ = 0, destinationHeight_ = 0;
    int sourceBitCount_ = 0;
    bool grey_ = false;
    RGBQUAD colors_[256] = {};
    std::vector<BYTE> rowA_;   // the source row as 8 or 24 bits
    std::vector<BYTE> rowB_;   // the vertically finished row
    std::vector<BYTE> output_; // the reduced row before sharpening
    unsigned horizontalStep_ = 0, verticalStep_ = 0;
    std::vector<std::uint32_t> accumulators_; // per source channel (blue, green, red or grey)
    unsigned stillNeeded_ = 2048;
    unsigned available_ = 0;
    std::size_t destinationStride_ = 0;
    bool sharpen_ = true;
    int rowsEmitted_ = 0;
    ScaleSharpenRing ring_;
};

// Nearest-neighbour rows (source, source width, destination, destination width). Destination
// pixel i >= 1 comes from source pixel ceil(i x source width / destination width) - 1;
// RowNearest1 takes destination bit k from source pixel ceil((k + 1) x source width /
// destination width) - 1.
void RowNearest1(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth);
void RowNearest4(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth);
void RowNearest8(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth);
void RowNearest16(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth);
void RowNearest24(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth);
void RowNearest32(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth);
void RowNearest64(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth);
// Samples 5-5-5 pixels and writes blue, green, red bytes as Row555ToRgb does.
void RowNearest555ToRgb(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth);
// 1 for 1, 4, 8, 16, 24 and 32 bits, else 0 with nothing written.
int RowNearestByDepth(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth, int bitCount);

// Scaling types of ScaleDib.
enum : int {
    kScaleAverage = 0,
    kScaleAverageSharpened = 1,
    kScaleHighQuality = 2, // the Lanczos filter
    kScaleNearest = 3,
};

// The picture at width x height, or null. Reductions of both sides average areas (8-bit grey
// for grey palette pictures, else 24-bit; 16-bit grey pictures are read as 24-bit), sample the
// nearest pixel at the source's depth, or use the Lanczos filter; any enlargement uses the
// Lanczos filter. Progress is (context, source rows fed, source height), or (context, row,
// height) when sampling; answering 0 gives null.
Dib* ScaleDib(const Dib* dib, int width, int height, int type, ProgressCallback progress, void* context);
