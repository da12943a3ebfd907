#pragma once
// The sample arithmetic of the audio annotation editor, kept apart from its window so that every
// rule can be checked on plain byte vectors: the sixteen recording formats and their labels, the
// checks that decide whether a recording may join the loaded sound, the ways a recording joins it
// (append, insert, mix, overwrite), the part a save keeps or removes, the marker commands' checks,
// the position text and the names of the editor's files.
//
// Samples are the bytes of a PCM "data" chunk: 8-bit samples unsigned, 16-bit little-endian signed.
//
// Threads: any; nothing here keeps state.

#include "platform/audio/WaveFile.h"
#include "platform/base/Types.h"

#include <string>
#include <vector>

namespace audioedit {

// The messages the editor shows for the rules below.
enum : UINT {
    IDS_LOADED_DEEP_FORMAT = 1278,    // the loaded sound has 24 or 32 bits
    IDS_LOADED_16_RECORDING_8 = 1279, // the loaded sound has 16 bits, the recording 8
    IDS_LOADED_8_RECORDING_16 = 1280, // the loaded sound has 8 bits, the recording 16
    IDS_RATE_OR_CHANNELS_DIFFER = 1281,
    IDS_USE_APPEND_AT_END = 1290,
    IDS_KEEP_SAME_MARKERS = 1291,
    IDS_KEEP_TOO_LITTLE_LEFT = 1292,
    IDS_REMOVE_SAME_MARKERS = 1293,
    IDS_REMOVE_WHOLE_FILE = 1294,
    IDS_REMOVE_TOO_LITTLE_LEFT = 1295,
};

constexpr int kFormatCount = 16;
// The sliders' steps.
constexpr int kSteps = 50;
// A marker command never leaves less than this many bytes.
constexpr DWORD kLeastRemainder = 256;

// The PCM format of a recording format code (0 to 15).
audio::WAVEFORMATEX RecordingFormat(int code);
// "22050 Hz, 16-bit Stereo".
std::string FormatLabel(const audio::WAVEFORMATEX& format);
// The code whose format has the rate, bits and channels of the format; -1 for none.
int RecordingFormatCode(const audio::WAVEFORMATEX& format);

// The bytes of sound one slider step stands for.
inline DWORD StepBytes(DWORD bufferSize)
{
    return static_cast<DWORD>((static_cast<unsigned long long>(bufferSize) + 1) / kSteps);
}

// Before a recording joins the loaded sound: 0 when it may, else the message to show.
UINT CheckRecordingFormat(const audio::WAVEFORMATEX& loaded, const audio::WAVEFORMATEX& recording);

// The recording after the loaded samples; false, changing nothing, when one has 8 and the other
// 16 bits.
bool AppendRecording(std::vector<BYTE>* loaded, WORD loadedBits, const std::vector<BYTE>& recording,
                     WORD recordingBits);

// Where an insert goes: the marker's offset raised to the next even number, no further than the
// loaded length.
DWORD InsertOffset(DWORD markerOffset, std::size_t loadedSize);
// The recording placed at offset; false, changing nothing, when the offset is at or past the end
// (the recording belongs after it: Append).
bool InsertRecording(std::vector<BYTE>* loaded, const std::vector<BYTE>& recording, DWORD offset);

// The region a mix or an overwrite changes, from two marker offsets (or the whole sound).
struct Region {
    DWORD start = 0;
    DWORD length = 0;
};
Region MixRegion(bool useMarkers, DWORD startOffset, DWORD endOffset, std::size_t loadedSize,
                 std::size_t recordingSize);
// Mixes (8-bit: the halves summed; 16-bit: the sum held to the sample range) or overwrites the
// region with the recording's first samples. The loaded length never changes; nothing changes
// when the two differ in bits.
void MixRecording(std::vector<BYTE>* loaded, WORD loadedBits, const std::vector<BYTE>& recording, WORD recordingBits,
                  Region region, bool mix);

// The part a save writes: from start to end, or with remove everything but it.
struct Part {
    DWORD start = 0;
    DWORD end = 0;
};
Part SavedPart(long long start, long long end, DWORD size);
std::vector<BYTE> TakePart(const std::vector<BYTE>& samples, Part part, bool remove);

// The marker commands' checks: 0 when the command may go on, else the message to show.
UINT CheckKeepMarked(int startStep, int endStep, DWORD step, DWORD size);
UINT CheckRemoveMarked(int startStep, int endStep, DWORD step, DWORD size);

// "00:01.5 / 00:03.0": the current and the total time in seconds.
std::string PositionText(double current, double total);

// The file a recording goes to when there is no working file yet. With a picture: the picture's
// name with ".wav" in the working file's folder, or in the editor's own folder when there is no
// working file. Without one: "Image.wav" after the working file's extension, in the editor's own
// folder (never the current folder).
std::string WorkingName(const std::string& pictureFileName, const std::string& workingFile,
                        const std::string& ownFolder);
// The picture's companion annotation: its name with the extension ".wav", in its folder.
std::string CompanionPath(const std::string& pictureFolder, const std::string& pictureFileName);

// The folders the open and the save dialogs last used, kept while the program runs.
struct AudioFolders {
    std::string open;
    std::string save;
};
AudioFolders& RememberedFolders();
// Where the open dialog starts: the remembered folder, unless it is empty or lies in the
// temporary folder (where only the editor's own copies are), then the picture's folder.
std::string OpenStartFolder(const std::string& remembered, const std::string& pictureFolder,
                            const std::string& tempFolder);

} // namespace audioedit
