#include "imaging/Operations.h"

#include "imaging/Convert.h"
#include "imaging/Effects.h"
#include "imaging/ImageFilter.h"
#include "imaging/Quantize.h"

#include "imaging/EffectSupport.h"

#include <memory>

using namespace effects;

namespace {

bool HasPixels(const Dib* dib)
{
    return dib && dib->header && dib->bits;
}

// A picture of the source's size with that bit count (the source's own when 0) and, up to 8
// bits, the source's colour table.
Dib* NewLike(const Dib& source, WORD bitCount = 0)
{
    const WORD bits = bitCount ? bitCount : source.header->biBitCount;
    const bool sameDepth = bits == source.header->biBitCount;
    const DWORD colors = sameDepth && bits <= 8 ? GetDibColorCount(source.header) : 0;
    return NewDib(source.GetWidth(), source.GetHeight(), bits, colors, colors ? source.GetColorTable() : nullptr,
                  nullptr, sameDepth && source.GetPixelFormat() == PF_GREY16);
}

// The family rule: a destination like the source, filled by the engine, or null.
template <typename Engine>
Dib* RunEngine(const Dib* source, Engine&& engine, WORD bitCount = 0)
{
    if (!HasPixels(source))
        return nullptr;
    DibHolder destination(NewLike(*source, bitCount));
    if (!destination || !engine(*destination))
        return nullptr;
    return destination.release();
}

// The picture in a format, as a holder: the source itself (not owned) when it has it already.
class Converted {
public:
    Converted(const Dib* source, PixelFormat format, ProgressCallback progress, void* context)
    {
        Dib* out = ConvertDibToFormat(const_cast<Dib*>(source), format, progress, context, nullptr, 0);
        if (out != source)
            owned_.reset(out);
        dib_ = out;
    }
    const Dib* get() const { return dib_; }

private:
    DibHolder owned_;
    const Dib* dib_ = nullptr;
};

} // namespace

// ---- Colour and tone ----------------------------------------------------------------------------------

Dib* InvertDib(const Dib* dib, ProgressCallback progress, void* context)
{
    return RunEngine(dib, [&](Dib& d) { return InvertBits(dib->header, dib->bits, d.header, d.bits, progress, context); });
}

namespace {

using SharpnessEngine = int (*)(const BITMAPINFOHEADER*, const BYTE*, const BITMAPINFOHEADER*, BYTE*, int,
                                ProgressCallback, void*);

// 24 and 64 bits straight to the engine; 16-bit grey through 64 bits and back.
Dib* SharpnessDib(const Dib* dib, SharpnessEngine engine, int strength, ProgressCallback progress, void* context)
{
    if (!HasPixels(dib))
        return nullptr;
    auto run = [&](const Dib* source) {
        return RunEngine(source, [&](Dib& d) {
            return engine(source->header, source->bits, d.header, d.bits, strength, progress, context);
        });
    };
    const WORD depth = dib->header->biBitCount;
    if (depth == 24 || (depth == 64 && dib->GetPixelFormat() == PF_RGB48))
        return run(dib);
    if (dib->GetPixelFormat() != PF_GREY16)
        return nullptr;
    DibHolder deep(dib->ConvertGrey16To64());
    DibHolder result(deep ? run(deep.get()) : nullptr);
    return result ? result->Convert64ToGrey16() : nullptr;
}

} // namespace

Dib* SoftenDib(const Dib* dib, int strength, ProgressCallback progress, void* context)
{
    return SharpnessDib(dib, SoftenBits, strength, progress, context);
}

Dib* SharpenDib(const Dib* dib, int strength, ProgressCallback progress, void* context)
{
    return SharpnessDib(dib, SharpenBits, strength, progress, context);
}

