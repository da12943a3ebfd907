#include "imaging/Effects.h"

#include "imaging/EffectSupport.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

using namespace effects;

// ---- Oil paint ---------------------------------------------------------------------------------------

namespace {

struct OilLevels {
    int levels;
    int shift;
};

OilLevels LevelsFor(int difference)
{
    static const OilLevels kSteps[] = {{2, 7}, {4, 6}, {8, 5}, {16, 4}, {32, 3}, {64, 2}, {128, 1}, {255, 0}};
    static const int kLimits[] = {2, 4, 8, 16, 32, 64, 128, 255};
    for (int i = 0; i < 8; ++i)
        if (difference <= kLimits[i])
            return kSteps[i];
    return {8, 5};
}

// The counts and colour sums of the window's pixels per brightness band, kept as the window
// slides along a row.
class BandHistogram {
public:
    explicit BandHistogram(int bands) : count_(bands), sums_(bands) {}

    void Clear()
    {
        std::fill(count_.begin(), count_.end(), 0);
        std::fill(sums_.begin(), sums_.end(), std::array<std::uint64_t, 3>{});
    }
    // Adds (+1) or removes (-1) the column x of rows y0 .. y1.
    void Column(const PixelPair& p, const std::vector<BYTE>& bands, int x, int y0, int y1, int sign)
    {
        for (int y = y0; y <= y1; ++y) {
            const std::size_t band = bands[static_cast<std::size_t>(y) * p.width + x];
            const BYTE* s = p.Src(x, y);
            count_[band] += sign;
            for (int c = 0; c < 3; ++c)
                sums_[band][c] += sign > 0 ? s[c] : -std::uint64_t{s[c]};
        }
    }
    // The mean colour of the most common band (the lowest band on equal counts).
    void Mode(int* b, int* g, int* r) const
    {
        std::size_t best = 0;
        for (std::size_t i = 1; i < count_.size(); ++i)
            if (count_[i] > count_[best])
                best = i;
        const std::uint64_t n = static_cast<std::uint64_t>(count_[best]);
        *b = static_cast<int>(sums_[best][0] / n);
        *g = static_cast<int>(sums_[best][1] / n);
        *r = static_cast<int>(sums_[best][2] / n);
    }

private:
    std::vector<std::int64_t> count_;
    std::vector<std::array<std::uint64_t, 3>> sums_;
};

// Pushes the dominant channel by the intensity (the page's 0..10 keep every channel in range;
// beyond them the result is held to 0..255).
void PushDominant(int* b, int* g, int* r, int k)
{
    auto push = [k](int* v, int strong, int weak) {
        if ((*v < 140 && k > 0) || (*v > 100 && k < 0))
            *v += strong * k;
        else if ((*v < 180 && k > 0) || (*v > 60 && k < 0))
            *v += weak * k;
    };
    if (*b > *r && *b > *g)
        push(b, 10, 5);
    else if (*r > *g)
        push(r, 6, 3);
    else
        push(g, 3, 1);
}

} // namespace

int OilPaintBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                 BYTE* dstBits, int brushWidth, int difference, int intensity, ProgressCallback progress,
                 void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    // A window wider than the picture is the picture.
    const int r = Clamp(brushWidth, 0, std::max(p.width, p.height));
    const OilLevels levels = LevelsFor(difference);
    const int k = Clamp(intensity, -1000, 1000);
    std::vector<BYTE> bands;
    try {
        bands.resize(static_cast<std::size_t>(p.width) * p.height);
        BandHistogram histogram(levels.levels + 1);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const BYTE* s = p.Src(x, y);
                bands[static_cast<std::size_t>(y) * p.width + x] =
                    static_cast<BYTE>(((5 * s[1] + 2 * s[2] + s[0]) >> 3) >> levels.shift);
            }
        for (int y = 0; y < p.height; ++y) {
            const int y0 = std::max(0, y - r), y1 = std::min(p.height - 1, y + r);
            histogram.Clear();
            for (int x = 0; x <= std::min(p.width - 1, r); ++x)
                histogram.Column(p, bands, x, y0, y1, 1);
            for (int x = 0; x < p.width; ++x) {
                if (x > 0) {
                    if (x - r - 1 >= 0)
                        histogram.Column(p, bands, x - r - 1, y0, y1, -1);
                    if (x + r < p.width)
                        histogram.Column(p, bands, x + r, y0, y1, 1);
                }
                int b, g, red;
                histogram.Mode(&b, &g, &red);
                if (k != 0)
                    PushDominant(&b, &g, &red, k);
                BYTE* d = p.Dst(x, y);
                d[0] = ClampByte(b);
                d[1] = ClampByte(g);
                d[2] = ClampByte(red);
            }
            if (!Report(progress, context, y, p.height))
                return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// ---- Solarize and posterize ------------------------------------------------------------------------

int SolarizeBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int threshold, bool solarize, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    threshold = Clamp(threshold, 0, 255);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const BYTE* s = p.Src(x, y);
            BYTE* d = p.Dst(x, y);
            const int mean = (s[0] + s[1] + s[2]) / 3;
            const bool invert = solarize ? mean > threshold : mean < threshold;
            for (int c = 0; c < 3; ++c)
                d[c] = invert ? static_cast<BYTE>(255 - s[c]) : s[c];
        }
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

