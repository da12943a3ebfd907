#include "imaging/Scaler.h"

#include "imaging/Convert.h"
#include "imaging/Geometry.h"
#include "imaging/Resize.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// ---- Sharpening ring -------------------------------------------------------------------------

bool ScaleSharpenRing::Init(int width, int height, int bitCount)
{
    if (width <= 0 || height <= 0 || (bitCount != 8 && bitCount != 24))
        return false;
    width_ = width;
    height_ = height;
    bitCount_ = bitCount;
    rowBytes_ = static_cast<std::size_t>(DibStride(width, bitCount));
    pushed_ = 0;
    try {
        rows_.assign(3 * rowBytes_, 0);
    } catch (const std::bad_alloc&) {
        rows_.clear();
        return false;
    }
    return true;
}

int ScaleSharpenRing::Push(const BYTE* source, BYTE* destination)
{
    const std::size_t pixelBytes = static_cast<std::size_t>(width_) * (bitCount_ / 8);
    if (width_ <= 2 || height_ <= 2) {
        std::memcpy(destination, source, pixelBytes);
        return 1;
    }
    if (rows_.empty())
        return 0;
    BYTE* previous = rows_.data();
    BYTE* next = previous + 2 * rowBytes_;
    if (pushed_ < height_) {
        std::memmove(previous, previous + rowBytes_, 2 * rowBytes_);
        std::memcpy(next, source, pixelBytes);
    }
    const int push = pushed_ < height_ + 1 ? ++pushed_ : pushed_ + 1;
    if (push == 1 || push > height_ + 1)
        return 0;
    if (push == 2)
        std::memcpy(destination, previous + rowBytes_, pixelBytes);
    else if (push == height_ + 1)
        std::memcpy(destination, next, pixelBytes);
    else
        Filter(destination);
    return 1;
}

void ScaleSharpenRing::Filter(BYTE* destination) const
{
    const int c = bitCount_ / 8;
    const BYTE* above = rows_.data();
    const BYTE* centre = above + rowBytes_;
    const BYTE* below = centre + rowBytes_;
    const int last = (width_ - 1) * c;
    for (int i = 0; i < c; ++i) {
        destination[i] = centre[i];
        destination[last + i] = centre[last + i];
    }
    for (int i = c; i < last; ++i) {
        const int s = 28 * centre[i] - 2 * (centre[i - c] + centre[i + c] + above[i] + below[i]) -
                      (above[i - c] + above[i + c] + below[i - c] + below[i + c]);
        destination[i] = static_cast<BYTE>(s < 0 ? 0 : (s <= 4080 ? (s + 7) >> 4 : 255));
    }
}

// ---- Area-averaging scaler -------------------------------------------------------------------

bool ImageScaler::Init(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight,
                       int sourceBitCount, bool grey, const RGBQUAD* colors, bool sharpen)
{
    Release();
    const bool knownDepth = sourceBitCount == 1 || sourceBitCount == 4 || sourceBitCount == 8 || sourceBitCount == 16 ||
                            sourceBitCount == 24 || sourceBitCount == 32 || sourceBitCount == 64;
    if (sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 || destinationHeight <= 0 ||
        destinationWidth > sourceWidth || destinationHeight > sourceHeight || !knownDepth ||
        (sourceBitCount <= 8 && !colors) || (grey && sourceBitCount > 8))
        return false;
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    destinationWidth_ = destinationWidth;
    destinationHeight_ = destinationHeight;
    sourceBitCount_ = sourceBitCount;
    grey_ = grey;
    std::memset(colors_, 0, sizeof colors_);
    if (sourceBitCount <= 8)
        std::memcpy(colors_, colors, sizeof(RGBQUAD) << sourceBitCount);
    sharpen_ = sharpen;
    return Setup();
}

