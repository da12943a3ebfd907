#include "imaging/quantize/Quantizers.h"

#include <algorithm>
#include <cstring>

namespace {

void BuildRangeLimit(BYTE* table)
{
    // 256 zeros, the identity, 384 x 255 and 384 zeros; the caller indexes from table + 256.
    std::memset(table, 0, 256);
    for (int i = 0; i < 256; ++i)
        table[256 + i] = static_cast<BYTE>(i);
    std::memset(table + 512, 255, 384);
    std::memset(table + 896, 0, 384);
}

const BYTE kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

const BYTE kRedMatrix[8][8] = {
    {44, 28, 35, 19, 47, 31, 32, 16}, {4, 52, 11, 59, 7, 55, 8, 56},    {36, 20, 43, 27, 39, 23, 50, 24},
    {14, 62, 1, 49, 13, 61, 2, 50},   {46, 30, 33, 17, 45, 29, 34, 18}, {6, 54, 9, 57, 5, 53, 10, 58},
    {38, 22, 41, 26, 37, 21, 42, 26}, {12, 60, 3, 51, 15, 63, 0, 48},
};

// The matrix value of component c (0 blue, 1 green, 2 red) at (row, column) mod 8.
int MatrixValue(int c, int row, int column)
{
    static const int kGreenRows[8] = {5, 6, 7, 0, 1, 2, 3, 4};
    if (c == 0)
        return kBayer[row][column];
    if (c == 1)
        return kBayer[kGreenRows[row]][column];
    return kRedMatrix[row][column];
}

} // namespace

// ---- One-pass quantizer ----------------------------------------------------------------------

void ColorQuantizer::SelectColorCounts(int maximum, int levels[3])
{
    if (maximum == 240) {
        levels[0] = 5;
        levels[1] = 8;
        levels[2] = 6;
        return;
    }
    int i = 1;
    while (std::int64_t{i + 1} * (i + 1) * (i + 1) <= maximum)
        ++i;
    if (i <= 1) {
        levels[0] = levels[1] = levels[2] = 0;
        return;
    }
    levels[0] = levels[1] = levels[2] = i;
    std::int64_t total = std::int64_t{i} * i * i;
    for (int c : {1, 2, 0}) { // green, red, blue
        const std::int64_t raised = total / levels[c] * (levels[c] + 1);
        if (raised > maximum)
            break;
        ++levels[c];
        total = raised;
    }
}

bool ColorQuantizer::Init(int maximumColors, int mode, int width, int inputBitCount, const RGBQUAD* palette)
{
    if (width <= 0 || mode < kNone || mode > kOrdered5Bit ||
        !(inputBitCount == 24 || inputBitCount == 16 || (inputBitCount == 8 && palette)))
        return false;
    Free();
    mode_ = mode;
    width_ = width;
    maxColors_ = maximumColors;
    inputBits_ = inputBitCount;
    actualColors_ = 0;
    levels_[0] = levels_[1] = levels_[2] = 0;
    if (palette) {
        for (int i = 0; i < 256; ++i) {
            planes_[0][i] = palette[i].rgbBlue;
            planes_[1][i] = palette[i].rgbGreen;
            planes_[2][i] = palette[i].rgbRed;
        }
    }
    BuildRangeLimit(rangeLimit_);
    if (mode == kDiffused)
        errors_.assign(3 * (static_cast<std::size_t>(width) + 2), 0);
    if (maximumColors > 1 && maximumColors <= 256)
        BuildColorCube();
    if ((mode == kOrdered && actualColors_ > 0) || mode == kOrdered555 || mode == kOrdered5Bit)
        BuildDitherTables();
    // Mapping onto a cube needs one; 5-5-5 output needs a maximum above 256.
    return actualColors_ > 0 || maximumColors > 256 || mode == kOrdered555 || mode == kOrdered5Bit;
}

