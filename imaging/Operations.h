#pragma once
// The operations: every adjustment and effect as one call from a source picture to a new one,
// the slider page's choice among them, the small routines several effects share, and
// compositing.
//
// A wrapper makes the destination with the source's width, height, bit count and colour table,
// runs its engine from the source into it and returns it; on refusal, failure or cancel it
// releases the destination and every intermediate it made and returns null. A wrapper never
// changes its source. Parameters are the engines' (imaging/Effects.h, imaging/Color.h,
// imaging/Convolution.h), in the same order. Colours are COLORREF values.
//
// Threads: any thread; nothing is shared between calls (the streaks, drops and offset draw
// from the calling thread's generator).

#include "imaging/Color.h"
#include "imaging/Convolution.h"
#include "imaging/Dib.h"

class CContours;
class Histogram;

// ---- Colour and tone ----------------------------------------------------------------------------------

Dib* InvertDib(const Dib* dib, ProgressCallback progress, void* context);
// 24- and 64-bit pictures as they are, 16-bit grey through 64 bits and back; other depths: null.
Dib* SoftenDib(const Dib* dib, int strength, ProgressCallback progress, void* context);
Dib* SharpenDib(const Dib* dib, int strength, ProgressCallback progress, void* context);
// Depths other than 24 and 64 bits are brought to 24 bits first.
Dib* ScaleChannelsDib(const Dib* dib, int red, int green, int blue, ProgressCallback progress, void* context);
// 8-bit grey shading of the picture; with restore the result is brought back to the source's
// format.
Dib* EmbossDib(const Dib* dib, bool restore, int azimuth, int elevation, int depth, ProgressCallback progress,
               void* context);
// Toning in one hue (sepia: 8, 24); a 24-bit result.
Dib* ColorizeDib(const Dib* dib, int hue, int saturation, ProgressCallback progress, void* context);
// 8-, 24- and 64-bit pictures.
Dib* ApplyToneMapDib(const Dib* dib, const ToneMapParams& params, bool clippingDisplay, ProgressCallback progress,
                     void* context);
// 24- and 64-bit pictures.
Dib* ApplyChannelLevelsDib(const Dib* dib, const ChannelLevels& red, const ChannelLevels& green,
                           const ChannelLevels& blue, bool clippingDisplay, ProgressCallback progress, void* context);
// Curve tables of 256 (24 bits) or 65536 (64 bits) entries.
Dib* ApplyCurvesDib(const Dib* dib, const int* master, const int* red, const int* green, const int* blue,
                    ProgressCallback progress, void* context, bool clippingDisplay);
// Black and white points placed by the clips (percent) and applied: 8-bit pictures as a tone map,
// 24-bit (and from a histogram 64-bit) pictures per channel.
Dib* AutoLevelsDib(const Dib* dib, double shadowClip, double highlightClip, ProgressCallback progress, void* context);
Dib* AutoLevelsFromHistogramDib(const Dib* dib, double shadowClip, double highlightClip, const Histogram* histogram,
                                bool clippingDisplay, ProgressCallback progress, void* context);
Dib* AutoLevelsGreyFromHistogramDib(const Dib* dib, double shadowClip, double highlightClip,
                                    const Histogram* histogram, bool clippingDisplay, ProgressCallback progress,
                                    void* context);
Dib* AutoLevelsGreyDib(const Dib* dib, double shadowClip, double highlightClip, ProgressCallback progress,
                       void* context);
// 24-bit pictures only.
Dib* AutoColorLevelsDib(const Dib* dib, double shadowClip, double highlightClip, const Histogram* histogram,
                        ProgressCallback progress, void* context);
Dib* RemoveRedEyeDib(const Dib* dib, int amount, const RECT& rectangle, int eyeColor, COLORREF customColor,
                     ProgressCallback progress, void* context);
// reference: blue, green, red.
Dib* RemoveColorCastDib(const Dib* dib, int strength, const BYTE reference[3], ProgressCallback progress,
                        void* context);

// ---- Convolution --------------------------------------------------------------------------------------

Dib* GaussianBlurDib(const Dib* dib, int radius, ProgressCallback progress, void* context);
Dib* ConvolveDib(const Dib* dib, const int* kernel, int size, int divisor, int offset, ProgressCallback progress,
                 void* context);
