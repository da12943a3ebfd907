#include "imaging/ImageFilter.h"

#include "imaging/Color.h"
#include "imaging/Convert.h"
#include "imaging/Effects.h"
#include "imaging/Operations.h"

#include "imaging/EffectSupport.h"

#include <algorithm>
#include <new>

using namespace effects;

// ---- Caches ------------------------------------------------------------------------------------------

CImageFilter::~CImageFilter() = default;

void CImageFilter::SetSameSource(bool same)
{
    if (!same)
        ReleaseCaches();
    keep_ = same;
}

void CImageFilter::ReleaseCaches()
{
    blurred_.reset();
    blurRadius_ = -99999;
    hsl_.clear();
    hsl_.shrink_to_fit();
    edges_.reset();
    edgePreset_ = -99999;
}

bool CImageFilter::CachesFit(const Dib& source) const
{
    return source.GetWidth() == width_ && source.GetHeight() == height_ && source.header->biBitCount == bitCount_;
}

CImageFilter::Application::Application(CImageFilter& filter, const Dib* source) : filter_(filter)
{
    if (source && source->header && (!filter.keep_ || !filter.CachesFit(*source))) {
        filter.ReleaseCaches();
        filter.width_ = source->GetWidth();
        filter.height_ = source->GetHeight();
        filter.bitCount_ = source->header->biBitCount;
    }
    filter.source_ = source;
}

CImageFilter::Application::~Application()
{
    filter_.source_ = nullptr;
    // The next application reuses the caches only when the page says again that the source is
    // the same.
    filter_.keep_ = false;
}

const Dib* CImageFilter::GetBlurred(int radius, ProgressCallback progress, void* context)
{
    if (blurred_ && blurRadius_ == radius)
        return blurred_.get();
    blurred_.reset(GaussianBlurDib(source_, radius, progress, context));
    blurRadius_ = blurred_ ? radius : -99999;
    return blurred_.get();
}

const CImageFilter::Hsl* CImageFilter::GetHsl(ProgressCallback progress, void* context)
{
    if (!hsl_.empty())
        return hsl_.data();
    if (!source_ || !source_->header || !source_->bits)
        return nullptr;
    const WORD depth = source_->header->biBitCount;
    if (depth != 24 && !(depth == 64 && source_->GetPixelFormat() == PF_RGB48))
        return nullptr;
    const int width = source_->GetWidth(), height = source_->GetHeight();
    try {
        hsl_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Hsl* out = hsl_.data();
    for (int y = 0; y < height; ++y) {
        const BYTE* s = source_->bits + static_cast<std::size_t>(source_->GetStride()) * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x, ++out) {
            if (depth == 24)
                RgbToHsl8(s[3 * x + 2], s[3 * x + 1], s[3 * x], &out->hue, &out->saturation, &out->lightness);
            else
                RgbToHsl16(Word(s + 8 * x, 0), Word(s + 8 * x, 1), Word(s + 8 * x, 2), &out->hue, &out->saturation,
                           &out->lightness);
        }
        if (depth == 24 && !Report(progress, context, y, height)) {
            hsl_.clear();
            return nullptr;
        }
    }
    if (depth == 64 && !Report(progress, context, height, height)) {
        hsl_.clear();
        return nullptr;
    }
    return hsl_.data();
}

const Dib* CImageFilter::GetEdges(const ConvolutionPreset& preset, ProgressCallback progress, void* context)
{
    // A kernel edited under the same number is not the cached one.
    if (edges_ && edgePreset_ == preset.index && edgeKernel_.size == preset.size &&
        edgeKernel_.scale == preset.scale && edgeKernel_.offset == preset.offset &&
        std::equal(preset.kernel, preset.kernel + kConvolutionMaxSize * kConvolutionMaxSize, edgeKernel_.kernel))
        return edges_.get();
    edges_.reset();
    edgePreset_ = -99999;
    ++edgeAnalyses_;
    DibHolder convolved(
        ConvolveDib(source_, preset.kernel, preset.size, preset.scale, preset.offset, progress, context));
    if (!convolved)
        return nullptr;
    Dib* grey = ConvertDibToFormat(convolved.get(), PF_GREY8, nullptr, nullptr, nullptr, 0);
    if (grey == convolved.get())
        convolved.release();
    edges_.reset(grey);
    if (edges_) {
        edgePreset_ = preset.index;
        edgeKernel_ = preset;
    }
    return edges_.get();
}

