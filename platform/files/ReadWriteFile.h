#pragma once
// A file opened for positioned writes, for the few record files that the system changes in
// place (a byte here and there, never a rewrite: rewritten files go through AtomicFileWriter).
// Sizes and offsets are 64-bit.
//
// Threads: one thread at a time.

#include "platform/base/Errors.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ReadWriteFile {
public:
    ReadWriteFile() = default;
    ReadWriteFile(const ReadWriteFile&) = delete;
    ReadWriteFile& operator=(const ReadWriteFile&) = delete;
    ~ReadWriteFile() { Close(); }

    // Opens an existing regular file for reading and writing; with create a missing one is made
    // empty (mode 0666 less the umask). Nothing is cut. ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
    // ERROR_ACCESS_DENIED, ERROR_DIRECTORY (not a regular file) or ERROR_WRITE_FAULT.
    LONG Open(const std::string& path, bool create);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The size now; false when it cannot be read.
    bool GetSize(std::uint64_t* size) const;
    // Makes the file at least size bytes long, the new bytes zero; a longer file stays as it is.
    LONG GrowTo(std::uint64_t size);
    // Writes all length bytes at offset: ERROR_SUCCESS, ERROR_DISK_FULL or ERROR_WRITE_FAULT.
    LONG WriteAt(std::uint64_t offset, const void* data, std::size_t length);

private:
    int fd_ = -1;
};