namespace {

// The source when it is 24 or 64 bits, else a 24-bit copy.
const Dib* Working24Or64(const Dib* dib, DibHolder* copy)
{
    const PixelFormat format = dib->GetPixelFormat();
    if (format == PF_RGB24 || format == PF_RGB48)
        return dib;
    if (format == PF_GREY16)
        copy->reset(dib->ConvertGrey16To24());
    else
        copy->reset(ConvertDibToFormat(const_cast<Dib*>(dib), PF_RGB24, nullptr, nullptr, nullptr, 0));
    return copy->get() == dib ? dib : copy->get();
}

} // namespace

Dib* ScaleChannelsDib(const Dib* dib, int red, int green, int blue, ProgressCallback progress, void* context)
{
    if (!HasPixels(dib))
        return nullptr;
    DibHolder copy;
    const Dib* work = Working24Or64(dib, &copy);
    if (!work)
        return nullptr;
    return RunEngine(work, [&](Dib& d) {
        return ScaleChannelsBits(work->header, work->bits, d.header, d.bits, red, green, blue, progress, context);
    });
}

Dib* EmbossDib(const Dib* dib, bool restore, int azimuth, int elevation, int depth, ProgressCallback progress,
               void* context)
{
    if (!HasPixels(dib))
        return nullptr;
    const PixelFormat format = dib->GetPixelFormat();
    DibHolder rgb;
    const Dib* from = dib;
    if (dib->IsDeep()) {
        rgb.reset(format == PF_GREY16 ? dib->ConvertGrey16To24() : dib->ConvertDeepTo24());
        from = rgb.get();
    }
    if (!from)
        return nullptr;
    Converted grey(from, PF_GREY8, nullptr, nullptr);
    if (!grey.get())
        return nullptr;
    const Dib* g = grey.get();
    DibHolder shaded(RunEngine(g, [&](Dib& d) {
        return EmbossLightBits(d.header, d.bits, g->header, g->bits, azimuth, elevation, depth, progress, context);
    }));
    if (!shaded || !restore || format == PF_GREY8)
        return shaded.release();
    if (format == PF_RGB48 || format == PF_GREY16) {
        DibHolder colour(ConvertDibToFormat(shaded.get(), PF_RGB24, nullptr, nullptr, nullptr, 0));
        if (!colour)
            return nullptr;
        return format == PF_RGB48 ? colour->Convert24To64() : colour->Convert24ToGrey16();
    }
    Dib* back = ConvertDibToFormat(shaded.get(), format, nullptr, nullptr, nullptr, 0);
    return back == shaded.get() ? shaded.release() : back;
}

Dib* ColorizeDib(const Dib* dib, int hue, int saturation, ProgressCallback progress, void* context)
{
    if (!HasPixels(dib))
        return nullptr;
    // Deep pictures come to 24 bits first, as the conversions to 8 bits start from there.
    DibHolder rgb;
    if (dib->IsDeep()) {
        rgb.reset(dib->GetPixelFormat() == PF_GREY16 ? dib->ConvertGrey16To24() : dib->ConvertDeepTo24());
        if (!rgb)
            return nullptr;
        dib = rgb.get();
    }
    static const PixelFormat kCandidates[] = {PF_GREY8, PF_RGB24};
    const PixelFormat target = ChooseNearestPixelFormat(dib->GetPixelFormat(), kCandidates, 2);
    if (target != PF_GREY8 && target != PF_RGB24)
        return nullptr;
    Converted work(dib, target, nullptr, nullptr);
    const Dib* w = work.get();
    if (!w)
        return nullptr;
    return RunEngine(
        w, [&](Dib& d) { return ColorizeBits(w->header, w->bits, d.header, d.bits, hue, saturation, progress, context); },
        24);
}

