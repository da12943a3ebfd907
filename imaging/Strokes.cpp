#include "imaging/Effects.h"

#include "imaging/EffectSupport.h"
#include "platform/base/Debug.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <set>
#include <vector>

using namespace effects;

// ---- Point list ---------------------------------------------------------------------------------------

int PointList::Init(int capacity)
{
    count_ = 0;
    capacity_ = 0;
    points_.clear();
    if (capacity < 0)
        return 0;
    try {
        points_.resize(static_cast<std::size_t>(capacity));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    capacity_ = capacity;
    return 1;
}

int PointList::Add(int x, int y)
{
    if (count_ >= capacity_)
        return 0;
    points_[static_cast<std::size_t>(count_++)] = {x, y};
    return 1;
}

bool PointList::Contains(int x, int y) const
{
    return std::find(points_.begin(), points_.begin() + count_, std::pair<int, int>{x, y}) != points_.begin() + count_;
}

void PointList::Rotate(double angle)
{
    for (int i = 0; i < count_; ++i) {
        auto& [x, y] = points_[static_cast<std::size_t>(i)];
        const double rho = std::sqrt(double(x) * x + double(y) * y);
        const double theta = std::atan2(double(y), double(x)) + angle * 0.01745;
        x = TruncInt(rho * std::cos(theta) + 0.5);
        y = TruncInt(rho * std::sin(theta) + 0.5);
    }
}

bool effects::BuildStrand(PointList* strand, const std::vector<BYTE>& bits, int n, int u, int v, bool vertical)
{
    if (!strand->Init(n))
        return false;
    std::set<std::pair<int, int>> held;
    const std::size_t size = bits.size();
    int x = 0, y = 0;
    for (int j = 0; j < n; ++j) {
        x += bits[static_cast<std::size_t>(u + j) % size] ? 1 : -1;
        y = vertical ? y + (bits[static_cast<std::size_t>(v + j) % size] ? 1 : -1) : j + 1;
        if (held.insert({x, y}).second)
            strand->Add(x, y);
    }
    return true;
}

// ---- Smudge ---------------------------------------------------------------------------------------------

int SmudgeBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int strength, int frequency, bool imageOption, COLORREF color, int seed,
               ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    strength = Clamp(strength, 1, 1000);
    frequency = Clamp(frequency, 1, 1000);
    CrtRandom random(static_cast<UINT>(SeedOf(seed)));
    int n = std::max(2, TruncInt(strength * 0.001 * p.Diagonal() * 0.5 + 0.5));
    if (std::int64_t{n} * 255 > (std::int64_t{1} << 31))
        n = 8421504;
    if (imageOption) {
        p.CopyAll();
    } else {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                PutColor(p.Dst(x, y), color);
    }
    std::vector<BYTE> bits(2 * static_cast<std::size_t>(n));
    for (BYTE& b : bits)
        b = random.rand() < 16383;
    std::vector<BYTE> starts(3000);
    for (BYTE& s : starts)
        s = frequency * 8 >= random.rand();
    PointList strokes[30];
    for (PointList& stroke : strokes) {
        const int u = DrawScaled(random, n);
        const int v = DrawScaled(random, n);
        if (!BuildStrand(&stroke, bits, n, u, v, true))
            return 0;
    }
    std::size_t next = 0;
    std::vector<std::pair<int, int>> walked;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const bool start = starts[next];
            next = (next + 1) % starts.size();
            if (!start)
                continue;
            const PointList& stroke = strokes[std::min(random.rand() / 1092, 29)];
            walked.clear();
            std::uint64_t sums[3] = {};
            for (int i = 0; i < stroke.GetCount(); ++i) {
                const int px = x + stroke.X(i), py = y + stroke.Y(i);
                if (!p.Inside(px, py))
                    break;
                walked.push_back({px, py});
                for (int c = 0; c < 3; ++c)
                    sums[c] += p.Src(px, py)[c];
            }
            if (walked.size() < 2)
                continue;
            BYTE mean[3];
            for (int c = 0; c < 3; ++c)
                mean[c] = static_cast<BYTE>(sums[c] / walked.size());
            for (const auto& [px, py] : walked)
                CopyPixel(p.Dst(px, py), mean);
        }
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

// ---- Wind ------------------------------------------------------------------------------------------------

