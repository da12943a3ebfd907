#include "imaging/Resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

// ---- Filters ---------------------------------------------------------------------------------

double BoxFilter(double x)
{
    return x > -0.5 && x <= 0.5 ? 1.0 : 0.0;
}

double TriangleFilter(double x)
{
    const double a = std::fabs(x);
    return a < 1.0 ? 1.0 - a : 0.0;
}

double BicubicFilter(double x)
{
    const double a = std::fabs(x);
    return a < 1.0 ? 2.0 * a * a * a - 3.0 * x * x + 1.0 : 0.0;
}

double BellFilter(double x)
{
    const double a = std::fabs(x);
    if (a < 0.5)
        return 0.75 - x * x;
    if (a < 1.5)
        return 0.5 * ((a - 1.5) * (a - 1.5));
    return 0.0;
}

double BSplineFilter(double x)
{
    const double a = std::fabs(x);
    if (a < 1.0)
        return 0.5 * a * a * a - x * x + 2.0 / 3.0;
    if (a < 2.0) {
        const double t = 2.0 - a;
        return t * t * t / 6.0;
    }
    return 0.0;
}

namespace {

double Sinc(double t)
{
    if (t == 0.0)
        return 1.0;
    const double p = std::numbers::pi * t;
    return std::sin(p) / p;
}

} // namespace

double Lanczos3Filter(double x)
{
    return std::fabs(x) < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
}

double MitchellFilter(double x)
{
    const double a = std::fabs(x);
    if (a < 1.0)
        return (7.0 * a * a * a - 12.0 * x * x + 16.0 / 3.0) / 6.0;
    if (a < 2.0)
        return (-7.0 / 3.0 * a * a * a + 12.0 * x * x - 20.0 * a + 32.0 / 3.0) / 6.0;
    return 0.0;
}

bool GetReconstructionFilter(int type, ReconstructionFilter* filter, double* support)
{
    static const struct {
        ReconstructionFilter filter;
        double support;
    } filters[] = {
        {BoxFilter, 0.5},     {TriangleFilter, 1.0}, {BicubicFilter, 1.0},  {BellFilter, 1.5},
        {BSplineFilter, 2.0}, {Lanczos3Filter, 3.0}, {MitchellFilter, 2.0},
    };
    if (type < 0 || type > 6)
        return false;
    *filter = filters[type].filter;
    *support = filters[type].support;
    return true;
}

// ---- Contributions ---------------------------------------------------------------------------

int ComputeContributions(ContributionList* list, double scale, double support, int index, int sourceLength,
                         ReconstructionFilter filter)
{
    if (!list || !filter || sourceLength <= 0 || !(scale > 0))
        return -1;
    const bool reducing = scale < 1.0;
    const double width = reducing ? support / scale : support;
    const double factor = reducing ? scale : 1.0;
    const double centre = index / scale;
    const int left = static_cast<int>(std::ceil(centre - width));
    const int right = static_cast<int>(std::floor(centre + width));
    const long long n = sourceLength;
    try {
        list->items.clear();
        list->items.reserve(static_cast<std::size_t>(2 * width + 1.5));
        double sum = 0;
        for (int j = left; j <= right; ++j) {
            const double weight = filter((centre - j) * factor) * factor;
            // One mirror at each edge, then a clamp: wide windows over pictures of a pixel or
            // two reach past the mirrored range too.
            long long k = j < 0 ? -static_cast<long long>(j) : (j >= n ? 2 * n - j - 1 : j);
            k = std::clamp<long long>(k, 0, n - 1);
            list->items.push_back({static_cast<int>(k), static_cast<int>(weight * 65536.0 + 0.5)});
            sum += weight;
        }
        if (sum != 0) {
            const double normal = 1.0 / sum;
            for (Contribution& c : list->items)
                c.weight = static_cast<int>(c.weight * normal);
        }
    } catch (const std::bad_alloc&) {
        list->items.clear();
        return -1;
    }
    return 0;
}

// ---- Engine ----------------------------------------------------------------------------------