void ColorQuantizer::Free()
{
    dither_.clear();
    dither_.shrink_to_fit();
    errors_.clear();
    errors_.shrink_to_fit();
}

void ColorQuantizer::BuildColorCube()
{
    SelectColorCounts(maxColors_, levels_);
    if (levels_[0] == 0)
        return;
    actualColors_ = levels_[0] * levels_[1] * levels_[2];
    int block = actualColors_;
    for (int c = 0; c < 3; ++c) { // blue varies slowest
        const int n = levels_[c];
        block /= n;
        for (int k = 0; k < actualColors_; ++k)
            colorMap_[c][k] = static_cast<BYTE>(((k / block) % n * 255 + (n - 1) / 2) / (n - 1));
        int* index = colorIndex_[c] + 255;
        int val = 0;
        int limit = (n + 254) / (2 * n - 2);
        for (int v = 0; v < 256; ++v) {
            while (v > limit) {
                ++val;
                limit = (510 * val + n + 254) / (2 * n - 2);
            }
            index[v] = val * block;
        }
        for (int j = 1; j <= 255; ++j) {
            index[-j] = index[0];
            index[255 + j] = index[255];
        }
    }
}

void ColorQuantizer::BuildDitherTables()
{
    dither_.assign(64 * 768, 0);
    for (int cell = 0; cell < 64; ++cell) {
        for (int c = 0; c < 3; ++c) {
            const int m = MatrixValue(c, cell / 8, cell % 8);
            BYTE* entry = dither_.data() + cell * 768 + c * 256;
            for (int v = 0; v < 256; ++v) {
                if (mode_ == kOrdered) {
                    const int offset = (16575 - 510 * m) / (130 * (levels_[c] - 1));
                    entry[v] = static_cast<BYTE>(colorIndex_[c][255 + v + offset]);
                } else {
                    const int level = (v & 7) * 63 > 7 * (m - 1) ? (v >> 3) + 1 : (v >> 3);
                    entry[v] = rangeLimit_[256 + level * 8];
                }
            }
        }
    }
}

int ColorQuantizer::GetPalette(RGBQUAD* colors) const
{
    for (int i = 0; i < actualColors_; ++i)
        colors[i] = {colorMap_[0][i], colorMap_[1][i], colorMap_[2][i], 0};
    return actualColors_;
}

void ColorQuantizer::Pixel(const BYTE* source, int x, int out[3]) const
{
    if (inputBits_ == 24) {
        out[0] = source[3 * x];
        out[1] = source[3 * x + 1];
        out[2] = source[3 * x + 2];
    } else if (inputBits_ == 16) {
        const int v = source[2 * x] | (source[2 * x + 1] << 8);
        out[0] = (v << 3) & 248;
        out[1] = (v >> 2) & 248;
        out[2] = (v >> 7) & 248;
    } else {
        const BYTE i = source[x];
        out[0] = planes_[0][i];
        out[1] = planes_[1][i];
        out[2] = planes_[2][i];
    }
}

