#pragma once
// RIFF wave files of voice annotations: WaveFile reads the format and samples of a wave file
// (or of a wave kept among the program's data files) and writes new ones; ReadWavFormat
// answers the first 16 bytes of a file's format; ConvertWavToPcm turns a Microsoft or IMA
// ADPCM recording into a plain 16-bit PCM file.
//
// Every size read from a file is checked against what the file holds before it is used: a
// chunk that reaches past the end of its file, or a format shorter than it says, is refused.
//
// Threads: a WaveFile is used by one thread at a time; the free functions from any thread.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"

#include <cstdio>
#include <string>
#include <vector>

namespace audio {

// The format tags of the samples that voice notes hold.
enum : WORD {
    kWaveFormatPcm = 1,
    kWaveFormatMsAdpcm = 2,
    kWaveFormatImaAdpcm = 17,
};

#pragma pack(push, 2)
// The format record of a wave file's "fmt " chunk; cbSize further bytes follow it for
// formats other than PCM.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

enum : HRESULT {
    CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u),
};

// Results of ConvertWavToPcm.
enum : int {
    kConvertOk = 0,
    kConvertReadError = -1,
    kConvertBadHeader = -3,
    kConvertNoMemory = -4,
    kConvertEmptyData = -5,
    kConvertNotAdpcm = -6,
    kConvertNotPcm16 = -7,
};

class WaveFile {
public:
    enum : DWORD {
        kRead = 1,   // an existing file, or failing that a wave among the program's data
        kCreate = 2, // a new file (an existing one is replaced)
        kWrite = 4,  // written into an existing file
    };

    WaveFile() = default;
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;
    ~WaveFile();

    // Opens name in the mode; format is the format written in modes 2 and 4 (ignored when
    // reading). S_OK, E_FAIL, or E_OUTOFMEMORY; any failure leaves the wave closed.
    HRESULT Open(const std::string& name, const WAVEFORMATEX* format, DWORD mode);
    // Reading: copies up to size bytes of what remains of the samples; *read answers how many.
    HRESULT Read(BYTE* buffer, DWORD size, DWORD* read);
    // Writing: appends size bytes to the samples. E_NOTIMPL for a wave read from memory.
    HRESULT Write(DWORD size, const BYTE* data, DWORD* written);
    // Reading: back to the first sample.
    HRESULT ResetFile();
    // Writing: completes the sizes (and sets the "fact" value to 0); then closes.
    HRESULT Close();

    // The format read or written (18 + cbSize bytes); null before Open.
    const WAVEFORMATEX* GetFormat() const;
    // The bytes of samples: of the "data" chunk when reading, written so far when writing.
    DWORD GetSize() const { return dataSize_; }
    bool IsFromMemory() const { return fromMemory_; }

    // The folder of the program's data that a wave missing as a file is looked for in: its
    // sub-folder "WAVE", else "WAV", holds the waves by name. Process-wide; the program's
    // folder when not set.
    static void SetDataFolder(const std::string& folder);

private:
    HRESULT OpenForReading(const std::string& name);
    HRESULT ReadHeader();
    HRESULT ReadFormat(long long start, long long size);
    HRESULT OpenForWriting(const std::string& name, const WAVEFORMATEX* format, DWORD mode);
    HRESULT CloseWriting();
    bool FindChunk(const char* id, long long from, long long end, long long* start, long long* size);

    std::vector<BYTE> format_;
    std::FILE* file_ = nullptr;
    std::string memory_; // the bytes of a wave read from the program's data
    DWORD mode_ = 0;
    bool fromMemory_ = false;
    long long length_ = 0;    // of the file or memory
    long long riffEnd_ = 0;   // the end of the RIFF chunk's contents
    long long dataStart_ = 0; // the first sample
    DWORD dataSize_ = 0;
    DWORD remaining_ = 0;     // reading: what Read can still answer
};

// Reads the first 16 bytes of a wave file's format into format16: 0, -1 when the file cannot
// be opened or read, -3 when it does not begin with a RIFF "WAVE" form and its "fmt " chunk.
int ReadWavFormat(const std::string& path, BYTE* format16);

// Writes the samples of a Microsoft (tag 2) or IMA (tag 17) ADPCM wave file, mono or stereo,
// as a 16-bit PCM wave file (a 44-byte header); one of the kConvert codes. On failure no target
// is left behind.
int ConvertWavToPcm(const std::string& source, const std::string& target);

// Writes the samples of a 16-bit PCM wave file, mono or stereo, as an IMA ADPCM (tag 17) wave
// file of 4 bits a sample, with a "fact" chunk of its frames; one of the kConvert codes
// (kConvertNotPcm16 for another format). The target is replaced only when it is complete: on
// failure whatever it held before stays.
int ConvertWavToImaAdpcm(const std::string& source, const std::string& target);

// The samples of a wave file as 16-bit PCM in memory, for playing: the data of 8- and 16-bit
// PCM files as they are (format and bytes), ADPCM decoded block by block. False when the file
// cannot be read or holds another format.
bool ReadWaveAsPcm(const std::string& path, WAVEFORMATEX* format, std::vector<BYTE>* samples);

} // namespace audio
