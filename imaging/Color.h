#pragma once
// Colour: the hue-saturation-lightness conversions, the colour and tone engines (curves, channel
// scaling, toning in one hue, the tone map, per-channel and automatic colour levels, the negative,
// colour-cast removal), the searches that place automatic black and white points, and the red-eye
// engine.
//
// The engines take the source header and bits first, then the destination's, which their caller
// made with the source's size, depth and palette; they never change the source, answer 1 when
// done and 0 when the pictures are not of a depth they handle, a parameter check fails or the
// progress callback answers 0 (the destination is then partly written). 24-bit pixels are blue,
// green, red; 64-bit pixels are four 16-bit words red, green, blue, alpha, the alpha copied. M is
// the channel maximum, 255 or 65535.
//
// The clipping display of the curves and the tone map: after a pixel is mapped, a channel whose
// output is M while its input was not makes the pixel pure red; else a channel whose output is 0
// while its input was not makes it pure green.
//
// "Per row as percent" progress: after row r of h, when 100 (r + 1) / h passes 100 r / h, the
// callback gets (context, 100 (r + 1) / h, 100).
//
// Threads: any thread; nothing is shared between calls.

#include "imaging/Dib.h"

class Histogram;

// ---- Hue, saturation, lightness ------------------------------------------------------------------

// Hue in 0..1 (one full turn; -1 for a grey that has none), saturation and lightness in 0..1, in
// single precision. Red has hue 1 (a full turn), which the back conversion reads as 0.
void RgbToHsl8(BYTE red, BYTE green, BYTE blue, float* hue, float* saturation, float* lightness);
void RgbToHsl16(WORD red, WORD green, WORD blue, float* hue, float* saturation, float* lightness);
void HslToRgb8(float hue, float saturation, float lightness, BYTE* red, BYTE* green, BYTE* blue);
void HslToRgb16(float hue, float saturation, float lightness, WORD* red, WORD* green, WORD* blue);

// ---- Colour and tone engines ---------------------------------------------------------------------

struct ToneMapParams {
    int black = 0;
    int white = 255;
    int contrast = 0;
    int brightness = 0;
    double gamma = 1.0;
};

struct ChannelLevels {
    int black = 0;
    int white = 255;
    double gamma = 1.0;
};

// Each channel through its curve plus the master curve's offset from the identity (N entries per
// table: 256 for 24 bits, 65536 for 64). Progress (context, row, height) after each row.
int ApplyCurvesBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                    BYTE* dstBits, const int* master, const int* red, const int* green, const int* blue,
                    bool clippingDisplay, ProgressCallback progress, void* context);
// Each channel times 1 + percent / 100, held to 0..M. 24 or 64 bits. Progress (context, row + 1,
// height) before each row.
int ScaleChannelsBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                      BYTE* dstBits, int redPercent, int greenPercent, int bluePercent, ProgressCallback progress,
                      void* context);
// Toning in one hue: each 8- or 24-bit source pixel's brightness picks the colour of that
// lightness in the hue and saturation (percent); the destination is 24-bit.
int ColorizeBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                 BYTE* dstBits, int huePercent, int saturationPercent, ProgressCallback progress, void* context);
// The levels-and-brightness tone map for 8- (the destination needs 256 colours and gets the grey
// ramp), 24- and 64-bit pictures; black below white and a positive gamma. Per row as percent.
int ApplyToneMapBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                     BYTE* dstBits, const ToneMapParams& params, bool clippingDisplay, ProgressCallback progress,
                     void* context);
// Levels per channel, both pictures 24 or both 64 bits. The clipping display marks a pixel red
// when a channel lies above its white, else green when one lies below its black. Per row as percent.
int ApplyChannelLevelsBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                           BYTE* dstBits, const ChannelLevels& red, const ChannelLevels& green,
                           const ChannelLevels& blue, bool clippingDisplay, ProgressCallback progress, void* context);
