#include "imaging/Effects.h"

#include "imaging/EffectSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

using namespace effects;

// ---- Line tracer -------------------------------------------------------------------------------------

namespace {

struct LineLayout {
    bool horizontal; // the major axis
    int lo, hi;      // line offsets lo .. hi - 1 on the minor axis
    int slope;       // slope angle in degrees
    int direction;
};

LineLayout LayoutFor(int width, int height, int angle)
{
    const double s = std::sin(0.78525);
    const int dw = TruncInt(width / s), dh = TruncInt(height / s);
    const int c = angle;
    if (c <= 45)
        return {true, -dw, height, c, -1};
    if (c <= 90)
        return {false, -dh, width, 90 - c, -1};
    if (c <= 135)
        return {false, 0, TruncInt(width + height / s), 90 - c, -1};
    if (c <= 180)
        return {true, 0, TruncInt(width / s + height), c, 1};
    if (c <= 225)
        return {true, -dw, height, c, 1};
    if (c <= 270)
        return {false, -dh, width, 90 - c, 1};
    if (c <= 315)
        return {false, 0, TruncInt(width + height / s), 90 - c, 1};
    return {true, 0, TruncInt(width / s + height), c, -1};
}

// Narrows the samples j = *from .. *to of a line to those whose minor position offset + t j + 0.5
// may fall in 0 .. length: the bounds of the real solution widened by 2, so that only the samples
// near them are tried one by one. Long thin pictures have many lines that miss the picture.
void SampleRange(double offset, double t, int length, int* from, int* to)
{
    double lo, hi;
    if (t == 0) {
        const double p = std::floor(offset + 0.5);
        if (p < 0 || p >= length)
            *to = *from - 1;
        return;
    }
    lo = (-0.5 - offset) / t;
    hi = (length - 0.5 - offset) / t;
    if (lo > hi)
        std::swap(lo, hi);
    if (lo - 2 > *from)
        *from = TruncInt(std::min(lo - 2, double(*to) + 1));
    if (hi + 2 < *to)
        *to = TruncInt(std::max(hi + 2, double(*from) - 1));
}

} // namespace

void LineTracer::Init(ProgressCallback progress, void* context, double reserved, double scale)
{
    (void)reserved;
    progress_ = progress;
    context_ = context;
    scale_ = scale;
}

void LineTracer::Free()
{
    std::vector<TracedLine>().swap(lines_);
    std::vector<TracedSample>().swap(samples_);
}

const TracedLine* LineTracer::GetLine(int index) const
{
    return index >= 0 && index < GetLineCount() ? &lines_[static_cast<std::size_t>(index)] : nullptr;
}

int LineTracer::Build(int width, int height, int angle, const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits)
{
    Free();
    if (!srcHeader || !srcBits || !DibHeaderFits(*srcHeader) || srcHeader->biBitCount != 24 ||
        srcHeader->biCompression != BI_RGB || width != HeaderWidth(*srcHeader) || height != HeaderHeight(*srcHeader))
        return 0;
    const LineLayout layout = LayoutFor(width, height, Clamp(angle, 0, 359));
    direction_ = layout.direction;
    const double t = std::tan(layout.slope * 0.01745);
    const int samplesPerLine = layout.horizontal ? width : height;
    const int minorLength = layout.horizontal ? height : width;
    const std::size_t stride = static_cast<std::size_t>(DibStride(width, 24));
    const int lineCount = layout.hi - layout.lo;
    const int total = TruncInt(lineCount / scale_);
    try {
        // Every pixel lies on exactly one line.
        samples_.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        lines_.resize(static_cast<std::size_t>(std::max(lineCount, 0)));
        std::vector<std::size_t> starts(lines_.size());
        for (int k = 0; k < lineCount; ++k) {
            TracedLine& line = lines_[static_cast<std::size_t>(k)];
            starts[static_cast<std::size_t>(k)] = samples_.size();
            const double offset = layout.lo + k;
            int jFrom = 0, jTo = samplesPerLine - 1;
            SampleRange(offset, t, minorLength, &jFrom, &jTo);
            for (int j = jFrom; j <= jTo; ++j) {
                // Rounded down, not toward zero: positions just below 0 belong to the line below,
                // so that no pixel lies on two lines.
                const double position = std::floor(offset + t * j + 0.5);
                if (position < 0 || position >= minorLength)
                    continue;
                const int p = static_cast<int>(position);
                const int x = layout.horizontal ? j : p, y = layout.horizontal ? p : j;
                const BYTE* s = srcBits + stride * static_cast<std::size_t>(y) + 3 * static_cast<std::size_t>(x);
                samples_.push_back({x, y, s[0], s[1], s[2]});
                if (line.first < 0)
                    line.first = j;
                line.last = j;
            }
            if (!Report(progress_, context_, k, total)) {
                Free();
                return 0;
            }
        }
        for (std::size_t k = 0; k < lines_.size(); ++k)
            lines_[k].samples = samples_.data() + starts[k];
    } catch (const std::bad_alloc&) {
        Free();
        return 0;
    }
    return 1;
}

