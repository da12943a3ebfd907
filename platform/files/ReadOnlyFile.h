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
