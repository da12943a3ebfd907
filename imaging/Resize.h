#pragma once
// The filtered resize engine: a separable resampler in 16.16 fixed point with seven
// reconstruction filters. Each output sample is a weighted sum of source samples whose weights
// come from the filter, spread out by the reduction factor when the picture shrinks, and
// normalised to one. Neighbourhoods whose contributors are all the same sample are copied
// unchanged, so flat areas keep their exact values under filters with negative lobes.
//
// The engine produces each source row's horizontal result once and keeps only the few that the
// next destination row needs, then combines them vertically: the same arithmetic, sample for
// sample, as resampling one destination column at a time. Where a reduction's weights fit 16
// bits, 8-bit colour samples are multiplied and added two contributors at a time (SSE2), with
// the same integer sums.
//
// Threads: any thread; nothing is shared between calls.

#include "imaging/Dib.h"

#include <vector>

// Filter types, in the order the resize dialogs list them.
enum : int {
    kFilterBox = 0,
    kFilterTriangle = 1,
    kFilterBicubic = 2,
    kFilterBell = 3,
    kFilterBSpline = 4,
    kFilterLanczos3 = 5,
    kFilterMitchell = 6,
};

using ReconstructionFilter = double (*)(double x);

double BoxFilter(double x);
double TriangleFilter(double x);
double BicubicFilter(double x);
double BellFilter(double x);
double BSplineFilter(double x);
double Lanczos3Filter(double x);
double MitchellFilter(double x);

// The filter of a type and its support radius; false for a type outside 0 .. 6.
bool GetReconstructionFilter(int type, ReconstructionFilter* filter, double* support);

struct Contribution {
    int index;  // source row or column, always inside the picture
    int weight; // 16.16
};

struct ContributionList {
    std::vector<Contribution> items;
};

// The contributors of destination index i along an axis of sourceLength samples, scale being
// destination length / source length. 0 when done, -1 when memory is short.
int ComputeContributions(ContributionList* list, double scale, double support, int index, int sourceLength,
                         ReconstructionFilter filter);

// Resamples the source into the destination, which already has its final size and depth.
// Handled pairs: 1-, 4- and 8-bit sources through their colour table, 5-5-5 and 24-bit sources
// into 24 bits; 64-bit into 64-bit; with the grey flag, 1-, 4- and 8-bit sources through the
// green byte of their table into 8 bits, and 16-bit grey into 16-bit grey. Progress is (context, percent, 100) once per
// change of percentage; answering 0 stops. 1 when done; 0 for an unhandled pair, a cancel or short memory; -1 when a
// row's contributor list cannot be made.
int FilteredResizeDib(const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits, int grey,
                      const BITMAPINFOHEADER* destinationHeader, BYTE* destinationBits, ReconstructionFilter filter,
                      double support, ProgressCallback progress, void* context);