void ColorQuantizer::MapRow(const BYTE* source, BYTE* destination, int row, int first, int last)
{
    if (last < 0 || last >= width_)
        last = width_ - 1;
    if (first < 0 || first > last)
        return;
    int p[3];
    if (mode_ == kOrdered555 || mode_ == kOrdered5Bit) {
        const int ditherRow = (row + 1) & 7;
        for (int x = first; x <= last; ++x) {
            Pixel(source, x, p);
            const BYTE* cell = dither_.data() + (ditherRow * 8 + (x & 7)) * 768;
            const int b = cell[p[0]], g = cell[256 + p[1]], r = cell[512 + p[2]];
            if (mode_ == kOrdered555) {
                const int v = ((r >> 3) << 10) | ((g & 248) << 2) | (b >> 3);
                destination[2 * x] = static_cast<BYTE>(v);
                destination[2 * x + 1] = static_cast<BYTE>(v >> 8);
            } else {
                destination[3 * x] = static_cast<BYTE>(b);
                destination[3 * x + 1] = static_cast<BYTE>(g);
                destination[3 * x + 2] = static_cast<BYTE>(r);
            }
        }
        return;
    }
    if (actualColors_ == 0) {
        // No cube: 5-5-5 output when the maximum is above 256.
        if (maxColors_ <= 256)
            return;
        for (int x = first; x <= last; ++x) {
            Pixel(source, x, p);
            const int v = ((p[2] >> 3) << 10) | ((p[1] & 248) << 2) | (p[0] >> 3);
            destination[2 * x] = static_cast<BYTE>(v);
            destination[2 * x + 1] = static_cast<BYTE>(v >> 8);
        }
        return;
    }
    if (mode_ == kNone) {
        for (int x = first; x <= last; ++x) {
            Pixel(source, x, p);
            destination[x] =
                static_cast<BYTE>(colorIndex_[0][255 + p[0]] + colorIndex_[1][255 + p[1]] + colorIndex_[2][255 + p[2]]);
        }
        return;
    }
    if (mode_ == kOrdered) {
        const int ditherRow = row & 7;
        for (int x = first; x <= last; ++x) {
            Pixel(source, x, p);
            const BYTE* cell = dither_.data() + (ditherRow * 8 + ((x - first) & 7)) * 768;
            destination[x] = static_cast<BYTE>(cell[p[0]] + cell[256 + p[1]] + cell[512 + p[2]]);
        }
        return;
    }
    // Floyd-Steinberg, one component at a time as the one-pass quantizer does it.
    const BYTE* limit = rangeLimit_ + 256;
    const bool odd = row & 1;
    const int count = last - first + 1;
    for (int x = first; x <= last; ++x)
        destination[x] = 0;
    for (int c = 0; c < 3; ++c) {
        short* errors = errors_.data() + c * (static_cast<std::size_t>(width_) + 2);
        const int dir = odd ? -1 : 1;
        int x = odd ? last : first;
        short* error = odd ? errors + (count + 1) : errors;
        int cur = 0, below = 0, previous = 0;
        for (int n = 0; n < count; ++n, x += dir, error += dir) {
            Pixel(source, x, p);
            cur = (cur + error[dir] + 8) >> 4;
            cur = limit[cur + p[c]];
            const int code = colorIndex_[c][255 + cur];
            destination[x] = static_cast<BYTE>(destination[x] + code);
            cur -= colorMap_[c][code];
            const int next = cur;
            const int delta = cur * 2;
            cur += delta;
            error[0] = static_cast<short>(previous + cur);
            cur += delta;
            previous = below + cur;
            below = next;
            cur += delta;
        }
        error[0] = static_cast<short>(previous);
    }
}

// ---- Two-pass quantizer ----------------------------------------------------------------------

namespace {

constexpr int kGreenCells = 64;
constexpr int kRedCells = 32;

inline std::size_t Cell(int b, int g, int r)
{
    return (static_cast<std::size_t>(b) * kGreenCells + g) * kRedCells + r;
}

struct Box {
    int b0, b1, g0, g1, r0, r1;
    std::int64_t volume;
    std::int64_t population;
};

} // namespace

bool MedianCutQuantizer::Init(int colorCount, bool dither, int width, const RGBQUAD* colors)
{
    if (colorCount < 1 || colorCount > 256 || width <= 0)
        return false;
    count_ = colorCount;
    width_ = width;
    dither_ = dither;
    oddRow_ = false;
    std::memset(planes_, 0, sizeof planes_);
    if (colors) {
        for (int i = 0; i < colorCount; ++i) {
            planes_[0][i] = colors[i].rgbBlue;
            planes_[1][i] = colors[i].rgbGreen;
            planes_[2][i] = colors[i].rgbRed;
        }
    }
    histogram_.assign(std::size_t{32} * kGreenCells * kRedCells, 0);
    if (dither) {
        errors_.assign(3 * (static_cast<std::size_t>(width) + 2), 0);
        int* table = errorLimit_ + 255;
        int in = 0, out = 0;
        for (; in < 16; ++in, ++out) {
            table[in] = out;
            table[-in] = -out;
        }
        for (; in < 48; ++in, out += (in & 1) ? 0 : 1) {
            table[in] = out;
            table[-in] = -out;
        }
        for (; in <= 255; ++in) {
            table[in] = out;
            table[-in] = -out;
        }
        BuildRangeLimit(rangeLimit_);
    }
    return true;
}