// ---- Contours ----------------------------------------------------------------------------------------

Dib* CContours::Apply(const Dib* source, int smoothness, int levels, bool topography, int intensity, COLORREF color,
                      ProgressCallback progress, void* context)
{
    Application application(*this, source);
    const Dib* blurred = GetBlurred(smoothness, progress, context);
    if (!blurred)
        return nullptr;
    DibHolder posterized(PosterizeDib(blurred, levels, nullptr, nullptr));
    if (!posterized)
        return nullptr;
    if (topography)
        return LaplacianEdgeDib(posterized.get(), progress, context);
    ConvolutionPreset edges{}, none{};
    GetConvolutionPreset(&edges, 3);
    GetConvolutionPreset(&none, 0);
    return ColoredEdgesDib(posterized.get(), intensity, color, edges, none, false, progress, context);
}

// ---- Furry edges ---------------------------------------------------------------------------------------

Dib* CFurryEdges::Apply(const Dib* source, int frequency, int threshold, int furLength,
                        const ConvolutionPreset& edgePreset, bool ownFurColor, COLORREF furColor, bool ownBackground,
                        COLORREF backgroundColor, int angle, int variance, int seed, ProgressCallback progress,
                        void* context)
{
    Application application(*this, source);
    if (!source || !source->header || !source->bits || source->header->biBitCount != 24)
        return nullptr;
    frequency = Clamp(frequency, 1, 1000);
    threshold = Clamp(threshold, 1, 255);
    furLength = Clamp(furLength, 1, 1000);
    angle = Clamp(angle, 0, 359);
    variance = Clamp(variance, 1, 359);
    CrtRandom random(static_cast<UINT>(SeedOf(seed)));
    const Dib* edges = GetEdges(edgePreset, nullptr, nullptr);
    if (!edges)
        return nullptr;
    DibHolder result(
        NewDib(source->GetWidth(), source->GetHeight(), 24, 0, nullptr, ownBackground ? source->bits : nullptr));
    if (!result)
        return nullptr;
    PixelPair p;
    if (!OpenPair(result->header, result->bits, source->header, source->bits, &p))
        return nullptr;
    const int n = std::max(1, TruncInt(furLength * 0.001 * p.Diagonal() * 0.2));
    if (!ownBackground)
        FillDib24(result.get(), backgroundColor);
    std::vector<BYTE> bits(2 * static_cast<std::size_t>(n));
    for (BYTE& b : bits)
        b = random.rand() < 16383;
    PointList strands[30];
    for (PointList& strand : strands)
        if (!BuildStrand(&strand, bits, n, DrawScaled(random, n), 0, false))
            return nullptr;
    for (PointList& strand : strands)
        strand.Rotate(angle + 2 * DrawScaled(random, variance) - variance);
    const int F = TruncInt((1000 - frequency) * 0.001 * 32767);
    const std::size_t edgeStride = edges->GetStride();
    std::vector<std::pair<int, int>> hair;
    BYTE back[3], fur[3];
    PutColor(back, backgroundColor);
    PutColor(fur, furColor);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (random.rand() <= F || edges->bits[edgeStride * static_cast<std::size_t>(y) + x] <= threshold)
                continue;
            const PointList& strand = strands[std::min(random.rand() / 1092, 29)];
            hair.clear();
            std::uint64_t sums[3] = {};
            for (int i = 0; i < strand.GetCount(); ++i) {
                const int px = x + strand.X(i), py = y + strand.Y(i);
                if (!p.Inside(px, py))
                    break;
                hair.push_back({px, py});
                for (int c = 0; c < 3; ++c)
                    sums[c] += ownFurColor ? p.Src(px, py)[c] : fur[c];
            }
            const int H = static_cast<int>(hair.size());
            if (H < 2)
                continue;
            for (int k = 0; k < H; ++k) {
                const auto [px, py] = hair[static_cast<std::size_t>(k)];
                const BYTE* b = ownBackground ? p.Src(px, py) : back;
                BYTE* d = p.Dst(px, py);
                for (int c = 0; c < 3; ++c) {
                    const double mean = double(sums[c] / static_cast<std::uint64_t>(H));
                    d[c] = TruncByte(mean * (H - k) / H + b[c] * double(k) / H);
                }
            }
        }
        if (!Report(progress, context, y, p.height))
            return nullptr;
    }
    return result.release();
}

