#include "imaging/Color.h"

#include "imaging/EffectSupport.h"
#include "imaging/Quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace effects;

namespace {

using Table = std::vector<int>;

// A 24-bit or a 64-bit pair.
bool OpenColorPair(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                   BYTE* dstBits, PixelPair* p)
{
    return OpenPair(dstHeader, dstBits, srcHeader, srcBits, p, 24) ||
           OpenPair(dstHeader, dstBits, srcHeader, srcBits, p, 64);
}

int Maximum(const PixelPair& p)
{
    return p.bitCount == 64 ? 65535 : 255;
}

double Nearest(double v)
{
    return std::floor(v + 0.5);
}

enum class Clipping { None, Outputs, Levels };
enum class Reporting { AfterRow, BeforeRow, Percent };

struct ChannelMap {
    const Table* tables[3]; // red, green, blue
    Clipping clipping = Clipping::None;
    const ChannelLevels* levels[3] = {}; // for Clipping::Levels
};

// The clipping display on one mapped pixel (red, green, blue).
void ShowClipping(const ChannelMap& map, const int in[3], int out[3], int maximum)
{
    bool red = false, green = false;
    for (int c = 0; c < 3; ++c) {
        if (map.clipping == Clipping::Outputs) {
            red = red || (out[c] == maximum && in[c] != maximum);
            green = green || (out[c] == 0 && in[c] != 0);
        } else if (map.clipping == Clipping::Levels) {
            red = red || in[c] > map.levels[c]->white;
            green = green || in[c] < map.levels[c]->black;
        }
    }
    if (red || green) {
        out[0] = red ? maximum : 0;
        out[1] = red ? 0 : maximum;
        out[2] = 0;
    }
}

// One row's red, green and blue through their tables (64-bit alpha copied), then the clipping
// display when there is one. The depth is a template argument so that the loop has no branch on
// it: deep pictures are a quarter of a gigabyte at 24 megapixels.
template <bool Deep> void MapRow(const BYTE* s, BYTE* d, int width, const ChannelMap& map, int maximum)
{
    const int* tables[3] = {map.tables[0]->data(), map.tables[1]->data(), map.tables[2]->data()};
    const bool clipping = map.clipping != Clipping::None;
    for (int x = 0; x < width; ++x) {
        int in[3], out[3];
        for (int c = 0; c < 3; ++c)
            in[c] = Deep ? Word(s, c) : s[2 - c];
        for (int c = 0; c < 3; ++c)
            out[c] = tables[c][in[c]];
        if (clipping)
            ShowClipping(map, in, out, maximum);
        if constexpr (Deep) {
            for (int c = 0; c < 3; ++c)
                PutWord(d, c, out[c]);
            PutWord(d, 3, Word(s, 3));
            s += 8, d += 8;
        } else {
            for (int c = 0; c < 3; ++c)
                d[2 - c] = static_cast<BYTE>(out[c]);
            s += 3, d += 3;
        }
    }
}

// Every pixel's red, green and blue through their tables, then the clipping display.
int MapChannels(const PixelPair& p, const ChannelMap& map, Reporting reporting, ProgressCallback progress,
                void* context)
{
    const bool deep = p.bitCount == 64;
    const int maximum = Maximum(p);
    for (int y = 0; y < p.height; ++y) {
        if (reporting == Reporting::BeforeRow && !Report(progress, context, y + 1, p.height))
            return 0;
        if (deep)
            MapRow<true>(p.SrcRow(y), p.DstRow(y), p.width, map, maximum);
        else
            MapRow<false>(p.SrcRow(y), p.DstRow(y), p.width, map, maximum);
        if (reporting == Reporting::AfterRow && !Report(progress, context, y, p.height))
            return 0;
        if (reporting == Reporting::Percent && !ReportPercent(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

bool GammaFits(double gamma)
{
    return gamma > 0 && std::isfinite(gamma);
}

// Levels of one channel for values 0..maximum: 0 below black, maximum above white.
Table LevelsTable(const ChannelLevels& levels, int maximum)
{
    Table table(static_cast<std::size_t>(maximum) + 1);
    for (int i = 0; i <= maximum; ++i) {
        if (i < levels.black) {
            table[static_cast<std::size_t>(i)] = 0;
            continue;
        }
        const double x = double(i - levels.black) / double(levels.white - levels.black);
        const double v = Nearest(maximum * std::pow(x, 1.0 / levels.gamma));
        table[static_cast<std::size_t>(i)] = static_cast<int>(Clamp(v, 0.0, double(maximum)));
    }
    return table;
}

bool LevelsFit(const ChannelLevels& levels)
{
    return levels.black < levels.white && GammaFits(levels.gamma);
}

} // namespace

// ---- Curves and channel scaling ---------------------------------------------------------------------

int ApplyCurvesBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                    BYTE* dstBits, const int* master, const int* red, const int* green, const int* blue,
                    bool clippingDisplay, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!master || !red || !green || !blue || !OpenColorPair(srcHeader, srcBits, dstHeader, dstBits, &p))
        return 0;
    const int maximum = Maximum(p);
    Table tables[3];
    const int* curves[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        tables[c].resize(static_cast<std::size_t>(maximum) + 1);
        for (int j = 0; j <= maximum; ++j)
            tables[c][static_cast<std::size_t>(j)] = Clamp(curves[c][j] + master[j] - j, 0, maximum);
    }
    ChannelMap map{{&tables[0], &tables[1], &tables[2]}, clippingDisplay ? Clipping::Outputs : Clipping::None};
    return MapChannels(p, map, Reporting::AfterRow, progress, context);
}

int ScaleChannelsBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                      BYTE* dstBits, int redPercent, int greenPercent, int bluePercent, ProgressCallback progress,
                      void* context)
{
    PixelPair p;
    if (!OpenColorPair(srcHeader, srcBits, dstHeader, dstBits, &p))
        return 0;
    const int maximum = Maximum(p);
    Table tables[3];
    const int percents[3] = {redPercent, greenPercent, bluePercent};
    for (int c = 0; c < 3; ++c) {
        const double factor = 1.0 + percents[c] / 100.0;
        tables[c].resize(static_cast<std::size_t>(maximum) + 1);
        for (int i = 0; i <= maximum; ++i)
            tables[c][static_cast<std::size_t>(i)] = static_cast<int>(Nearest(Clamp(i * factor, 0.0, double(maximum))));
    }
    ChannelMap map{{&tables[0], &tables[1], &tables[2]}};
    return MapChannels(p, map, Reporting::BeforeRow, progress, context);
}

// ---- Toning in one hue ------------------------------------------------------------------------------

int ColorizeBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                 BYTE* dstBits, int huePercent, int saturationPercent, ProgressCallback progress, void* context)
{
    if (!srcHeader || !srcBits || !dstHeader || !dstBits || !DibHeaderFits(*srcHeader) || !DibHeaderFits(*dstHeader))
        return 0;
    const int depth = srcHeader->biBitCount;
    if ((depth != 8 && depth != 24) || srcHeader->biCompression != BI_RGB || dstHeader->biBitCount != 24 ||
        HeaderWidth(*srcHeader) != HeaderWidth(*dstHeader) || HeaderHeight(*srcHeader) != HeaderHeight(*dstHeader))
        return 0;
    std::array<std::array<BYTE, 3>, 256> colors; // blue, green, red
    for (int i = 0; i < 256; ++i)
        HslToRgb8(static_cast<float>(huePercent / 100.0), static_cast<float>(saturationPercent / 100.0),
                  static_cast<float>(i / 256.0), &colors[i][2], &colors[i][1], &colors[i][0]);
    const int width = HeaderWidth(*srcHeader), height = HeaderHeight(*srcHeader);
    const std::size_t srcStride = DibStride(width, depth), dstStride = DibStride(width, 24);
    for (int y = 0; y < height; ++y) {
        const BYTE* s = srcBits + srcStride * static_cast<std::size_t>(y);
        BYTE* d = dstBits + dstStride * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x, d += 3) {
            int index;
            if (depth == 8) {
                index = s[x];
            } else {
                const BYTE* px = s + 3 * x;
                index = (587 * px[1] + 299 * px[2] + 114 * px[0] + 500) / 1000;
            }
            std::copy(colors[static_cast<std::size_t>(index)].begin(), colors[static_cast<std::size_t>(index)].end(), d);
        }
        if (!Report(progress, context, y, height))
            return 0;
    }
    return 1;
}