namespace {

struct WindSample {
    int wind; // 0, or the edge value that starts wind here
    const TracedSample* sample;
};

// Paints one line of the wind from its samples' wind values.
void BlowLine(const PixelPair& p, const std::vector<WindSample>& line, int direction, const std::vector<double>& g,
              int threshold, COLORREF windColor, bool ownWindColor, bool ownBackground, COLORREF background)
{
    const int n = static_cast<int>(line.size());
    const int L = static_cast<int>(g.size());
    // Walked in the line's direction; the wind colour is taken from the last sample so far whose
    // wind reached the threshold.
    const WindSample* source = n ? &line[direction > 0 ? 0 : static_cast<std::size_t>(n - 1)] : nullptr;
    // Sample j gathers trunc(wind of sample j + k d x g[k]) over k; most samples have no wind, so
    // each windy sample spreads its terms to the samples that gather it instead.
    std::vector<double> sums(static_cast<std::size_t>(n), 0.0);
    for (int t = 0; t < n; ++t) {
        const int wind = line[static_cast<std::size_t>(t)].wind;
        for (int k = 0; wind && k < L; ++k) {
            const int j = t - k * direction;
            if (j < 0 || j >= n)
                break;
            sums[static_cast<std::size_t>(j)] += TruncInt(wind * g[static_cast<std::size_t>(k)]);
        }
    }
    for (int step = 0; step < n; ++step) {
        const int j = direction > 0 ? step : n - 1 - step;
        const WindSample& here = line[static_cast<std::size_t>(j)];
        if (here.wind >= threshold)
            source = &here;
        const double sum = sums[static_cast<std::size_t>(j)];
        // The number of terms: the samples from j onward in the line's direction, at most L.
        const int l = std::min(L, direction > 0 ? n - j : j + 1);
        const TracedSample& s = *here.sample;
        const BYTE own[3] = {s.blue, s.green, s.red};
        BYTE back[3], wind[3];
        if (ownBackground)
            CopyPixel(back, own);
        else
            PutColor(back, background);
        if (ownWindColor) {
            const BYTE from[3] = {source->sample->blue, source->sample->green, source->sample->red};
            CopyPixel(wind, from);
        } else
            PutColor(wind, windColor);
        const double S = l ? sum / (l * 255.0) : 0.0;
        BYTE* d = p.Dst(s.x, s.y);
        for (int c = 0; c < 3; ++c)
            d[c] = TruncByte(back[c] * (1 - S) + wind[c] * S);
    }
}

} // namespace

int WindBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits,
             int angle, int strength, int threshold, COLORREF windColor, int chance, bool ownWindColor,
             bool ownBackgroundColor, COLORREF backgroundColor, ConvolutionPreset edgeKernel, int seed,
             ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    angle = Clamp(angle, 0, 359);
    strength = Clamp(strength, 1, 100);
    threshold = Clamp(threshold, 1, 255);
    chance = Clamp(chance, 1, 100);
    CrtRandom random(static_cast<UINT>(SeedOf(seed)));
    const int L = std::max(1, TruncInt(strength * 0.01 * p.Diagonal() * 0.2));
    std::vector<double> g(static_cast<std::size_t>(L));
    for (int k = 0; k < L; ++k)
        g[static_cast<std::size_t>(k)] = double(L) / (k + 1);
    DibHolder work(NewDib(p.width, p.height, 24));
    if (!work)
        return 0;
    if (edgeKernel.size < 1 || edgeKernel.size > kConvolutionMaxSize ||
        !ConvolveBits(work->header, work->bits, srcHeader, srcBits, edgeKernel.kernel, edgeKernel.size, nullptr,
                      nullptr, edgeKernel.scale, edgeKernel.offset))
        return 0;
    const std::size_t workStride = work->GetStride();
    LineTracer tracer;
    tracer.Init(nullptr, nullptr, 0, 1);
    if (!tracer.Build(p.width, p.height, angle, srcHeader, srcBits))
        return 0;
    const double limit = (1 - chance * 0.01) * 32767;
    std::vector<WindSample> samples;
    for (int i = 0; i < tracer.GetLineCount(); ++i) {
        const TracedLine& line = *tracer.GetLine(i);
        samples.clear();
        for (int j = line.first; line.first >= 0 && j <= line.last; ++j) {
            const TracedSample& s = line.At(j);
            const BYTE* w = work->bits + workStride * static_cast<std::size_t>(s.y) + 3 * static_cast<std::size_t>(s.x);
            const int e = (w[0] + w[1] + w[2]) / 3;
            int wind = 0;
            if (e >= threshold) {
                const bool blows = random.rand() > limit;
                const bool border = s.x == 0 || s.y == 0 || s.x == p.width - 1 || s.y == p.height - 1;
                wind = blows && !border ? e : 0;
            }
            samples.push_back({wind, &s});
        }
        BlowLine(p, samples, tracer.GetDirection(), g, threshold, windColor, ownWindColor, ownBackgroundColor,
                 backgroundColor);
        if (!Report(progress, context, i, tracer.GetLineCount()))
            return 0;
    }
    return 1;
}

