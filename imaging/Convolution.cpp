#include "imaging/Convolution.h"

#include "imaging/EffectSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

using namespace effects;

// ---- Weighted sums of byte rows --------------------------------------------------------------------

namespace {

// Two weights as the halves of one 32-bit word, for a paired multiply-add.
std::int32_t WeightPair(int first, int second)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(first)) |
                                     static_cast<std::uint32_t>(static_cast<std::uint16_t>(second)) << 16);
}

} // namespace

void effects::WeightedSums(const BYTE* const* taps, const int* weights, int count, std::size_t n, std::int32_t* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen samples at a time, two taps at a time: the bytes of the two taps interleaved and
    // widened to 16 bits meet their weight pair in one multiply-add.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        for (int t = 0; t < count; t += 2) {
            const bool pair = t + 1 < count;
            const __m128i w = _mm_set1_epi32(WeightPair(weights[t], pair ? weights[t + 1] : 0));
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[t] + i));
            const __m128i b = pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[t + 1] + i)) : zero;
            const __m128i lo = _mm_unpacklo_epi8(a, b);
            const __m128i hi = _mm_unpackhi_epi8(a, b);
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), s1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), s2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 12), s3);
    }
#endif
    for (; i < n; ++i) {
        std::int32_t sum = 0;
        for (int t = 0; t < count; ++t)
            sum += weights[t] * taps[t][i];
        out[i] = sum;
    }
}

// ---- General convolution ---------------------------------------------------------------------------

namespace {

// The rule that turns a weighted sum into a channel value: the divisor when it is neither 0
// nor 1, else the kernel's sum when that is neither 0 nor 1, else none; then the offset, then
// the clamp.
class Normaliser {
public:
    Normaliser(std::int64_t divisor, std::int64_t kernelSum, std::int64_t offset) : offset_(offset)
    {
        if (divisor != 0 && divisor != 1)
            divisor_ = divisor;
        else if (kernelSum != 0 && kernelSum != 1)
            divisor_ = kernelSum;
    }

    BYTE operator()(std::int64_t sum) const { return ClampByte((divisor_ != 1 ? sum / divisor_ : sum) + offset_); }

    // A row of sums that fit 32 bits. A real division of such a sum by a divisor below 2^22 in
    // magnitude truncates to the integer quotient exactly (a quotient that is not whole lies at
    // least 1 / divisor from the next whole number, further than the division's rounding).
    void Row(const std::int32_t* sums, BYTE* out, std::size_t n) const
    {
        if (divisor_ == 1) {
            for (std::size_t i = 0; i < n; ++i)
                out[i] = ClampByte(std::int64_t{sums[i]} + offset_);
        } else if (divisor_ < (1 << 22) && divisor_ > -(1 << 22)) {
            const double d = static_cast<double>(divisor_);
            const double lo = static_cast<double>(-offset_), hi = static_cast<double>(255 - offset_);
            for (std::size_t i = 0; i < n; ++i) {
                double q = static_cast<double>(sums[i]) / d;
                q = q < lo ? lo : (q > hi ? hi : q);
                out[i] = static_cast<BYTE>(static_cast<std::int64_t>(q) + offset_);
            }
        } else {
            for (std::size_t i = 0; i < n; ++i)
                out[i] = (*this)(sums[i]);
        }
    }

private:
    std::int64_t divisor_ = 1;
    std::int64_t offset_;
};

// Interior sums of one stored row: byte i of the interior (which starts at column m) gathers
// weight x source over the kernel's window.
template <typename Sum>
void InteriorSums(const PixelPair& p, int y, const int* kernel, int size, Sum* sums, std::size_t n,
                  std::vector<const BYTE*>& taps, std::vector<int>& weights)
{
    const int m = size / 2;
    taps.clear();
    weights.clear();
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            if (kernel[r * size + c] != 0) {
                // Column x - m + c of stored row y - m + r, for the interior's first column x = m.
                taps.push_back(p.SrcRow(y - m + r) + 3 * static_cast<std::size_t>(c));
                weights.push_back(kernel[r * size + c]);
            }
    if constexpr (sizeof(Sum) == 4) {
        WeightedSums(taps.data(), weights.data(), static_cast<int>(taps.size()), n, sums);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            sums[i] = 0;
        for (std::size_t t = 0; t < taps.size(); ++t)
            for (std::size_t i = 0; i < n; ++i)
                sums[i] += std::int64_t{weights[t]} * taps[t][i];
    }
}

} // namespace

int ConvolveBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, const int* kernel, int size, ProgressCallback progress, void* context,
                 int divisor, int offset)
{
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p) || !kernel || size < 1 || size % 2 == 0 ||
        p.width < size || p.height < size)
        return 0;
    const int m = size / 2;
    std::int64_t kernelSum = 0, magnitude = 0;
    bool narrowWeights = true;
    for (int i = 0; i < size * size; ++i) {
        kernelSum += kernel[i];
        magnitude += std::llabs(kernel[i]);
        narrowWeights = narrowWeights && kernel[i] >= -32768 && kernel[i] <= 32767;
    }
    // Sums stay within 32 bits when the weights' magnitudes times 255 do.
    const bool narrow = narrowWeights && magnitude * 255 <= 0x7FFFFFFF;
    const Normaliser normalise(divisor, kernelSum, offset);
    const std::size_t n = 3 * static_cast<std::size_t>(p.width - 2 * m);
    std::vector<std::int32_t> sums32;
    std::vector<std::int64_t> sums64;
    std::vector<const BYTE*> taps;
    std::vector<int> weights;
    try {
        (narrow ? sums32.resize(n) : sums64.resize(n));
        taps.reserve(static_cast<std::size_t>(size) * size);
        weights.reserve(static_cast<std::size_t>(size) * size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int y = 0; y < p.height; ++y) {
        const BYTE* s = p.SrcRow(y);
        BYTE* d = p.DstRow(y);
        const bool interiorRow = y >= m && y < p.height - m;
        // Border pixels take the window as copies of themselves.
        const std::size_t borderEnd = interiorRow ? 3 * static_cast<std::size_t>(m) : 3 * std::size_t(p.width);
        for (std::size_t b = 0; b < borderEnd; ++b)
            d[b] = normalise(kernelSum * s[b]);
        if (interiorRow) {
            for (std::size_t b = 3 * static_cast<std::size_t>(p.width - m); b < 3 * std::size_t(p.width); ++b)
                d[b] = normalise(kernelSum * s[b]);
            BYTE* out = d + 3 * static_cast<std::size_t>(m);
            if (narrow) {
                InteriorSums(p, y, kernel, size, sums32.data(), n, taps, weights);
                normalise.Row(sums32.data(), out, n);
            } else {
                InteriorSums(p, y, kernel, size, sums64.data(), n, taps, weights);
                for (std::size_t i = 0; i < n; ++i)
                    out[i] = normalise(sums64[i]);
            }
        }
        if (!Report(progress, context, y, p.height))
            return 0;
    }
    return 1;
}

// ---- Weighted means of byte rows -------------------------------------------------------------------

namespace {

// floor(n / d) for 0 <= n <= limit as (n x multiplier) >> shift: with 2^shift >= limit x d and
// multiplier = ceiling(2^shift / d), the error n x (multiplier - 2^shift / d) / 2^shift stays below
// 1 / d, the least distance from n / d up to the next whole number.
struct ExactDivider {
    std::uint64_t multiplier = 0;
    int shift = 0;

    bool Make(std::uint64_t d, std::uint64_t limit)
    {
        if (d == 0 || limit > 0xFFFFFFFFu)
            return false;
        shift = 0;
        while (shift < 63 && (std::uint64_t{1} << shift) / d < limit)
            ++shift;
        multiplier = ((std::uint64_t{1} << shift) + d - 1) / d;
        return multiplier <= 0xFFFFFFFFu;
    }
    BYTE operator()(std::uint32_t n) const { return static_cast<BYTE>((n * multiplier) >> shift); }
};

#if defined(__SSE2__)
// The four sums of 4 lanes divided, as 32-bit lanes.
inline __m128i Divide4(__m128i sums, __m128i multiplier, __m128i shift)
{
    const __m128i even = _mm_srl_epi64(_mm_mul_epu32(sums, multiplier), shift);
    const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(sums, 32), multiplier), shift);
    return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

