#pragma once
// QuickTime movies ("qt", "mov") converted into an AVI file that the encoders read: video
// frames compressed with the first compressor of the list that is available, sound as PCM of
// the source's width (8-bit sources stay 8-bit). The same reading answers which streams a
// movie has and how long it is.
//
// Threads: synchronous on the caller's thread; the callback runs there.

#include "discs/media/TranscodeTypes.h"

#include <cstdint>

// Bit 1 video, bit 2 sound; -1 when the movie cannot be opened.
int ProbeQuickTimeStreams(const char* path);
// Milliseconds, rounded; 0 when the movie cannot be opened.
std::uint32_t GetQuickTimeDurationMs(const char* path);
// Writes the AVI file; 0 when converted, -1 on failure or when the callback stopped it (the
// caller deletes the partly made file). The callback counts sound samples, then frames.
int ConvertQuickTimeToAvi(const char* moviePath, const char* aviPath, void* context, TranscodeProgressProc progress);