// ---- Tone map and levels ----------------------------------------------------------------------------

namespace {

// Index mapping of an 8-bit picture through the table; the destination's colours become the grey
// ramp.
int MapIndexes(const BITMAPINFOHEADER* dstHeader, const PixelPair& p, const Table& table, ProgressCallback progress,
               void* context)
{
    if (GetDibColorCount(dstHeader) < 256)
        return 0;
    auto* colors = reinterpret_cast<RGBQUAD*>(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(dstHeader)) +
                                              dstHeader->biSize);
    for (int i = 0; i < 256; ++i)
        colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    for (int y = 0; y < p.height; ++y) {
        const BYTE* s = p.SrcRow(y);
        BYTE* d = p.DstRow(y);
        for (int x = 0; x < p.width; ++x)
            d[x] = static_cast<BYTE>(s[x] < table.size() ? table[s[x]] : 0);
        if (!ReportPercent(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

} // namespace

int ApplyToneMapBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                     BYTE* dstBits, const ToneMapParams& params, bool clippingDisplay, ProgressCallback progress,
                     void* context)
{
    PixelPair p;
    const bool indexed = OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p, 8);
    if (!indexed && !OpenColorPair(srcHeader, srcBits, dstHeader, dstBits, &p))
        return 0;
    if (params.black >= params.white || !GammaFits(params.gamma))
        return 0;
    const int maximum = Maximum(p);
    const double M = maximum;
    std::size_t entries = static_cast<std::size_t>(maximum) + 1;
    const RGBQUAD* colors = nullptr;
    if (indexed) {
        const DWORD count = srcHeader->biClrUsed;
        entries = count == 0 || count > 256 ? 256 : count;
        colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(srcHeader) + srcHeader->biSize);
        entries = std::min<std::size_t>(entries, GetDibColorCount(srcHeader));
    }
    Table table(entries);
    const double pi = 3.14159265358979323846;
    for (std::size_t i = 0; i < entries; ++i) {
        const double v = colors ? colors[i].rgbGreen : double(i);
        const double B = M * (v - params.black) / (params.white - params.black);
        const double S = (M / 2) * (1 + std::sin(pi * (double(i) - M / 2) / M));
        const double x = (M * params.brightness / 100 + B + 0.02 * params.contrast * (S - B)) / M;
        table[i] = x < 0 ? 0 : static_cast<int>(Clamp(Nearest(M * std::pow(x, 1.0 / params.gamma)), 0.0, M));
    }
    if (indexed)
        return MapIndexes(dstHeader, p, table, progress, context);
    ChannelMap map{{&table, &table, &table}, clippingDisplay ? Clipping::Outputs : Clipping::None};
    return MapChannels(p, map, Reporting::Percent, progress, context);
}

int ApplyChannelLevelsBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                           BYTE* dstBits, const ChannelLevels& red, const ChannelLevels& green,
                           const ChannelLevels& blue, bool clippingDisplay, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenColorPair(srcHeader, srcBits, dstHeader, dstBits, &p) || !LevelsFit(red) || !LevelsFit(green) ||
        !LevelsFit(blue))
        return 0;
    const int maximum = Maximum(p);
    const Table tables[3] = {LevelsTable(red, maximum), LevelsTable(green, maximum), LevelsTable(blue, maximum)};
    ChannelMap map{{&tables[0], &tables[1], &tables[2]}, clippingDisplay ? Clipping::Levels : Clipping::None,
                   {&red, &green, &blue}};
    return MapChannels(p, map, Reporting::Percent, progress, context);
}

int ApplyAutoColorLevelsBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                             BYTE* dstBits, const ChannelLevels& red, const ChannelLevels& green,
                             const ChannelLevels& blue, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p) || !LevelsFit(red) || !LevelsFit(green) ||
        !LevelsFit(blue))
        return 0;
    const Table tables[3] = {LevelsTable(red, 255), LevelsTable(green, 255), LevelsTable(blue, 255)};
    static const double kWeights[3] = {0.30, 0.59, 0.11};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const BYTE* s = p.Src(x, y);
            BYTE* d = p.Dst(x, y);
            const int in[3] = {s[2], s[1], s[0]};
            int out[3];
            double difference = 0;
            for (int c = 0; c < 3; ++c) {
                out[c] = tables[c][static_cast<std::size_t>(in[c])];
                difference += kWeights[c] * out[c] - kWeights[c] * in[c];
            }
            for (int c = 0; c < 3; ++c)
                d[2 - c] = ClampByte(out[c] + TruncInt(-kWeights[c] * difference));
        }
        if (!ReportPercent(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

// ---- Negative and colour cast -------------------------------------------------------------------------

int InvertBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
               BYTE* dstBits, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p, 24)) {
        for (int y = 0; y < p.height; ++y) {
            const BYTE* s = p.SrcRow(y);
            BYTE* d = p.DstRow(y);
            for (std::size_t i = 0; i < p.RowBytes(); ++i)
                d[i] = static_cast<BYTE>(255 - s[i]);
            if (!Report(progress, context, y, p.height))
                return 0;
        }
        return 1;
    }
    const int depth = srcHeader ? srcHeader->biBitCount : 0;
    if ((depth != 1 && depth != 4 && depth != 8) || !OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p, depth))
        return 0;
    const DWORD count = GetDibColorCount(srcHeader);
    if (GetDibColorCount(dstHeader) < count)
        return 0;
    if (!Report(progress, context, 0, 1))
        return 0;
    p.CopyAll();
    const auto* from = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(srcHeader) + srcHeader->biSize);
    auto* to = reinterpret_cast<RGBQUAD*>(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(dstHeader)) +
                                          dstHeader->biSize);
    for (DWORD i = 0; i < count; ++i)
        to[i] = RGBQUAD{static_cast<BYTE>(255 - from[i].rgbBlue), static_cast<BYTE>(255 - from[i].rgbGreen),
                        static_cast<BYTE>(255 - from[i].rgbRed), from[i].rgbReserved};
    return Report(progress, context, 0, 1) ? 1 : 0;
}

