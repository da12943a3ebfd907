#include "imaging/Operations.h"

#include "imaging/EffectSupport.h"

#include <algorithm>
#include <cstdlib>

using namespace effects;

namespace {

int Mean(const BYTE* pixel)
{
    return (pixel[0] + pixel[1] + pixel[2]) / 3;
}

// One channel of the modes that work channel by channel; m is the base pixel's mean.
int BlendChannel(int mode, int b, int o, int m)
{
    auto overlay = [](int test, int b, int o) {
        return test >= 128 ? ((o + b - o * b / 255) * 2 + 1) & 0xFF : ((o * b) >> 8) * 2;
    };
    switch (mode) {
    case 1:
        return o + b - o * b / 255;
    case 2:
        return (o * b) >> 8;
    case 3:
        return std::min(255, b + o * m / 128);
    case 4:
        return std::max(0, b - (255 - o) * (255 - m) / 256);
    case 5:
        return overlay(b, b, o);
    case 6:
        return std::abs(b - o);
    case 7:
        return std::min(b, o);
    case 8:
        return std::max(b, o);
    case 9:
        return overlay(o, b, o);
    case 10:
        return o >= 128 ? std::min(255, (b + o * m / 128) >> 1) : std::max(0, b - (255 - o) * (255 - m) / 1024);
    default:
        return o;
    }
}

// Modes 11 to 14: hue, saturation and lightness taken from the base or the overlay.
void BlendHsl(int mode, const BYTE* base, const BYTE* over, BYTE out[3])
{
    float bh, bs, bl, oh, os, ol;
    RgbToHsl8(base[2], base[1], base[0], &bh, &bs, &bl);
    RgbToHsl8(over[2], over[1], over[0], &oh, &os, &ol);
    float h = bh, s = bs, l = bl;
    if (mode == kBlendHue)
        h = oh;
    else if (mode == kBlendSaturation)
        s = os;
    else if (mode == kBlendColor)
        h = oh, s = os;
    else
        l = ol;
    HslToRgb8(h, s, l, &out[2], &out[1], &out[0]);
}

struct Picture {
    const BITMAPINFOHEADER* header;
    const BYTE* bits;
    int width = 0, height = 0;
    std::size_t stride = 0;

    Picture(const BITMAPINFOHEADER* h, const BYTE* b) : header(h), bits(b)
    {
        if (h && b && DibHeaderFits(*h)) {
            width = HeaderWidth(*h);
            height = HeaderHeight(*h);
            stride = DibStride(width, h->biBitCount);
        }
    }
    bool Present() const { return width > 0; }
    const BYTE* Row(int y) const { return bits + stride * static_cast<std::size_t>(y); }
};

// A mask is absent, or an 8-bit picture of its picture's size.
bool MaskFits(const Picture& mask, const Picture& picture)
{
    if (!mask.header && !mask.bits)
        return true;
    return mask.Present() && mask.header->biBitCount == 8 && mask.width == picture.width &&
           mask.height == picture.height;
}

// Copies pixel c of a row of that depth from one row to another.
void CopyIndexedPixel(const BYTE* from, int fromColumn, BYTE* to, int toColumn, int depth)
{
    if (depth == 1) {
        const bool set = (from[fromColumn / 8] >> (7 - fromColumn % 8)) & 1;
        const BYTE bit = static_cast<BYTE>(0x80 >> (toColumn % 8));
        to[toColumn / 8] = static_cast<BYTE>(set ? to[toColumn / 8] | bit : to[toColumn / 8] & ~bit);
    } else if (depth == 4) {
        const int nibble = fromColumn % 2 ? from[fromColumn / 2] & 0x0F : from[fromColumn / 2] >> 4;
        BYTE& target = to[toColumn / 2];
        target = static_cast<BYTE>(toColumn % 2 ? (target & 0xF0) | nibble : (target & 0x0F) | (nibble << 4));
    } else {
        const std::size_t bytes = static_cast<std::size_t>(depth / 8);
        std::memcpy(to + bytes * static_cast<std::size_t>(toColumn), from + bytes * static_cast<std::size_t>(fromColumn),
                    bytes);
    }
}

} // namespace

