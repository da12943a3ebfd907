#pragma once
// Atomic replacement of a file: the new content goes to a temporary file in the same
// folder, is flushed to the disk and only then renamed over the original, so a reader
// sees either the old file or the whole new one, and a failed write leaves the original
// exactly as it was.
//
// An AtomicFileWriter belongs to the thread that uses it; writers of different files
// may run on different threads at once.

#include "platform/base/Errors.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

class AtomicFileWriter {
public:
    // The file to replace (or create). A symbolic link is written through: the file it
    // points at is replaced and the link stays.
    explicit AtomicFileWriter(std::string path);
    // Discards the temporary file unless Commit succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file. It takes the permissions of the original when there
    // is one.
    LONG Open();
    // Appends bytes. After a failure every later call fails with the first error.
    LONG Write(const void* data, std::size_t size);
    // Flushes, closes and renames the temporary file over the original. On any error
    // the temporary file is removed and the original is untouched. Without
    // replaceExisting an existing file is kept and the answer is ERROR_FILE_EXISTS.
    // Without syncNow the file takes its name before it is on disc: for a caller that puts
    // many new files on disc at once afterwards (CopyBatch) and keeps their sources until then.
    LONG Commit(bool replaceExisting = true, bool syncNow = true);
    // Removes the temporary file; the original is untouched.
    void Abort();

    const std::string& TargetPath() const { return target_; }
    // The open temporary file, for setting its mode or times before Commit; -1 when closed.
    int Descriptor() const { return fd_; }

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    LONG error_ = ERROR_SUCCESS;
};

// Replaces (or creates) the file with the bytes in one step.
LONG AtomicWriteFile(const std::string& path, const void* data, std::size_t size);
inline LONG AtomicWriteFile(const std::string& path, std::string_view bytes)
{
    return AtomicWriteFile(path, bytes.data(), bytes.size());
}

// rename() within one file system; without replaceExisting an existing name is kept
// and the answer is ERROR_FILE_EXISTS (ERROR_NOT_SAME_DEVICE across file systems).
LONG RenameInPlace(const std::string& from, const std::string& to, bool replaceExisting);

// Opens a new file ".<name>.<random>" in the folder, exclusively, for writing, with the mode a
// new file gets (0666 less the umask, which is never changed: other threads may be creating
// files); the descriptor, or -1 with errno set.
int CreateTempBeside(const std::string& folder, const std::string& name, std::string* path);

// Reads a whole file. A file larger than maxSize is ERROR_INSUFFICIENT_BUFFER, never cut.
LONG ReadWholeFile(const std::string& path, std::string* bytes, std::size_t maxSize = std::size_t(1) << 30);

}  // namespace files