// Levels per channel of 24-bit pictures, each pixel then moved back toward its former luma.
int ApplyAutoColorLevelsBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                             BYTE* dstBits, const ChannelLevels& red, const ChannelLevels& green,
                             const ChannelLevels& blue, ProgressCallback progress, void* context);
// The negative: 1-, 4- and 8-bit pictures keep their pixels and get the complemented colour table
// (progress (context, 0, 1) before and after); 24-bit pictures have every byte complemented
// (progress (context, row, height) after each row).
int InvertBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
               BYTE* dstBits, ProgressCallback progress, void* context);
// Subtracts strength percent of the reference colour's (blue, green, red bytes) offsets from its
// grey from every pixel; 64-bit pictures by words, any other depth as 24 bits.
int RemoveColorCastBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                        BYTE* dstBits, int strength, const BYTE reference[3], ProgressCallback progress, void* context);
// The reference colour as the removal would leave it (blue, green, red), for the page's swatch.
void ColorCastPreview(BYTE out[3], int strength, const BYTE reference[3]);

// 0.30 R + 0.59 G + 0.11 B of a blue-green-red pixel.
double PixelLuma(const BYTE* pixel);

// ---- Automatic black and white points --------------------------------------------------------------

// Thresholds are percentages of the pixel count. low is the first value above the darkest low
// percent, high the last below the brightest high percent. From a complete histogram of 8-, 24-
// or 64-bit pictures (its luminance counts, or its red, green and blue ones).
int FindLevelPointsFromHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* low, int* high,
                                 const Histogram* histogram, double lowPercent, double highPercent,
                                 ProgressCallback progress, void* context);
int FindChannelLevelPointsFromHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* redLow, int* redHigh,
                                        int* greenLow, int* greenHigh, int* blueLow, int* blueHigh,
                                        const Histogram* histogram, double lowPercent, double highPercent,
                                        ProgressCallback progress, void* context);
// The same from the picture's own counts: 8-bit index values or 24-bit luminance; channels of
// 24-bit pictures only.
int FindLevelPoints(const BITMAPINFOHEADER* header, const BYTE* bits, int* low, int* high, double lowPercent,
                    double highPercent, ProgressCallback progress, void* context);
int FindChannelLevelPoints(const BITMAPINFOHEADER* header, const BYTE* bits, int* redLow, int* redHigh, int* greenLow,
                           int* greenHigh, int* blueLow, int* blueHigh, double lowPercent, double highPercent,
                           ProgressCallback progress, void* context);
// The mean colours of the shadow and highlight bins of B + G + R (766 bins) of a 24-bit picture;
// an empty bin gives black.
int FindShadowHighlightColors(const BITMAPINFOHEADER* header, const BYTE* bits, int* shadowRed, int* highlightRed,
                              int* shadowGreen, int* highlightGreen, int* shadowBlue, int* highlightBlue,
                              double shadowPercent, double highlightPercent, ProgressCallback progress, void* context);

// ---- Red eye -------------------------------------------------------------------------------------

enum : int {
    kEyeBlue = 0,
    kEyeBrown = 1,
    kEyeGreen = 2,
    kEyeGrey = 3,
    kEyeCustom = 4, // and any other value
};

// The YIQ values of a colour.
void RgbToYiq(double red, double green, double blue, double* y, double* i, double* q);

// Repaints the red pupil inside the ellipse of the rectangle (left, top, right, bottom; the top
// row is row 0) in the eye colour; amount 0..255 lowers the redness threshold. 24- or 64-bit
// pictures. The rectangle is clipped to the picture; one whose ellipse has a half axis of 0 is
// refused. Progress (context, stored row, height) after each row of each of four passes.
int RemoveRedEyeBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                     BYTE* dstBits, int amount, const RECT& rectangle, int eyeColor, COLORREF customColor,
                     ProgressCallback progress, void* context);