Dib* ApplyToneMapDib(const Dib* dib, const ToneMapParams& params, bool clippingDisplay, ProgressCallback progress,
                     void* context)
{
    if (!HasPixels(dib))
        return nullptr;
    const WORD depth = dib->header->biBitCount;
    if (depth != 8 && depth != 24 && depth != 64)
        return nullptr;
    // An 8-bit result indexes the grey ramp of all 256 entries.
    DibHolder destination(depth == 8 ? NewDib(dib->GetWidth(), dib->GetHeight(), 8, 256) : NewLike(*dib));
    if (!destination ||
        !ApplyToneMapBits(dib->header, dib->bits, destination->header, destination->bits, params, clippingDisplay,
                          progress, context))
        return nullptr;
    return destination.release();
}

Dib* ApplyChannelLevelsDib(const Dib* dib, const ChannelLevels& red, const ChannelLevels& green,
                           const ChannelLevels& blue, bool clippingDisplay, ProgressCallback progress, void* context)
{
    return RunEngine(dib, [&](Dib& d) {
        return ApplyChannelLevelsBits(dib->header, dib->bits, d.header, d.bits, red, green, blue, clippingDisplay,
                                      progress, context);
    });
}

Dib* ApplyCurvesDib(const Dib* dib, const int* master, const int* red, const int* green, const int* blue,
                    ProgressCallback progress, void* context, bool clippingDisplay)
{
    return RunEngine(dib, [&](Dib& d) {
        return ApplyCurvesBits(dib->header, dib->bits, d.header, d.bits, master, red, green, blue, clippingDisplay,
                               progress, context);
    });
}

namespace {

Dib* GreyLevels(const Dib* dib, int low, int high, bool clippingDisplay, ProgressCallback progress, void* context)
{
    ToneMapParams params;
    params.black = low;
    params.white = high;
    return ApplyToneMapDib(dib, params, clippingDisplay, progress, context);
}

Dib* ChannelPoints(const Dib* dib, const int points[6], bool clippingDisplay, ProgressCallback progress,
                   void* context)
{
    ChannelLevels red, green, blue;
    red.black = points[0], red.white = points[1];
    green.black = points[2], green.white = points[3];
    blue.black = points[4], blue.white = points[5];
    return ApplyChannelLevelsDib(dib, red, green, blue, clippingDisplay, progress, context);
}

} // namespace

Dib* AutoLevelsDib(const Dib* dib, double shadowClip, double highlightClip, ProgressCallback progress, void* context)
{
    if (!HasPixels(dib))
        return nullptr;
    const WORD depth = dib->header->biBitCount;
    if (depth == 8)
        return AutoLevelsGreyDib(dib, shadowClip, highlightClip, progress, context);
    int p[6];
    if (depth != 24 || !FindChannelLevelPoints(dib->header, dib->bits, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5],
                                               shadowClip, highlightClip, nullptr, nullptr))
        return nullptr;
    return ChannelPoints(dib, p, false, progress, context);
}

Dib* AutoLevelsGreyDib(const Dib* dib, double shadowClip, double highlightClip, ProgressCallback progress,
                       void* context)
{
    int low = 0, high = 255;
    if (!HasPixels(dib) ||
        !FindLevelPoints(dib->header, dib->bits, &low, &high, shadowClip, highlightClip, nullptr, nullptr))
        return nullptr;
    return GreyLevels(dib, low, high, false, progress, context);
}

Dib* AutoLevelsGreyFromHistogramDib(const Dib* dib, double shadowClip, double highlightClip,
                                    const Histogram* histogram, bool clippingDisplay, ProgressCallback progress,
                                    void* context)
{
    int low = 0, high = 255;
    if (!HasPixels(dib) || !FindLevelPointsFromHistogram(dib->header, dib->bits, &low, &high, histogram, shadowClip,
                                                         highlightClip, nullptr, nullptr))
        return nullptr;
    return GreyLevels(dib, low, high, clippingDisplay, progress, context);
}