bool ImageScaler::Setup()
{
    const int channels = grey_ ? 1 : 3;
    destinationStride_ = static_cast<std::size_t>(DibStride(destinationWidth_, OutputBitCount()));
    // A step rounded to 0 would never complete a pixel: very strong reductions take the least
    // weight there is and make up the rest from the last source pixel or row.
    horizontalStep_ = static_cast<unsigned>(std::max(1, MulDiv(destinationWidth_, 4096, sourceWidth_)));
    verticalStep_ = static_cast<unsigned>(std::max(1, MulDiv(destinationHeight_, 4096, sourceHeight_)));
    try {
        rowA_.assign(static_cast<std::size_t>(sourceWidth_) * 4, 0);
        rowB_.assign(static_cast<std::size_t>(sourceWidth_) * 4, 0);
        output_.assign(static_cast<std::size_t>(destinationWidth_) * 3 + 3, 0);
        accumulators_.assign(static_cast<std::size_t>(sourceWidth_) * channels, 0);
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    stillNeeded_ = 2048;
    available_ = verticalStep_;
    rowsEmitted_ = 0;
    if (sharpen_ && !ring_.Init(destinationWidth_, destinationHeight_, OutputBitCount())) {
        Release();
        return false;
    }
    return true;
}

void ImageScaler::Release()
{
    rowA_ = {};
    rowB_ = {};
    output_ = {};
    accumulators_ = {};
    rowsEmitted_ = 0;
}

namespace {

BYTE Five(unsigned v)
{
    return static_cast<BYTE>(((v & 31) * 255 + 16) / 31);
}

} // namespace

// The source row as the 8-bit grey or blue, green, red pixels that are averaged.
void ImageScaler::ExpandRow(const BYTE* s, BYTE* out) const
{
    const int n = sourceWidth_;
    if (grey_) {
        for (int x = 0; x < n; ++x) {
            const unsigned i = sourceBitCount_ == 1   ? (s[x >> 3] >> (7 - (x & 7))) & 1
                               : sourceBitCount_ == 4 ? ((x & 1) ? (s[x >> 1] & 15) : (s[x >> 1] >> 4))
                                                      : s[x];
            out[x] = colors_[i].rgbGreen;
        }
        return;
    }
    switch (sourceBitCount_) {
    case 1:
        Row1ToRgb(s, out, n, colors_);
        break;
    case 4:
        Row4ToRgb(s, out, n, colors_);
        break;
    case 8:
        Row8ToRgb(s, out, n, colors_);
        break;
    case 16:
        for (int x = 0; x < n; ++x, s += 2, out += 3) {
            const unsigned v = s[0] | (s[1] << 8);
            out[0] = Five(v);
            out[1] = Five(v >> 5);
            out[2] = Five(v >> 10);
        }
        break;
    case 32:
        RowRgbxToRgb(s, out, n);
        break;
    case 64:
        for (int x = 0; x < n; ++x, s += 8, out += 3) {
            out[0] = s[5];
            out[1] = s[3];
            out[2] = s[1];
        }
        break;
    default: // 24
        std::memcpy(out, s, static_cast<std::size_t>(n) * 3);
        break;
    }
}

void ImageScaler::AccumulateRow(const BYTE* pixels, unsigned weight)
{
    std::uint32_t* a = accumulators_.data();
    const std::size_t n = accumulators_.size();
    for (std::size_t i = 0; i < n; ++i)
        a[i] += pixels[i] * weight;
}

void ImageScaler::EmitRow(const BYTE* pixels)
{
    const int shift = rowsEmitted_ == 0 ? 11 : 12;
    std::uint32_t* a = accumulators_.data();
    BYTE* b = rowB_.data();
    const std::size_t n = accumulators_.size();
    const unsigned still = stillNeeded_;
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<BYTE>((pixels[i] * still + a[i]) >> shift);
        a[i] = 2048;
    }
    ++rowsEmitted_;
}

int ImageScaler::FeedRow(const BYTE* source, BYTE* destination)
{
    if (accumulators_.empty() || !source || !destination)
        return 0;
    if (rowsEmitted_ == destinationHeight_)
        return sharpen_ ? ring_.Push(output_.data(), destination) : 0;
    const BYTE* pixels = source;
    if (grey_ || sourceBitCount_ != 24) {
        ExpandRow(source, rowA_.data());
        pixels = rowA_.data();
    }
    int wrote = 0;
    if (available_ >= stillNeeded_) {
        EmitRow(pixels);
        BYTE* target = sharpen_ ? output_.data() : destination;
        if (grey_)
            ReduceRow8(rowB_.data(), target);
        else
            ReduceRow24(rowB_.data(), target);
        wrote = sharpen_ ? ring_.Push(output_.data(), destination) : 1;
        available_ -= stillNeeded_;
        stillNeeded_ += 4096;
    }
    if (available_)
        AccumulateRow(pixels, available_);
    stillNeeded_ -= verticalStep_;
    available_ = verticalStep_;
    return wrote;
}

void ImageScaler::ScaleRowHorizontally(const BYTE* source, BYTE* destination)
{
    if (rowA_.empty() || !source || !destination)
        return;
    const int n = sourceWidth_;
    BYTE* row = rowA_.data();
    if (grey_) {
        // Grey palette rows are averaged as their grey levels, never as raw indexes.
        ExpandRow(source, row);
        ReduceRow8(row, destination);
        return;
    }
    switch (sourceBitCount_) {
    case 16:
        Row555ToRgb(source, row, n);
        break;
    case 24:
        row = const_cast<BYTE*>(source);
        break;
    default:
        ExpandRow(source, row);
        break;
    }
    ReduceRow24(row, destination);
}

