#pragma once
// Encode: renders a transcode's timeline into the target file of a format tag. "wmv" and
// "wma" are ASF files (WMV2 video, WMA2 sound) configured by a Windows Media profile; "mpeg"
// is an MPEG program stream (MPEG-2 video, MPEG audio layer II) and "mpa" layer II sound. The
// two video formats hand each frame to the progress callback.
//
// Threads: synchronous on the caller's thread; the callback runs there.

#include "discs/media/TranscodeTypes.h"
#include "discs/media/WindowsMediaProfiles.h"
#include "platform/transcode/Transcode.h"

#include <string>
#include <utility>
#include <vector>

class TranscodeTimeline;

bool IsTranscodeFormat(std::uint32_t tag);

// 0 when the file was written to its end; -1 when a path is null, the tag unknown, the
// encoding failed or the callback stopped it.
int Encode(const TranscodeTimeline& timeline, const char* targetPath, std::uint32_t tag, const void* settings,
           void* context, TranscodeProgressProc progress);

// The header attributes as the file's metadata tags; nodes of unknown numbers or types, and
// empty values, are skipped.
std::vector<std::pair<std::string, std::string>> MediaAttributeTags(const MediaAttribute* list);

// The file's streams as one profile and the settings choose them (visible for tests).
transcode::EncodeJob WmvJob(const WmvSettings* settings, const transcode::VideoGroup& group);
transcode::EncodeJob WmaJob(const WmaSettings* settings);
transcode::EncodeJob MpegJob(const MpegSettings* settings);
transcode::EncodeJob MpaJob(const MpaSettings* settings);
