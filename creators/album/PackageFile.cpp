#include "creators/album/PackageFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Where a package's numbers end: the format keeps offsets and sizes in signed 32-bit fields.
constexpr std::uint64_t kFormatLimit = 0x7FFFFFFF;
constexpr std::uint64_t kTrailerSize = 12; // directory offset and signature

bool ReadAll(int fd, void* buffer, std::uint64_t count, std::uint64_t offset)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        const ssize_t n = pread(fd, out, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::uint64_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, std::uint64_t count, std::uint64_t offset)
{
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
        const ssize_t n = pwrite(fd, in, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        in += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::uint64_t>(n);
    }
    return true;
}

bool ReadU32(int fd, std::uint64_t offset, std::uint32_t* value)
{
    std::uint8_t b[4];
    if (!ReadAll(fd, b, 4, offset))
        return false;
    *value = b[0] | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
    return true;
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A private scratch file in the folder that no other process can open by name.
int OpenScratchFile(const std::string& folder)
{
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string pattern = folder + "/.package-XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        unlink(pattern.c_str());
    return fd;
}

constexpr std::uint8_t kSignature[8] = {0x27, 0x3D, 0x26, 0x29, 0x31, 0x25, 0x3C, 0x36};

} // namespace

PackageMapping::~PackageMapping()
{
    munmap(base_, length_);
}

PackageFile::PackageFile() : buffer_(new std::uint8_t[kCopyBufferSize]) {}

PackageFile::~PackageFile()
{
    Close();
}

int PackageFile::Fail(std::int32_t error)
{
    error_ = error;
    return 0;
}

void PackageFile::Reset()
{
    entries_.clear();
    path_.clear();
    fd_ = -1;
    writable_ = 0;
    dataStart_ = directoryOffset_ = 0;
    error_ = kErrorNone;
}

int PackageFile::Close()
{
    if (fd_ >= 0)
        close(fd_);
    Reset();
    return 1;
}

int PackageFile::Open(const char* path, int writable)
{
    Close();
    fd_ = path ? open(path, (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC) : -1;
    if (fd_ < 0)
        return Fail(kErrorOpen);
    path_ = path;
    writable_ = writable ? 1 : 0;
    struct stat facts {};
    std::uint8_t tail[8];
    bool signed_ = false;
    if (fstat(fd_, &facts) != 0)
        return Close(), Fail(kErrorIo);
    const auto size = static_cast<std::uint64_t>(facts.st_size);
    if (size >= sizeof tail) {
        if (!ReadAll(fd_, tail, sizeof tail, size - sizeof tail))
            return Close(), Fail(kErrorIo);
        signed_ = std::memcmp(tail, kSignature, sizeof tail) == 0;
    }
    if (signed_ && !ReadDirectory(size))
        return Close(), Fail(kErrorIo);
    dataStart_ = entries_.empty() ? size : entries_.front().offset;
    if (!signed_)
        directoryOffset_ = dataStart_;
    return 1;
}

// Every number is checked against the file's size before it is used: the directory must lie
// between the items and the trailer and fill that space exactly, and every item must lie
// before the directory.
bool PackageFile::ReadDirectory(std::uint64_t fileSize)
{
    std::uint32_t offset = 0, count = 0;
    if (fileSize < kTrailerSize || !ReadU32(fd_, fileSize - kTrailerSize, &offset))
        return false;
    const std::uint64_t end = fileSize - kTrailerSize;
    if (std::uint64_t(offset) + 4 > end || !ReadU32(fd_, offset, &count))
        return false;
    std::uint64_t pos = std::uint64_t(offset) + 4;
    if (count > (end - pos) / 12)
        return false;
    entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        PackageEntry entry;
        std::uint32_t length = 0;
        if (!ReadU32(fd_, pos, &length) || std::uint64_t(length) + 12 > end - pos)
            return false;
        entry.name.resize(length);
        if (!ReadAll(fd_, entry.name.data(), length, pos + 4))
            return false;
        pos += 4 + std::uint64_t(length);
        if (!ReadU32(fd_, pos, &entry.offset) || !ReadU32(fd_, pos + 4, &entry.size))
            return false;
        pos += 8;
        if (std::uint64_t(entry.offset) + entry.size > offset)
            return false;
        entries_.push_back(std::move(entry));
    }
    directoryOffset_ = offset;
    return pos == end;
}

