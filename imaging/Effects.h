#pragma once
// The pixel engines of the noise, blur, distortion, tile and artistic effects: adding and
// removing noise, the line tracer and the directional blurs, the geometric and tile effects, and
// the artistic and colour effects.
//
// Every engine (names ending in Bits) takes a 24-bit source (compression 0, blue byte first,
// rows stored bottom-up and padded to 4 bytes) and a destination that its caller made with the
// same size and bit count; it never changes the source, answers 1 when done and 0 when a
// pointer is null, the source is not 24-bit, the destination does not match it, memory is short
// or the progress callback answers 0 (the destination is then partly written and is the
// caller's to drop). Unless said otherwise an engine writes every destination pixel and reports
// (context, stored row, height) after each stored row.
//
// Positions given in thousandths count from the left edge and from the first stored row (the
// bottom of a bottom-up picture); D is the diagonal, the square root of (width^2 + height^2);
// colours passed in are COLORREF values; reals become integers by truncation toward zero. The
// "image option" makes a displaced coordinate that falls outside the picture fall back to the
// pixel's own coordinate on that axis, where otherwise the pixel gets the background colour.
//
// Seeded engines clamp their seed to 1..999 and draw from a generator of their own (CrtRandom,
// the run-time library's rand sequence, values 0..32767), so that effects on several threads do
// not disturb each other. A draw rand() / (32767 / n) whose divisor is 0 (n above 32767) gives 0.
//
// Threads: any thread; LineTracer objects are used by one thread at a time.

#include "imaging/Convolution.h"

#include <utility>
#include <vector>

// ---- Noise -------------------------------------------------------------------------------------

// Shapes of the median filter.
enum : int {
    kMedianSquare = 0, // the pixel and its 8 neighbours
    kMedianPlus = 1,   // the pixel and its left, right, upper and lower neighbours
    kMedianX = 2,      // the pixel and its 4 diagonal neighbours
};

// Adds noise to a share of about intensity / 1024 of the pixels (intensity 1..1000), each channel
// moved by up to proximity (1..255) either way; monochrome noise moves the red value and writes it
// as grey; adjustColor biases the noise toward noiseColor, adjustArea lowers the chance by 3/1024
// for each unit of colour distance from areaColor.
int AddNoiseBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int intensity, int proximity, bool adjustColor, bool adjustArea,
                 bool monochrome, COLORREF noiseColor, COLORREF areaColor, int seed, ProgressCallback progress,
                 void* context);
// Per channel, the median of the pixel and those neighbours of the shape (kMedian...) that lie
// inside the picture (the lower middle value for an even count). 0 for another shape.
int MedianFilterBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                     const BYTE* srcBits, int type, ProgressCallback progress, void* context);
// The value that would stand at (n - 1) / 2 if the n bytes were sorted; reorders them. 0 for n < 1.
BYTE SelectMedianByte(BYTE* values, int n);
// Nudges every channel value toward its neighbours in four directions, in 48 passes over planes
// with a zero border. Progress is (context, 4 .. 51, 56) around the passes and (context, 56, 56)
// at the end.
int DespeckleBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                  BYTE* dstBits, ProgressCallback progress, void* context);
// One directional pass over a plane of (width + 2) x (height + 2) samples with a zero border;
// work is a plane of the same size whose border is zero; dy counts stored rows; sign is +1 or -1.
void DespecklePass(BYTE* plane, BYTE* work, int dx, int dy, int sign, int width, int height);

// ---- Distortions and tiles -----------------------------------------------------------------------

// The part on the shorter side of the axis (axis 1..1000 thousandths of the height, or of the
// width when horizontal) replaced by the reflection of the other side.
int MirrorBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int axis, bool horizontal, ProgressCallback progress, void* context);
// Brightens a disc around (x, y) by up to 255, brightness 0..100 setting its size.
int SunFlareBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int x, int y, int brightness, ProgressCallback progress, void* context);
// Swells (positive strength) or pinches the disc of radius (thousandths of D) around (x, y),
// along the axes whose flags are set; bilinear samples.
int BulgeBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
              const BYTE* srcBits, int x, int y, int radius, int strength, bool horizontal, bool vertical,
              bool imageOption, COLORREF color, ProgressCallback progress, void* context);
// Turns the disc around (x, y) by an angle that falls from the centre outward with the focus
// power; nearest samples.
int SwirlBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
              const BYTE* srcBits, int x, int y, int radius, int strength, int focus, bool horizontal, bool vertical,
              bool imageOption, COLORREF color, ProgressCallback progress, void* context);
// Circular waves around (x, y), shaded by the light intensity; nearest samples.
int RippleBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int x, int y, int amplitude, int wavelength, int light, bool horizontal,
               bool vertical, bool imageOption, COLORREF color, ProgressCallback progress, void* context);
// Pleats of width percent (1..20) of the height (horizontal) or width.
int PleatBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
              const BYTE* srcBits, int width, bool horizontal, ProgressCallback progress, void* context);