// Sixteen means from the taps at i, two taps to a multiply-add, divided and packed to bytes.
inline void Means16(const BYTE* const* taps, const std::int32_t* pairs, int count, std::size_t i,
                    const ExactDivider& divide, BYTE* out)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
    for (int t = 0; t < count; t += 2) {
        const __m128i w = _mm_set1_epi32(pairs[t / 2]);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[t] + i));
        const __m128i b = t + 1 < count ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[t + 1] + i)) : zero;
        const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
        s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
        s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
        s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
        s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
    }
    const __m128i m = _mm_set1_epi32(static_cast<int>(divide.multiplier));
    const __m128i k = _mm_cvtsi32_si128(divide.shift);
    const __m128i q01 = _mm_packs_epi32(Divide4(s0, m, k), Divide4(s1, m, k));
    const __m128i q23 = _mm_packs_epi32(Divide4(s2, m, k), Divide4(s3, m, k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(q01, q23));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define LUMVEX_AVX2_MEANS 1
// The same for 32 means at a time on processors with AVX2. Unpacking and packing both work within
// each 128-bit half, so the bytes come back in their order.
__attribute__((target("avx2"))) inline __m256i Divide8(__m256i sums, __m256i multiplier, __m128i shift)
{
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(sums, multiplier), shift);
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sums, 32), multiplier), shift);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

__attribute__((target("avx2"))) std::size_t Means32(const BYTE* const* taps, const std::int32_t* pairs, int count,
                                                    std::size_t n, const ExactDivider& divide, BYTE* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i m = _mm256_set1_epi32(static_cast<int>(divide.multiplier));
    const __m128i k = _mm_cvtsi32_si128(divide.shift);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        for (int t = 0; t < count; t += 2) {
            const __m256i w = _mm256_set1_epi32(pairs[t / 2]);
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps[t] + i));
            const __m256i b =
                t + 1 < count ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps[t + 1] + i)) : zero;
            const __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), w));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), w));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), w));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), w));
        }
        const __m256i q01 = _mm256_packs_epi32(Divide8(s0, m, k), Divide8(s1, m, k));
        const __m256i q23 = _mm256_packs_epi32(Divide8(s2, m, k), Divide8(s3, m, k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(q01, q23));
    }
    return i;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// out[i] = floor(the sum over t of weights[t] x taps[t][i] / the divider's divisor) for i in
// 0 .. n - 1: weights within 0 .. 32767 whose sums the caller knows to fit 31 bits and the
// divider's limit.
void WeightedMeans(const BYTE* const* taps, const int* weights, int count, std::size_t n, const ExactDivider& divide,
                   std::int32_t* pairs, BYTE* out)
{
    for (int t = 0; t < count; t += 2)
        pairs[t / 2] = WeightPair(weights[t], t + 1 < count ? weights[t + 1] : 0);
    std::size_t i = 0;
#if defined(LUMVEX_AVX2_MEANS)
    if (HasAvx2())
        i = Means32(taps, pairs, count, n, divide, out);
#endif
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
        Means16(taps, pairs, count, i, divide, out);
#endif
    for (; i < n; ++i) {
        std::uint32_t sum = 0;
        for (int t = 0; t < count; ++t)
            sum += static_cast<std::uint32_t>(weights[t]) * taps[t][i];
        out[i] = divide(sum);
    }
}

} // namespace

// ---- Gaussian blur ---------------------------------------------------------------------------------

namespace {

template <typename Sample>
void BuildRunList(SampleRun* runs, const Sample* values, int count, int step)
{
    for (int i = count - 1; i >= 0; --i) {
        const int v = values[static_cast<std::size_t>(i) * static_cast<std::size_t>(step)];
        runs[i].value = v;
        runs[i].length = i + 1 < count && runs[i + 1].value == v ? runs[i + 1].length + 1 : 1;
    }
}

} // namespace

int* BuildGaussianKernel(double sigma, int* radius)
{
    if (!radius || !(sigma > 0) || !std::isfinite(sigma))
        return nullptr;
    const double twoSigmaSquared = 2 * sigma * sigma;
    const double reach = std::ceil(std::sqrt(twoSigmaSquared * std::log(255.0)));
    if (!(reach <= kGaussianMaxRadius))
        return nullptr;
    const int r = static_cast<int>(reach);
    int* taps = new (std::nothrow) int[2 * static_cast<std::size_t>(r) + 1];
    if (!taps)
        return nullptr;
    for (int i = -r; i <= r; ++i)
        taps[i + r] = static_cast<int>(255 * std::exp(-double(i) * i / twoSigmaSquared));
    *radius = r;
    return taps;
}

void BuildRunList8(SampleRun* runs, const BYTE* values, int count, int step)
{
    BuildRunList(runs, values, count, step);
}

void BuildRunList16(SampleRun* runs, const WORD* values, int count, int step)
{
    BuildRunList(runs, values, count, step);
}

