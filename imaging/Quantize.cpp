#include "imaging/Quantize.h"

#include "platform/ui/Window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Calls the callback when the percentage of finished rows changes; false when cancelled.
class PercentProgress {
public:
    PercentProgress(ProgressCallback callback, void* context, LONG rows)
        : callback_(callback), context_(context), rows_(rows)
    {
    }
    bool RowDone(LONG finished)
    {
        if (!callback_)
            return true;
        const int percent = static_cast<int>(std::int64_t{finished} * 100 / rows_);
        if (percent == last_)
            return true;
        last_ = percent;
        return callback_(context_, percent, 100) != 0;
    }

private:
    ProgressCallback callback_;
    void* context_;
    LONG rows_;
    int last_ = -1;
};

} // namespace

// ---- Histogram -------------------------------------------------------------------------------

bool Histogram::Allocate(int count)
{
    for (int** a : {&red, &green, &blue, &luminance}) {
        if (!*a)
            *a = new (std::nothrow) int[count]();
        if (!*a)
            return false;
    }
    bins = count;
    return true;
}

void Histogram::Clear()
{
    for (int** a : {&red, &green, &blue, &luminance}) {
        delete[] * a;
        *a = nullptr;
    }
    bins = 0;
}

bool Histogram::IsValidFor(LONG w, LONG h, bool ignoreSize) const
{
    return red && green && blue && luminance && (ignoreSize || (w == width && h == height));
}

int Histogram::Compute(const Dib* dib, ProgressCallback progress, void* context)
{
    if (!dib || !dib->header)
        return 0;
    const int wanted = dib->header->biBitCount == 64 ? 65536 : 256;
    if (bins != wanted)
        Clear();
    if (!Allocate(wanted))
        return 0;
    width = dib->GetWidth();
    height = dib->GetHeight();
    return CountHistograms(dib->header, dib->bits, red, green, blue, luminance, progress, context);
}

int CountHistograms(const BITMAPINFOHEADER* header, const BYTE* bits, int* red, int* green, int* blue, int* luminance,
                    ProgressCallback progress, void* context)
{
    if (!header || !bits || !DibHeaderFits(*header) ||
        !(header->biCompression == BI_RGB || header->biCompression == BI_DEEP_RGB) ||
        (header->biBitCount != 24 && header->biBitCount != 64))
        return 0;
    const bool deep = header->biBitCount == 64;
    const std::size_t bins = deep ? 65536 : 256;
    for (int* a : {red, green, blue, luminance})
        if (a)
            std::fill(a, a + bins, 0);
    static const struct Products {
        int r[256], g[256], b[256];
        Products()
        {
            for (int i = 0; i < 256; ++i) {
                r[i] = 306 * i;
                g[i] = 601 * i;
                b[i] = 117 * i;
            }
        }
    } products;
    const LONG width = HeaderWidth(*header);
    const LONG rows = HeaderHeight(*header);
    const std::size_t stride = static_cast<std::size_t>(DibStride(width, header->biBitCount));
    PercentProgress percent(progress, context, rows);
    for (LONG y = 0; y < rows; ++y) {
        const BYTE* p = bits + stride * y;
        for (LONG x = 0; x < width; ++x) {
            unsigned r, g, b, l;
            if (deep) {
                r = p[0] | (p[1] << 8);
                g = p[2] | (p[3] << 8);
                b = p[4] | (p[5] << 8);
                l = (587 * g + 299 * r + 114 * b) / 1000;
                p += 8;
            } else {
                b = p[0];
                g = p[1];
                r = p[2];
                l = (products.r[r] + products.g[g] + products.b[b]) >> 10;
                p += 3;
            }
            if (red)
                ++red[r];
            if (green)
                ++green[g];
            if (blue)
                ++blue[b];
            if (luminance)
                ++luminance[l];
        }
        if (!percent.RowDone(y + 1))
            return 0;
    }
    return 1;
}

int CountGrey16Histogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* counts, ProgressCallback progress,
                         void* context)
{
    if (!header || !bits || !counts || header->biBitCount != 16 || !DibHeaderFits(*header))
        return 0;
    std::fill(counts, counts + 256, 0);
    const LONG width = HeaderWidth(*header);
    const LONG rows = HeaderHeight(*header);
    const std::size_t stride = static_cast<std::size_t>(DibStride(width, 16));
    PercentProgress percent(progress, context, rows);
    for (LONG y = 0; y < rows; ++y) {
        const BYTE* p = bits + stride * y;
        for (LONG x = 0; x < width; ++x)
            ++counts[p[2 * x + 1]];
        if (!percent.RowDone(y + 1))
            return 0;
    }
    return 1;
}

int CountLuminanceHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* counts, ProgressCallback progress,
                            void* context)
{
    if (!header || !bits || !counts || !DibHeaderFits(*header))
        return 0;
    if (header->biBitCount == 24)
        return CountHistograms(header, bits, nullptr, nullptr, nullptr, counts, progress, context);
    if (header->biBitCount != 8 || header->biCompression != BI_RGB)
        return 0;
    std::fill(counts, counts + 256, 0);
    const LONG width = HeaderWidth(*header);
    const LONG rows = HeaderHeight(*header);
    const std::size_t stride = static_cast<std::size_t>(DibStride(width, 8));
    PercentProgress percent(progress, context, rows);
    for (LONG y = 0; y < rows; ++y) {
        for (LONG x = 0; x < width; ++x)
            ++counts[bits[stride * y + x]];
        if (!percent.RowDone(y + 1))
            return 0;
    }
    return 1;
}