void MedianCutQuantizer::Free()
{
    errors_.clear();
    errors_.shrink_to_fit();
}

void MedianCutQuantizer::AddRow(const BYTE* row)
{
    for (int x = 0; x < width_; ++x, row += 3) {
        WORD& cell = histogram_[Cell(row[0] >> 3, row[1] >> 2, row[2] >> 3)];
        if (cell != 0xFFFF)
            ++cell;
    }
}

namespace {

void UpdateBox(const std::vector<WORD>& h, Box& box)
{
    auto occupied = [&](int b0, int b1, int g0, int g1, int r0, int r1) {
        for (int b = b0; b <= b1; ++b)
            for (int g = g0; g <= g1; ++g)
                for (int r = r0; r <= r1; ++r)
                    if (h[Cell(b, g, r)])
                        return true;
        return false;
    };
    while (box.b0 < box.b1 && !occupied(box.b0, box.b0, box.g0, box.g1, box.r0, box.r1))
        ++box.b0;
    while (box.b1 > box.b0 && !occupied(box.b1, box.b1, box.g0, box.g1, box.r0, box.r1))
        --box.b1;
    while (box.g0 < box.g1 && !occupied(box.b0, box.b1, box.g0, box.g0, box.r0, box.r1))
        ++box.g0;
    while (box.g1 > box.g0 && !occupied(box.b0, box.b1, box.g1, box.g1, box.r0, box.r1))
        --box.g1;
    while (box.r0 < box.r1 && !occupied(box.b0, box.b1, box.g0, box.g1, box.r0, box.r0))
        ++box.r0;
    while (box.r1 > box.r0 && !occupied(box.b0, box.b1, box.g0, box.g1, box.r1, box.r1))
        --box.r1;
    const std::int64_t db = (box.b1 - box.b0) * 8, dg = (box.g1 - box.g0) * 12, dr = (box.r1 - box.r0) * 16;
    box.volume = db * db + dg * dg + dr * dr;
    box.population = 0;
    for (int b = box.b0; b <= box.b1; ++b)
        for (int g = box.g0; g <= box.g1; ++g)
            for (int r = box.r0; r <= box.r1; ++r)
                if (h[Cell(b, g, r)])
                    ++box.population;
}

} // namespace

