#include "platform/audio/WaveFile.h"

#include "platform/audio/Adpcm.h"
#include "platform/files/AtomicFile.h"
#include "platform/modules/Module.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace audio {
namespace {

constexpr DWORD kFactUnknown = 0xFFFFFFFFu;
constexpr long long kChunkHeader = 8;

DWORD Le32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

WORD Le16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | p[1] << 8);
}

void PutLe32(BYTE* p, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(value >> (8 * i));
}

void PutLe16(BYTE* p, WORD value)
{
    p[0] = static_cast<BYTE>(value);
    p[1] = static_cast<BYTE>(value >> 8);
}

bool ReadAt(std::FILE* file, long long offset, void* buffer, std::size_t size)
{
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(buffer, 1, size, file) == size;
}

bool WriteAt(std::FILE* file, long long offset, const void* buffer, std::size_t size)
{
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && std::fwrite(buffer, 1, size, file) == size;
}

long long FileLength(std::FILE* file)
{
    struct stat facts {};
    return fstat(fileno(file), &facts) == 0 && S_ISREG(facts.st_mode) ? static_cast<long long>(facts.st_size) : -1;
}

std::mutex& DataFolderLock()
{
    static std::mutex lock;
    return lock;
}

std::string& DataFolderSetting()
{
    static std::string folder;
    return folder;
}

std::string DataFolder()
{
    std::lock_guard<std::mutex> hold(DataFolderLock());
    return DataFolderSetting().empty() ? modules::ProgramFolder() : DataFolderSetting();
}

// A wave among the program's data is named by a plain name, never a path out of its folder.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// ---- The ADPCM codings' layout, shared by the converter and the reader for playing

struct AdpcmLayout {
    WORD tag = 0;
    WORD channels = 0;
    WORD blockAlign = 0;
    WORD samplesPerBlock = 0;
};

// Mono or stereo, four bits a code, a block long enough for its header (a block align of 0
// would never advance through the data), and between one sample a block and what a block can
// hold (the header's samples and two codes a byte), so that a small file cannot claim an
// output many thousand times its size.
bool IsUsableLayout(const AdpcmLayout& layout, WORD bitsPerSample)
{
    if ((layout.channels != 1 && layout.channels != 2) || bitsPerSample != 4 || layout.samplesPerBlock == 0)
        return false;
    const bool ms = layout.tag == kWaveFormatMsAdpcm;
    const std::size_t header = ms ? MsAdpcmHeaderBytes(layout.channels) : ImaAdpcmHeaderBytes(layout.channels);
    if (layout.blockAlign < header)
        return false;
    const std::size_t capacity = (ms ? 2 : 1) + (layout.blockAlign - header) * 2 / layout.channels;
    return layout.samplesPerBlock <= capacity;
}

// Decodes the data block by block: read(buffer, size) answers false on a short read; each
// whole output block (samples per block x channels samples) goes to write. A final block
// shorter than the block align still gives a whole output block. One of the kConvert codes.
template <class Read, class Write>
int DecodeAdpcmData(const AdpcmLayout& layout, DWORD dataSize, Read read, Write write)
{
    std::vector<BYTE> block;
    std::vector<std::int16_t> samples;
    try {
        block.resize(layout.blockAlign);
        samples.resize(static_cast<std::size_t>(layout.samplesPerBlock) * layout.channels);
    } catch (const std::bad_alloc&) {
        return kConvertNoMemory;
    }
    for (DWORD remaining = dataSize; remaining > 0;) {
        const DWORD size = std::min<DWORD>(layout.blockAlign, remaining);
        if (!read(block.data(), size))
            return kConvertReadError;
        std::fill(block.begin() + size, block.end(), BYTE{0});
        std::fill(samples.begin(), samples.end(), std::int16_t{0});
        const long decoded =
            layout.tag == kWaveFormatMsAdpcm
                ? DecodeMsAdpcmBlock(block.data(), block.size(), layout.channels, samples.data(), samples.size())
                : DecodeImaAdpcmBlock(block.data(), block.size(), layout.channels, samples.data(), samples.size());
        if (decoded < 0)
            return kConvertBadHeader;
        if (!write(samples))
            return kConvertReadError;
        remaining -= size;
    }
    return kConvertOk;
}