// ---- Unsharp mask and HSL --------------------------------------------------------------------------------

Dib* CUnsharpMask::Apply(const Dib* source, int amount, int radius, int threshold, ProgressCallback progress,
                         void* context)
{
    Application application(*this, source);
    if (!source || !source->header || !source->bits)
        return nullptr;
    DibHolder result(NewDib(source->GetWidth(), source->GetHeight(),
                                                       source->header->biBitCount));
    PixelPair p;
    if (!result || (!OpenPair(result->header, result->bits, source->header, source->bits, &p, 24) &&
                    !OpenPair(result->header, result->bits, source->header, source->bits, &p, 64)))
        return nullptr;
    const Dib* blurred = GetBlurred(Clamp(radius, 1, 30), progress, context);
    if (!blurred || !UnsharpFromBlur(p, blurred->bits, amount, threshold, progress, context))
        return nullptr;
    return result.release();
}

Dib* CHSL::Apply(const Dib* source, int hue, int saturation, int lightness, ProgressCallback progress, void* context)
{
    Application application(*this, source);
    const Hsl* values = GetHsl(progress, context);
    if (!values)
        return nullptr;
    DibHolder result(
        NewDib(source->GetWidth(), source->GetHeight(), source->header->biBitCount));
    if (!result)
        return nullptr;
    const bool deep = source->header->biBitCount == 64;
    const float dh = hue * 0.01f, ds = saturation * 0.01f, dl = lightness * 0.01f;
    const int width = source->GetWidth(), height = source->GetHeight();
    const std::size_t stride = source->GetStride();
    for (int y = 0; y < height; ++y) {
        const BYTE* s = source->bits + stride * static_cast<std::size_t>(y);
        BYTE* d = result->bits + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x, ++values) {
            float h = values->hue;
            if (h != -1.0f) {
                h += dh;
                if (h < 0)
                    h += 1;
                else if (h > 1)
                    h -= 1;
            }
            const float sat = Clamp(values->saturation + ds, 0.0f, 1.0f);
            const float light = Clamp(values->lightness + dl, 0.0f, 1.0f);
            if (deep) {
                WORD r, g, b;
                HslToRgb16(h, sat, light, &r, &g, &b);
                BYTE* px = d + 8 * static_cast<std::size_t>(x);
                PutWord(px, 0, r), PutWord(px, 1, g), PutWord(px, 2, b);
                PutWord(px, 3, Word(s + 8 * static_cast<std::size_t>(x), 3));
            } else {
                BYTE* px = d + 3 * static_cast<std::size_t>(x);
                HslToRgb8(h, sat, light, &px[2], &px[1], &px[0]);
            }
        }
        if (!Report(progress, context, y, height))
            return nullptr;
    }
    return result.release();
}

// ---- Grow buffer -----------------------------------------------------------------------------------------

bool GrowBuffer::Init()
{
    count = 0;
    capacity = 16;
    storage = new (std::nothrow) DWORD[16];
    if (!storage)
        capacity = 0;
    return storage != nullptr;
}

void GrowBuffer::Reset()
{
    Free();
    Init();
}

void GrowBuffer::Free()
{
    delete[] storage;
    storage = nullptr;
    count = 0;
    capacity = 0;
}