namespace {

// The offsets red, green, blue that the removal subtracts.
void CastOffsets(int strength, const BYTE reference[3], int offsets[3])
{
    const int b = reference[0], g = reference[1], r = reference[2];
    const int grey = (306 * r + 601 * g + 117 * b) >> 10;
    offsets[0] = strength * (r - grey) / 100;
    offsets[1] = strength * (g - grey) / 100;
    offsets[2] = strength * (b - grey) / 100;
}

} // namespace

void ColorCastPreview(BYTE out[3], int strength, const BYTE reference[3])
{
    int offsets[3];
    CastOffsets(strength, reference, offsets);
    for (int c = 0; c < 3; ++c)
        out[2 - c] = ClampByte(reference[2 - c] - offsets[c]);
}

int RemoveColorCastBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                        BYTE* dstBits, int strength, const BYTE reference[3], ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!reference || !OpenColorPair(srcHeader, srcBits, dstHeader, dstBits, &p))
        return 0;
    int offsets[3];
    CastOffsets(strength, reference, offsets);
    const int maximum = Maximum(p);
    Table tables[3];
    for (int c = 0; c < 3; ++c) {
        const int offset = p.bitCount == 64 ? offsets[c] * 256 : offsets[c];
        tables[c].resize(static_cast<std::size_t>(maximum) + 1);
        for (int i = 0; i <= maximum; ++i)
            tables[c][static_cast<std::size_t>(i)] = Clamp(i - offset, 0, maximum);
    }
    ChannelMap map{{&tables[0], &tables[1], &tables[2]}};
    return MapChannels(p, map, Reporting::AfterRow, progress, context);
}

