#include "photoeditor/color/EmbeddedProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

std::size_t MemoryByteSource::ReadAt(std::uint64_t offset, void* data, std::size_t size) const
{
    if (offset >= size_ || size == 0)
        return 0;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    std::memcpy(data, data_ + offset, count);
    return count;
}

FileByteSource::FileByteSource(const std::string& path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ >= 0)
        size_ = static_cast<std::uint64_t>(info.st_size);
}

FileByteSource::~FileByteSource()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t FileByteSource::ReadAt(std::uint64_t offset, void* data, std::size_t size) const
{
    std::size_t done = 0;
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (fd_ >= 0 && done < size) {
        const ssize_t got = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

namespace {

constexpr std::uint16_t kInterColorProfileTag = 34675;
constexpr std::uint16_t kTiffUndefined = 7;
constexpr std::size_t kChunkHeader = 16;  // length, "ICC_PROFILE\0", sequence, count
constexpr char kIccSignature[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};

bool ReadExactly(const ByteSource& source, std::uint64_t offset, void* data, std::size_t size)
{
    if (offset > source.Size() || size > source.Size() - offset)
        return false;
    if (size == 0)
        return true;
    return source.ReadAt(offset, data, size) == size;
}

struct Endian {
    bool little;
    std::uint16_t U16(const std::uint8_t* p) const
    {
        return little ? std::uint16_t(p[0] | p[1] << 8) : std::uint16_t(p[0] << 8 | p[1]);
    }
    std::uint32_t U32(const std::uint8_t* p) const
    {
        return little ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24
                      : std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
                            std::uint32_t(p[3]);
    }
};

struct JpegChunk {
    int sequence;
    std::vector<std::uint8_t> bytes;  // from the segment length on
};

// Collects the ICC chunks of APP2 segments that start within the search window.
std::vector<JpegChunk> CollectJpegChunks(const ByteSource& source)
{
    std::vector<JpegChunk> chunks;
    const std::uint64_t limit = std::min(source.Size(), kJpegProfileSearchBytes);
    std::vector<std::uint8_t> window(static_cast<std::size_t>(limit));
    if (limit < 2 || source.ReadAt(0, window.data(), window.size()) != window.size())
        return chunks;
    int expected = -1;
    std::uint64_t at = 0;
    while (at + 1 < limit && static_cast<int>(chunks.size()) != expected) {
        if (window[at] != 0xFF || window[at + 1] != 0xE2) {
            ++at;
            continue;
        }
        std::uint8_t head[kChunkHeader];
        if (!ReadExactly(source, at, head, sizeof head))
            break;
        if (std::memcmp(head + 4, kIccSignature, sizeof kIccSignature) != 0) {
            at += 2;
            continue;
        }
        const std::size_t length = std::size_t(head[2]) << 8 | head[3];
        JpegChunk chunk{0, std::vector<std::uint8_t>(length)};
        if (length < kChunkHeader || !ReadExactly(source, at + 2, chunk.bytes.data(), length))
            return {};
        chunk.sequence = chunk.bytes[14];
        expected = chunk.bytes[15];
        chunks.push_back(std::move(chunk));
        at += 2 + length;
    }
    return chunks;
}

} // namespace

bool ReadTiffProfile(const ByteSource& source, std::vector<std::uint8_t>* profile)
{
    std::uint8_t header[8];
    if (!ReadExactly(source, 0, header, sizeof header))
        return false;
    if (header[0] != header[1] || (header[0] != 'I' && header[0] != 'M'))
        return false;
    const Endian endian{header[0] == 'I'};
    const std::uint64_t ifd = endian.U32(header + 4);
    std::uint8_t countBytes[2];
    if (!ReadExactly(source, ifd, countBytes, sizeof countBytes))
        return false;
    const std::size_t count = endian.U16(countBytes);
    std::vector<std::uint8_t> entries(count * 12);
    if (!ReadExactly(source, ifd + 2, entries.data(), entries.size()))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = entries.data() + i * 12;
        if (endian.U16(entry) != kInterColorProfileTag || endian.U16(entry + 2) != kTiffUndefined)
            continue;
        const std::uint64_t size = endian.U32(entry + 4);
        const std::uint64_t offset = endian.U32(entry + 8);
        if (size == 0 || offset > source.Size() || size > source.Size() - offset)
            return false;
        profile->resize(static_cast<std::size_t>(size));
        return ReadExactly(source, offset, profile->data(), profile->size());
    }
    return false;
}

bool ReadJpegProfile(const ByteSource& source, std::vector<std::uint8_t>* profile)
{
    std::vector<JpegChunk> chunks = CollectJpegChunks(source);
    if (chunks.empty())
        return false;
    const int found = static_cast<int>(chunks.size());
    std::stable_sort(chunks.begin(), chunks.end(),
                     [](const JpegChunk& a, const JpegChunk& b) { return a.sequence < b.sequence; });
    for (const JpegChunk& chunk : chunks) {
        if (chunk.sequence < 1 || chunk.sequence > found)
            return false;
    }
    const std::vector<std::uint8_t>& first = chunks.front().bytes;
    if (chunks.front().sequence != 1 || first.size() < kChunkHeader + 4)
        return false;
    const std::uint32_t declared = Endian{false}.U32(first.data() + kChunkHeader);
    if (declared == 0 || declared > kMaxDeclaredJpegProfile)
        return false;
    // A profile whose chunks stop short of its declared size is no profile; knowing that first
    // keeps a small file from making a large buffer.
    std::uint64_t carried = 0;
    for (const JpegChunk& chunk : chunks)
        carried += chunk.bytes.size() - kChunkHeader;
    if (carried < declared)
        return false;
    profile->assign(declared, 0);
    std::size_t filled = 0;
    for (const JpegChunk& chunk : chunks) {
        const std::size_t take = std::min(chunk.bytes.size() - kChunkHeader, profile->size() - filled);
        std::memcpy(profile->data() + filled, chunk.bytes.data() + kChunkHeader, take);
        filled += take;
    }
    return true;
}

bool ReadEmbeddedProfile(const ByteSource& source, std::vector<std::uint8_t>* profile)
{
    profile->clear();
    if (source.Size() <= 2)
        return false;
    std::uint8_t head[1024];
    const std::size_t got = source.ReadAt(0, head, static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), sizeof head)));
    if (got <= 2)
        return false;
    if ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'))
        return ReadTiffProfile(source, profile);
    for (std::size_t i = 0; i + 1 < got; ++i) {
        if (head[i] == 0xFF && head[i + 1] == 0xD8)
            return ReadJpegProfile(source, profile);
    }
    return false;
}