namespace {

// The blur of one line of samples (a column or a row, one channel) with the kernel's running
// sums: a run of equal samples weighs in with the sum of the taps it covers, the samples beyond
// either end with the sum of the taps that fall there.
class RunBlur {
public:
    RunBlur(const int* taps, int r) : r_(r), sums_(2 * static_cast<std::size_t>(r) + 2, 0)
    {
        for (int k = 1; k <= 2 * r + 1; ++k)
            sums_[k] = sums_[k - 1] + taps[k - 1];
    }
    std::int64_t Total() const { return sums_.back(); }

    // out[k] for k = 0 .. count - 1 from samples whose run list is given.
    template <typename Sample>
    void Line(const Sample* samples, const SampleRun* runs, int count, Sample* out) const
    {
        const std::int64_t total = Total();
        for (int k = 0; k < count; ++k) {
            // Window offsets -r .. r cover samples k - r .. k + r; P is indexed by offset + r.
            const int lo = k - r_ < 0 ? 0 : k - r_;
            const int hi = k + r_ > count - 1 ? count - 1 : k + r_;
            std::int64_t sum = 0;
            if (k - r_ < 0)
                sum += (sums_[static_cast<std::size_t>(r_ - k)] - sums_[0]) * samples[0];
            if (k + r_ > count - 1)
                sum += (sums_.back() - sums_[static_cast<std::size_t>(r_ + count - k)]) * samples[count - 1];
            for (int s = lo; s <= hi;) {
                const int end = std::min(s + runs[s].length, hi + 1);
                sum += (sums_[static_cast<std::size_t>(r_ + end - k)] - sums_[static_cast<std::size_t>(r_ + s - k)]) *
                       runs[s].value;
                s = end;
            }
            out[k] = static_cast<Sample>(sum / total);
        }
    }

private:
    int r_;
    std::vector<std::int64_t> sums_;
};

// The whole blur through run lists, for 64-bit pictures (four 16-bit channels) and for 8-bit
// channels whose sums would not fit 32 bits: columns first, then rows in place.
template <typename Sample>
int RunBlurBits(const PixelPair& p, int channels, const int* taps, int r, ProgressCallback progress, void* context)
{
    const RunBlur blur(taps, r);
    std::vector<Sample> line, out;
    std::vector<SampleRun> runs;
    try {
        const std::size_t longest = static_cast<std::size_t>(std::max(p.width, p.height));
        line.resize(longest);
        out.resize(longest);
        runs.resize(longest);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int step = static_cast<int>(p.dstStride / sizeof(Sample));
    for (int x = 0; x < p.width; ++x) {
        for (int c = 0; c < channels; ++c) {
            const Sample* column = reinterpret_cast<const Sample*>(p.src) + static_cast<std::size_t>(x) * channels + c;
            for (int y = 0; y < p.height; ++y)
                line[y] = column[static_cast<std::size_t>(y) * step];
            BuildRunList(runs.data(), line.data(), p.height, 1);
            blur.Line(line.data(), runs.data(), p.height, out.data());
            Sample* target = reinterpret_cast<Sample*>(p.dst) + static_cast<std::size_t>(x) * channels + c;
            for (int y = 0; y < p.height; ++y)
                target[static_cast<std::size_t>(y) * step] = out[y];
        }
        if (!Report(progress, context, x, 2 * p.width))
            return 0;
    }
    for (int y = 0; y < p.height; ++y) {
        Sample* row = reinterpret_cast<Sample*>(p.DstRow(y));
        for (int c = 0; c < channels; ++c) {
            BuildRunList(runs.data(), row + c, p.width, channels);
            for (int x = 0; x < p.width; ++x)
                line[x] = row[static_cast<std::size_t>(x) * channels + c];
            blur.Line(line.data(), runs.data(), p.width, out.data());
            for (int x = 0; x < p.width; ++x)
                row[static_cast<std::size_t>(x) * channels + c] = out[x];
        }
        if (!Report(progress, context, p.height + y, 2 * p.height))
            return 0;
    }
    return 1;
}

// Adds a tap to a list for WeightedSums, a weight beyond 16 bits split over several taps.
void AddTap(std::vector<const BYTE*>& pointers, std::vector<int>& weights, const BYTE* pointer, std::int64_t weight)
{
    while (weight > 0) {
        const int part = static_cast<int>(std::min<std::int64_t>(weight, 32767));
        pointers.push_back(pointer);
        weights.push_back(part);
        weight -= part;
    }
}

// The taps of offsets -reach .. reach, those further out added to the outermost ones: along a
// line of at most reach samples they all meet the edge sample from every position.
std::vector<std::int64_t> FoldTaps(const int* taps, int r, int reach)
{
    std::vector<std::int64_t> folded(2 * static_cast<std::size_t>(reach) + 1, 0);
    for (int i = -r; i <= r; ++i)
        folded[static_cast<std::size_t>(Clamp(i, -reach, reach) + reach)] += taps[i + r];
    return folded;
}

// The blur of 8-bit channels whose sums fit 31 bits, a whole row of samples at a time.
int RowBlurBits(const PixelPair& p, int channels, const int* taps, int r, const ExactDivider& divide,
                ProgressCallback progress, void* context)
{
    const std::size_t n = p.RowBytes();
    const int down = std::min(r, p.height), across = std::min(r, p.width);
    std::vector<std::int64_t> columnTaps, rowTaps;
    std::vector<BYTE> padded;
    std::vector<const BYTE*> pointers;
    std::vector<int> weights;
    std::vector<std::int32_t> pairs;
    try {
        columnTaps = FoldTaps(taps, r, down);
        rowTaps = FoldTaps(taps, r, across);
        padded.resize((static_cast<std::size_t>(p.width) + 2 * static_cast<std::size_t>(across)) * channels);
        pointers.reserve(2 * static_cast<std::size_t>(std::max(down, across)) + 64);
        weights.reserve(pointers.capacity());
        pairs.resize(pointers.capacity());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Down the columns: the taps that meet the same (edge) row become one weight.
    for (int k = 0; k < p.height; ++k) {
        pointers.clear();
        weights.clear();
        const BYTE* last = nullptr;
        std::int64_t weight = 0;
        for (int i = -down; i <= down; ++i) {
            const BYTE* row = p.SrcRow(Clamp(k + i, 0, p.height - 1));
            if (row != last) {
                AddTap(pointers, weights, last, weight);
                last = row;
                weight = 0;
            }
            weight += columnTaps[static_cast<std::size_t>(i + down)];
        }
        AddTap(pointers, weights, last, weight);
        if (pairs.size() < pointers.size())
            pairs.resize(pointers.size());
        WeightedMeans(pointers.data(), weights.data(), static_cast<int>(pointers.size()), n, divide, pairs.data(),
                      p.DstRow(k));
        if (!Report(progress, context, static_cast<int>(std::int64_t{k} * p.width / p.height), 2 * p.width))
            return 0;
    }
    // Along the rows, in place, through a copy of each row with its edge pixels repeated.
    pointers.clear();
    weights.clear();
    for (int i = -across; i <= across; ++i)
        AddTap(pointers, weights, padded.data() + static_cast<std::size_t>(i + across) * channels,
               rowTaps[static_cast<std::size_t>(i + across)]);
    if (pairs.size() < pointers.size())
        pairs.resize(pointers.size());
    BYTE* body = padded.data() + static_cast<std::size_t>(across) * channels;
    for (int y = 0; y < p.height; ++y) {
        BYTE* row = p.DstRow(y);
        std::memcpy(body, row, n);
        for (int x = 1; x <= across; ++x) {
            std::memcpy(body - static_cast<std::size_t>(x) * channels, row, channels);
            std::memcpy(body + n + static_cast<std::size_t>(x - 1) * channels, row + n - channels, channels);
        }
        WeightedMeans(pointers.data(), weights.data(), static_cast<int>(pointers.size()), n, divide, pairs.data(),
                      row);
        if (!Report(progress, context, p.height + y, 2 * p.height))
            return 0;
    }
    return 1;
}

} // namespace

int GaussianBlurBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                     BYTE* dstBits, int radius, ProgressCallback progress, void* context)
{
    if (!srcHeader || radius < 0 || radius > kGaussianMaxRadius)
        return 0;
    const int bitCount = srcHeader->biBitCount;
    if (bitCount != 8 && bitCount != 24 && bitCount != 32 && bitCount != 64)
        return 0;
    PixelPair p;
    if (!OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p, bitCount))
        return 0;
    if (radius == 0) {
        p.CopyAll();
        return 1;
    }
    const double sigma = std::sqrt(double(radius) * radius / (2 * std::log(255.0)));
    int r = 0;
    std::unique_ptr<int[]> taps(BuildGaussianKernel(sigma, &r));
    if (!taps)
        return 0;
    std::int64_t total = 0;
    for (int i = 0; i <= 2 * r; ++i)
        total += taps[i];
    if (bitCount == 64)
        return RunBlurBits<WORD>(p, 4, taps.get(), r, progress, context);
    ExactDivider divide;
    if (total * 255 > 0x7FFFFFFF || !divide.Make(static_cast<std::uint64_t>(total), 255 * static_cast<std::uint64_t>(total)))
        return RunBlurBits<BYTE>(p, bitCount / 8, taps.get(), r, progress, context);
    return RowBlurBits(p, bitCount / 8, taps.get(), r, divide, progress, context);
}

