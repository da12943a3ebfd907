#pragma once
// The lossless JPEG transforms of the jpegtran table (quarter turns, half turn, mirrors,
// transpose, transverse) from one file to another, without decoding the pixels: the
// "JPEGTrans" export of the standard picture plug-in, which the rotate commands and the batch
// rotate tool call.
//
// The result shows the picture as this plug-in's decoder shows it, transformed: with the
// "ExifRotate" switch on, a picture whose orientation tag is not 1 is first brought upright
// (code 0 does only that) and the tag of the result then says 1. Every marker of the source
// (EXIF, ICC profile, comments) is copied. A side that does not fill whole MCU blocks is kept
// exactly when the transform allows it; otherwise the partial blocks at that edge, which no
// lossless transform can move, are trimmed (at most 15 rows or columns).
//
// The target is written to a temporary file in its folder and renamed only when complete; the
// source is never changed.
//
// Threads: any thread; the progress callback is called on the caller's thread.

#include "plugins/interface/LumvexPlugIn.h"

#include <cstdint>

namespace qorstd {

// The size of the caller's error-text buffer is not passed: a text is at most this many bytes,
// its zero included.
constexpr int kJpegTransErrorTextSize = 128;

// 1 on success; 0 on failure with a text in errorText (when not null). progress (may be null)
// gets (context, units done, units in all); answering 0 stops the transform, which then fails.
int32_t TransformJpegFile(const char* source, const char* target, int32_t code, IdpProgressCallback progress,
                          void* context, char* errorText);

} // namespace qorstd