// The 44-byte header of a 16-bit PCM file; the sizes are corrected once the samples are in.
void MakePcmHeader(BYTE* header, WORD channels, DWORD samplesPerSec, DWORD riffSize, DWORD dataSize)
{
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, riffSize);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, kWaveFormatPcm);
    PutLe16(header + 22, channels);
    PutLe32(header + 24, samplesPerSec);
    PutLe32(header + 28, samplesPerSec * channels * 2);
    PutLe16(header + 32, static_cast<WORD>(channels * 2));
    PutLe16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, dataSize);
}

bool WriteSamples(std::FILE* file, const std::vector<std::int16_t>& samples)
{
    std::vector<BYTE> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        PutLe16(&bytes[2 * i], static_cast<WORD>(samples[i]));
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

struct SourceHeader {
    AdpcmLayout layout;
    DWORD samplesPerSec = 0;
    long long dataStart = 0;
    DWORD dataSize = 0;
};

// Reads the source's format and finds its samples; one of the kConvert codes.
int ReadAdpcmHeader(std::FILE* source, long long length, SourceHeader* out)
{
    BYTE head[22];
    if (std::fread(head, 1, 20, source) != 20)
        return kConvertReadError;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVEfmt ", 8) != 0)
        return kConvertBadHeader;
    if (std::fread(head + 20, 1, 2, source) != 2)
        return kConvertReadError;
    const WORD tag = Le16(head + 20);
    if (tag != kWaveFormatMsAdpcm && tag != kWaveFormatImaAdpcm)
        return kConvertNotAdpcm;
    // Microsoft ADPCM: the format record, samples per block, the coefficient count and seven
    // coefficient pairs; IMA ADPCM: the format record and samples per block.
    const long long formatSize = Le32(head + 16);
    const std::size_t wanted = tag == kWaveFormatMsAdpcm ? 50 : 20;
    if (formatSize < static_cast<long long>(wanted) || 20 + formatSize > length)
        return kConvertBadHeader;
    BYTE format[50];
    if (!ReadAt(source, 20, format, wanted))
        return kConvertReadError;
    out->layout.tag = tag;
    out->layout.channels = Le16(format + 2);
    out->samplesPerSec = Le32(format + 4);
    out->layout.blockAlign = Le16(format + 12);
    out->layout.samplesPerBlock = Le16(format + 18);
    if (!IsUsableLayout(out->layout, Le16(format + 14)) || (tag == kWaveFormatMsAdpcm && Le16(format + 20) != 7))
        return kConvertBadHeader;
    // The samples follow in the "data" chunk; "fact" and any other chunk before it are passed.
    for (long long at = 20 + formatSize + (formatSize & 1);;) {
        BYTE chunk[8];
        if (at + kChunkHeader > length)
            return kConvertBadHeader;
        if (!ReadAt(source, at, chunk, sizeof chunk))
            return kConvertReadError;
        const DWORD size = Le32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (static_cast<std::int32_t>(size) <= 0)
                return kConvertEmptyData;
            if (at + kChunkHeader + size > length)
                return kConvertBadHeader;
            out->dataStart = at + kChunkHeader;
            out->dataSize = size;
            return kConvertOk;
        }
        at += kChunkHeader + size + (size & 1);
    }
}

int Convert(std::FILE* source, long long length, std::FILE* target)
{
    SourceHeader header;
    int result = ReadAdpcmHeader(source, length, &header);
    if (result != kConvertOk)
        return result;
    BYTE pcm[44];
    MakePcmHeader(pcm, header.layout.channels, header.samplesPerSec, 32, header.dataSize);
    if (std::fwrite(pcm, 1, sizeof pcm, target) != sizeof pcm || std::fseek(source, static_cast<long>(header.dataStart), SEEK_SET) != 0)
        return kConvertReadError;
    unsigned long long written = 0;
    result = DecodeAdpcmData(
        header.layout, header.dataSize,
        [&](BYTE* block, DWORD size) { return std::fread(block, 1, size, source) == size; },
        [&](const std::vector<std::int16_t>& samples) {
            written += samples.size() * 2;
            return written <= 0xFFFFFFFFu - sizeof pcm && WriteSamples(target, samples);
        });
    if (result != kConvertOk)
        return result;
    BYTE size[4];
    PutLe32(size, static_cast<DWORD>(written));
    if (!WriteAt(target, 40, size, 4))
        return kConvertReadError;
    PutLe32(size, static_cast<DWORD>(written + sizeof pcm - 8));
    return WriteAt(target, 4, size, 4) ? kConvertOk : kConvertReadError;
}

} // namespace