template <int C> void ImageScaler::Reduce(const BYTE* source, BYTE* destination) const
{
    const int dw = destinationWidth_;
    if (dw == sourceWidth_) {
        std::memcpy(destination, source, static_cast<std::size_t>(dw) * C);
        return;
    }
    const unsigned step = horizontalStep_;
    unsigned remaining = 2048, weight = step, shift = 11;
    unsigned sum[C] = {};
    int out = 0;
    auto take = [&](const BYTE* p) {
        if (weight >= remaining) {
            for (int c = 0; c < C; ++c) {
                destination[C * out + c] = static_cast<BYTE>((sum[c] + remaining * p[c]) >> shift);
                sum[c] = 2048;
            }
            ++out;
            shift = 12;
            weight -= remaining;
            remaining += 4096;
        }
        remaining -= step;
        for (int c = 0; c < C; ++c)
            sum[c] += weight * p[c];
        weight = step;
    };
    for (int x = 0; x < sourceWidth_ && out < dw; ++x)
        take(source + C * x);
    // A step rounded down leaves the last pixels short of weight: the last source pixel
    // makes it up, as the last source row does vertically.
    while (out < dw)
        take(source + C * (sourceWidth_ - 1));
}

void ImageScaler::ReduceRow8(const BYTE* source, BYTE* destination) const
{
    Reduce<1>(source, destination);
}

void ImageScaler::ReduceRow24(const BYTE* source, BYTE* destination) const
{
    Reduce<3>(source, destination);
}

// ---- Nearest-neighbour rows ------------------------------------------------------------------

namespace {

template <int B, class Write>
void Nearest(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth, Write write)
{
    int p = 0;
    long long sum = 0;
    for (int i = 0; i < destinationWidth; ++i) {
        write(source + static_cast<std::size_t>(B) * p, destination, i);
        sum += sourceWidth;
        while (sum > destinationWidth) {
            ++p;
            sum -= destinationWidth;
        }
    }
}

template <int B> void NearestBytes(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth)
{
    Nearest<B>(source, sourceWidth, destination, destinationWidth,
               [](const BYTE* s, BYTE* d, int i) { std::memcpy(d + static_cast<std::size_t>(B) * i, s, B); });
}

} // namespace

void RowNearest1(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth)
{
    std::memset(destination, 0, (static_cast<std::size_t>(destinationWidth) + 7) / 8);
    long long sum = 0;
    int k = 0;
    for (int p = 0; p < sourceWidth && k < destinationWidth; ++p) {
        sum += destinationWidth;
        while (sum >= sourceWidth && k < destinationWidth) {
            if ((source[p >> 3] >> (7 - (p & 7))) & 1)
                destination[k >> 3] |= static_cast<BYTE>(0x80 >> (k & 7));
            ++k;
            sum -= sourceWidth;
        }
    }
}

void RowNearest4(const BYTE* source, int sourceWidth, BYTE* destination, int destinationWidth)
{
    std::memset(destination, 0, (static_cast<std::size_t>(destinationWidth) + 1) / 2);
    int p = 0;
    long long sum = 0;
    for (int i = 0; i < destinationWidth; ++i) {
        const int v = (p & 1) ? (source[p >> 1] & 15) : (source[p >> 1] >> 4);
        destination[i >> 1] |= static_cast<BYTE>((i & 1) ? v : v << 4);
        sum += sourceWidth;
        while (sum > destinationWidth) {
            ++p;
            sum -= destinationWidth;
        }
    }
}

void RowNearest8(const BYTE* s, int sw, BYTE* d, int dw)
{
    NearestBytes<1>(s, sw, d, dw);
}

void RowNearest16(const BYTE* s, int sw, BYTE* d, int dw)
{
    NearestBytes<2>(s, sw, d, dw);
}

void RowNearest24(const BYTE* s, int sw, BYTE* d, int dw)
{
    NearestBytes<3>(s, sw, d, dw);
}

void RowNearest32(const BYTE* s, int sw, BYTE* d, int dw)
{
    NearestBytes<4>(s, sw, d, dw);
}

void RowNearest64(const BYTE* s, int sw, BYTE* d, int dw)
{
    NearestBytes<8>(s, sw, d, dw);
}

void RowNearest555ToRgb(const BYTE* s, int sw, BYTE* d, int dw)
{
    Nearest<2>(s, sw, d, dw, [](const BYTE* p, BYTE* out, int i) { Row555ToRgb(p, out + 3 * i, 1); });
}