// Pixels scattered along the rays from (x, y) by a seeded random amount.
int PixelBurstBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                   const BYTE* srcBits, int x, int y, int strength, bool horizontal, bool vertical, int seed,
                   ProgressCallback progress, void* context);
// Blocks from the bottom-left corner filled with their mean colour. Progress is (context, first
// stored row of the block row, height) after each row of blocks.
int PixelateBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int width, int height, bool square, ProgressCallback progress, void* context);
// Tiles framed in the background colour, each shifted by a seeded random amount over the
// background. Progress is (context, first row of the tile row, height) after each row of tiles.
int ScatterTilesBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                     const BYTE* srcBits, int tileWidth, int tileHeight, bool square, int scatter, COLORREF color,
                     int seed, ProgressCallback progress, void* context);

// ---- Line tracer and directional blurs -----------------------------------------------------------

struct TracedSample {
    LONG x;
    LONG y; // stored row
    BYTE blue;
    BYTE green;
    BYTE red;
};

// One traced line: its samples along the major axis are numbered 0 .. n - 1; those from first to
// last lie inside the picture (first and last are -1 when none does) and are held here.
struct TracedLine {
    int first = -1;
    int last = -1;
    const TracedSample* samples = nullptr; // samples[j - first] is sample j

    const TracedSample& At(int j) const { return samples[j - first]; }
};

// Parallel sample lines at an angle that together visit every pixel of a picture exactly once,
// each sample carrying the source colour there.
class LineTracer {
public:
    // Stores the callback with which Build reports, and its scale; reserved is not used.
    void Init(ProgressCallback progress, void* context, double reserved, double scale);
    // Lays the lines for an angle in whole degrees (clamped to 0..359) over a 24-bit source of
    // that size. Progress is (context, line, line count / scale) after each line. 0 when the
    // source does not fit, memory is short or the callback answers 0 (the tracer is then empty).
    int Build(int width, int height, int angle, const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits);
    // The line, or null past the line count.
    const TracedLine* GetLine(int index) const;
    int GetLineCount() const { return static_cast<int>(lines_.size()); }
    // +1 or -1: the order in which effects walk a line.
    int GetDirection() const { return direction_; }
    void Free();

private:
    ProgressCallback progress_ = nullptr;
    void* context_ = nullptr;
    double scale_ = 1.0;
    int direction_ = 1;
    std::vector<TracedLine> lines_;
    std::vector<TracedSample> samples_;
};

// Each pixel the mean of strength (1..100) samples of its line from it onward at the angle
// (0..359 degrees). Progress: the tracing reports the first half, each line the second.
int LinearBlurBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                   const BYTE* srcBits, int angle, int strength, ProgressCallback progress, void* context);
// Each pixel the mean of the points of its circle around (horizontal, vertical) over an arc of
// strength (1..360) degrees, clockwise or back. Pixels no circle reaches keep the source's colour.
// Progress is (context, radius, radii) after each radius.
int SpinBlurBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int horizontal, int vertical, int strength, bool clockwise,
                 ProgressCallback progress, void* context);
// Each pixel the mean of the samples of its ray from (horizontal, vertical) toward the border
// (zoomIn) or toward the centre. Progress is (context, ray, rays) after each ray.
int ZoomBlurBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int horizontal, int vertical, int strength, bool zoomIn,
                 ProgressCallback progress, void* context);
// Each pixel taken from a seeded random place nearby (amounts 0..1000, in ten-thousandths of D).
int ScatterBlurBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                    const BYTE* srcBits, int horizontalAmount, int verticalAmount, int seed, ProgressCallback progress,
                    void* context);

// ---- Artistic and colour effects -----------------------------------------------------------------

// Each pixel the mean colour of the most common brightness band within the brush (radius 0..25);
// the difference (0..255) sets the band count, the intensity pushes the dominant channel.
int OilPaintBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                 BYTE* dstBits, int brushWidth, int difference, int intensity, ProgressCallback progress,
                 void* context);
// Inverts the pixels whose mean is above the threshold (solarize) or below it (moonlight).
int SolarizeBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int threshold, bool solarize, ProgressCallback progress, void* context);
// Every channel through a staircase of levels (2..255) steps.
int PosterizeBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                  const BYTE* srcBits, int levels, ProgressCallback progress, void* context);
// Bands of lines at the angle shifted along themselves by random amounts; the generator is this
// thread's, not reseeded, so the result differs from call to call. Progress is (context, line,
// line count) after each line.
int OffsetBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int angle, int strength, int width, bool imageOption, COLORREF color,
               ProgressCallback progress, void* context);
// Blades of lines at the angle, each blended with the colour by its place in the blade. Progress
// is (context, line, line count) after each line.
int BlindsBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int angle, int bladeWidth, int opacity, COLORREF color, ProgressCallback progress,
               void* context);
// Each pixel moved toward the colour as far as the edge kernel (then, with useBlur, the blur
// kernel) finds an edge there, scaled by intensity (1..100).
int ColoredEdgesBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                     const BYTE* srcBits, int intensity, COLORREF color, ConvolutionPreset edgeKernel,
                     ConvolutionPreset blurKernel, bool useBlur, ProgressCallback progress, void* context);