// ---- Picture-level operations ----------------------------------------------------------------

Dib* QuantizeDib(const Dib* dib, int type, int targetBitCount, int colorCount, int, int, const RGBQUAD* palette)
{
    if (!dib || !dib->header || !dib->bits || (palette && type != 2))
        return nullptr;
    const LONG width = dib->GetWidth();
    const LONG height = dib->GetHeight();
    const WORD sourceBits = dib->header->biBitCount;
    std::unique_ptr<Dib, void (*)(Dib*)> out(nullptr, &DeleteDib);
    if (targetBitCount == 8) {
        if (colorCount < 2 || colorCount > 256)
            return nullptr;
        out.reset(NewDib(width, height, 8, static_cast<DWORD>(colorCount)));
        if (!out)
            return nullptr;
        RGBQUAD* table = out->GetColorTable();
        if (type == 3 || (type == 2 && palette)) {
            // The median cut reads 3-byte pixels only.
            if (dib->GetPixelFormat() != PF_RGB24)
                return nullptr;
            MedianCutQuantizer q;
            if (!q.Init(colorCount, true, width, palette))
                return nullptr;
            if (palette) {
                q.SetPalette(palette);
            } else {
                for (LONG y = 0; y < height; ++y)
                    q.AddRow(dib->bits + std::size_t{dib->GetStride()} * y);
                q.SelectColors();
            }
            q.GetPalette(table);
            for (LONG y = 0; y < height; ++y)
                q.MapRow(dib->bits + std::size_t{dib->GetStride()} * y, out->bits + std::size_t{out->GetStride()} * y,
                         width);
        } else {
            ColorQuantizer q;
            RGBQUAD full[256] = {};
            if (sourceBits == 8)
                std::memcpy(full, dib->GetColorTable(), 4 * std::size_t{GetDibColorCount(dib->header)});
            const int mode = type == 1 ? ColorQuantizer::kOrdered : (type == 2 ? ColorQuantizer::kDiffused : 0);
            if (sourceBits == 16 && dib->GetPixelFormat() != PF_RGB555)
                return nullptr;
            if (!q.Init(colorCount, mode, width, sourceBits, sourceBits == 8 ? full : nullptr) || q.ColorCount() == 0)
                return nullptr;
            q.GetPalette(table);
            for (LONG y = 0; y < height; ++y)
                q.MapRow(dib->bits + std::size_t{dib->GetStride()} * y, out->bits + std::size_t{out->GetStride()} * y,
                         y);
        }
        out->header->biClrUsed = out->header->biClrImportant = static_cast<DWORD>(colorCount);
        return out.release();
    }
    if (targetBitCount == 16) {
        if (colorCount != 0)
            return nullptr;
        if (sourceBits == 16 && dib->GetPixelFormat() != PF_RGB555)
            return nullptr;
        ColorQuantizer q;
        RGBQUAD full[256] = {};
        if (sourceBits == 8)
            std::memcpy(full, dib->GetColorTable(), 4 * std::size_t{GetDibColorCount(dib->header)});
        if (!q.Init(65536, type == 1 ? ColorQuantizer::kOrdered555 : 0, width, sourceBits,
                    sourceBits == 8 ? full : nullptr))
            return nullptr;
        out.reset(NewDib(width, height, 16));
        if (!out)
            return nullptr;
        for (LONG y = 0; y < height; ++y)
            q.MapRow(dib->bits + std::size_t{dib->GetStride()} * y, out->bits + std::size_t{out->GetStride()} * y, y);
        return out.release();
    }
    return nullptr;
}

Dib* ReduceForScreenDepth(Dib* dib, bool fixedCube, int screenBitsPerPixel)
{
    if (!dib || !dib->header)
        return dib;
    const WORD bits = dib->header->biBitCount;
    Dib* reduced = nullptr;
    if (screenBitsPerPixel == 8) {
        if (bits > 8)
            reduced = QuantizeDib(dib, fixedCube ? 2 : 3, 8, 236, 0, 0, nullptr);
        else if (fixedCube)
            reduced = QuantizeDib(dib, 2, 8, 240, 0, 0, nullptr);
    } else if (screenBitsPerPixel == 16 && bits > 16) {
        reduced = QuantizeDib(dib, 1, 16, 0, 0, 0, nullptr);
    }
    // A picture the quantizers cannot read is shown as it is.
    return reduced ? reduced : dib;
}

Dib* ReduceForDisplay(Dib* dib, bool fixedCube, int, int)
{
    return ReduceForScreenDepth(dib, fixedCube, ScreenBitsPerPixel());
}

HPALETTE CreateDisplayPalette(double gamma)
{
    ColorQuantizer q;
    if (!q.Init(240, ColorQuantizer::kOrdered, 1, 24, nullptr))
        return nullptr;
    RGBQUAD colors[256] = {};
    const int count = q.GetPalette(colors);
    if (gamma != 1.0)
        GammaTable(gamma).ApplyRgbx(reinterpret_cast<BYTE*>(colors), count);
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(count);
    for (int i = 0; i < count; ++i)
        palette->palPalEntry[i] = {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    return CreatePalette(palette);
}
