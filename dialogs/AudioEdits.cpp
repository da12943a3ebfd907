#include "dialogs/AudioEdits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace audioedit {
namespace {

constexpr DWORD kRates[4] = {8000, 11025, 22050, 44100};

bool IsEightSixteenMismatch(WORD a, WORD b)
{
    return (a == 8 && b == 16) || (a == 16 && b == 8);
}

DWORD RaiseToEven(DWORD value)
{
    return value + (value & 1);
}

std::int16_t Sample16(const BYTE* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

void PutSample16(BYTE* p, int value)
{
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(value, -32768, 32767)));
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

std::string TimeText(double t)
{
    const auto whole = static_cast<long long>(std::trunc(t));
    const int tenths = std::min(9, static_cast<int>(std::trunc((t - std::trunc(t) + 0.05) * 10)));
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%d", whole / 60, whole % 60, tenths);
    return text;
}

std::string::size_type LastDot(const std::string& name)
{
    return name.rfind('.');
}

} // namespace

audio::WAVEFORMATEX RecordingFormat(int code)
{
    audio::WAVEFORMATEX format{};
    format.wFormatTag = audio::kWaveFormatPcm;
    format.nSamplesPerSec = kRates[(code / 4) & 3];
    format.wBitsPerSample = code % 4 == 1 || code % 4 == 3 ? 16 : 8;
    format.nChannels = code % 4 >= 2 ? 2 : 1;
    format.nBlockAlign = static_cast<WORD>(format.wBitsPerSample / 8 * format.nChannels);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    return format;
}

std::string FormatLabel(const audio::WAVEFORMATEX& format)
{
    char text[64];
    std::snprintf(text, sizeof text, "%u Hz, %u-bit %s", static_cast<unsigned>(format.nSamplesPerSec),
                  static_cast<unsigned>(format.wBitsPerSample), format.nChannels == 1 ? "Mono" : "Stereo");
    return text;
}

int RecordingFormatCode(const audio::WAVEFORMATEX& format)
{
    for (int code = 0; code < kFormatCount; ++code) {
        const audio::WAVEFORMATEX candidate = RecordingFormat(code);
        if (candidate.nSamplesPerSec == format.nSamplesPerSec && candidate.nChannels == format.nChannels &&
            candidate.wBitsPerSample == format.wBitsPerSample)
            return code;
    }
    return -1;
}

UINT CheckRecordingFormat(const audio::WAVEFORMATEX& loaded, const audio::WAVEFORMATEX& recording)
{
    if (loaded.wBitsPerSample == 8 && recording.wBitsPerSample == 16)
        return IDS_LOADED_8_RECORDING_16;
    if (loaded.wBitsPerSample == 16 && recording.wBitsPerSample == 8)
        return IDS_LOADED_16_RECORDING_8;
    if (loaded.wBitsPerSample == 24 || loaded.wBitsPerSample == 32)
        return IDS_LOADED_DEEP_FORMAT;
    if (loaded.nSamplesPerSec != recording.nSamplesPerSec || loaded.nChannels != recording.nChannels)
        return IDS_RATE_OR_CHANNELS_DIFFER;
    return 0;
}

bool AppendRecording(std::vector<BYTE>* loaded, WORD loadedBits, const std::vector<BYTE>& recording, WORD recordingBits)
{
    if (IsEightSixteenMismatch(loadedBits, recordingBits))
        return false;
    loaded->insert(loaded->end(), recording.begin(), recording.end());
    return true;
}

DWORD InsertOffset(DWORD markerOffset, std::size_t loadedSize)
{
    return static_cast<DWORD>(std::min<std::size_t>(RaiseToEven(markerOffset), loadedSize));
}

bool InsertRecording(std::vector<BYTE>* loaded, const std::vector<BYTE>& recording, DWORD offset)
{
    if (offset >= loaded->size())
        return false;
    loaded->insert(loaded->begin() + offset, recording.begin(), recording.end());
    return true;
}

Region MixRegion(bool useMarkers, DWORD startOffset, DWORD endOffset, std::size_t loadedSize, std::size_t recordingSize)
{
    std::size_t start = 0;
    std::size_t end = loadedSize;
    if (useMarkers) {
        start = std::min<std::size_t>(startOffset, loadedSize);
        end = std::min<std::size_t>(endOffset, loadedSize);
        if (start > end)
            std::swap(start, end);
    }
    start = std::min<std::size_t>(start + (start & 1), end);
    return Region{static_cast<DWORD>(start), static_cast<DWORD>(std::min(end - start, recordingSize))};
}

