#pragma once
// TranscodeMedia: converts a time range of a video or sound file into "wmv", "wma", "mpeg" or
// "mpa" for disc players. The request is checked against the source's streams and length
// before anything is written; a QuickTime movie is first converted into an AVI file in a
// private scratch folder; the range is cut on a timeline and encoded while the callback hears
// the progress (and, for video, sees the latest frame).
//
// Threads: synchronous on the caller's thread (the wizard's build thread); the callback runs
// there.

#include "discs/media/TranscodeTypes.h"

#include <cstdint>

class TranscodeTimeline;

// 0 on success; -1 for a refused request, a failed encoding or a stop by the callback; the
// QuickTime conversion's own result when that fails. The temporary AVI file of a QuickTime
// movie is made in scratchFolder (a private folder the caller owns), or, without one, in a
// private folder of this call's own that is removed again.
int TranscodeMedia(const TranscodeRequest* request, void* context, TranscodeProgressProc progress,
                   const char* scratchFolder = nullptr);

bool IsTranscodeFormat(std::uint32_t tag);
// The text after the last dot of the name is "qt" or "mov", in any case.
bool IsQuickTimeFile(const char* path);
// Bit 1 video, bit 2 sound; 0 neither; -1 when the source cannot be opened.
int ProbeMediaStreams(const char* path);
// The source's length in milliseconds; 0 when it cannot be read.
std::uint32_t GetMediaDurationMs(const char* path);
// A new record of the format's defaults in *settings (freed with FreeTranscodeSettings); -1 for
// another tag.
int MakeDefaultSettings(std::uint32_t tag, void** settings);
void FreeTranscodeSettings(std::uint32_t tag, void* settings);

// The timeline a request gets (steps 6-8 of a transcode), visible for tests.
int BuildTranscodeTimeline(TranscodeTimeline& timeline, const char* source, std::uint32_t tag, int streams,
                           std::uint32_t start, std::uint32_t end, const void* settings);