Dib* AutoLevelsFromHistogramDib(const Dib* dib, double shadowClip, double highlightClip, const Histogram* histogram,
                                bool clippingDisplay, ProgressCallback progress, void* context)
{
    if (!HasPixels(dib))
        return nullptr;
    const WORD depth = dib->header->biBitCount;
    if (depth == 8)
        return AutoLevelsGreyFromHistogramDib(dib, shadowClip, highlightClip, histogram, clippingDisplay, progress,
                                              context);
    int p[6];
    if ((depth != 24 && depth != 64) ||
        !FindChannelLevelPointsFromHistogram(dib->header, dib->bits, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5],
                                             histogram, shadowClip, highlightClip, nullptr, nullptr))
        return nullptr;
    return ChannelPoints(dib, p, clippingDisplay, progress, context);
}

Dib* AutoColorLevelsDib(const Dib* dib, double shadowClip, double highlightClip, const Histogram* histogram,
                        ProgressCallback progress, void* context)
{
    int p[6];
    if (!HasPixels(dib) || dib->header->biBitCount != 24 ||
        !FindChannelLevelPointsFromHistogram(dib->header, dib->bits, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5],
                                             histogram, shadowClip, highlightClip, nullptr, nullptr))
        return nullptr;
    ChannelLevels red, green, blue;
    red.black = p[0], red.white = p[1];
    green.black = p[2], green.white = p[3];
    blue.black = p[4], blue.white = p[5];
    return RunEngine(dib, [&](Dib& d) {
        return ApplyAutoColorLevelsBits(dib->header, dib->bits, d.header, d.bits, red, green, blue, progress, context);
    });
}

Dib* RemoveRedEyeDib(const Dib* dib, int amount, const RECT& rectangle, int eyeColor, COLORREF customColor,
                     ProgressCallback progress, void* context)
{
    return RunEngine(dib, [&](Dib& d) {
        return RemoveRedEyeBits(dib->header, dib->bits, d.header, d.bits, amount, rectangle, eyeColor, customColor,
                                progress, context);
    });
}

Dib* RemoveColorCastDib(const Dib* dib, int strength, const BYTE reference[3], ProgressCallback progress,
                        void* context)
{
    return RunEngine(dib, [&](Dib& d) {
        return RemoveColorCastBits(dib->header, dib->bits, d.header, d.bits, strength, reference, progress, context);
    });
}

// ---- Convolution --------------------------------------------------------------------------------------

Dib* GaussianBlurDib(const Dib* dib, int radius, ProgressCallback progress, void* context)
{
    return RunEngine(dib, [&](Dib& d) {
        return GaussianBlurBits(dib->header, dib->bits, d.header, d.bits, radius, progress, context);
    });
}

Dib* ConvolveDib(const Dib* dib, const int* kernel, int size, int divisor, int offset, ProgressCallback progress,
                 void* context)
{
    return RunEngine(dib, [&](Dib& d) {
        return ConvolveBits(d.header, d.bits, dib->header, dib->bits, kernel, size, progress, context, divisor, offset);
    });
}

Dib* LaplacianEdgeDib(const Dib* dib, ProgressCallback progress, void* context)
{
    static const int kKernel[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};
    return ConvolveDib(dib, kKernel, 3, 1, 1, progress, context);
}

Dib* Convolve5x5PatternDib(const Dib* dib, ProgressCallback progress, void* context)
{
    static const int kKernel[25] = {1, 0, -1, 0, 1, 0, 0, 1, 0, 0, -1, 1, 1, 1, -1, 0, 0, 1, 0, 0, 1, 0, -1, 0, 1};
    return ConvolveDib(dib, kKernel, 5, 1, 1, progress, context);
}

Dib* CrossEmbossDib(const Dib* dib, ProgressCallback progress, void* context)
{
    return Convolve5x5PatternDib(dib, progress, context);
}

Dib* InvertedEdgeDib(const Dib* dib, ProgressCallback progress, void* context)
{
    static const int kKernel[9] = {0, -1, 0, -1, 4, -1, 0, -1, 0};
    DibHolder edges(ConvolveDib(dib, kKernel, 3, 1, 1, progress, context));
    return edges ? InvertDib(edges.get(), progress, context) : nullptr;
}