double PixelLuma(const BYTE* pixel)
{
    return 0.30 * pixel[2] + 0.59 * pixel[1] + 0.11 * pixel[0];
}

// ---- Black and white points ---------------------------------------------------------------------------

namespace {

int Threshold(const BITMAPINFOHEADER* header, double percent)
{
    const double pixels = double(HeaderWidth(*header)) * HeaderHeight(*header);
    return TruncInt(Nearest(pixels * percent / 100));
}

// low: the first j whose counts below exceed the low threshold (n when none); high: the last j
// whose counts above exceed the high threshold (-1 when none).
void FindPoints(const int* counts, int n, int lowThreshold, int highThreshold, int* low, int* high)
{
    std::int64_t sum = 0;
    *low = n;
    for (int j = 0; j < n; ++j) {
        if (sum > lowThreshold) {
            *low = j;
            break;
        }
        sum += counts[j];
    }
    sum = 0;
    *high = -1;
    for (int j = n - 1; j >= 0; --j) {
        if (sum > highThreshold) {
            *high = j;
            break;
        }
        sum += counts[j];
    }
}

bool DepthOf(const BITMAPINFOHEADER* header, std::initializer_list<int> depths)
{
    if (!header || !DibHeaderFits(*header))
        return false;
    return std::find(depths.begin(), depths.end(), header->biBitCount) != depths.end();
}

int BinsFor(const BITMAPINFOHEADER* header)
{
    return header->biBitCount == 64 ? 65536 : 256;
}

bool HistogramComplete(const BITMAPINFOHEADER* header, const Histogram* histogram)
{
    return histogram && histogram->IsValidFor(HeaderWidth(*header), HeaderHeight(*header), false) &&
           histogram->bins == BinsFor(header);
}

} // namespace

int FindLevelPointsFromHistogram(const BITMAPINFOHEADER* header, const BYTE*, int* low, int* high,
                                 const Histogram* histogram, double lowPercent, double highPercent,
                                 ProgressCallback progress, void* context)
{
    if (!low || !high || !DepthOf(header, {8, 24, 64}) || !HistogramComplete(header, histogram))
        return 0;
    if (!Report(progress, context, 0, 1))
        return 0;
    FindPoints(histogram->luminance, histogram->bins, Threshold(header, lowPercent), Threshold(header, highPercent),
               low, high);
    return 1;
}

int FindChannelLevelPointsFromHistogram(const BITMAPINFOHEADER* header, const BYTE*, int* redLow, int* redHigh,
                                        int* greenLow, int* greenHigh, int* blueLow, int* blueHigh,
                                        const Histogram* histogram, double lowPercent, double highPercent,
                                        ProgressCallback progress, void* context)
{
    if (!redLow || !redHigh || !greenLow || !greenHigh || !blueLow || !blueHigh || !DepthOf(header, {8, 24, 64}) ||
        !HistogramComplete(header, histogram))
        return 0;
    if (!Report(progress, context, 0, 1))
        return 0;
    const int lowT = Threshold(header, lowPercent), highT = Threshold(header, highPercent);
    FindPoints(histogram->red, histogram->bins, lowT, highT, redLow, redHigh);
    FindPoints(histogram->green, histogram->bins, lowT, highT, greenLow, greenHigh);
    FindPoints(histogram->blue, histogram->bins, lowT, highT, blueLow, blueHigh);
    return 1;
}