bool PackageFile::InsertEntry(std::int32_t* index, const void* name, std::int32_t nameLength, std::uint32_t size)
{
    const auto count = static_cast<std::int32_t>(entries_.size());
    if (*index < 0 || *index >= count)
        *index = count;
    std::uint64_t end = dataStart_ + size;
    for (const PackageEntry& entry : entries_)
        end += entry.size;
    if (end > kFormatLimit)
        return false;
    PackageEntry entry;
    entry.name.assign(static_cast<const char*>(name), static_cast<std::size_t>(nameLength));
    entry.size = size;
    entries_.insert(entries_.begin() + *index, std::move(entry));
    std::uint64_t offset = dataStart_;
    for (PackageEntry& e : entries_) {
        e.offset = static_cast<std::uint32_t>(offset);
        offset += e.size;
    }
    return true;
}

int PackageFile::AddItem(std::int32_t index, const void* name, std::int32_t nameLength, const void* data,
                         std::int32_t size)
{
    if (error_)
        return 0;
    if (fd_ < 0)
        return Fail(kErrorNotOpen);
    if (nameLength < 0 || (nameLength > 0 && !name) || size < 0 || (size > 0 && !data))
        return Fail(kErrorIo);
    return Add(index, name, nameLength, static_cast<std::uint32_t>(size), [&](std::uint64_t offset) {
        return WriteAll(fd_, data, static_cast<std::uint64_t>(size), offset);
    });
}

int PackageFile::AddItemFromFile(std::int32_t index, const void* name, std::int32_t nameLength,
                                 const char* sourcePath)
{
    if (error_)
        return 0;
    if (fd_ < 0)
        return Fail(kErrorNotOpen);
    if (nameLength < 0 || (nameLength > 0 && !name))
        return Fail(kErrorIo);
    const int source = sourcePath ? open(sourcePath, O_RDONLY | O_CLOEXEC) : -1;
    if (source < 0)
        return Fail(kErrorOpen);
    struct stat facts {};
    if (fstat(source, &facts) != 0 || !S_ISREG(facts.st_mode) ||
        static_cast<std::uint64_t>(facts.st_size) > kFormatLimit) {
        close(source);
        return Fail(kErrorIo);
    }
    const auto size = static_cast<std::uint64_t>(facts.st_size);
    // A source that comes up short fails the add rather than leaving stale bytes in the item.
    const int result = Add(index, name, nameLength, static_cast<std::uint32_t>(size), [&](std::uint64_t offset) {
        return CopyBetween(source, 0, fd_, offset, size);
    });
    close(source);
    return result;
}

int PackageFile::Add(std::int32_t index, const void* name, std::int32_t nameLength, std::uint32_t size,
                     const std::function<bool(std::uint64_t offset)>& write)
{
    if (!InsertEntry(&index, name, nameLength, size))
        return Fail(kErrorIo);
    int tail = -1;
    std::uint64_t tailLength = 0;
    const bool last = index + 1 == static_cast<std::int32_t>(entries_.size());
    if (!last && !SaveTail(index, &tail, &tailLength))
        return Fail(kErrorIo);
    const PackageEntry& entry = entries_[static_cast<std::size_t>(index)];
    bool written = write(entry.offset);
    if (written && tail >= 0)
        written = CopyBetween(tail, 0, fd_, std::uint64_t(entry.offset) + entry.size, tailLength);
    if (tail >= 0)
        close(tail);
    if (!written)
        return Fail(kErrorIo);
    const PackageEntry& lastEntry = entries_.back();
    directoryOffset_ = std::uint64_t(lastEntry.offset) + lastEntry.size;
    return WriteDirectory() ? 1 : Fail(kErrorDirectory);
}