Dib* PencilSketchDib(const Dib* dib, ProgressCallback progress, void* context)
{
    return InvertedEdgeDib(dib, progress, context);
}

Dib* UnsharpMaskDib(const Dib* dib, int amount, int radius, int threshold, int, int, ProgressCallback progress,
                    void* context)
{
    return RunEngine(dib, [&](Dib& d) {
        return UnsharpMaskBits(d.header, d.bits, dib->header, dib->bits, amount, radius, threshold, progress, context);
    });
}

// ---- Effects ------------------------------------------------------------------------------------------

// The wrappers whose engine takes (destination, source, parameters..., progress, context).
#define LUMVEX_EFFECT_WRAPPER(engine, ...)                                                                             \
    RunEngine(dib, [&](Dib& made) {                                                                                    \
        return engine(made.header, made.bits, dib->header, dib->bits, __VA_ARGS__, progress, context);                 \
    })

Dib* DespeckleDib(const Dib* dib, ProgressCallback progress, void* context)
{
    return RunEngine(dib,
                     [&](Dib& d) { return DespeckleBits(dib->header, dib->bits, d.header, d.bits, progress, context); });
}

Dib* AddNoiseDib(const Dib* dib, int intensity, int proximity, bool adjustColor, bool adjustArea, bool monochrome,
                 COLORREF noiseColor, COLORREF areaColor, int seed, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(AddNoiseBits, intensity, proximity, adjustColor, adjustArea, monochrome, noiseColor,
                                 areaColor, seed);
}

Dib* MedianFilterDib(const Dib* dib, int type, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(MedianFilterBits, type);
}

Dib* OilPaintDib(const Dib* dib, int brushWidth, int difference, int intensity, ProgressCallback progress,
                 void* context)
{
    return RunEngine(dib, [&](Dib& d) {
        return OilPaintBits(dib->header, dib->bits, d.header, d.bits, brushWidth, difference, intensity, progress,
                            context);
    });
}

Dib* MirrorDib(const Dib* dib, int axis, bool horizontal, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(MirrorBits, axis, horizontal);
}

Dib* SunFlareDib(const Dib* dib, int x, int y, int brightness, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(SunFlareBits, x, y, brightness);
}

Dib* BulgeDib(const Dib* dib, int x, int y, int radius, int strength, bool horizontal, bool vertical,
              bool imageOption, COLORREF color, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(BulgeBits, x, y, radius, strength, horizontal, vertical, imageOption, color);
}

Dib* SolarizeDib(const Dib* dib, int threshold, int solarize, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(SolarizeBits, threshold, solarize != 0);
}

Dib* SwirlDib(const Dib* dib, int x, int y, int radius, int strength, int focus, bool horizontal, bool vertical,
              bool imageOption, COLORREF color, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(SwirlBits, x, y, radius, strength, focus, horizontal, vertical, imageOption, color);
}

Dib* PleatDib(const Dib* dib, int width, bool horizontal, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(PleatBits, width, horizontal);
}

Dib* RippleDib(const Dib* dib, int x, int y, int amplitude, int wavelength, int light, bool horizontal, bool vertical,
               bool imageOption, COLORREF color, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(RippleBits, x, y, amplitude, wavelength, light, horizontal, vertical, imageOption,
                                 color);
}

Dib* ScatterBlurDib(const Dib* dib, int horizontalAmount, int verticalAmount, int seed, ProgressCallback progress,
                    void* context)
{
    return LUMVEX_EFFECT_WRAPPER(ScatterBlurBits, horizontalAmount, verticalAmount, seed);
}

Dib* PixelBurstDib(const Dib* dib, int x, int y, int strength, bool horizontal, bool vertical, int seed,
                   ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(PixelBurstBits, x, y, strength, horizontal, vertical, seed);
}