// ---- Soften and sharpen ----------------------------------------------------------------------------

namespace {

struct SharpnessKernel {
    int centre;
    int edge;   // weight of the four side neighbours
    int corner; // weight of the four corner neighbours
    int divisor;
};

SharpnessKernel SoftenKernel(int strength)
{
    const int c = static_cast<int>((100 - strength) * 0.5);
    return {c, 2, 1, std::max(1, c + 12)};
}

SharpnessKernel SharpenKernel(int strength)
{
    const int c = static_cast<int>((140 - strength) * 0.5);
    return {c, -2, -1, std::max(1, c - 12)};
}

// Channels of a pixel that the filter computes, and their limit.
template <typename Sample> struct SampleLayout;
template <> struct SampleLayout<BYTE> {
    static constexpr int kPerPixel = 3;
    static constexpr int kMax = 255;
};
template <> struct SampleLayout<WORD> {
    static constexpr int kPerPixel = 4; // red, green, blue and a fourth word that is kept
    static constexpr int kMax = 65535;
};

template <typename Sample>
int Sharpness(const PixelPair& p, const SharpnessKernel& k, ProgressCallback progress, void* context)
{
    using Layout = SampleLayout<Sample>;
    // The outer frame is the source's; so is the fourth word of every 64-bit pixel.
    p.CopyAll();
    if (p.height <= 3)
        return 1;
    const std::size_t rowSamples = static_cast<std::size_t>(p.width) * Layout::kPerPixel;
    std::vector<Sample> ring;
    try {
        ring.resize(3 * rowSamples);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    auto slot = [&](int y) { return ring.data() + static_cast<std::size_t>(y % 3) * rowSamples; };
    auto load = [&](int y) { std::memcpy(slot(y), p.SrcRow(y), rowSamples * sizeof(Sample)); };
    load(0);
    load(1);
    const int half = k.divisor / 2;
    for (int y = 1; y < p.height - 1; ++y) {
        if (!Report(progress, context, y, p.height))
            return 0;
        load(y + 1);
        const Sample* below = slot(y - 1);
        const Sample* row = slot(y);
        const Sample* above = slot(y + 1);
        Sample* out = reinterpret_cast<Sample*>(p.DstRow(y));
        constexpr int q = Layout::kPerPixel;
        for (int x = 1; x < p.width - 1; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = static_cast<std::size_t>(x) * q + c;
                const std::int64_t sum = k.centre * std::int64_t{row[i]} +
                                         k.edge * (std::int64_t{row[i - q]} + row[i + q] + below[i] + above[i]) +
                                         k.corner * (std::int64_t{below[i - q]} + below[i + q] + above[i - q] +
                                                     above[i + q]);
                out[i] = static_cast<Sample>(Clamp<std::int64_t>((sum + half) / k.divisor, 0, Layout::kMax));
            }
    }
    return 1;
}

int SharpnessBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                  BYTE* dstBits, int strength, const SharpnessKernel& kernel, ProgressCallback progress,
                  void* context)
{
    if (strength < 0 || strength > 100 || !srcHeader)
        return 0;
    PixelPair p;
    if (srcHeader->biBitCount == 64)
        return OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p, 64) ?
                   Sharpness<WORD>(p, kernel, progress, context) :
                   0;
    return OpenPair(dstHeader, dstBits, srcHeader, srcBits, &p) ? Sharpness<BYTE>(p, kernel, progress, context) : 0;
}

} // namespace

int SoftenBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
               BYTE* dstBits, int strength, ProgressCallback progress, void* context)
{
    return SharpnessBits(srcHeader, srcBits, dstHeader, dstBits, strength, SoftenKernel(strength), progress, context);
}

int SharpenBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                BYTE* dstBits, int strength, ProgressCallback progress, void* context)
{
    return SharpnessBits(srcHeader, srcBits, dstHeader, dstBits, strength, SharpenKernel(strength), progress,
                         context);
}