// ---- Strokes and cells -------------------------------------------------------------------------------

// A fixed-capacity list of (x, y) points: the strands of the smudge and furry-edge effects.
class PointList {
public:
    // 0 when the array cannot be had.
    int Init(int capacity);
    // 0 when full.
    int Add(int x, int y);
    bool Contains(int x, int y) const;
    // Turns every point about the origin by the angle in degrees (x 0.01745), rounding.
    void Rotate(double angle);
    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    int X(int i) const { return points_[static_cast<std::size_t>(i)].first; }
    int Y(int i) const { return points_[static_cast<std::size_t>(i)].second; }

private:
    int capacity_ = 0;
    int count_ = 0;
    std::vector<std::pair<int, int>> points_;
};

// Random strokes (strength 1..1000 sets their length, frequency 1..1000 how many start) along
// which the colours are averaged, over a copy of the source (image option) or the colour.
int SmudgeBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int strength, int frequency, bool imageOption, COLORREF color, int seed,
               ProgressCallback progress, void* context);
// Streaks at the angle from the edges that the kernel finds above the threshold (1..255), with a
// chance (1..100) each, of length strength (1..100) percent of a fifth of D; in the wind colour
// or the colour where the edge starts, over the background colour or the picture. Progress
// (context, line, line count) after each line.
int WindBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits,
             int angle, int strength, int threshold, COLORREF windColor, int chance, bool ownWindColor,
             bool ownBackgroundColor, COLORREF backgroundColor, ConvolutionPreset edgeKernel, int seed,
             ProgressCallback progress, void* context);
// Cells of size percent of the width and height grown together from fixed seeds, each painted in
// its mean colour with black where it meets another. The destination starts as a copy of the
// source, which pixels that no cell reaches keep. Progress (context, owned pixels, pixel count)
// after each cell's circle.
int CellMosaicBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                   const BYTE* srcBits, int size, ProgressCallback progress, void* context);

// ---- Emboss, outlines, waves, streaks, drops and reflection --------------------------------------------

// Bump-map shading of an 8-bit grey source into an 8-bit destination (which gets the grey table)
// by a light at the azimuth and elevation (degrees); depth 1 or more. Progress (context, row + 1,
// height) after each inner row.
int EmbossLightBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                    const BYTE* srcBits, int azimuth, int elevation, int depth, ProgressCallback progress,
                    void* context);
// Pixels whose luma differs from the blurred grey (radius 1..100) by more than the threshold
// (1..255) are edges; edges and flat pixels keep their colour or take the colour given.
int ThresholdOutlineBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                         const BYTE* srcBits, int radius, int threshold, bool keepEdges, COLORREF edgeColor,
                         bool keepFlat, COLORREF flatColor, ProgressCallback progress, void* context);
// Radii waved by the angle around the centre (thousandths), shaded by the shading (0..100).
int RadialPetalsBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                     const BYTE* srcBits, int centreX, int centreY, int amplitude, int frequency, int shading,
                     bool horizontal, bool vertical, bool keepInside, COLORREF background, ProgressCallback progress,
                     void* context);
// The lines at the angle shifted along themselves by a sine of their number. Pixels no line
// reaches keep the destination's contents. Progress (context, line, height) after each line.
int LineWaveBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, int angle, int wavelength, int amplitude, bool keepOwn, COLORREF background,
                 ProgressCallback progress, void* context);
// density x 10 streaks of the colour at about the angle over the picture (blurred with a radius of
// 1 or more); the streaks draw from this thread's generator, which is not reseeded.
int StreakBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
               const BYTE* srcBits, int angle, int length, int intensity, int density, int angleSpread,
               int lengthSpread, int blurRadius, COLORREF color, ProgressCallback progress, void* context);
// Up to count water drops of size (1..1000) refracting the picture by strength (0..1000) and
// shaded at their rims; drops draw from this thread's generator. Strength 0 displaces nothing.
int DropsBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
              const BYTE* srcBits, int count, int, int size, int strength, int, int, int, ProgressCallback progress,
              void* context);
// The lowest rows (mirror height percent of the height, below half) replaced by the waved
// reflection of the rows above them; every row darkened.
int ReflectionBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                   const BYTE* srcBits, int mirrorHeight, int, int, int, int amplitude, int waveDivisor, int waveRate,
                   int darkening, ProgressCallback progress, void* context);

// ---- Unsharp mask and metallic strokes ------------------------------------------------------------------

// The source less amount (1..300) percent of its difference from the blur (radius 1..30) where
// that difference passes the threshold (0..255, scaled for 64 bits). 24 or 64 bits.
int UnsharpMaskBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                    const BYTE* srcBits, int amount, int radius, int threshold, ProgressCallback progress,
                    void* context);
// Runs of equal brightness along the lines at the angle painted from the colour at their ends to
// the picture in their middle (reversed: the other way round). Pixels that no run paints keep
// the destination's contents. Progress (context, line, height) after each line.
int MetallicStrokeBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                       const BYTE* srcBits, int angle, bool reverse, COLORREF color, ProgressCallback progress,
                       void* context);