Dib* ZoomBlurDib(const Dib* dib, int horizontal, int vertical, int strength, bool zoomIn, ProgressCallback progress,
                 void* context)
{
    return LUMVEX_EFFECT_WRAPPER(ZoomBlurBits, horizontal, vertical, strength, zoomIn);
}

Dib* PixelateDib(const Dib* dib, int width, int height, bool square, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(PixelateBits, width, height, square);
}

Dib* PosterizeDib(const Dib* dib, int levels, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(PosterizeBits, levels);
}

Dib* OffsetDib(const Dib* dib, int angle, int strength, int width, bool imageOption, COLORREF color,
               ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(OffsetBits, angle, strength, width, imageOption, color);
}

Dib* SpinBlurDib(const Dib* dib, int horizontal, int vertical, int strength, bool clockwise, ProgressCallback progress,
                 void* context)
{
    return LUMVEX_EFFECT_WRAPPER(SpinBlurBits, horizontal, vertical, strength, clockwise);
}

Dib* ColoredEdgesDib(const Dib* dib, int intensity, COLORREF color, ConvolutionPreset edgeKernel,
                     ConvolutionPreset blurKernel, bool useBlur, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(ColoredEdgesBits, intensity, color, edgeKernel, blurKernel, useBlur);
}

Dib* LinearBlurDib(const Dib* dib, int angle, int strength, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(LinearBlurBits, angle, strength);
}

Dib* WindDib(const Dib* dib, int angle, int strength, int threshold, COLORREF windColor, int chance, bool ownWindColor,
             bool ownBackgroundColor, COLORREF backgroundColor, ConvolutionPreset edgeKernel, int seed,
             ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(WindBits, angle, strength, threshold, windColor, chance, ownWindColor,
                                 ownBackgroundColor, backgroundColor, edgeKernel, seed);
}

Dib* SmudgeDib(const Dib* dib, int strength, int frequency, bool imageOption, COLORREF color, int seed,
               ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(SmudgeBits, strength, frequency, imageOption, color, seed);
}

Dib* BlindsDib(const Dib* dib, int angle, int bladeWidth, int opacity, COLORREF color, ProgressCallback progress,
               void* context)
{
    return LUMVEX_EFFECT_WRAPPER(BlindsBits, angle, bladeWidth, opacity, color);
}

Dib* ScatterTilesDib(const Dib* dib, int tileWidth, int tileHeight, bool square, int scatter, COLORREF color, int seed,
                     ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(ScatterTilesBits, tileWidth, tileHeight, square, scatter, color, seed);
}

Dib* MetallicDib(const Dib* dib, int radius, int levels, int angle, bool reverse, COLORREF color,
                 ProgressCallback progress, void* context)
{
    if (!HasPixels(dib) || dib->header->biBitCount != 24)
        return nullptr;
    DibHolder posterized;
    {
        DibHolder blurred(GaussianBlurDib(dib, radius, nullptr, nullptr));
        if (!blurred)
            return nullptr;
        posterized.reset(PosterizeDib(blurred.get(), levels, nullptr, nullptr));
    }
    if (!posterized)
        return nullptr;
    const Dib* from = posterized.get();
    // Pixels that no stroke paints keep the source's colour.
    return RunEngine(dib, [&](Dib& d) {
        std::memcpy(d.bits, dib->bits, dib->GetImageSize());
        return MetallicStrokeBits(d.header, d.bits, from->header, from->bits, angle, reverse, color, progress,
                                  context);
    });
}

Dib* CellMosaicDib(const Dib* dib, int size, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(CellMosaicBits, size);
}

Dib* ReflectionDib(const Dib* dib, int mirrorHeight, int a, int b, int c, int amplitude, int waveDivisor,
                   int waveRate, int darkening, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(ReflectionBits, mirrorHeight, a, b, c, amplitude, waveDivisor, waveRate, darkening);
}