// ---- WaveFile

WaveFile::~WaveFile()
{
    Close();
}

void WaveFile::SetDataFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(DataFolderLock());
    DataFolderSetting() = folder;
}

const WAVEFORMATEX* WaveFile::GetFormat() const
{
    return format_.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(format_.data());
}

HRESULT WaveFile::Open(const std::string& name, const WAVEFORMATEX* format, DWORD mode)
{
    Close();
    format_.clear();
    HRESULT result = E_INVALIDARG;
    if (mode == kRead)
        result = OpenForReading(name);
    else if ((mode == kCreate || mode == kWrite) && format)
        result = OpenForWriting(name, format, mode);
    if (result != S_OK) {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
        memory_.clear();
        format_.clear();
        mode_ = 0;
    }
    return result;
}

HRESULT WaveFile::OpenForReading(const std::string& name)
{
    mode_ = kRead;
    fromMemory_ = false;
    file_ = std::fopen(name.c_str(), "rb");
    if (file_) {
        length_ = FileLength(file_);
    } else {
        const std::string folder = DataFolder();
        if (!IsPlainName(name) || folder.empty() ||
            (files::ReadWholeFile(folder + "/WAVE/" + name, &memory_) != ERROR_SUCCESS &&
             files::ReadWholeFile(folder + "/WAV/" + name, &memory_) != ERROR_SUCCESS) ||
            memory_.empty())
            return E_FAIL;
        file_ = fmemopen(memory_.data(), memory_.size(), "rb");
        if (!file_)
            return E_OUTOFMEMORY;
        fromMemory_ = true;
        length_ = static_cast<long long>(memory_.size());
    }
    return ReadHeader();
}