int RowNearestByDepth(const BYTE* s, int sw, BYTE* d, int dw, int bitCount)
{
    switch (bitCount) {
    case 1:
        RowNearest1(s, sw, d, dw);
        return 1;
    case 4:
        RowNearest4(s, sw, d, dw);
        return 1;
    case 8:
        RowNearest8(s, sw, d, dw);
        return 1;
    case 16:
        RowNearest16(s, sw, d, dw);
        return 1;
    case 24:
        RowNearest24(s, sw, d, dw);
        return 1;
    case 32:
        RowNearest32(s, sw, d, dw);
        return 1;
    default:
        return 0;
    }
}

// ---- Pictures --------------------------------------------------------------------------------

namespace {

using DibPtr = std::unique_ptr<Dib, void (*)(Dib*)>;

Dib* ScaleNearest(const Dib& dib, int width, int height, ProgressCallback progress, void* context)
{
    const BITMAPINFOHEADER& h = *dib.header;
    const int bitCount = h.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32 &&
        bitCount != 64)
        return nullptr;
    if (DibStride(width, bitCount) * static_cast<std::uint64_t>(height) >= kMaxGeometryBytes)
        return nullptr;
    DibPtr out(NewDib(width, height, static_cast<WORD>(bitCount), bitCount <= 8 ? GetDibColorCount(&h) : 0,
                      dib.GetColorTable(), nullptr, h.biCompression == BI_GREY16),
               &DeleteDib);
    if (!out)
        return nullptr;
    const int sw = dib.GetWidth(), sh = dib.GetHeight();
    const std::size_t sourceStride = dib.GetStride(), stride = out->GetStride();
    for (int y = 0; y < height; ++y) {
        const int sy = std::clamp(MulDiv(y, sh, height), 0, sh - 1);
        const BYTE* s = dib.bits + sourceStride * sy;
        BYTE* d = out->bits + stride * y;
        if (bitCount == 64)
            RowNearest64(s, sw, d, width);
        else
            RowNearestByDepth(s, sw, d, width, bitCount);
        if (progress && !progress(context, y, height))
            return nullptr;
    }
    return out.release();
}

Dib* ScaleAveraged(const Dib& dib, int width, int height, bool sharpen, ProgressCallback progress, void* context)
{
    const BITMAPINFOHEADER& h = *dib.header;
    const int bitCount = h.biBitCount;
    const bool grey = bitCount <= 8 && dib.IsGrey();
    RGBQUAD colors[256] = {};
    if (bitCount <= 8)
        std::memcpy(colors, dib.GetColorTable(), sizeof(RGBQUAD) * GetDibColorCount(&h));
    auto scaler = std::unique_ptr<ImageScaler>(new (std::nothrow) ImageScaler);
    if (!scaler || !scaler->Init(dib.GetWidth(), dib.GetHeight(), width, height, bitCount, grey, colors, sharpen))
        return nullptr;
    RGBQUAD ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    DibPtr out(NewDib(width, height, grey ? 8 : 24, grey ? 256 : 0, grey ? ramp : nullptr), &DeleteDib);
    if (!out)
        return nullptr;
    const int sh = dib.GetHeight();
    const std::size_t sourceStride = dib.GetStride(), stride = out->GetStride();
    int row = 0, fed = 0;
    for (int written = 0; written < height;) {
        if (scaler->FeedRow(dib.bits + sourceStride * row, out->bits + stride * written))
            ++written;
        fed = std::min(fed + 1, sh);
        row = std::min(row + 1, sh - 1);
        if (progress && !progress(context, fed, sh))
            return nullptr;
    }
    return out.release();
}

} // namespace

Dib* ScaleDib(const Dib* dib, int width, int height, int type, ProgressCallback progress, void* context)
{
    if (!dib || !dib->header || !dib->bits || !DibHeaderFits(*dib->header) || width <= 0 || height <= 0)
        return nullptr;
    if (dib->GetWidth() < width || dib->GetHeight() < height || type == kScaleHighQuality)
        return ResampleDibOrNull(dib, width, height, kFilterLanczos3, progress, context);
    if (type == kScaleNearest)
        return ScaleNearest(*dib, width, height, progress, context);
    if (DibStride(width, 24) * static_cast<std::uint64_t>(height) >= kMaxGeometryBytes)
        return nullptr;
    if (dib->header->biCompression == BI_GREY16) {
        DibPtr rgb(dib->ConvertGrey16To24(), &DeleteDib);
        return rgb ? ScaleAveraged(*rgb, width, height, type == kScaleAverageSharpened, progress, context) : nullptr;
    }
    return ScaleAveraged(*dib, width, height, type == kScaleAverageSharpened, progress, context);
}