bool PackageFile::SaveTail(std::int32_t index, int* tail, std::uint64_t* length)
{
    *length = 0;
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < entries_.size(); ++i)
        *length += entries_[i].size;
    *tail = OpenScratchFile(FolderOf(path_));
    if (*tail < 0)
        return false;
    if (CopyBetween(fd_, entries_[static_cast<std::size_t>(index)].offset, *tail, 0, *length))
        return true;
    close(*tail);
    *tail = -1;
    return false;
}

bool PackageFile::CopyBetween(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset,
                              std::uint64_t count)
{
    while (count > 0) {
        const std::uint64_t chunk = count < kCopyBufferSize ? count : kCopyBufferSize;
        if (!ReadAll(from, buffer_.get(), chunk, fromOffset) || !WriteAll(to, buffer_.get(), chunk, toOffset))
            return false;
        fromOffset += chunk;
        toOffset += chunk;
        count -= chunk;
    }
    return true;
}

int PackageFile::WriteDirectory()
{
    std::vector<std::uint8_t> out;
    AppendU32(out, entries_.size());
    for (const PackageEntry& entry : entries_) {
        AppendU32(out, entry.name.size());
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        AppendU32(out, entry.offset);
        AppendU32(out, entry.size);
    }
    AppendU32(out, directoryOffset_);
    AppendU32(out, kSignatureLow);
    AppendU32(out, kSignatureHigh);
    if (!WriteAll(fd_, out.data(), out.size(), directoryOffset_))
        return 0;
    return ftruncate(fd_, static_cast<off_t>(directoryOffset_ + out.size())) == 0 ? 1 : 0;
}

bool PackageFile::ReaderReady(std::int32_t index)
{
    if (error_)
        return false;
    if (fd_ < 0)
        return Fail(kErrorNotOpen) != 0;
    if (index < 0 || index >= static_cast<std::int32_t>(entries_.size()))
        return Fail(kErrorIndex) != 0;
    return true;
}

std::int32_t PackageFile::GetItemCount()
{
    if (error_)
        return 0;
    if (fd_ < 0)
        return Fail(kErrorNotOpen);
    return static_cast<std::int32_t>(entries_.size());
}

std::int32_t PackageFile::GetItemName(std::int32_t index, void* buffer, std::int32_t bufferSize)
{
    if (!ReaderReady(index))
        return 0;
    const std::string& name = entries_[static_cast<std::size_t>(index)].name;
    const auto length = static_cast<std::int32_t>(name.size());
    if (!buffer)
        return length;
    const std::int32_t count = bufferSize < length ? (bufferSize > 0 ? bufferSize : 0) : length;
    std::memcpy(buffer, name.data(), static_cast<std::size_t>(count));
    return count;
}

std::int32_t PackageFile::ReadItem(std::int32_t index, void* buffer, std::int32_t size)
{
    if (!ReaderReady(index))
        return 0;
    const PackageEntry& entry = entries_[static_cast<std::size_t>(index)];
    if (!buffer)
        return static_cast<std::int32_t>(entry.size);
    if (size <= 0)
        return 0;
    const std::uint32_t count = static_cast<std::uint32_t>(size) < entry.size ? static_cast<std::uint32_t>(size)
                                                                                : entry.size;
    return ReadAll(fd_, buffer, count, entry.offset) ? static_cast<std::int32_t>(count) : 0;
}

std::unique_ptr<PackageMapping> PackageFile::MapItem(std::int32_t index, const std::uint8_t** data)
{
    if (!ReaderReady(index))
        return nullptr;
    if (!data) {
        Fail(kErrorNoResult);
        return nullptr;
    }
    const PackageEntry& entry = entries_[static_cast<std::size_t>(index)];
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t start = entry.offset / page * page;
    // An empty item still maps a byte, so that its pointer is a real one.
    const std::uint64_t length = std::uint64_t(entry.offset) + (entry.size ? entry.size : 1) - start;
    void* base = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(start));
    if (base == MAP_FAILED) {
        Fail(kErrorIo);
        return nullptr;
    }
    *data = static_cast<const std::uint8_t*>(base) + (entry.offset - start);
    return std::make_unique<PackageMapping>(base, length);
}