HRESULT WaveFile::ReadHeader()
{
    BYTE riff[12];
    if (length_ < static_cast<long long>(sizeof riff) || !ReadAt(file_, 0, riff, sizeof riff) ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return E_FAIL;
    riffEnd_ = kChunkHeader + Le32(riff + 4);
    if (riffEnd_ > length_)
        return E_FAIL;
    long long start = 0;
    long long size = 0;
    if (!FindChunk("fmt ", 12, riffEnd_, &start, &size) || size < 16)
        return E_FAIL;
    const HRESULT result = ReadFormat(start, size);
    return result == S_OK ? ResetFile() : result;
}

HRESULT WaveFile::ReadFormat(long long start, long long size)
{
    BYTE record[18] = {};
    if (!ReadAt(file_, start, record, 16))
        return E_FAIL;
    // A format other than PCM carries its extra bytes' count, and those bytes, inside the
    // chunk; a 16-byte chunk has none.
    WORD extra = 0;
    if (Le16(record) != kWaveFormatPcm && size >= 18) {
        if (!ReadAt(file_, start + 16, record + 16, 2))
            return E_FAIL;
        extra = Le16(record + 16);
        if (18 + static_cast<long long>(extra) > size)
            return E_FAIL;
    }
    try {
        format_.assign(18 + static_cast<std::size_t>(extra), 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(format_.data(), record, 16);
    PutLe16(format_.data() + 16, extra);
    if (extra > 0 && !ReadAt(file_, start + 18, format_.data() + 18, extra))
        return E_FAIL;
    return S_OK;
}

bool WaveFile::FindChunk(const char* id, long long from, long long end, long long* start, long long* size)
{
    for (long long at = from; at + kChunkHeader <= end;) {
        BYTE chunk[8];
        if (!ReadAt(file_, at, chunk, sizeof chunk))
            return false;
        const long long length = Le32(chunk + 4);
        if (at + kChunkHeader + length > end)
            return false;
        if (std::memcmp(chunk, id, 4) == 0) {
            *start = at + kChunkHeader;
            *size = length;
            return true;
        }
        at += kChunkHeader + length + (length & 1);
    }
    return false;
}

HRESULT WaveFile::ResetFile()
{
    if (!file_)
        return CO_E_NOTINITIALIZED;
    if (mode_ != kRead)
        return S_OK;
    long long start = 0;
    long long size = 0;
    if (!FindChunk("data", 12, riffEnd_, &start, &size) || std::fseek(file_, static_cast<long>(start), SEEK_SET) != 0)
        return E_FAIL;
    dataStart_ = start;
    dataSize_ = static_cast<DWORD>(size);
    remaining_ = dataSize_;
    return S_OK;
}

HRESULT WaveFile::Read(BYTE* buffer, DWORD size, DWORD* read)
{
    if (read)
        *read = 0;
    if (!file_ || mode_ != kRead)
        return CO_E_NOTINITIALIZED;
    if (!buffer || !read)
        return E_INVALIDARG;
    const DWORD wanted = std::min(size, remaining_);
    if (wanted > 0 && std::fread(buffer, 1, wanted, file_) != wanted)
        return E_FAIL;
    remaining_ -= wanted;
    *read = wanted;
    return S_OK;
}

// ---- Writing

HRESULT WaveFile::OpenForWriting(const std::string& name, const WAVEFORMATEX* format, DWORD mode)
{
    mode_ = mode;
    fromMemory_ = false;
    file_ = std::fopen(name.c_str(), mode == kCreate ? "w+b" : "r+b");
    if (!file_)
        return E_FAIL;
    const bool pcm = format->wFormatTag == kWaveFormatPcm;
    const std::size_t formatBytes = pcm ? 16 : 18 + static_cast<std::size_t>(format->cbSize);
    try {
        format_.assign(18 + (pcm ? 0 : static_cast<std::size_t>(format->cbSize)), 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(format_.data(), format, pcm ? 16 : formatBytes);

    std::vector<BYTE> header(12 + 8 + formatBytes + (formatBytes & 1) + 12 + 8, 0);
    BYTE* p = header.data();
    std::memcpy(p, "RIFF\0\0\0\0WAVEfmt ", 16);
    PutLe32(p + 16, static_cast<DWORD>(formatBytes));
    std::memcpy(p + 20, format_.data(), formatBytes);
    p += 20 + formatBytes + (formatBytes & 1);
    std::memcpy(p, "fact", 4);
    PutLe32(p + 4, 4);
    PutLe32(p + 8, kFactUnknown);
    std::memcpy(p + 12, "data", 4);
    if (!WriteAt(file_, 0, header.data(), header.size()))
        return E_FAIL;
    dataStart_ = static_cast<long long>(header.size());
    dataSize_ = 0;
    return S_OK;
}

HRESULT WaveFile::Write(DWORD size, const BYTE* data, DWORD* written)
{
    if (written)
        *written = 0;
    if (fromMemory_)
        return E_NOTIMPL;
    if (!file_ || (mode_ != kCreate && mode_ != kWrite))
        return CO_E_NOTINITIALIZED;
    if (!written || (!data && size > 0))
        return E_INVALIDARG;
    // The RIFF size must still count the whole file.
    if (static_cast<unsigned long long>(dataStart_) + dataSize_ + size + 1 > 0xFFFFFFFFull)
        return E_FAIL;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size)
        return E_FAIL;
    dataSize_ += size;
    *written = size;
    return S_OK;
}

HRESULT WaveFile::CloseWriting()
{
    BYTE value[4];
    bool ok = true;
    long long end = dataStart_ + dataSize_;
    if (dataSize_ & 1) {
        const BYTE pad = 0;
        ok = WriteAt(file_, end, &pad, 1);
        ++end;
    }
    PutLe32(value, dataSize_);
    ok = ok && WriteAt(file_, dataStart_ - 4, value, 4);
    PutLe32(value, static_cast<DWORD>(end - kChunkHeader));
    ok = ok && WriteAt(file_, 4, value, 4);
    riffEnd_ = end;
    long long fact = 0;
    long long factSize = 0;
    if (ok && FindChunk("fact", 12, riffEnd_, &fact, &factSize) && factSize >= 4) {
        PutLe32(value, 0);
        ok = WriteAt(file_, fact, value, 4);
    }
    // A wave written into a longer file ends where its RIFF chunk ends.
    ok = ok && std::fflush(file_) == 0 && ftruncate(fileno(file_), static_cast<off_t>(end)) == 0;
    return ok ? S_OK : E_FAIL;
}

HRESULT WaveFile::Close()
{
    if (!file_) {
        memory_.clear();
        return S_OK;
    }
    HRESULT result = S_OK;
    if (mode_ == kCreate || mode_ == kWrite)
        result = CloseWriting();
    if (std::fclose(file_) != 0)
        result = E_FAIL;
    file_ = nullptr;
    memory_.clear();
    mode_ = 0;
    return result;
}

// ---- Free functions

int ReadWavFormat(const std::string& path, BYTE* format16)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    BYTE head[20];
    int result = 0;
    if (std::fread(head, 1, sizeof head, file) != sizeof head)
        result = -1;
    else if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVEfmt ", 8) != 0)
        result = -3;
    else if (std::fread(format16, 1, 16, file) != 16)
        result = -1;
    std::fclose(file);
    return result;
}

int ConvertWavToPcm(const std::string& source, const std::string& target)
{
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (!in)
        return kConvertReadError;
    const long long length = FileLength(in);
    std::FILE* out = length >= 0 ? std::fopen(target.c_str(), "wb") : nullptr;
    if (!out) {
        std::fclose(in);
        return kConvertReadError;
    }
    int result = Convert(in, length, out);
    std::fclose(in);
    if (std::fclose(out) != 0 && result == kConvertOk)
        result = kConvertReadError;
    if (result != kConvertOk)
        unlink(target.c_str());
    return result;
}

namespace {

// Windows' own recorder's blocks: 256 bytes a channel, more at the higher rates.
WORD ImaBlockAlign(WORD channels, DWORD samplesPerSec)
{
    return static_cast<WORD>(256u * channels * std::max<DWORD>(1, samplesPerSec / 11025));
}

std::vector<BYTE> MakeImaHeader(WORD channels, DWORD samplesPerSec, WORD blockAlign, DWORD frames, DWORD dataSize)
{
    const auto samplesPerBlock = static_cast<WORD>(ImaAdpcmSamplesPerBlock(blockAlign, channels));
    std::vector<BYTE> header(60);
    BYTE* p = header.data();
    std::memcpy(p, "RIFF", 4);
    PutLe32(p + 4, static_cast<DWORD>(header.size() - 8 + dataSize + (dataSize & 1)));
    std::memcpy(p + 8, "WAVEfmt ", 8);
    PutLe32(p + 16, 20);
    PutLe16(p + 20, kWaveFormatImaAdpcm);
    PutLe16(p + 22, channels);
    PutLe32(p + 24, samplesPerSec);
    PutLe32(p + 28, static_cast<DWORD>(static_cast<unsigned long long>(samplesPerSec) * blockAlign / samplesPerBlock));
    PutLe16(p + 32, blockAlign);
    PutLe16(p + 34, 4);
    PutLe16(p + 36, 2);
    PutLe16(p + 38, samplesPerBlock);
    std::memcpy(p + 40, "fact", 4);
    PutLe32(p + 44, 4);
    PutLe32(p + 48, frames);
    std::memcpy(p + 52, "data", 4);
    PutLe32(p + 56, dataSize);
    return header;
}

bool EncodeIma(const std::vector<BYTE>& pcm, WORD channels, WORD blockAlign, std::vector<BYTE>* data)
{
    const std::size_t frames = pcm.size() / (2u * channels);
    const std::size_t perBlock = ImaAdpcmSamplesPerBlock(blockAlign, channels);
    std::vector<std::int16_t> samples(frames * channels);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(Le16(&pcm[2 * i]));
    ImaEncoderState state;
    data->assign((frames + perBlock - 1) / perBlock * blockAlign, 0);
    for (std::size_t frame = 0, at = 0; frame < frames; frame += perBlock, at += blockAlign) {
        const std::size_t count = std::min(perBlock, frames - frame);
        if (EncodeImaAdpcmBlock(&samples[frame * channels], count, channels, &state, data->data() + at, blockAlign) < 0)
            return false;
    }
    return true;
}

} // namespace

int ConvertWavToImaAdpcm(const std::string& source, const std::string& target)
{
    WaveFile wave;
    if (wave.Open(source, nullptr, WaveFile::kRead) != S_OK)
        return kConvertReadError;
    const WAVEFORMATEX format = *wave.GetFormat();
    if (format.wFormatTag != kWaveFormatPcm || format.wBitsPerSample != 16 ||
        (format.nChannels != 1 && format.nChannels != 2))
        return kConvertNotPcm16;
    std::vector<BYTE> pcm;
    std::vector<BYTE> data;
    const WORD blockAlign = ImaBlockAlign(format.nChannels, format.nSamplesPerSec);
    try {
        pcm.resize(wave.GetSize());
        DWORD read = 0;
        if (wave.Read(pcm.data(), wave.GetSize(), &read) != S_OK || read != wave.GetSize())
            return kConvertReadError;
        if (pcm.size() < 2u * format.nChannels)
            return kConvertEmptyData;
        if (!EncodeIma(pcm, format.nChannels, blockAlign, &data))
            return kConvertBadHeader;
    } catch (const std::bad_alloc&) {
        return kConvertNoMemory;
    }
    const auto frames = static_cast<DWORD>(pcm.size() / (2u * format.nChannels));
    const std::vector<BYTE> header =
        MakeImaHeader(format.nChannels, format.nSamplesPerSec, blockAlign, frames, static_cast<DWORD>(data.size()));
    files::AtomicFileWriter writer(target);
    const BYTE pad = 0;
    const bool ok = writer.Open() == ERROR_SUCCESS && writer.Write(header.data(), header.size()) == ERROR_SUCCESS &&
                    writer.Write(data.data(), data.size()) == ERROR_SUCCESS &&
                    ((data.size() & 1) == 0 || writer.Write(&pad, 1) == ERROR_SUCCESS) &&
                    writer.Commit() == ERROR_SUCCESS;
    return ok ? kConvertOk : kConvertReadError;
}

bool ReadWaveAsPcm(const std::string& path, WAVEFORMATEX* format, std::vector<BYTE>* samples)
{
    WaveFile wave;
    if (wave.Open(path, nullptr, WaveFile::kRead) != S_OK)
        return false;
    const WAVEFORMATEX& own = *wave.GetFormat();
    samples->clear();
    try {
        if (own.wFormatTag == kWaveFormatPcm) {
            if (own.wBitsPerSample != 8 && own.wBitsPerSample != 16)
                return false;
            samples->resize(wave.GetSize());
            DWORD read = 0;
            if (wave.Read(samples->data(), wave.GetSize(), &read) != S_OK || read != wave.GetSize())
                return false;
            *format = own;
            format->cbSize = 0;
            return true;
        }
        if (own.wFormatTag != kWaveFormatMsAdpcm && own.wFormatTag != kWaveFormatImaAdpcm)
            return false;
        const BYTE* extra = reinterpret_cast<const BYTE*>(&own) + 18;
        const std::size_t needed = own.wFormatTag == kWaveFormatMsAdpcm ? 4 : 2;
        if (own.cbSize < needed || (own.wFormatTag == kWaveFormatMsAdpcm && Le16(extra + 2) != 7))
            return false;
        const AdpcmLayout layout{own.wFormatTag, own.nChannels, own.nBlockAlign, Le16(extra)};
        if (!IsUsableLayout(layout, own.wBitsPerSample))
            return false;
        const int result = DecodeAdpcmData(
            layout, wave.GetSize(),
            [&](BYTE* block, DWORD size) {
                DWORD read = 0;
                return wave.Read(block, size, &read) == S_OK && read == size;
            },
            [&](const std::vector<std::int16_t>& decoded) {
                const std::size_t at = samples->size();
                samples->resize(at + decoded.size() * 2);
                for (std::size_t i = 0; i < decoded.size(); ++i)
                    PutLe16(samples->data() + at + 2 * i, static_cast<WORD>(decoded[i]));
                return true;
            });
        if (result != kConvertOk)
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    format->wFormatTag = kWaveFormatPcm;
    format->nChannels = own.nChannels;
    format->nSamplesPerSec = own.nSamplesPerSec;
    format->nBlockAlign = static_cast<WORD>(own.nChannels * 2);
    format->nAvgBytesPerSec = own.nSamplesPerSec * format->nBlockAlign;
    format->wBitsPerSample = 16;
    format->cbSize = 0;
    return true;
}

} // namespace audio