Dib* ThresholdOutlineDib(const Dib* dib, int radius, int threshold, int keepEdges, int edgeColor, int keepFlat,
                         int flatColor, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(ThresholdOutlineBits, radius, threshold, keepEdges != 0,
                                 static_cast<COLORREF>(edgeColor), keepFlat != 0, static_cast<COLORREF>(flatColor));
}

Dib* RadialPetalsDib(const Dib* dib, int centreX, int centreY, int amplitude, int frequency, int shading,
                     int horizontal, int vertical, int keepInside, int background, ProgressCallback progress,
                     void* context)
{
    return LUMVEX_EFFECT_WRAPPER(RadialPetalsBits, centreX, centreY, amplitude, frequency, shading, horizontal != 0,
                                 vertical != 0, keepInside != 0, static_cast<COLORREF>(background));
}

Dib* LineWavesDib(const Dib* dib, int angle, int wavelength, int amplitude, int keepOwn, int background,
                  ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(LineWaveBits, angle, wavelength, amplitude, keepOwn != 0,
                                 static_cast<COLORREF>(background));
}

Dib* StreaksDib(const Dib* dib, int angle, int length, int intensity, int density, int angleSpread, int lengthSpread,
                int blurRadius, int color, ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(StreakBits, angle, length, intensity, density, angleSpread, lengthSpread, blurRadius,
                                 static_cast<COLORREF>(color));
}

Dib* DropsDib(const Dib* dib, int count, int a, int size, int strength, int b, int c, int d,
              ProgressCallback progress, void* context)
{
    return LUMVEX_EFFECT_WRAPPER(DropsBits, count, a, size, strength, b, c, d);
}

#undef LUMVEX_EFFECT_WRAPPER

// ---- The slider page ------------------------------------------------------------------------------------

Dib* SliderEffectDib(int type, const Dib* dib, const int values[9], CContours* contours, ProgressCallback progress,
                     void* context)
{
    if (!values)
        return nullptr;
    const int* v = values;
    auto colour = [](int value) { return static_cast<COLORREF>(value); };
    switch (type) {
    case 0:
        return UnsharpMaskDib(dib, v[0], v[1], v[2], v[3], v[4], progress, context);
    case 1:
        return MirrorDib(dib, v[0], v[1] != 0, progress, context);
    case 2:
        return PosterizeDib(dib, v[0], progress, context);
    case 3:
        return ScatterTilesDib(dib, v[0], v[1], v[2] != 0, v[3], colour(v[4]), v[5], progress, context);
    case 4:
        return SunFlareDib(dib, v[0], v[1], v[2], progress, context);
    case 5:
        return EmbossDib(dib, v[0] != 0, v[1], v[2], v[3], progress, context);
    case 6:
        return BulgeDib(dib, v[0], v[1], v[2], v[3], v[4] != 0, v[5] != 0, v[6] != 0, colour(v[7]), progress, context);
    case 7:
        return PleatDib(dib, v[0], v[1] != 0, progress, context);
    case 8:
        return BlindsDib(dib, v[0], v[1], v[2], colour(v[3]), progress, context);
    case 9:
    case 19: {
        CContours own;
        CContours* filter = contours ? contours : &own;
        // Outlines: smoothness, line frequency, line strength, line colour; topography:
        // smoothness and line count.
        return filter->Apply(dib, v[0], v[1], type == 19, v[2], colour(v[3]), progress, context);
    }
    case 10:
        return SmudgeDib(dib, v[0], v[1], v[2] != 0, colour(v[3]), v[4], progress, context);
    case 11:
        return OilPaintDib(dib, v[0], v[1], v[2], progress, context);
    case 12:
        return PixelateDib(dib, v[0], v[1], v[2] != 0, progress, context);
    case 13:
        return PixelBurstDib(dib, v[0], v[1], v[2], v[3] != 0, v[4] != 0, v[5], progress, context);
    case 14:
        return RippleDib(dib, v[0], v[1], v[2], v[3], v[4], v[5] != 0, v[6] != 0, v[7] != 0, colour(v[8]), progress,
                         context);
    case 15:
        return MetallicDib(dib, v[0], v[1], v[2], v[3] != 0, colour(v[4]), progress, context);
    case 16:
        return OffsetDib(dib, v[0], v[1], v[2], v[3] != 0, colour(v[4]), progress, context);
    case 17:
        return SolarizeDib(dib, v[0], v[1], progress, context);
    case 18:
        return SwirlDib(dib, v[0], v[1], v[2], v[3], v[4], v[5] != 0, v[6] != 0, v[7] != 0, colour(v[8]), progress,
                        context);
    case 20:
        return ReflectionDib(dib, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], progress, context);
    case 21:
        return DropsDib(dib, v[0], v[1], v[2], v[3], v[4], v[5], v[6], progress, context);
    case 22:
        return StreaksDib(dib, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], progress, context);
    case 23:
        return LineWavesDib(dib, v[0], v[1], v[2], v[3], v[4], progress, context);
    case 24:
        return RadialPetalsDib(dib, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], progress, context);
    case 25:
        return ThresholdOutlineDib(dib, v[0], v[1], v[2], v[3], v[4], v[5], progress, context);
    case 26:
        return CellMosaicDib(dib, v[0], progress, context);
    default:
        return nullptr;
    }
}