// ---- Cell mosaic --------------------------------------------------------------------------------------------

namespace {

struct Cell {
    int x, y;
    bool growing = true;
    std::uint64_t sums[3] = {};
    std::uint64_t count = 0;
};

int ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

void TraceTime(const char* format, std::chrono::steady_clock::time_point since)
{
    char line[64];
    std::snprintf(line, sizeof line, format, ElapsedMs(since));
    OutputDebugString(line);
}

std::vector<Cell> SeedCells(int width, int height, int cw, int ch)
{
    CrtRandom random(4684);
    const std::int64_t count = std::int64_t{width / cw} * (height / ch + 1);
    std::vector<Cell> cells;
    cells.reserve(static_cast<std::size_t>(count));
    int column = 0, row = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        Cell cell;
        cell.x = std::min(width, column + DrawScaled(random, cw));
        cell.y = std::min(height, row + DrawScaled(random, ch));
        cells.push_back(cell);
        column += cw;
        if (column > width) {
            column = 0;
            row += ch;
            if (row > height)
                row = 0;
        }
    }
    return cells;
}

} // namespace

int CellMosaicBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                   const BYTE* srcBits, int size, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const auto start = std::chrono::steady_clock::now();
    const int cw = std::max(1, TruncInt(p.width * size * 0.01));
    const int ch = std::max(1, TruncInt(p.height * size * 0.01));
    std::vector<Cell> cells = SeedCells(p.width, p.height, cw, ch);
    const std::int64_t pixels = std::int64_t{p.width} * p.height;
    std::vector<int> owner(static_cast<std::size_t>(pixels), -1);
    std::vector<BYTE> border(static_cast<std::size_t>(pixels), 0);
    TraceTime("%d ms to get to 1\n", start);
    std::int64_t owned = 0;
    const double D = p.Diagonal();
    auto otherNeighbour = [&](std::int64_t at, int cell) {
        const std::int64_t W = p.width;
        for (const std::int64_t step : {-W - 1, -W, -W + 1, std::int64_t{-1}, std::int64_t{1}, W - 1, W, W + 1}) {
            const std::int64_t n = at + step;
            if (n >= 0 && n < pixels && owner[static_cast<std::size_t>(n)] >= 0 &&
                owner[static_cast<std::size_t>(n)] != cell)
                return true;
        }
        return false;
    };
    bool growing = !cells.empty();
    for (int r = 1; r <= D && growing && owned < pixels; ++r) {
        growing = false;
        const double step = std::atan2(0.4, double(r));
        for (std::size_t k = 0; k < cells.size() && owned < pixels; ++k) {
            Cell& cell = cells[k];
            if (!cell.growing)
                continue;
            bool gained = false, reached = false;
            for (double a = 0; a < 6.283184; a += step) {
                const int x = cell.x + TruncInt(r * std::cos(a)), y = cell.y + TruncInt(r * std::sin(a));
                if (!p.Inside(x, y))
                    continue;
                reached = true;
                const std::int64_t at = std::int64_t{y} * p.width + x;
                if (owner[static_cast<std::size_t>(at)] >= 0)
                    continue;
                owner[static_cast<std::size_t>(at)] = static_cast<int>(k);
                ++owned;
                gained = true;
                const BYTE* s = p.Src(x, y);
                for (int c = 0; c < 3; ++c)
                    cell.sums[c] += s[c];
                ++cell.count;
                border[static_cast<std::size_t>(at)] = otherNeighbour(at, static_cast<int>(k));
            }
            // A cell seeded on the column or row just past the picture reaches it only with its
            // second circle: it stops when its circle meets the picture and finds nothing free.
            cell.growing = gained || !reached;
            growing = growing || cell.growing;
            if (!Report(progress, context, static_cast<int>(owned), static_cast<int>(pixels)))
                return 0;
        }
    }
    TraceTime("%d ms to get to 4\n", start);
    p.CopyAll();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * p.width + x;
            if (owner[at] < 0)
                continue;
            const Cell& cell = cells[static_cast<std::size_t>(owner[at])];
            BYTE* d = p.Dst(x, y);
            for (int c = 0; c < 3; ++c)
                d[c] = border[at] ? 0 : static_cast<BYTE>(cell.sums[c] / cell.count);
        }
    TraceTime("%d ms to get to 5\n", start);
    return 1;
}