// 1 1 1 / 1 -8 1 / 1 1 1.
Dib* LaplacianEdgeDib(const Dib* dib, ProgressCallback progress, void* context);
// The viewer's cross emboss: 1 0 -1 0 1 / 0 0 1 0 0 / -1 1 1 1 -1 / 0 0 1 0 0 / 1 0 -1 0 1.
Dib* Convolve5x5PatternDib(const Dib* dib, ProgressCallback progress, void* context);
Dib* CrossEmbossDib(const Dib* dib, ProgressCallback progress, void* context);
// The viewer's pencil sketch: the negative of 0 -1 0 / -1 4 -1 / 0 -1 0.
Dib* InvertedEdgeDib(const Dib* dib, ProgressCallback progress, void* context);
Dib* PencilSketchDib(const Dib* dib, ProgressCallback progress, void* context);
Dib* UnsharpMaskDib(const Dib* dib, int amount, int radius, int threshold, int, int, ProgressCallback progress,
                    void* context);

// ---- Effects ------------------------------------------------------------------------------------------

Dib* DespeckleDib(const Dib* dib, ProgressCallback progress, void* context);
Dib* AddNoiseDib(const Dib* dib, int intensity, int proximity, bool adjustColor, bool adjustArea, bool monochrome,
                 COLORREF noiseColor, COLORREF areaColor, int seed, ProgressCallback progress, void* context);
Dib* MedianFilterDib(const Dib* dib, int type, ProgressCallback progress, void* context);
Dib* OilPaintDib(const Dib* dib, int brushWidth, int difference, int intensity, ProgressCallback progress,
                 void* context);
Dib* MirrorDib(const Dib* dib, int axis, bool horizontal, ProgressCallback progress, void* context);
Dib* SunFlareDib(const Dib* dib, int x, int y, int brightness, ProgressCallback progress, void* context);
Dib* BulgeDib(const Dib* dib, int x, int y, int radius, int strength, bool horizontal, bool vertical,
              bool imageOption, COLORREF color, ProgressCallback progress, void* context);
Dib* SolarizeDib(const Dib* dib, int threshold, int solarize, ProgressCallback progress, void* context);
Dib* SwirlDib(const Dib* dib, int x, int y, int radius, int strength, int focus, bool horizontal, bool vertical,
              bool imageOption, COLORREF color, ProgressCallback progress, void* context);
Dib* PleatDib(const Dib* dib, int width, bool horizontal, ProgressCallback progress, void* context);
Dib* RippleDib(const Dib* dib, int x, int y, int amplitude, int wavelength, int light, bool horizontal, bool vertical,
               bool imageOption, COLORREF color, ProgressCallback progress, void* context);
Dib* ScatterBlurDib(const Dib* dib, int horizontalAmount, int verticalAmount, int seed, ProgressCallback progress,
                    void* context);
Dib* PixelBurstDib(const Dib* dib, int x, int y, int strength, bool horizontal, bool vertical, int seed,
                   ProgressCallback progress, void* context);
Dib* ZoomBlurDib(const Dib* dib, int horizontal, int vertical, int strength, bool zoomIn, ProgressCallback progress,
                 void* context);
Dib* PixelateDib(const Dib* dib, int width, int height, bool square, ProgressCallback progress, void* context);
Dib* PosterizeDib(const Dib* dib, int levels, ProgressCallback progress, void* context);
Dib* OffsetDib(const Dib* dib, int angle, int strength, int width, bool imageOption, COLORREF color,
               ProgressCallback progress, void* context);
Dib* SpinBlurDib(const Dib* dib, int horizontal, int vertical, int strength, bool clockwise, ProgressCallback progress,
                 void* context);
Dib* ColoredEdgesDib(const Dib* dib, int intensity, COLORREF color, ConvolutionPreset edgeKernel,
                     ConvolutionPreset blurKernel, bool useBlur, ProgressCallback progress, void* context);
Dib* LinearBlurDib(const Dib* dib, int angle, int strength, ProgressCallback progress, void* context);
Dib* WindDib(const Dib* dib, int angle, int strength, int threshold, COLORREF windColor, int chance, bool ownWindColor,
             bool ownBackgroundColor, COLORREF backgroundColor, ConvolutionPreset edgeKernel, int seed,
             ProgressCallback progress, void* context);
Dib* SmudgeDib(const Dib* dib, int strength, int frequency, bool imageOption, COLORREF color, int seed,
               ProgressCallback progress, void* context);
Dib* BlindsDib(const Dib* dib, int angle, int bladeWidth, int opacity, COLORREF color, ProgressCallback progress,
               void* context);
Dib* ScatterTilesDib(const Dib* dib, int tileWidth, int tileHeight, bool square, int scatter, COLORREF color, int seed,
                     ProgressCallback progress, void* context);