namespace {

// Ramps between the steps hold the value of the last step; a step comes once the count since
// the last one passes 256 / levels.
void PosterizeTable(int levels, BYTE table[256])
{
    const double s = 256.0 / levels;
    const float f = static_cast<float>(256.0 / (levels - 1));
    double counter = 0;
    int previous = 0;
    for (int v = 0; v < 256; ++v) {
        int entry;
        if (counter > s) {
            entry = TruncInt(v / s * f);
            counter = 0;
        } else {
            entry = v == 0 ? 0 : previous;
            counter += 1;
        }
        entry = Clamp(entry, 0, 255);
        table[v] = static_cast<BYTE>(entry);
        previous = entry;
    }
}

} // namespace

int PosterizeBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                  const BYTE* srcBits, int levels, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    BYTE table[256];
    PosterizeTable(Clamp(levels, 2, 255), table);
    for (int y = 0; y < p.height; ++y) {
        const BYTE* s = p.SrcRow(y);
        BYTE* d = p.DstRow(y);
        for (std::size_t i = 0; i < p.RowBytes(); ++i)
            d[i] = table[s[i]];
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

// ---- Offset and blinds ---------------------------------------------------------------------------------

int OffsetBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int angle, int strength, int width, bool imageOption, COLORREF color,
               ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const double D = p.Diagonal();
    const int m = std::max(1, TruncInt(D * Clamp(strength, 1, 1000) * 0.001 * 0.3));
    const int band = std::max(1, TruncInt(D * Clamp(width, 1, 1000) * 0.001 * 0.3));
    LineTracer tracer;
    tracer.Init(nullptr, nullptr, 0, 1);
    if (!tracer.Build(p.width, p.height, Clamp(angle, 0, 359), srcHeader, srcBits))
        return 0;
    CrtRandom& random = ThreadRandom();
    const int lines = tracer.GetLineCount();
    int shift = 0;
    for (int i = 0; i < lines; ++i) {
        if (i % band == 0)
            shift = DrawScaled(random, m) - m / 2;
        const TracedLine& line = *tracer.GetLine(i);
        for (int j = line.first; line.first >= 0 && j <= line.last; ++j) {
            const TracedSample& s = line.At(j);
            BYTE* d = p.Dst(s.x, s.y);
            const std::int64_t from = std::int64_t{j} + shift;
            if (from >= line.first && from <= line.last)
                CopyPixel(d, &line.At(static_cast<int>(from)).blue);
            else if (imageOption)
                CopyPixel(d, &s.blue);
            else
                PutColor(d, color);
        }
        if (!Report(progress, context, i, lines))
            return 0;
    }
    return 1;
}

int BlindsBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int angle, int bladeWidth, int opacity, COLORREF color, ProgressCallback progress,
               void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const int blade = std::max(1, TruncInt(p.Diagonal() * Clamp(bladeWidth, 1, 1000) * 0.001));
    const double bias = (Clamp(opacity, 1, 99) - 50) * 0.01;
    LineTracer tracer;
    tracer.Init(nullptr, nullptr, 0, 1);
    if (!tracer.Build(p.width, p.height, Clamp(angle, 0, 359), srcHeader, srcBits))
        return 0;
    const double tint[3] = {double(GetBValue(color)), double(GetGValue(color)), double(GetRValue(color))};
    const int lines = tracer.GetLineCount();
    int w = 0;
    for (int i = 0; i < lines; ++i) {
        const double alpha = Clamp(double(w) / blade + bias, 0.0, 1.0);
        const TracedLine& line = *tracer.GetLine(i);
        for (int j = line.first; line.first >= 0 && j <= line.last; ++j) {
            const TracedSample& s = line.At(j);
            const BYTE* from = &s.blue;
            BYTE* d = p.Dst(s.x, s.y);
            for (int c = 0; c < 3; ++c)
                d[c] = TruncByte((1 - alpha) * from[c] + alpha * tint[c]);
        }
        w = w < blade ? w + 1 : 0;
        if (!Report(progress, context, i, lines))
            return 0;
    }
    return 1;
}

// ---- Coloured edges --------------------------------------------------------------------------------------

namespace {

int ConvolvePreset(const BITMAPINFOHEADER* header, BYTE* to, const BYTE* from, const ConvolutionPreset& preset)
{
    if (preset.size > kConvolutionMaxSize)
        return 0;
    return ConvolveBits(header, to, header, from, preset.kernel, preset.size, nullptr, nullptr, preset.scale,
                        preset.offset);
}

} // namespace

int ColoredEdgesBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                     const BYTE* srcBits, int intensity, COLORREF color, ConvolutionPreset edgeKernel,
                     ConvolutionPreset blurKernel, bool useBlur, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    intensity = Clamp(intensity, 1, 100);
    std::vector<BYTE> edges, blurred;
    try {
        edges.resize(p.srcStride * static_cast<std::size_t>(p.height));
        if (useBlur)
            blurred.resize(edges.size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!ConvolvePreset(srcHeader, edges.data(), srcBits, edgeKernel))
        return 0;
    if (useBlur && !ConvolvePreset(srcHeader, blurred.data(), edges.data(), blurKernel))
        return 0;
    const BYTE* work = useBlur ? blurred.data() : edges.data();
    const int tint[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const BYTE* e = work + p.srcStride * static_cast<std::size_t>(y) + 3 * static_cast<std::size_t>(x);
            const double E = e[0] + e[1] + e[2];
            const double share = std::min(1.0, intensity * (E / 3 / 256) / 3);
            const BYTE* s = p.Src(x, y);
            BYTE* d = p.Dst(x, y);
            for (int c = 0; c < 3; ++c)
                d[c] = ClampByte(s[c] + TruncInt((tint[c] - s[c]) * share));
        }
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}