// ---- Unsharp mask ------------------------------------------------------------------------------------------

int effects::UnsharpFromBlur(const PixelPair& p, const BYTE* blurred, int amount, int threshold,
                             ProgressCallback progress, void* context)
{
    const bool deep = p.bitCount == 64;
    const int maximum = deep ? 65535 : 255;
    amount = Clamp(amount, 1, 300);
    threshold = Clamp(threshold, 0, 255);
    if (deep)
        threshold = TruncInt(threshold / 255.0 * 65535);
    const int bytes = deep ? 8 : 3;
    for (int y = 0; y < p.height; ++y) {
        const BYTE* s = p.SrcRow(y);
        const BYTE* b = blurred + p.srcStride * static_cast<std::size_t>(y);
        BYTE* d = p.DstRow(y);
        for (int x = 0; x < p.width; ++x, s += bytes, b += bytes, d += bytes) {
            int sv[3], bv[3];
            for (int c = 0; c < 3; ++c) {
                sv[c] = deep ? Word(s, c) : s[c];
                bv[c] = deep ? Word(b, c) : b[c];
            }
            const int t = TruncInt((bv[0] + bv[1] + bv[2] - sv[0] - sv[1] - sv[2]) * 0.3333333333333333);
            if (std::abs(t) <= threshold) {
                std::memcpy(d, s, static_cast<std::size_t>(bytes));
                continue;
            }
            const int k = TruncInt(amount * 0.01 * t);
            for (int c = 0; c < 3; ++c) {
                const int v = Clamp(sv[c] - k, 0, maximum);
                if (deep)
                    PutWord(d, c, v);
                else
                    d[c] = static_cast<BYTE>(v);
            }
            if (deep)
                PutWord(d, 3, Word(s, 3));
        }
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

int UnsharpMaskBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                    const BYTE* srcBits, int amount, int radius, int threshold, ProgressCallback progress,
                    void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p, 24) &&
        !OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p, 64))
        return 0;
    DibHolder blurred(NewDib(p.width, p.height, static_cast<WORD>(p.bitCount)));
    return blurred &&
           GaussianBlurBits(srcHeader, srcBits, blurred->header, blurred->bits, Clamp(radius, 1, 30), nullptr,
                            nullptr) &&
           UnsharpFromBlur(p, blurred->bits, amount, threshold, progress, context);
}

// ---- Metallic strokes -----------------------------------------------------------------------------------------

namespace {

int Level(const TracedSample& s)
{
    return TruncInt(0.11 * s.blue + 0.59 * s.green + 0.30 * s.red + 0.5);
}

// Paints samples from .. from + n, fading between the colour and the samples' own.
void PaintRun(const PixelPair& p, const TracedLine& line, int from, int n, bool reverse, const BYTE color[3])
{
    const double half = n / 2.0;
    for (int a = 0; a <= n; ++a) {
        const TracedSample& s = line.At(from + a);
        const double E = std::abs(half - a) / half, F = 1 - E;
        const BYTE own[3] = {s.blue, s.green, s.red};
        BYTE* d = p.Dst(s.x, s.y);
        for (int c = 0; c < 3; ++c)
            d[c] = TruncByte(reverse ? E * color[c] + F * own[c] : F * color[c] + E * own[c]);
    }
}

} // namespace

int MetallicStrokeBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                       const BYTE* srcBits, int angle, bool reverse, COLORREF color, ProgressCallback progress,
                       void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    LineTracer tracer;
    tracer.Init(nullptr, nullptr, 0, 1);
    if (!tracer.Build(p.width, p.height, Clamp(angle, 0, 359), srcHeader, srcBits))
        return 0;
    BYTE tint[3];
    PutColor(tint, color);
    for (int i = 0; i < tracer.GetLineCount(); ++i) {
        const TracedLine& line = *tracer.GetLine(i);
        for (int start = line.first; line.first >= 0 && start <= line.last;) {
            const int level = Level(line.At(start));
            int k = start + 1;
            while (k <= line.last && Level(line.At(k)) == level)
                ++k;
            // The run ends at the first sample of another level, or at the line's last.
            const int end = std::min(k, line.last);
            const int n = end - start;
            if (n > 0)
                PaintRun(p, line, start, n, reverse, tint);
            start = end + 1;
        }
        if (!Report(progress, context, i, p.height))
            return 0;
    }
    return 1;
}