void MixRecording(std::vector<BYTE>* loaded, WORD loadedBits, const std::vector<BYTE>& recording, WORD recordingBits,
                  Region region, bool mix)
{
    if (IsEightSixteenMismatch(loadedBits, recordingBits))
        return;
    // The region was cut to both lengths; it is cut again so that a caller's own region stays
    // inside the samples.
    const std::size_t start = std::min<std::size_t>(region.start, loaded->size());
    const std::size_t length =
        std::min({static_cast<std::size_t>(region.length), loaded->size() - start, recording.size()});
    BYTE* out = loaded->data() + start;
    if (loadedBits == 16) {
        for (std::size_t i = 0; i + 1 < length; i += 2)
            PutSample16(out + i, mix ? Sample16(out + i) + Sample16(&recording[i]) : Sample16(&recording[i]));
        return;
    }
    for (std::size_t i = 0; i < length; ++i)
        out[i] = mix ? static_cast<BYTE>(out[i] / 2 + recording[i] / 2) : recording[i];
}

Part SavedPart(long long start, long long end, DWORD size)
{
    if (start & 1)
        ++start;
    if ((end - start) & 1)
        ++end;
    if (end <= 0 || end > size)
        end = size;
    if (start < 0 || start > size)
        start = 0;
    if (start > end)
        std::swap(start, end);
    return Part{static_cast<DWORD>(start), static_cast<DWORD>(end)};
}

std::vector<BYTE> TakePart(const std::vector<BYTE>& samples, Part part, bool remove)
{
    const std::size_t start = std::min<std::size_t>(part.start, samples.size());
    const std::size_t end = std::clamp<std::size_t>(part.end, start, samples.size());
    if (!remove)
        return std::vector<BYTE>(samples.begin() + start, samples.begin() + end);
    std::vector<BYTE> rest(samples.begin(), samples.begin() + start);
    rest.insert(rest.end(), samples.begin() + end, samples.end());
    return rest;
}

UINT CheckKeepMarked(int startStep, int endStep, DWORD step, DWORD size)
{
    const long long start = static_cast<long long>(startStep) * step;
    const long long end = static_cast<long long>(endStep) * step;
    if (start == end)
        return IDS_KEEP_SAME_MARKERS;
    if (static_cast<long long>(size) - std::llabs(end - start) < kLeastRemainder)
        return IDS_KEEP_TOO_LITTLE_LEFT;
    return 0;
}

UINT CheckRemoveMarked(int startStep, int endStep, DWORD step, DWORD size)
{
    const long long start = static_cast<long long>(startStep) * step;
    const long long end = static_cast<long long>(endStep) * step;
    if (start == end)
        return IDS_REMOVE_SAME_MARKERS;
    if (startStep == 0 && endStep > kSteps - 2)
        return IDS_REMOVE_WHOLE_FILE;
    if (static_cast<long long>(size) - std::llabs(end - start) < kLeastRemainder)
        return IDS_REMOVE_TOO_LITTLE_LEFT;
    return 0;
}

std::string PositionText(double current, double total)
{
    if (total - current < 0.1)
        current = total;
    return TimeText(current) + " / " + TimeText(total);
}

std::string WorkingName(const std::string& pictureFileName, const std::string& workingFile,
                        const std::string& ownFolder)
{
    if (pictureFileName.empty()) {
        const auto dot = LastDot(workingFile);
        const std::string before = dot == std::string::npos ? std::string() : workingFile.substr(dot + 1);
        // What follows the dot could hold a '/' of a folder name with a dot in it; only a plain
        // name may land in the editor's folder.
        return ownFolder + "/" + (before.find('/') == std::string::npos ? before : std::string()) + "Image.wav";
    }
    const auto dot = LastDot(pictureFileName);
    const std::string name =
        dot == std::string::npos ? pictureFileName + ".wav" : pictureFileName.substr(0, dot + 1) + "wav";
    const auto slash = workingFile.rfind('/');
    const std::string folder = slash == std::string::npos ? ownFolder : workingFile.substr(0, slash);
    return folder + "/" + name;
}

std::string CompanionPath(const std::string& pictureFolder, const std::string& pictureFileName)
{
    const auto dot = LastDot(pictureFileName);
    const std::string name =
        dot == std::string::npos ? pictureFileName + ".wav" : pictureFileName.substr(0, dot) + ".wav";
    return pictureFolder + "/" + name;
}

AudioFolders& RememberedFolders()
{
    static AudioFolders folders;
    return folders;
}

std::string OpenStartFolder(const std::string& remembered, const std::string& pictureFolder,
                            const std::string& tempFolder)
{
    std::string temp = tempFolder;
    while (temp.size() > 1 && temp.back() == '/')
        temp.pop_back();
    const bool inTemp = !temp.empty() && (remembered == temp || remembered.rfind(temp + "/", 0) == 0);
    return remembered.empty() || inTemp ? pictureFolder : remembered;
}

} // namespace audioedit
