#include "imaging/Resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Weights that fit 16 bits (as they do whenever a picture shrinks to less than half): the 8-bit
// paths then multiply two samples by their weights and add the products in one instruction,
// with the same sums as one at a time.
bool FitsSixteenBits(const std::vector<ContributionList>& lists)
{
    for (const ContributionList& l : lists)
        for (const Contribution& c : l.items)
            if (c.weight < INT16_MIN || c.weight > INT16_MAX)
                return false;
    return true;
}

// Two weights as the halves of one 32-bit word, for a paired multiply-add.
std::int32_t WeightPair(int first, int second)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(first)) |
                                     static_cast<std::uint32_t>(static_cast<std::uint16_t>(second)) << 16);
}

// Sample type T (8- or 16-bit channels) and C channels per destination pixel; 64-bit pixels
// compare only their first three channels when deciding whether a neighbourhood is uniform.
template <class T, int C> class Resampler {
    using Sum = std::conditional_t<sizeof(T) == 1, std::int32_t, std::int64_t>;
    static constexpr int kCompared = C == 4 ? 3 : C;
    static constexpr Sum kMax = sizeof(T) == 1 ? 255 : 65535;
#if defined(__SSE2__)
    // 8-bit colour rows take the paired path where their weights allow.
    static constexpr bool kPairedColour = std::is_same_v<T, BYTE> && C == 3;
#else
    static constexpr bool kPairedColour = false;
#endif
    // Samples readable past a row's last one: a paired load may reach that far.
    static constexpr std::size_t kRowSlack = 16;

public:
    Resampler(SourceKind kind, const BITMAPINFOHEADER& sh, const BYTE* sourceBits, const BITMAPINFOHEADER& dh,
              BYTE* destinationBits)
        : kind_(kind), sourceBits_(sourceBits), destinationBits_(destinationBits), ws_(HeaderWidth(sh)),
          hs_(HeaderHeight(sh)), wd_(HeaderWidth(dh)), hd_(HeaderHeight(dh)),
          sourceStride_(DibStride(ws_, sh.biBitCount)), destinationStride_(DibStride(wd_, dh.biBitCount))
    {
        palette_ = kind == SourceKind::Index1 || kind == SourceKind::Index4 || kind == SourceKind::Index8;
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
            // Each slot padded, so that a paired load past a row's end stays inside the cache.
            slotSamples_ = static_cast<std::size_t>(rowSamples) + kRowSlack;
            cache_.assign(slotCount * slotSamples_, T{0});
            slotRow_.assign(slotCount, -1);
            slotUse_.assign(slotCount, -1);
            rowSlot_.assign(static_cast<std::size_t>(hs_), -1);
            values_.assign(static_cast<std::size_t>(ws_) * C + kRowSlack, T{0});
            keys_.resize(static_cast<std::size_t>(ws_));
            sums_.resize(static_cast<std::size_t>(rowSamples) + kRowSlack);
            differs_.resize(static_cast<std::size_t>(rowSamples) + kRowSlack);
            BuildWindows(kPairedColour && FitsSixteenBits(columns_));
        } catch (const std::bad_alloc&) {
            return 0;
        }
        // Rows are paired only while every contributor row of a destination row has a slot of
        // its own, so that fetching the second of a pair never evicts the first.
        pairedRows_ = kPairedColour && fit >= most && FitsSixteenBits(rows_);
        for (int y = 0; y < hd_; ++y) {
            VerticalPass(y);
            const int percent = MulDiv(y, 100, hd_);
            if (progress && percent != MulDiv(y - 1, 100, hd_) && !progress(context, percent, 100))
                return 0;
        }
        return 1;
    }