void MedianCutQuantizer::SelectColors()
{
    std::vector<Box> boxes;
    boxes.reserve(count_);
    boxes.push_back(Box{0, 31, 0, 63, 0, 31, 0, 0});
    UpdateBox(histogram_, boxes[0]);
    while (static_cast<int>(boxes.size()) < count_) {
        Box* chosen = nullptr;
        if (static_cast<int>(boxes.size()) * 2 <= count_) {
            std::int64_t best = 0;
            for (Box& b : boxes)
                if (b.population > best && b.volume > 0) {
                    best = b.population;
                    chosen = &b;
                }
        } else {
            std::int64_t best = 0;
            for (Box& b : boxes)
                if (b.volume > best) {
                    best = b.volume;
                    chosen = &b;
                }
        }
        if (!chosen)
            break;
        Box second = *chosen;
        const int db = (chosen->b1 - chosen->b0) * 8, dg = (chosen->g1 - chosen->g0) * 12,
                  dr = (chosen->r1 - chosen->r0) * 16;
        // Green wins ties with red, and both win ties with blue.
        int axis = 1, longest = dg;
        if (dr > longest) {
            longest = dr;
            axis = 2;
        }
        if (db > longest)
            axis = 0;
        if (axis == 0) {
            const int mid = (chosen->b0 + chosen->b1) / 2;
            chosen->b1 = mid;
            second.b0 = mid + 1;
        } else if (axis == 1) {
            const int mid = (chosen->g0 + chosen->g1) / 2;
            chosen->g1 = mid;
            second.g0 = mid + 1;
        } else {
            const int mid = (chosen->r0 + chosen->r1) / 2;
            chosen->r1 = mid;
            second.r0 = mid + 1;
        }
        UpdateBox(histogram_, *chosen);
        UpdateBox(histogram_, second);
        boxes.push_back(second);
    }
    count_ = static_cast<int>(boxes.size());
    for (int i = 0; i < count_; ++i) {
        const Box& box = boxes[i];
        std::int64_t total = 0, sb = 0, sg = 0, sr = 0;
        for (int b = box.b0; b <= box.b1; ++b)
            for (int g = box.g0; g <= box.g1; ++g)
                for (int r = box.r0; r <= box.r1; ++r) {
                    const std::int64_t n = histogram_[Cell(b, g, r)];
                    total += n;
                    sb += (8 * b + 4) * n;
                    sg += (4 * g + 2) * n;
                    sr += (8 * r + 4) * n;
                }
        if (total == 0)
            total = 1;
        planes_[0][i] = static_cast<BYTE>((sb + total / 2) / total);
        planes_[1][i] = static_cast<BYTE>((sg + total / 2) / total);
        planes_[2][i] = static_cast<BYTE>((sr + total / 2) / total);
    }
    std::fill(histogram_.begin(), histogram_.end(), 0);
}

void MedianCutQuantizer::SetPalette(const RGBQUAD* colors)
{
    for (int i = 0; i < count_; ++i) {
        planes_[0][i] = colors[i].rgbBlue;
        planes_[1][i] = colors[i].rgbGreen;
        planes_[2][i] = colors[i].rgbRed;
    }
    std::fill(histogram_.begin(), histogram_.end(), 0);
}

int MedianCutQuantizer::GetPalette(RGBQUAD* colors) const
{
    for (int i = 0; i < count_; ++i)
        colors[i] = {planes_[0][i], planes_[1][i], planes_[2][i], 0};
    return count_;
}

void MedianCutQuantizer::FillInverseCell(int cb, int cg, int cr)
{
    // The 4 x 8 x 4 block of cells holding the missing one, in value units of cell centres.
    const int b0 = ((cb >> 2) << 5) + 4, g0 = ((cg >> 3) << 5) + 2, r0 = ((cr >> 2) << 5) + 4;
    const int b1 = b0 + 24, g1 = g0 + 28, r1 = r0 + 24;
    const int bc = (b0 + b1) >> 1, gc = (g0 + g1) >> 1, rc = (r0 + r1) >> 1;
    auto axis = [](int x, int lo, int hi, int center, int scale, std::int64_t& minD, std::int64_t& maxD) {
        std::int64_t near, far;
        if (x < lo) {
            near = (x - lo) * scale;
            far = (x - hi) * scale;
        } else if (x > hi) {
            near = (x - hi) * scale;
            far = (x - lo) * scale;
        } else {
            near = 0;
            far = (x <= center ? x - hi : x - lo) * scale;
        }
        minD += near * near;
        maxD += far * far;
    };
    std::int64_t minDist[256];
    std::int64_t minMax = INT64_MAX;
    for (int i = 0; i < count_; ++i) {
        std::int64_t lo = 0, hi = 0;
        axis(planes_[2][i], r0, r1, rc, 2, lo, hi);
        axis(planes_[1][i], g0, g1, gc, 3, lo, hi);
        axis(planes_[0][i], b0, b1, bc, 1, lo, hi);
        minDist[i] = lo;
        minMax = std::min(minMax, hi);
    }
    int candidates[256];
    int n = 0;
    for (int i = 0; i < count_; ++i)
        if (minDist[i] <= minMax)
            candidates[n++] = i;
    const int baseB = (cb >> 2) << 2, baseG = (cg >> 3) << 3, baseR = (cr >> 2) << 2;
    for (int ib = 0; ib < 4; ++ib)
        for (int ig = 0; ig < 8; ++ig)
            for (int ir = 0; ir < 4; ++ir) {
                const int vb = b0 + 8 * ib, vg = g0 + 4 * ig, vr = r0 + 8 * ir;
                std::int64_t best = INT64_MAX;
                int bestIndex = 0;
                for (int k = 0; k < n; ++k) {
                    const int i = candidates[k];
                    const std::int64_t dr = (vr - planes_[2][i]) * 2, dg = (vg - planes_[1][i]) * 3,
                                       db = vb - planes_[0][i];
                    const std::int64_t d = dr * dr + dg * dg + db * db;
                    if (d < best) {
                        best = d;
                        bestIndex = i;
                    }
                }
                histogram_[Cell(baseB + ib, baseG + ig, baseR + ir)] = static_cast<WORD>(bestIndex + 1);
            }
}