int FindLevelPoints(const BITMAPINFOHEADER* header, const BYTE* bits, int* low, int* high, double lowPercent,
                    double highPercent, ProgressCallback progress, void* context)
{
    if (!low || !high || !DepthOf(header, {8, 24}))
        return 0;
    std::vector<int> counts(256);
    if (!CountLuminanceHistogram(header, bits, counts.data(), progress, context) || !Report(progress, context, 0, 1))
        return 0;
    FindPoints(counts.data(), 256, Threshold(header, lowPercent), Threshold(header, highPercent), low, high);
    return 1;
}

int FindChannelLevelPoints(const BITMAPINFOHEADER* header, const BYTE* bits, int* redLow, int* redHigh, int* greenLow,
                           int* greenHigh, int* blueLow, int* blueHigh, double lowPercent, double highPercent,
                           ProgressCallback progress, void* context)
{
    if (!redLow || !redHigh || !greenLow || !greenHigh || !blueLow || !blueHigh || !DepthOf(header, {24}))
        return 0;
    std::vector<int> red(256), green(256), blue(256);
    if (!CountHistograms(header, bits, red.data(), green.data(), blue.data(), nullptr, progress, context) ||
        !Report(progress, context, 0, 1))
        return 0;
    const int lowT = Threshold(header, lowPercent), highT = Threshold(header, highPercent);
    FindPoints(red.data(), 256, lowT, highT, redLow, redHigh);
    FindPoints(green.data(), 256, lowT, highT, greenLow, greenHigh);
    FindPoints(blue.data(), 256, lowT, highT, blueLow, blueHigh);
    return 1;
}

int FindShadowHighlightColors(const BITMAPINFOHEADER* header, const BYTE* bits, int* shadowRed, int* highlightRed,
                              int* shadowGreen, int* highlightGreen, int* shadowBlue, int* highlightBlue,
                              double shadowPercent, double highlightPercent, ProgressCallback, void*)
{
    // 8-bit pictures would be read as 24-bit rows: they are refused.
    if (!bits || !DepthOf(header, {24}) || header->biCompression != BI_RGB || !shadowRed || !highlightRed ||
        !shadowGreen || !highlightGreen || !shadowBlue || !highlightBlue)
        return 0;
    constexpr int kBins = 766;
    struct Bin {
        std::int64_t count = 0, red = 0, green = 0, blue = 0;
    };
    std::vector<Bin> bins(kBins);
    const int width = HeaderWidth(*header), height = HeaderHeight(*header);
    const std::size_t stride = DibStride(width, 24);
    for (int y = 0; y < height; ++y) {
        const BYTE* s = bits + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x, s += 3) {
            Bin& bin = bins[static_cast<std::size_t>(s[0] + s[1] + s[2])];
            ++bin.count;
            bin.blue += s[0], bin.green += s[1], bin.red += s[2];
        }
    }
    const std::int64_t lowT = Threshold(header, shadowPercent), highT = Threshold(header, highlightPercent);
    // Both searches stop within the table, at its far end when the threshold is never reached.
    int shadow = kBins - 1;
    std::int64_t below = 0;
    for (int i = 0; i < kBins; ++i) {
        if (below >= lowT) {
            shadow = i;
            break;
        }
        below += bins[static_cast<std::size_t>(i)].count;
    }
    int highlight = 0;
    std::int64_t above = 0;
    for (int j = kBins - 1; j >= 0; --j) {
        if (above >= highT) {
            highlight = j;
            break;
        }
        above += bins[static_cast<std::size_t>(j)].count;
    }
    auto mean = [](std::int64_t sum, std::int64_t count) {
        return count ? TruncInt(Nearest(double(sum) / double(count))) : 0;
    };
    const Bin& s = bins[static_cast<std::size_t>(shadow)];
    const Bin& h = bins[static_cast<std::size_t>(highlight)];
    *shadowRed = mean(s.red, s.count), *shadowGreen = mean(s.green, s.count), *shadowBlue = mean(s.blue, s.count);
    *highlightRed = mean(h.red, h.count), *highlightGreen = mean(h.green, h.count);
    *highlightBlue = mean(h.blue, h.count);
    return 1;
}