private:
    static T Clamp(Sum sum)
    {
        const Sum v = sum >> 16;
        return static_cast<T>(v < 0 ? 0 : (v > kMax ? kMax : v));
    }

    // A destination column's contributors as one run of source columns from start (count of
    // them, weights from weightAt in weights_, or pairs of them from pairAt in pairWeights_),
    // or start -1 where they are not one run (the mirrored edges): those take the general path
    // over the list.
    struct Window {
        int start;
        int count;
        std::size_t weightAt;
        std::size_t pairAt;
    };

    void BuildWindows(bool paired)
    {
        windows_.resize(static_cast<std::size_t>(wd_));
        for (int x = 0; x < wd_; ++x) {
            const std::vector<Contribution>& list = columns_[x].items;
            Window& w = windows_[x];
            w.start = list.empty() ? -1 : list[0].index;
            w.count = static_cast<int>(list.size());
            w.weightAt = weights_.size();
            w.pairAt = pairWeights_.size();
            for (std::size_t k = 0; k < list.size(); ++k) {
                if (list[k].index != w.start + static_cast<int>(k))
                    w.start = -1;
                weights_.push_back(list[k].weight);
            }
            // An odd last contributor is paired with a weight of 0.
            for (std::size_t k = 0; paired && k < list.size(); k += 2)
                pairWeights_.push_back(WeightPair(list[k].weight, k + 1 < list.size() ? list[k + 1].weight : 0));
        }
        paired_ = paired;
    }

    // Source row r (stored order) as destination samples, with the palette indexes of a palette
    // picture (which decide whether its contributors are the same sample).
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
                });
            break;
        case SourceKind::Rgb24:
            if constexpr (C == 3)
                std::memcpy(v, s, static_cast<std::size_t>(ws_) * 3);
            break;
        case SourceKind::Grey16:
            if constexpr (C == 1)
                each([&](int x) { v[x] = static_cast<T>(s[2 * x] | (s[2 * x + 1] << 8)); });
            break;
        case SourceKind::Rgba64:
            if constexpr (C == 4)
                each([&](int x) {
                    const BYTE* p = s + 8 * static_cast<std::size_t>(x);
                    for (int c = 0; c < 4; ++c)
                        v[4 * x + c] = static_cast<T>(p[2 * c] | (p[2 * c + 1] << 8));
                });
            break;
        }
    }

    // Whether source columns a and b of the expanded row are the same sample: the same palette
    // index in a palette picture, else the same colour (of the first three channels).
    bool SameSample(int a, int b) const
    {
        if (palette_)
            return keys_[a] == keys_[b];
        const T* v = values_.data();
        for (int c = 0; c < kCompared; ++c)
            if (v[static_cast<std::size_t>(a) * C + c] != v[static_cast<std::size_t>(b) * C + c])
                return false;
        return true;
    }

    // Whether the run of count columns from start is one sample: looked at until the first
    // difference, which in a photograph is mostly the next column.
    bool Uniform(int start, int count) const
    {
        for (int x = start + 1; x < start + count; ++x)
            if (!SameSample(start, x))
                return false;
        return true;
    }

    void HorizontalPass(int r, T* out)
    {
        ExpandSourceRow(r);
        const T* v = values_.data();
        for (int x = 0; x < wd_; ++x, out += C) {
            const Window& window = windows_[x];
            if (window.count == 0) {
                std::fill(out, out + C, T{0});
                continue;
            }
            if (window.start < 0) {
                GeneralColumn(columns_[x].items, out);
                continue;
            }
            const T* first = v + static_cast<std::size_t>(window.start) * C;
            if (Uniform(window.start, window.count)) {
                std::copy(first, first + C, out);
                continue;
            }
            if constexpr (kPairedColour) {
                if (paired_) {
                    PairedColumn(first, window, out);
                    continue;
                }
            }
            const int* w = weights_.data() + window.weightAt;
            Sum sum[C] = {};
            const T* p = first;
            for (int k = 0; k < window.count; ++k, p += C)
                for (int ch = 0; ch < C; ++ch)
                    sum[ch] += static_cast<Sum>(p[ch]) * w[k];
            for (int ch = 0; ch < C; ++ch)
                out[ch] = Clamp(sum[ch]);
        }
    }

    // A column whose contributors are not one run: each looked up in its list.
    void GeneralColumn(const std::vector<Contribution>& list, T* out) const
    {
        const T* v = values_.data();
        bool same = true;
        Sum sum[C] = {};
        for (const Contribution& c : list) {
            same = same && SameSample(list[0].index, c.index);
            const T* p = v + static_cast<std::size_t>(c.index) * C;
            for (int ch = 0; ch < C; ++ch)
                sum[ch] += static_cast<Sum>(p[ch]) * c.weight;
        }
        const T* first = v + static_cast<std::size_t>(list[0].index) * C;
        for (int ch = 0; ch < C; ++ch)
            out[ch] = same ? first[ch] : Clamp(sum[ch]);
    }

#if defined(__SSE2__)
    // One 8-bit colour pixel from a run of contributors, two at a time: the blue, green and red
    // bytes of pixels k and k + 1 side by side, times their two weights, added in 32 bits.
    void PairedColumn(const BYTE* first, const Window& window, BYTE* out) const
    {
        const std::int32_t* w = pairWeights_.data() + window.pairAt;
        const __m128i zero = _mm_setzero_si128();
        __m128i sum = zero;
        const BYTE* p = first;
        for (int k = 0; k < window.count; k += 2, p += 6, ++w) {
            std::int32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + 3, 4);
            const __m128i pair = _mm_unpacklo_epi8(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(pair, zero), _mm_set1_epi32(*w)));
        }
        const __m128i shifted = _mm_srai_epi32(sum, 16);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(shifted, shifted), zero);
        const std::int32_t pixel = _mm_cvtsi128_si32(bytes);
        std::memcpy(out, &pixel, 3);
    }

    // Adds two contributor rows times their weights to the sums, sixteen samples at a time.
    static void AddRowPair(const BYTE* a, const BYTE* b, std::int32_t weights, std::int32_t* sums, std::size_t count)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i w = _mm_set1_epi32(weights);
        for (std::size_t i = 0; i < count; i += 16) {
            const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            const __m128i low = _mm_unpacklo_epi8(ra, rb);
            const __m128i high = _mm_unpackhi_epi8(ra, rb);
            const __m128i products[4] = {
                _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), w), _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), w),
                _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), w), _mm_madd_epi16(_mm_unpackhi_epi8(high, zero), w)};
            for (int q = 0; q < 4; ++q) {
                auto* at = reinterpret_cast<__m128i*>(sums + i + 4 * q);
                _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), products[q]));
            }
        }
    }