// Gaussian blur, posterized, then painted in metallic strokes over a copy of the source.
Dib* MetallicDib(const Dib* dib, int radius, int levels, int angle, bool reverse, COLORREF color,
                 ProgressCallback progress, void* context);
Dib* CellMosaicDib(const Dib* dib, int size, ProgressCallback progress, void* context);
Dib* ReflectionDib(const Dib* dib, int mirrorHeight, int a, int b, int c, int amplitude, int waveDivisor,
                   int waveRate, int darkening, ProgressCallback progress, void* context);
Dib* ThresholdOutlineDib(const Dib* dib, int radius, int threshold, int keepEdges, int edgeColor, int keepFlat,
                         int flatColor, ProgressCallback progress, void* context);
Dib* RadialPetalsDib(const Dib* dib, int centreX, int centreY, int amplitude, int frequency, int shading,
                     int horizontal, int vertical, int keepInside, int background, ProgressCallback progress,
                     void* context);
Dib* LineWavesDib(const Dib* dib, int angle, int wavelength, int amplitude, int keepOwn, int background,
                  ProgressCallback progress, void* context);
Dib* StreaksDib(const Dib* dib, int angle, int length, int intensity, int density, int angleSpread, int lengthSpread,
                int blurRadius, int color, ProgressCallback progress, void* context);
Dib* DropsDib(const Dib* dib, int count, int a, int size, int strength, int b, int c, int d,
              ProgressCallback progress, void* context);

// ---- The slider page ------------------------------------------------------------------------------------

constexpr int kSliderEffectTypes = 27;

// The slider page's effect of that type (0..26) with the page's values in the wrapper's order
// (flags non-zero, colours as COLORREF values; unused values ignored). Types 9 and 19 use the
// page's contours filter (a temporary one when null). Null for other types and on failure.
Dib* SliderEffectDib(int type, const Dib* dib, const int values[9], CContours* contours, ProgressCallback progress,
                     void* context);

// ---- Shared routines ------------------------------------------------------------------------------------

// Adds delta to blue, green and red of one 3-byte pixel, each held to 0..255.
void AdjustPixelBrightness(BYTE* pixel, int delta);
// 0 when the picture is not 24-bit or has no pixels.
int FillDib24(Dib* dib, COLORREF color);
// Between a small 24-bit picture and the rectangle of a large one; the rectangle is in stored rows
// with top above bottom (small row i, column j is large stored row bottom + i, column left + j).
// Pixels outside either picture are skipped.
void CopyDibToRect(const Dib* small, Dib* large, const RECT& rectangle);
void CopyRectToDib(const Dib* large, Dib* small, const RECT& rectangle);

// ---- Compositing ----------------------------------------------------------------------------------------

enum : int {
    kBlendNormal = 0,
    kBlendScreen = 1,
    kBlendMultiply = 2,
    kBlendOverlay = 5,
    kBlendDifference = 6,
    kBlendDarken = 7,
    kBlendLighten = 8,
    kBlendHardLight = 9,
    kBlendSoftLight = 10,
    kBlendHue = 11,
    kBlendSaturation = 12,
    kBlendColor = 13,
    kBlendLuminosity = 14,
    kBlendDissolve = 15,
};

struct CompositeParams {
    int x = 0;                     // the overlay's left edge in base columns
    int y = 0;                     // its top edge in base rows from the top
    int mode = kBlendNormal;       // 0..15
    int opacity = 100;             // percent
    const RECT* clip = nullptr;    // base pixels from the top that may change; null: all
};

// The overlay put onto the base through the masks (8-bit pictures of their pictures' sizes, 0 =
// untouched, either may be absent): 24-bit pictures blended by the mode and opacity, other depths
// (the same for both) copied where the masks allow. 0 when the base or overlay is missing, their
// depths differ or a mask does not match its picture; else 1. Dissolves repeat for the same
// pictures.
int CompositeBits(const BITMAPINFOHEADER* baseHeader, BYTE* baseBits, const BITMAPINFOHEADER* baseMaskHeader,
                  const BYTE* baseMaskBits, const BITMAPINFOHEADER* overlayHeader, const BYTE* overlayBits,
                  const BITMAPINFOHEADER* overlayMaskHeader, const BYTE* overlayMaskBits,
                  const CompositeParams& params);
// In place: the base changes.
int CompositeDibs(Dib* base, const Dib* baseMask, const Dib* overlay, const Dib* overlayMask,
                  const CompositeParams& params, int, int);
// A copy of the base with the overlay put onto it, or null.
Dib* CompositeDibsIntoNew(const Dib* base, const Dib* baseMask, const Dib* overlay, const Dib* overlayMask,
                          const CompositeParams& params, int, int);
