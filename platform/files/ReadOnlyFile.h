#pragma once
// A file opened for positioned reads. Sizes and offsets are 64-bit. Reads go through pread into
// the caller's memory, never through a mapping, so a file that another program shrinks or
// rewrites while it is open gives short or changed reads, not a fault.
//
// Threads: one thread at a time.

#include "platform/base/Errors.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile() { Close(); }

    // ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DIRECTORY (not a regular
    // file) or ERROR_READ_FAULT.
    LONG Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The size now; false when it cannot be read.
    bool GetSize(std::uint64_t* size) const;
    // Reads up to length bytes at offset, retrying short reads; answers the count read (less at
    // the end of the file), or -1 on a read error.
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const;

private:
    int fd_ = -1;
};

// A range of a file as one block of memory that is read only as far as it is asked for: the
// block is reserved at the range's whole size (address space, which costs no memory until it
// is written) and Ensure reads the file into it up to the end asked for, a piece of at least
// kReadPiece bytes at a time. The block never moves while it is open. A file that shrinks or
// changes meanwhile gives fewer or other bytes, never a fault. Bytes not read yet are zero.
//
// A block of up to kSpareLimit bytes is not given back when it closes: the thread keeps it for
// its next open. Filling a fresh mapping faults it in page by page, which costs more than
// reading the file from the page cache, and a thread that makes thumbnails reads one picture
// after another.
//
// Threads: one thread at a time.
class FileBlock {
public:
    static constexpr std::uint64_t kReadPiece = 256 * 1024;
    static constexpr std::uint64_t kSpareLimit = 16 * 1024 * 1024;

    FileBlock() = default;
    FileBlock(const FileBlock&) = delete;
    FileBlock& operator=(const FileBlock&) = delete;
    ~FileBlock() { Close(); }

    // Opens [offset, offset + size) of the file (size 0: to its end), reading nothing yet.
    // ERROR_SUCCESS, an error of ReadOnlyFile::Open, ERROR_READ_FAULT (nothing at the offset),
    // ERROR_FILE_TOO_LARGE (the range is larger than largest) or ERROR_NOT_ENOUGH_MEMORY.
    LONG Open(const std::string& path, std::uint64_t offset, std::uint64_t size, std::uint64_t largest);
    void Close();
    const std::uint8_t* Data() const { return block_; }
    std::uint64_t Size() const { return size_; }
    // The bytes from the start that have been read.
    std::uint64_t Available() const { return available_; }
    // True when the first end bytes are there, read now when they were not; false when the
    // file ends before them or cannot be read (what could be read stays available).
    bool Ensure(std::uint64_t end);

private:
    ReadOnlyFile file_;
    std::uint8_t* block_ = nullptr;
    std::uint64_t reserved_ = 0;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
    std::uint64_t available_ = 0;
    // Bytes from the start that may not be zero (read now, or left by an earlier file).
    std::uint64_t dirty_ = 0;
};