int MedianCutQuantizer::Lookup(int b, int g, int r)
{
    WORD& cell = histogram_[Cell(b >> 3, g >> 2, r >> 3)];
    if (cell == 0)
        FillInverseCell(b >> 3, g >> 2, r >> 3);
    return cell - 1;
}

void MedianCutQuantizer::MapRow(const BYTE* source, BYTE* destination, int width)
{
    width = std::min(width, width_);
    if (dither_)
        MapRowDiffused(source, destination, width);
    else
        MapRowPlain(source, destination, width);
}

void MedianCutQuantizer::MapRowPlain(const BYTE* source, BYTE* destination, int width)
{
    for (int x = 0; x < width; ++x, source += 3)
        destination[x] = static_cast<BYTE>(Lookup(source[0], source[1], source[2]));
}

void MedianCutQuantizer::MapRowDiffused(const BYTE* source, BYTE* destination, int width)
{
    const BYTE* limit = rangeLimit_ + 256;
    const int* errorLimit = errorLimit_ + 255;
    int dir, dir3;
    short* error;
    if (oddRow_) {
        source += 3 * static_cast<std::size_t>(width - 1);
        destination += width - 1;
        dir = -1;
        dir3 = -3;
        error = errors_.data() + 3 * (static_cast<std::size_t>(width) + 1);
    } else {
        dir = 1;
        dir3 = 3;
        error = errors_.data();
    }
    oddRow_ = !oddRow_;
    int cur[3] = {0, 0, 0}, below[3] = {0, 0, 0}, previous[3] = {0, 0, 0};
    for (int n = 0; n < width; ++n) {
        for (int c = 0; c < 3; ++c) {
            cur[c] = errorLimit[(cur[c] + error[dir3 + c] + 8) >> 4];
            cur[c] = limit[cur[c] + source[c]];
        }
        const int code = Lookup(cur[0], cur[1], cur[2]);
        *destination = static_cast<BYTE>(code);
        for (int c = 0; c < 3; ++c) {
            cur[c] -= planes_[c][code];
            const int next = cur[c];
            const int delta = cur[c] * 2;
            cur[c] += delta;
            error[c] = static_cast<short>(previous[c] + cur[c]);
            cur[c] += delta;
            previous[c] = below[c] + cur[c];
            below[c] = next;
            cur[c] += delta;
        }
        source += dir3;
        destination += dir;
        error += dir3;
    }
    for (int c = 0; c < 3; ++c)
        error[c] = static_cast<short>(previous[c]);
}
