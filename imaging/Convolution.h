#pragma once
// Neighbourhood filters that most sharpening, blurring and edge effects rest on: the general
// convolution engine with an integer kernel of odd size, the Gaussian blur with an integer
// radius, the fixed 3 x 3 soften and sharpen filters, and the 33 built-in kernels (presets)
// with the one-line text form in which a kernel travels through settings documents.
//
// The engines (names ending in Bits) take a header and bits for the source and for a
// destination that their caller made with the same width, height and bit count; they never
// change the source, answer 1 when done and 0 when they refuse their input or the progress
// callback answers 0 (the destination is then partly written and is the caller's to drop).
// Rows are stored bottom-up and padded to 4 bytes; a 24-bit pixel is blue, green, red. A
// destination whose size or bit count differs from the source's is refused.
//
// Threads: any thread; nothing is shared between calls.

#include "imaging/Dib.h"

#include <cstddef>

// ---- Engines -----------------------------------------------------------------------------------

// Convolves a 24-bit source with size x size weights in row order; kernel row r weighs the
// stored row r - size/2 away, so the first row meets the lower neighbour row of a bottom-up
// picture. Pixels closer than size/2 to an edge take the window as copies of themselves. Each
// sum is divided (truncating toward zero) by the divisor when it is neither 0 nor 1, else by the
// kernel's sum when that is neither 0 nor 1; then the offset is added and the result clamped to
// 0..255. Refused: an even or non-positive size, a source narrower or lower than the kernel.
// Progress is (context, stored row, height) after each row.
int ConvolveBits(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                 const BYTE* srcBits, const int* kernel, int size, ProgressCallback progress, void* context,
                 int divisor, int offset);

// The taps 255 x e^(-i^2 / (2 sigma^2)), truncated, for i = -r .. r with
// r = ceiling(square root of (2 sigma^2 ln 255)): 2r + 1 ints from new[] (the caller deletes
// them) and r in *radius; null when sigma is not a positive finite number or memory is short.
int* BuildGaussianKernel(double sigma, int* radius);

// One record per sample: the length of the run of equal samples that starts there, and the value.
struct SampleRun {
    int length;
    int value;
};
// Reads count samples, one every step elements, into count records.
void BuildRunList8(SampleRun* runs, const BYTE* values, int count, int step);
void BuildRunList16(SampleRun* runs, const WORD* values, int count, int step);

constexpr int kGaussianMaxRadius = 1 << 24;

// Blurs with the Gaussian whose kernel radius is the given radius (sigma = radius / square root
// of (2 ln 255)): a vertical pass into the destination, then a horizontal pass over it, each
// output the kernel-weighted sum of edge-replicated samples divided (truncated) by the kernel's
// sum. Every byte of an 8-, 24- or 32-bit pixel is a channel, and every word of a 64-bit one.
// Radius 0 copies. Refused: a radius outside 0 .. kGaussianMaxRadius, another bit count. Progress is
// (context, column reached, 2 x width) during the first pass, (context, height + row,
// 2 x height) during the second.
int GaussianBlurBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                     BYTE* dstBits, int radius, ProgressCallback progress, void* context);

// The 3 x 3 soften (1 2 1 / 2 c 2 / 1 2 1, c = (100 - strength) / 2, divisor c + 12) and sharpen
// (-1 -2 -1 / -2 c -2 / -1 -2 -1, c = (140 - strength) / 2, divisor c - 12) filters with rounding,
// for 24-bit pictures (compression 0) and 64-bit ones (red, green and blue words; the fourth word
// is kept from the source). The outermost rows and columns are copied, and so is a picture of 3
// rows or fewer. Refused: a strength outside 0..100, another bit count. Progress is (context, y,
// height) before each inner row y.
int SoftenBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
               BYTE* dstBits, int strength, ProgressCallback progress, void* context);
int SharpenBits(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                BYTE* dstBits, int strength, ProgressCallback progress, void* context);

// ---- Presets and their text form -----------------------------------------------------------------

constexpr int kConvolutionPresetCount = 33;
constexpr int kConvolutionNameSize = 260;
constexpr int kConvolutionMaxSize = 7;
// The longest text FormatConvolutionPreset writes, with its terminator, fits this many bytes.
constexpr std::size_t kConvolutionTextSize = 1024;

struct ConvolutionPreset {
    char name[kConvolutionNameSize];                       // zero-terminated display name
    int kernel[kConvolutionMaxSize * kConvolutionMaxSize]; // size x size entries, row 0 first
    int size;                                              // odd, at most 7
    int scale;                                             // the divisor; 0 and 1: the kernel's sum
    int offset;                                            // added after the division
    int index;                                             // built-in preset number; not in the text
};

// Fills the whole record with built-in preset 0..32 (display name from the string table, or the
// preset's English name when the table lacks it) and answers 1; any other index answers 0 and
// leaves the record alone.
int GetConvolutionPreset(ConvolutionPreset* preset, int index);

// Writes "name,size,k0,...,scale,offset" (the size x size entries, decimal, single commas) into
// text, which holds capacity bytes (kConvolutionTextSize is always enough). Answers 0, writing
// nothing, when the record's size is above 7 or its name is not terminated within the field, or
// when the text would not fit.
int FormatConvolutionPreset(char* text, std::size_t capacity, ConvolutionPreset preset);

// Reads a text form into the record: fields split at commas (runs of commas count as one), the
// first field whole as the name, then the size, the size x size entries, scale and offset, each
// read as a decimal number after optional white space and sign (0 without digits). The index and
// the entries past size x size keep what they held. Answers 0, leaving the record unchanged, for
// a name of 260 bytes or more, a size other than 0, 1, 3, 5 or 7, or a text whose field count is
// not the one the size needs.
int ParseConvolutionPreset(const char* text, ConvolutionPreset* preset);