namespace {

// The kinds of source the horizontal pass reads.
enum class SourceKind { Index1, Index4, Index8, Rgb555, Rgb24, Grey16, Rgba64 };

// Contribution lists kept for the whole run stay below this many bytes.
constexpr std::uint64_t kMaxListBytes = std::uint64_t{1} << 31;
// Horizontal results kept for reuse by later destination rows.
constexpr std::uint64_t kRowCacheBytes = std::uint64_t{64} << 20;

bool BuildLists(std::vector<ContributionList>& lists, int count, double scale, double support, int sourceLength,
                ReconstructionFilter filter)
{
    const double width = scale < 1.0 ? support / scale : support;
    if (static_cast<std::uint64_t>(count) * (static_cast<std::uint64_t>(2 * width) + 2) * sizeof(Contribution) >=
        kMaxListBytes)
        return false;
    try {
        lists.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (ComputeContributions(&lists[i], scale, support, i, sourceLength, filter) != 0)
            return false;
    return true;
}

// Sample type T (8- or 16-bit channels) and C channels per destination pixel; 64-bit pixels
// compare only their first three channels when deciding whether a neighbourhood is uniform.
template <class T, int C> class Resampler {
    using Sum = std::conditional_t<sizeof(T) == 1, std::int32_t, std::int64_t>;
    static constexpr int kCompared = C == 4 ? 3 : C;
    static constexpr Sum kMax = sizeof(T) == 1 ? 255 : 65535;

public:
    Resampler(SourceKind kind, const BITMAPINFOHEADER& sh, const BYTE* sourceBits, const BITMAPINFOHEADER& dh,
              BYTE* destinationBits)
        : kind_(kind), sourceBits_(sourceBits), destinationBits_(destinationBits), ws_(HeaderWidth(sh)),
          hs_(HeaderHeight(sh)), wd_(HeaderWidth(dh)), hd_(HeaderHeight(dh)),
          sourceStride_(DibStride(ws_, sh.biBitCount)), destinationStride_(DibStride(wd_, dh.biBitCount))
    {
        if (sh.biBitCount <= 8) {
            const DWORD n = GetDibColorCount(&sh);
            std::memcpy(colors_, reinterpret_cast<const BYTE*>(&sh) + sh.biSize, std::size_t{4} * n);
        }
    }

    int Run(ReconstructionFilter filter, double support, ProgressCallback progress, void* context)
    {
        if (!BuildLists(columns_, wd_, static_cast<double>(wd_) / ws_, support, ws_, filter))
            return 0;
        if (!BuildLists(rows_, hd_, static_cast<double>(hd_) / hs_, support, hs_, filter))
            return -1;
        std::size_t most = 1;
        for (const ContributionList& l : rows_)
            most = std::max(most, l.items.size());
        const std::uint64_t rowSamples = std::uint64_t{static_cast<std::uint64_t>(wd_)} * C;
        const std::uint64_t fit = kRowCacheBytes / (rowSamples * sizeof(T));
        const std::size_t slotCount =
            static_cast<std::size_t>(std::max<std::uint64_t>(2, std::min<std::uint64_t>(most, fit)));
        try {
            cache_.resize(slotCount * rowSamples);
            slotRow_.assign(slotCount, -1);
            slotUse_.assign(slotCount, -1);
            rowSlot_.assign(static_cast<std::size_t>(hs_), -1);
            values_.resize(static_cast<std::size_t>(ws_) * C);
            keys_.resize(static_cast<std::size_t>(ws_));
            sums_.resize(rowSamples);
            uniform_.resize(static_cast<std::size_t>(wd_));
        } catch (const std::bad_alloc&) {
            return 0;
        }
        for (int y = 0; y < hd_; ++y) {
            VerticalPass(y);
            const int percent = MulDiv(y, 100, hd_);
            if (progress && percent != MulDiv(y - 1, 100, hd_) && !progress(context, percent, 100))
                return 0;
        }
        return 1;
    }

private:
    static bool SameSample(const T* a, const T* b)
    {
        for (int c = 0; c < kCompared; ++c)
            if (a[c] != b[c])
                return false;
        return true;
    }

    static T Clamp(Sum sum)
    {
        const Sum v = sum >> 16;
        return static_cast<T>(v < 0 ? 0 : (v > kMax ? kMax : v));
    }

    // Source row r (stored order) as destination samples, with the keys that decide whether
    // contributors are the same sample: palette indexes for palette pictures, else the colour.
    void ExpandSourceRow(int r)
    {
        const BYTE* s = sourceBits_ + sourceStride_ * static_cast<std::uint64_t>(r);
        T* v = values_.data();
        std::uint64_t* k = keys_.data();
        auto index = [&](int x, unsigned i) {
            k[x] = i;
            if constexpr (C == 1) {
                // Grey levels come from the table at every depth: an 8-bit grey picture's
                // index is its level only when its table is the plain ramp.
                v[x] = colors_[i].rgbGreen;
            } else if constexpr (C == 3) {
                v[3 * x] = colors_[i].rgbBlue;
                v[3 * x + 1] = colors_[i].rgbGreen;
                v[3 * x + 2] = colors_[i].rgbRed;
            }
        };
        auto each = [this](auto pixel) {
            for (int x = 0; x < ws_; ++x)
                pixel(x);
        };
        switch (kind_) {
        case SourceKind::Index1:
            each([&](int x) { index(x, (s[x >> 3] >> (7 - (x & 7))) & 1); });
            break;
        case SourceKind::Index4:
            each([&](int x) { index(x, (x & 1) ? (s[x >> 1] & 15) : (s[x >> 1] >> 4)); });
            break;
        case SourceKind::Index8:
            each([&](int x) { index(x, s[x]); });
            break;
        case SourceKind::Rgb555:
            if constexpr (C == 3)
                each([&](int x) {
                    const unsigned w = s[2 * x] | (s[2 * x + 1] << 8);
                    v[3 * x] = static_cast<BYTE>((w & 31) * 8);
                    v[3 * x + 1] = static_cast<BYTE>((w >> 2) & 248);
                    v[3 * x + 2] = static_cast<BYTE>((w >> 7) & 248);
                    k[x] = v[3 * x] | (v[3 * x + 1] << 8) | (std::uint64_t{v[3 * x + 2]} << 16);
                });
            break;
        case SourceKind::Rgb24:
            if constexpr (C == 3) {
                std::memcpy(v, s, static_cast<std::size_t>(ws_) * 3);
                each([&](int x) { k[x] = s[3 * x] | (s[3 * x + 1] << 8) | (std::uint64_t{s[3 * x + 2]} << 16); });
            }
            break;
        case SourceKind::Grey16:
            if constexpr (C == 1)
                each([&](int x) {
                    v[x] = static_cast<T>(s[2 * x] | (s[2 * x + 1] << 8));
                    k[x] = v[x];
                });
            break;
        case SourceKind::Rgba64:
            if constexpr (C == 4)
                each([&](int x) {
                    const BYTE* p = s + 8 * static_cast<std::size_t>(x);
                    for (int c = 0; c < 4; ++c)
                        v[4 * x + c] = static_cast<T>(p[2 * c] | (p[2 * c + 1] << 8));
                    k[x] = v[4 * x] | (std::uint64_t{v[4 * x + 1]} << 16) | (std::uint64_t{v[4 * x + 2]} << 32);
                });
            break;
        }
    }

    void HorizontalPass(int r, T* out)
    {
        ExpandSourceRow(r);
        const T* v = values_.data();
        for (int x = 0; x < wd_; ++x, out += C) {
            const std::vector<Contribution>& list = columns_[x].items;
            if (list.empty()) {
                std::fill(out, out + C, T{0});
                continue;
            }
            const std::uint64_t key = keys_[list[0].index];
            bool same = true;
            Sum sum[C] = {};
            for (const Contribution& c : list) {
                same &= keys_[c.index] == key;
                const T* p = v + static_cast<std::size_t>(c.index) * C;
                for (int ch = 0; ch < C; ++ch)
                    sum[ch] += static_cast<Sum>(p[ch]) * c.weight;
            }
            const T* first = v + static_cast<std::size_t>(list[0].index) * C;
            for (int ch = 0; ch < C; ++ch)
                out[ch] = same ? first[ch] : Clamp(sum[ch]);
        }
    }

    // Horizontal result of source row r, made now or kept from an earlier destination row;
    // the slot of pinned is never reused for it.
    const T* Fetch(int r, int use, int pinned)
    {
        const std::size_t rowSamples = static_cast<std::size_t>(wd_) * C;
        int slot = rowSlot_[r];
        if (slot < 0) {
            slot = -1;
            for (std::size_t i = 0; i < slotRow_.size(); ++i) {
                if (static_cast<int>(i) == pinned)
                    continue;
                if (slot < 0 || slotUse_[i] < slotUse_[slot])
                    slot = static_cast<int>(i);
            }
            if (slotRow_[slot] >= 0)
                rowSlot_[slotRow_[slot]] = -1;
            slotRow_[slot] = r;
            rowSlot_[r] = slot;
            HorizontalPass(r, cache_.data() + rowSamples * slot);
        }
        slotUse_[slot] = use;
        return cache_.data() + rowSamples * slot;
    }

    void VerticalPass(int y)
    {
        const std::vector<Contribution>& list = rows_[y].items;
        BYTE* out = destinationBits_ + destinationStride_ * static_cast<std::uint64_t>(y);
        const std::size_t samples = static_cast<std::size_t>(wd_) * C;
        if (list.empty()) {
            std::memset(out, 0, samples * sizeof(T));
            return;
        }
        const T* first = Fetch(list[0].index, y, -1);
        const int pinned = rowSlot_[list[0].index];
        const int w0 = list[0].weight;
        for (std::size_t i = 0; i < samples; ++i)
            sums_[i] = static_cast<Sum>(first[i]) * w0;
        std::fill(uniform_.begin(), uniform_.end(), BYTE{1});
        for (std::size_t k = 1; k < list.size(); ++k) {
            const T* p = Fetch(list[k].index, y, pinned);
            const int w = list[k].weight;
            for (std::size_t i = 0; i < samples; ++i)
                sums_[i] += static_cast<Sum>(p[i]) * w;
            if (p != first)
                for (int x = 0; x < wd_; ++x)
                    uniform_[x] &= SameSample(p + C * x, first + C * x) ? 1 : 0;
        }
        T* d = reinterpret_cast<T*>(out);
        for (int x = 0; x < wd_; ++x) {
            for (int c = 0; c < C; ++c) {
                const std::size_t i = static_cast<std::size_t>(x) * C + c;
                const T value = uniform_[x] ? first[i] : Clamp(sums_[i]);
                std::memcpy(reinterpret_cast<BYTE*>(d) + i * sizeof(T), &value, sizeof(T));
            }
        }
    }

    SourceKind kind_;
    const BYTE* sourceBits_;
    BYTE* destinationBits_;
    int ws_, hs_, wd_, hd_;
    std::uint64_t sourceStride_, destinationStride_;
    RGBQUAD colors_[256] = {};
    std::vector<ContributionList> columns_, rows_;
    std::vector<T> cache_;
    std::vector<int> slotRow_, slotUse_, rowSlot_;
    std::vector<T> values_;
    std::vector<std::uint64_t> keys_;
    std::vector<Sum> sums_;
    std::vector<BYTE> uniform_;
};

template <class T, int C>
int Resample(SourceKind kind, const BITMAPINFOHEADER& sh, const BYTE* sourceBits, const BITMAPINFOHEADER& dh,
             BYTE* destinationBits, ReconstructionFilter filter, double support, ProgressCallback progress,
             void* context)
{
    auto* engine = new (std::nothrow) Resampler<T, C>(kind, sh, sourceBits, dh, destinationBits);
    if (!engine)
        return 0;
    const int result = engine->Run(filter, support, progress, context);
    delete engine;
    return result;
}

} // namespace

int FilteredResizeDib(const BITMAPINFOHEADER* sh, const BYTE* sourceBits, int grey, const BITMAPINFOHEADER* dh,
                      BYTE* destinationBits, ReconstructionFilter filter, double support, ProgressCallback progress,
                      void* context)
{
    if (!sh || !sourceBits || !dh || !destinationBits || !filter || !(support > 0) || !DibHeaderFits(*sh) ||
        !DibHeaderFits(*dh))
        return 0;
    const WORD from = sh->biBitCount;
    const WORD to = dh->biBitCount;
    const bool greySource = sh->biCompression == BI_GREY16;
    SourceKind kind;
    switch (from) {
    case 1:
        kind = SourceKind::Index1;
        break;
    case 4:
        kind = SourceKind::Index4;
        break;
    case 8:
        kind = SourceKind::Index8;
        break;
    case 16:
        kind = greySource ? SourceKind::Grey16 : SourceKind::Rgb555;
        break;
    case 24:
        kind = SourceKind::Rgb24;
        break;
    case 64:
        kind = SourceKind::Rgba64;
        break;
    default:
        return 0;
    }
    const bool palette = from <= 8;
    if (grey) {
        if (palette && to == 8)
            return Resample<BYTE, 1>(kind, *sh, sourceBits, *dh, destinationBits, filter, support, progress, context);
        if (kind == SourceKind::Grey16 && to == 16 && dh->biCompression == BI_GREY16)
            return Resample<WORD, 1>(kind, *sh, sourceBits, *dh, destinationBits, filter, support, progress, context);
        return 0;
    }
    if ((palette || kind == SourceKind::Rgb555 || kind == SourceKind::Rgb24) && to == 24)
        return Resample<BYTE, 3>(kind, *sh, sourceBits, *dh, destinationBits, filter, support, progress, context);
    if (kind == SourceKind::Rgba64 && to == 64)
        return Resample<WORD, 4>(kind, *sh, sourceBits, *dh, destinationBits, filter, support, progress, context);
    return 0;
}
