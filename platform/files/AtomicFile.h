#pragma once
// Atomic replacement of a file: the new content goes to a temporary file in the same
// folder, is flushed to the disk and only then renamed over the original, so a reader
// sees either the old file or the whole new one, and a failed write leaves the original
// exactly as it was. The writer is a FileReplacement (FileReplacement.h) that is written
// through a descriptor: the new file keeps what the old one had besides its bytes. A file with
// other names, or another user's, gets its new bytes in place instead (FileReplacement.h): a
// reader that has it open meanwhile may read a mix, and a failure or kill still leaves the old
// bytes or the new ones whole.
//
// An AtomicFileWriter belongs to the thread that uses it; writers of different files
// may run on different threads at once.

#include "platform/base/Errors.h"
#include "platform/files/FileReplacement.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

class AtomicFileWriter {
public:
    // The file to replace (or create). A symbolic link is written through as the rule says:
    // the file it points at is replaced and the link stays.
    explicit AtomicFileWriter(const std::string& path, LinkRule rule = LinkRule::kWriteThrough);
    // Discards the temporary file unless Commit succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file, hidden beside the file it replaces.
    LONG Open();
    // Appends bytes. After a failure every later call fails with the first error.
    LONG Write(const void* data, std::size_t size);
    // The new file takes its attributes from this file (a copy's source) instead of the one it
    // replaces.
    void TakeAttributesFrom(std::string path) { attributesFrom_ = std::move(path); }
    // Gives the file the attributes of the original (or of TakeAttributesFrom's file), flushes,
    // closes and renames the temporary file over the original. On any error the temporary file
    // is removed and the original is untouched. Without replaceExisting an existing file is
    // kept and the answer is ERROR_FILE_EXISTS. Without syncNow the file takes its name before
    // it is on disc: for a caller that puts many new files on disc at once afterwards
    // (CopyBatch) and keeps their sources until then.
    LONG Commit(bool replaceExisting = true, bool syncNow = true);
    // Removes the temporary file; the original is untouched.
    void Abort();

    const std::string& TargetPath() const { return file_.TargetPath(); }
    // The open temporary file, for setting its mode or times before Commit; -1 when closed.
    int Descriptor() const { return file_.Descriptor(); }

private:
    FileReplacement file_;
    std::string attributesFrom_;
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

// Reads a whole file. A file larger than maxSize is ERROR_INSUFFICIENT_BUFFER, never cut.
LONG ReadWholeFile(const std::string& path, std::string* bytes, std::size_t maxSize = std::size_t(1) << 30);

}  // namespace files