// ---- Shared routines ------------------------------------------------------------------------------------

void AdjustPixelBrightness(BYTE* pixel, int delta)
{
    for (int c = 0; c < 3; ++c)
        pixel[c] = ClampByte(std::int64_t{pixel[c]} + delta);
}

int FillDib24(Dib* dib, COLORREF color)
{
    if (!HasPixels(dib) || dib->header->biBitCount != 24)
        return 0;
    for (LONG y = 0; y < dib->GetHeight(); ++y) {
        BYTE* row = dib->bits + static_cast<std::size_t>(dib->GetStride()) * static_cast<std::size_t>(y);
        for (LONG x = 0; x < dib->GetWidth(); ++x)
            PutColor(row + 3 * static_cast<std::size_t>(x), color);
    }
    return 1;
}

namespace {

// Visits small (row i, column j) and large (stored row bottom + i, column left + j) pixel pairs
// that lie inside both 24-bit pictures.
template <typename Visit>
void ForRectPixels(const Dib* small, const Dib* large, const RECT& rectangle, Visit&& visit)
{
    if (!HasPixels(small) || !HasPixels(large) || small->header->biBitCount != 24 || large->header->biBitCount != 24)
        return;
    const std::int64_t height = std::int64_t{rectangle.top} - rectangle.bottom;
    const std::int64_t width = std::int64_t{rectangle.right} - rectangle.left;
    for (std::int64_t i = 0; i < height && i < small->GetHeight(); ++i) {
        const std::int64_t row = rectangle.bottom + i;
        if (row < 0 || row >= large->GetHeight())
            continue;
        for (std::int64_t j = 0; j < width && j < small->GetWidth(); ++j) {
            const std::int64_t column = rectangle.left + j;
            if (column < 0 || column >= large->GetWidth())
                continue;
            visit(small->bits + small->GetStride() * static_cast<std::size_t>(i) + 3 * static_cast<std::size_t>(j),
                  large->bits + large->GetStride() * static_cast<std::size_t>(row) + 3 * static_cast<std::size_t>(column));
        }
    }
}

} // namespace

void CopyDibToRect(const Dib* small, Dib* large, const RECT& rectangle)
{
    ForRectPixels(small, large, rectangle, [](BYTE* s, BYTE* l) { CopyPixel(l, s); });
}

void CopyRectToDib(const Dib* large, Dib* small, const RECT& rectangle)
{
    ForRectPixels(small, large, rectangle, [](BYTE* s, BYTE* l) { CopyPixel(s, l); });
}