int CompositeBits(const BITMAPINFOHEADER* baseHeader, BYTE* baseBits, const BITMAPINFOHEADER* baseMaskHeader,
                  const BYTE* baseMaskBits, const BITMAPINFOHEADER* overlayHeader, const BYTE* overlayBits,
                  const BITMAPINFOHEADER* overlayMaskHeader, const BYTE* overlayMaskBits,
                  const CompositeParams& params)
{
    const Picture base(baseHeader, baseBits), over(overlayHeader, overlayBits);
    const Picture baseMask(baseMaskHeader, baseMaskBits), overMask(overlayMaskHeader, overlayMaskBits);
    if (!base.Present() || !over.Present() || base.header->biBitCount != over.header->biBitCount)
        return 0;
    // Masks are read at the base's and the overlay's positions: they must have those sizes.
    if (!MaskFits(baseMask, base) || !MaskFits(overMask, over) || params.mode < 0 || params.mode > 15)
        return 0;
    const int opacity255 = Clamp(params.opacity, 0, 100) * 255 / 100;
    CrtRandom random(1);
    // The covered part of the base, in stored rows.
    const std::int64_t s = std::int64_t{base.height} - params.y - over.height;
    std::int64_t left = std::max<std::int64_t>(params.x, 0), right = std::min<std::int64_t>(std::int64_t{params.x} + over.width, base.width);
    std::int64_t bottom = std::max<std::int64_t>(s, 0), top = std::min<std::int64_t>(s + over.height, base.height);
    if (params.clip) {
        left = std::max<std::int64_t>(left, params.clip->left);
        right = std::min<std::int64_t>(right, params.clip->right);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{base.height} - params.clip->bottom);
        top = std::min<std::int64_t>(top, std::int64_t{base.height} - params.clip->top);
    }
    if (left >= right || bottom >= top)
        return 1;
    const int depth = base.header->biBitCount;
    const bool anyMask = baseMask.Present() || overMask.Present();
    for (std::int64_t e = bottom; e < top; ++e) {
        BYTE* b = baseBits + base.stride * static_cast<std::size_t>(e);
        const int overRow = static_cast<int>(e - s);
        const BYTE* o = over.Row(overRow);
        const BYTE* bm = baseMask.Present() ? baseMask.Row(static_cast<int>(e)) : nullptr;
        const BYTE* om = overMask.Present() ? overMask.Row(overRow) : nullptr;
        if (!anyMask && opacity255 == 255 && params.mode == kBlendNormal && depth >= 8) {
            const std::size_t bytes = static_cast<std::size_t>(depth / 8);
            std::memcpy(b + bytes * static_cast<std::size_t>(left),
                        o + bytes * static_cast<std::size_t>(left - params.x),
                        bytes * static_cast<std::size_t>(right - left));
            continue;
        }
        for (std::int64_t c = left; c < right; ++c) {
            const int oc = static_cast<int>(c - params.x);
            const int maskB = bm ? bm[c] : -1, maskO = om ? om[oc] : -1;
            if (depth != 24) {
                const bool pass = (maskB < 0 || maskB != 0) && (maskO < 0 || maskO != 0);
                if (pass)
                    CopyIndexedPixel(o, oc, b, static_cast<int>(c), depth);
                continue;
            }
            const int mask = bm && om ? (maskO * maskB) >> 8 : (bm ? maskB : (om ? maskO : 255));
            const int w = mask * opacity255 / 255;
            if (w == 0)
                continue;
            BYTE* bp = b + 3 * c;
            const BYTE* op = o + 3 * oc;
            if (params.mode == kBlendDissolve) {
                if (random.rand() % 100 < w * 100 / 255)
                    CopyPixel(bp, op);
                continue;
            }
            BYTE blended[3];
            if (params.mode >= kBlendHue) {
                BlendHsl(params.mode, bp, op, blended);
            } else {
                const int m = Mean(bp);
                for (int k = 0; k < 3; ++k)
                    blended[k] = static_cast<BYTE>(BlendChannel(params.mode, bp[k], op[k], m));
            }
            for (int k = 0; k < 3; ++k)
                bp[k] = w > 254 ? blended[k] : static_cast<BYTE>(bp[k] + ((w * (blended[k] - bp[k])) >> 8));
        }
    }
    return 1;
}

int CompositeDibs(Dib* base, const Dib* baseMask, const Dib* overlay, const Dib* overlayMask,
                  const CompositeParams& params, int, int)
{
    if (!base || !overlay)
        return 0;
    return CompositeBits(base->header, base->bits, baseMask ? baseMask->header : nullptr,
                         baseMask ? baseMask->bits : nullptr, overlay->header, overlay->bits,
                         overlayMask ? overlayMask->header : nullptr, overlayMask ? overlayMask->bits : nullptr, params);
}

Dib* CompositeDibsIntoNew(const Dib* base, const Dib* baseMask, const Dib* overlay, const Dib* overlayMask,
                          const CompositeParams& params, int a, int b)
{
    if (!base || !base->header || !base->bits)
        return nullptr;
    const WORD depth = base->header->biBitCount;
    Dib* copy = NewDib(base->GetWidth(), base->GetHeight(), depth, depth <= 8 ? GetDibColorCount(base->header) : 0,
                       depth <= 8 ? base->GetColorTable() : nullptr, base->bits,
                       base->GetPixelFormat() == PF_GREY16);
    if (copy && !CompositeDibs(copy, baseMask, overlay, overlayMask, params, a, b)) {
        DeleteDib(copy);
        return nullptr;
    }
    return copy;
}