namespace {

// Running sums of the blue, green and red values of a list of samples; Mean(lo, hi) is the
// integer mean of samples lo .. hi - 1.
class ColorSums {
public:
    template <typename Get> void Build(std::size_t count, Get get)
    {
        sums_.resize(count + 1);
        sums_[0] = {0, 0, 0};
        for (std::size_t i = 0; i < count; ++i) {
            const BYTE* c = get(i);
            for (int k = 0; k < 3; ++k)
                sums_[i + 1][k] = sums_[i][k] + c[k];
        }
    }
    void Mean(std::size_t lo, std::size_t hi, BYTE* out) const
    {
        const std::int64_t n = static_cast<std::int64_t>(hi - lo);
        for (int k = 0; k < 3; ++k)
            out[k] = static_cast<BYTE>((sums_[hi][k] - sums_[lo][k]) / n);
    }

private:
    std::vector<std::array<std::int64_t, 3>> sums_;
};

} // namespace

// ---- Linear blur -----------------------------------------------------------------------------------

int LinearBlurBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                   const BYTE* srcBits, int angle, int strength, ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    const int n = Clamp(strength, 1, 100);
    LineTracer tracer;
    tracer.Init(progress, context, 0, 0.5);
    if (!tracer.Build(p.width, p.height, Clamp(angle, 0, 359), srcHeader, srcBits))
        return 0;
    const int lines = tracer.GetLineCount();
    const int d = tracer.GetDirection();
    ColorSums sums;
    try {
        for (int i = 0; i < lines; ++i) {
            const TracedLine& line = *tracer.GetLine(i);
            if (line.first >= 0) {
                const std::size_t count = static_cast<std::size_t>(line.last - line.first + 1);
                sums.Build(count, [&](std::size_t k) { return &line.samples[k].blue; });
                for (std::size_t k = 0; k < count; ++k) {
                    // The window runs from the sample n - 1 steps in the tracer's direction.
                    const std::size_t lo = d > 0 ? k : (k + 1 >= std::size_t(n) ? k + 1 - n : 0);
                    const std::size_t hi = d > 0 ? std::min(count, k + n) : k + 1;
                    const TracedSample& s = line.samples[k];
                    sums.Mean(lo, hi, p.Dst(s.x, s.y));
                }
            }
            if (!Report(progress, context, lines + i, 2 * lines))
                return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// ---- Spin blur ----------------------------------------------------------------------------------------

namespace {

struct CirclePoint {
    int x, y;
    BYTE color[3];
    bool afterGap;
};

// The means of one circle's windows: each point's window runs forward or backward along the
// stored points, wrapping, for at most m points (and never more than the circle holds), and ends
// with the first point it meets that follows a gap.
void SpinCircle(const PixelPair& p, const std::vector<CirclePoint>& points, std::size_t m, bool clockwise,
                ColorSums& sums, std::vector<std::size_t>& gaps)
{
    const std::size_t n = points.size();
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    // The points twice over, so that a window that wraps is one stretch.
    sums.Build(2 * n, [&](std::size_t k) { return points[k % n].color; });
    gaps.assign(2 * n, kNone);
    if (clockwise) {
        std::size_t next = kNone;
        for (std::size_t k = 2 * n; k-- > 0;)
            gaps[k] = next = points[k % n].afterGap ? k : next;
    } else {
        std::size_t previous = kNone;
        for (std::size_t k = 0; k < 2 * n; ++k)
            gaps[k] = previous = points[k % n].afterGap ? k : previous;
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t length = std::min(m, n);
        BYTE* out = p.Dst(points[i].x, points[i].y);
        if (clockwise) {
            if (gaps[i] != kNone)
                length = std::min(length, gaps[i] - i + 1);
            sums.Mean(i, i + length, out);
        } else {
            const std::size_t at = i + n;
            if (gaps[at] != kNone)
                length = std::min(length, at - gaps[at] + 1);
            sums.Mean(at + 1 - length, at + 1, out);
        }
    }
}

} // namespace

int SpinBlurBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int horizontal, int vertical, int strength, bool clockwise,
                 ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    // Pixels that no circle's points fall on keep the source's colour.
    p.CopyAll();
    const int cx = TruncInt(Clamp(horizontal, 0, 1000) * 0.001 * p.width);
    const int cy = TruncInt(Clamp(vertical, 0, 1000) * 0.001 * p.height);
    strength = Clamp(strength, 1, 360);
    int farthest = 0;
    for (const int x : {0, p.width - 1})
        for (const int y : {0, p.height - 1}) {
            const double dx = x - cx, dy = y - cy;
            farthest = std::max(farthest, TruncInt(std::sqrt(dx * dx + dy * dy)));
        }
    const int R = farthest + 2;
    std::vector<CirclePoint> points;
    std::vector<std::size_t> gaps;
    ColorSums sums;
    try {
        points.reserve(3 * (1 + static_cast<std::size_t>(6.283184 * R)));
        for (int r = 0; r < R; ++r) {
            points.clear();
            const double step = std::atan2(0.4, double(r));
            bool gap = false;
            for (double angle = 0; angle < 6.283184; angle += step) {
                const int x = cx + TruncInt(r * std::cos(angle)), y = cy + TruncInt(r * std::sin(angle));
                if (!p.Inside(x, y)) {
                    gap = true;
                    continue;
                }
                const BYTE* s = p.Src(x, y);
                points.push_back({x, y, {s[0], s[1], s[2]}, gap});
                gap = false;
            }
            if (!points.empty()) {
                const std::size_t m = static_cast<std::size_t>(TruncInt(r * strength * 0.01745)) + 1;
                SpinCircle(p, points, m, clockwise, sums, gaps);
            }
            if (!Report(progress, context, r, R))
                return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// ---- Zoom blur ----------------------------------------------------------------------------------------

int ZoomBlurBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int horizontal, int vertical, int strength, bool zoomIn,
                 ProgressCallback progress, void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    p.CopyAll();
    const int w = p.width, h = p.height;
    const int cx = TruncInt(Clamp(horizontal, 0, 1000) * 0.001 * w);
    const int cy = TruncInt(Clamp(vertical, 0, 1000) * 0.001 * h);
    const double D = p.Diagonal();
    const std::size_t m = static_cast<std::size_t>(std::max(1, TruncInt(Clamp(strength, 1, 1000) * 0.001 * D * 0.2)));
    const std::size_t most = static_cast<std::size_t>(TruncInt(2 * D));
    // The rays' ends: the left edge, the edge beyond the last stored row, the right edge and the
    // edge at the first stored row.
    std::vector<std::pair<int, int>> ends;
    std::vector<TracedSample> samples;
    ColorSums sums;
    try {
        ends.reserve(2 * (static_cast<std::size_t>(w) + h + 2));
        for (int dy = -cy; dy <= h - cy; ++dy)
            ends.emplace_back(-cx, dy);
        for (int dx = -cx; dx <= w - cx; ++dx)
            ends.emplace_back(dx, h - cy);
        for (int dy = -cy; dy <= h - cy; ++dy)
            ends.emplace_back(w - cx, dy);
        for (int dx = -cx; dx <= w - cx; ++dx)
            ends.emplace_back(dx, -cy);
        samples.reserve(most);
        const int rays = static_cast<int>(ends.size());
        for (int ray = 0; ray < rays; ++ray) {
            const double dx = ends[static_cast<std::size_t>(ray)].first, dy = ends[static_cast<std::size_t>(ray)].second;
            const double L = std::sqrt(dx * dx + dy * dy), angle = std::atan2(dy, dx);
            const double cosine = std::cos(angle), sine = std::sin(angle);
            samples.clear();
            for (double g = L; g > 0 && samples.size() < most; g -= 1) {
                const int x = cx + TruncInt(g * cosine), y = cy + TruncInt(g * sine);
                if (!p.Inside(x, y))
                    continue;
                const BYTE* s = p.Src(x, y);
                samples.push_back({x, y, s[0], s[1], s[2]});
            }
            const std::size_t count = samples.size();
            sums.Build(count, [&](std::size_t k) { return &samples[k].blue; });
            for (std::size_t i = 0; i < count; ++i) {
                // Toward the border (lower indices, outermost first) when zooming in, else toward
                // the centre.
                const std::size_t lo = zoomIn ? (i + 1 >= m ? i + 1 - m : 0) : i;
                const std::size_t hi = zoomIn ? i + 1 : std::min(count, i + m);
                sums.Mean(lo, hi, p.Dst(samples[i].x, samples[i].y));
            }
            if (!Report(progress, context, ray, rays))
                return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// ---- Scatter blur -------------------------------------------------------------------------------------

int ScatterBlurBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                    const BYTE* srcBits, int horizontalAmount, int verticalAmount, int seed, ProgressCallback progress,
                    void* context)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p))
        return 0;
    CrtRandom random(static_cast<UINT>(SeedOf(seed)));
    const double D = p.Diagonal();
    const int fx = TruncInt(D * Clamp(horizontalAmount, 0, 1000) * 0.0001);
    const int fy = TruncInt(D * Clamp(verticalAmount, 0, 1000) * 0.0001);
    for (int row = 0; row < p.height; ++row) {
        for (int column = 0; column < p.width; ++column) {
            int sx = column, sy = row;
            if (fx != 0) {
                const std::int64_t to = std::int64_t{column} + DrawScaled(random, fx) - fx / 2;
                sx = to >= 0 && to < p.width ? static_cast<int>(to) : column;
            }
            if (fy != 0) {
                const std::int64_t to = std::int64_t{row} + DrawScaled(random, fy) - fy / 2;
                sy = to >= 0 && to < p.height ? static_cast<int>(to) : row;
            }
            CopyPixel(p.Dst(column, row), p.Src(sx, sy));
        }
        if (!Report(progress, context, row, p.height))
            return 0;
    }
    return 1;
}
