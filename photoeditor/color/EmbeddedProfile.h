#pragma once
// Reading the ICC profile a TIFF or JPEG picture carries, from the picture file's bytes.
//
// Everything here is outside input: every count, offset and size is checked against the bytes
// really there before it is used, and the profile assembled from JPEG APP2 chunks never grows
// past the size its first chunk declares (nor past kMaxDeclaredJpegProfile).
//
// Threads: any; a source is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Random access to a picture's bytes.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads up to size bytes at offset; answers the count read (short at the end).
    virtual std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size) const = 0;
};

class MemoryByteSource : public ByteSource {
public:
    MemoryByteSource(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size) const override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// A picture file opened for reading; Size() is 0 when it could not be opened.
class FileByteSource : public ByteSource {
public:
    explicit FileByteSource(const std::string& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;
    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size) const override;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Only APP2 markers that start in this first part of a JPEG file are looked at.
inline constexpr std::uint64_t kJpegProfileSearchBytes = 524288;
// A JPEG whose first ICC chunk declares a larger profile carries none we take.
inline constexpr std::uint32_t kMaxDeclaredJpegProfile = 16u << 20;

// The profile of the first IFD's InterColorProfile tag (type UNDEFINED only); false without.
bool ReadTiffProfile(const ByteSource& source, std::vector<std::uint8_t>* profile);
// The profile assembled from the ICC_PROFILE APP2 chunks in sequence order; false without.
bool ReadJpegProfile(const ByteSource& source, std::vector<std::uint8_t>* profile);
// Picks the reader by the first bytes: "II"/"MM" TIFF, else an FF D8 pair among the first
// 1024 bytes JPEG.
bool ReadEmbeddedProfile(const ByteSource& source, std::vector<std::uint8_t>* profile);