#else
    void PairedColumn(const BYTE*, const Window&, BYTE*) const {}
#endif

    // Horizontal result of source row r, made now or kept from an earlier destination row;
    // the slot of pinned is never reused for it.
    const T* Fetch(int r, int use, int pinned)
    {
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
            HorizontalPass(r, cache_.data() + slotSamples_ * slot);
        }
        slotUse_[slot] = use;
        return cache_.data() + slotSamples_ * slot;
    }

    // The contributor rows times their weights into sums_ (and, for the uniform test, whether
    // each sample differs from the first row's into differs_).
    void SumRows(const std::vector<Contribution>& list, const T* first, int y, int pinned, std::size_t samples)
    {
        Sum* sums = sums_.data();
        std::fill(differs_.begin(), differs_.end(), T{0});
        std::size_t k = 0;
        if constexpr (kPairedColour) {
            if (pairedRows_) {
                std::fill(sums_.begin(), sums_.end(), Sum{0});
                for (; k + 1 < list.size(); k += 2) {
                    const T* a = Fetch(list[k].index, y, pinned);
                    const T* b = Fetch(list[k + 1].index, y, pinned);
                    AddRowPair(a, b, WeightPair(list[k].weight, list[k + 1].weight), sums, samples);
                    MarkDifferences(a, first, samples);
                    MarkDifferences(b, first, samples);
                }
                if (k < list.size()) {
                    const T* a = Fetch(list[k].index, y, pinned);
                    AddRowPair(a, a, WeightPair(list[k].weight, 0), sums, samples);
                    MarkDifferences(a, first, samples);
                }
                return;
            }
        }
        const Sum w0 = list[0].weight;
        for (std::size_t i = 0; i < samples; ++i)
            sums[i] = static_cast<Sum>(first[i]) * w0;
        for (k = 1; k < list.size(); ++k) {
            const T* p = Fetch(list[k].index, y, pinned);
            const Sum w = list[k].weight;
            for (std::size_t i = 0; i < samples; ++i)
                sums[i] += static_cast<Sum>(p[i]) * w;
            MarkDifferences(p, first, samples);
        }
    }

    // A pixel is uniform while every contributor's samples equal the first one's.
    void MarkDifferences(const T* p, const T* first, std::size_t samples)
    {
        if (p == first)
            return;
        T* differs = differs_.data();
        for (std::size_t i = 0; i < samples; ++i)
            differs[i] |= static_cast<T>(p[i] ^ first[i]);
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
        SumRows(list, first, y, pinned, samples);
        const Sum* sums = sums_.data();
        const T* differs = differs_.data();
        for (int x = 0; x < wd_; ++x) {
            const std::size_t at = static_cast<std::size_t>(x) * C;
            T differ = 0;
            for (int c = 0; c < kCompared; ++c)
                differ |= differs[at + c];
            for (int c = 0; c < C; ++c) {
                const T value = differ == 0 ? first[at + c] : Clamp(sums[at + c]);
                std::memcpy(out + (at + c) * sizeof(T), &value, sizeof(T));
            }
        }
    }

    SourceKind kind_;
    bool palette_;
    const BYTE* sourceBits_;
    BYTE* destinationBits_;
    int ws_, hs_, wd_, hd_;
    std::uint64_t sourceStride_, destinationStride_;
    RGBQUAD colors_[256] = {};
    std::vector<ContributionList> columns_, rows_;
    std::vector<Window> windows_;
    std::vector<int> weights_;
    std::vector<std::int32_t> pairWeights_;
    bool paired_ = false;
    bool pairedRows_ = false;
    std::vector<T> cache_;
    std::size_t slotSamples_ = 0;
    std::vector<int> slotRow_, slotUse_, rowSlot_;
    std::vector<T> values_;
    std::vector<std::uint64_t> keys_;
    std::vector<Sum> sums_;
    std::vector<T> differs_;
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
