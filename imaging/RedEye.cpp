#include "imaging/Color.h"

#include "imaging/EffectSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace effects;

void RgbToYiq(double red, double green, double blue, double* y, double* i, double* q)
{
    *y = 0.299 * red + 0.587 * green + 0.114 * blue;
    *i = 0.596 * red - 0.275 * green - 0.321 * blue;
    *q = 0.212 * red - 0.528 * green + 0.311 * blue;
}

namespace {

// The ellipse of the rectangle in stored rows y0 .. y1 - 1 and columns x0 .. x1 - 1.
struct Eye {
    int x0, x1, y0, y1, cx, cy, a, b;

    int HalfSpan(int y) const
    {
        const double t = double(y - cy) * (y - cy) / (double(b) * b);
        return TruncInt(a * std::sqrt(std::max(0.0, 1 - t)));
    }
    bool Inside(int x, int y) const
    {
        if (!(y0 < y && y < y1))
            return false;
        const int s = HalfSpan(y);
        return cx - s < x && x < cx + s;
    }
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(x1 - x0) + static_cast<std::size_t>(x - x0);
    }
};

// Red, green, blue of a pixel in its own units.
void ReadRgb(const BYTE* pixel, bool deep, int rgb[3])
{
    for (int c = 0; c < 3; ++c)
        rgb[c] = deep ? Word(pixel, c) : pixel[2 - c];
}

void WriteRgb(BYTE* pixel, const BYTE* source, bool deep, const int rgb[3])
{
    if (deep) {
        for (int c = 0; c < 3; ++c)
            PutWord(pixel, c, rgb[c]);
        PutWord(pixel, 3, Word(source, 3));
    } else {
        for (int c = 0; c < 3; ++c)
            pixel[2 - c] = static_cast<BYTE>(rgb[c]);
    }
}

double Lightness(const int rgb[3], int maximum)
{
    return (std::max({rgb[0], rgb[1], rgb[2]}) + std::min({rgb[0], rgb[1], rgb[2]})) / 2.0 / maximum;
}

// The pupil's new red, green and blue.
void Repaint(int rgb[3], int eyeColor, COLORREF custom, int maximum)
{
    const int R = rgb[0], G = rgb[1], B = rgb[2];
    switch (eyeColor) {
    case kEyeBlue:
        rgb[2] = std::min(maximum, std::max(G, B + 10));
        rgb[0] = (R + 2 * (G + B)) / 5;
        break;
    case kEyeBrown:
        rgb[2] = rgb[1] = std::min(B, G);
        rgb[0] = (R + 2 * (G + B)) / 5;
        break;
    case kEyeGreen:
        rgb[1] = std::min(maximum, G + 10);
        rgb[0] = std::max(B, G);
        break;
    case kEyeGrey:
        rgb[0] = rgb[1] = rgb[2] = TruncInt(maximum * 0.8 * Lightness(rgb, maximum) + 0.5);
        break;
    default: {
        float hue, saturation, lightness;
        RgbToHsl8(GetRValue(custom), GetGValue(custom), GetBValue(custom), &hue, &saturation, &lightness);
        const float l = static_cast<float>(Lightness(rgb, maximum)) * lightness;
        if (maximum == 255) {
            BYTE r, g, b;
            HslToRgb8(hue, saturation, l, &r, &g, &b);
            rgb[0] = r, rgb[1] = g, rgb[2] = b;
        } else {
            WORD r, g, b;
            HslToRgb16(hue, saturation, l, &r, &g, &b);
            rgb[0] = r, rgb[1] = g, rgb[2] = b;
        }
        break;
    }
    }
}

} // namespace

int RemoveRedEyeBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                     BYTE* dstBits, int amount, const RECT& rectangle, int eyeColor, COLORREF customColor,
                     ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p, 24) &&
        !OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p, 64))
        return 0;
    const bool deep = p.bitCount == 64;
    const int F = deep ? 65535 : 255;
    const int bytes = deep ? 8 : 3;
    // The rectangle, clipped to the picture, in stored rows.
    const int H = p.height;
    Eye e{};
    e.x0 = Clamp<LONG>(rectangle.left, 0, p.width);
    e.x1 = Clamp<LONG>(rectangle.right, 0, p.width);
    e.y0 = H - Clamp<LONG>(rectangle.bottom, 0, H);
    e.y1 = H - Clamp<LONG>(rectangle.top, 0, H);
    e.cx = (e.x0 + e.x1) / 2, e.cy = (e.y0 + e.y1) / 2;
    e.a = (e.x1 - e.x0) / 2, e.b = (e.y1 - e.y0) / 2;
    if (e.a <= 0 || e.b <= 0)
        return 0;
    const double A = Clamp(amount, 0, 255) * (deep ? 256.0 : 1.0);
    const int K = (F - 1) / 2;
    const double t = A < K + 1 ? (F - A) / K : 0.75 * (F - A) / K + 0.25;

    const std::size_t cells = static_cast<std::size_t>(e.x1 - e.x0) * static_cast<std::size_t>(e.y1 - e.y0);
    std::vector<double> redness(cells);
    std::vector<BYTE> first(cells), second(cells);
    auto I = [&](int x, int y) {
        int rgb[3];
        ReadRgb(p.SrcRow(y) + bytes * static_cast<std::size_t>(x), deep, rgb);
        double yy, i, q;
        RgbToYiq(rgb[0], rgb[1], rgb[2], &yy, &i, &q);
        return i;
    };
    // 1. Statistics.
    double sum = 0, largest = 0, smallest = 1.0;
    double count = 1;
    for (int y = e.y0; y < e.y1; ++y) {
        for (int x = e.x0; x < e.x1; ++x) {
            if (!e.Inside(x, y))
                continue;
            const double i = I(x, y);
            redness[e.Index(x, y)] = i;
            sum += i, ++count;
            if (i > largest)
                largest = i;
            else if (i < smallest)
                smallest = i;
        }
        if (!Report(progress, context, y, H))
            return 0;
    }
    // 2, 3. The threshold and the first mask.
    const double T = t * (sum / count + 0.2 * (largest - smallest));
    for (int y = e.y0; y < e.y1; ++y) {
        for (int x = e.x0; x < e.x1; ++x)
            first[e.Index(x, y)] = e.Inside(x, y) && redness[e.Index(x, y)] > T;
        if (!Report(progress, context, y, H))
            return 0;
    }
    // 4. The second mask: the first, kept where enough neighbours agree.
    auto firstAt = [&](int x, int y) {
        return x >= e.x0 && x < e.x1 && y >= e.y0 && y < e.y1 ? first[e.Index(x, y)] : 0;
    };
    for (int y = e.y0; y < e.y1; ++y) {
        for (int x = e.x0; x < e.x1; ++x) {
            BYTE& m = second[e.Index(x, y)];
            if (!(e.y0 < y && e.x0 < x))
                m = 0;
            else if (y == 0 || y == H - 1 || x == 0 || x == p.width - 1)
                m = first[e.Index(x, y)];
            else {
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        n += firstAt(x + dx, y + dy);
                m = n > 2;
            }
        }
        if (!Report(progress, context, y, H))
            return 0;
    }
    // 5. Repaint.
    for (int y = 0; y < H; ++y) {
        std::memcpy(p.DstRow(y), p.SrcRow(y), p.RowBytes());
        if (y >= e.y0 && y < e.y1) {
            for (int x = e.x0; x < e.x1; ++x) {
                if (!e.Inside(x, y) || !second[e.Index(x, y)])
                    continue;
                const BYTE* s = p.SrcRow(y) + bytes * static_cast<std::size_t>(x);
                int rgb[3];
                ReadRgb(s, deep, rgb);
                Repaint(rgb, eyeColor, customColor, F);
                WriteRgb(p.DstRow(y) + bytes * static_cast<std::size_t>(x), s, deep, rgb);
            }
        }
        if (!Report(progress, context, y, H))
            return 0;
    }
    return 1;
}
