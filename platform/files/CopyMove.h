#pragma once
// Copying and moving files and folders with progress and cancel. A copied file appears
// under its new name only when complete (it is written through a temporary file), so a
// cancelled or failed copy leaves no half file behind. A move within one file system
// is a rename; across file systems it copies and then deletes the source, and the
// source stays whole until the copy is on disc.
//
// A copy is put on disc once for all its files (one sync of each file system written), not
// file by file; a caller that copies or moves many entries one call at a time gathers them in
// a CopyBatch to do the same.
//
// Beside them, what a copy or an extraction needs around its data: the system's error number
// of a code, the last-write time set, an emptied folder removed.
//
// The calls run on the caller's thread; the progress function is called on that
// thread, and the cancel flag may be set from any thread.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace files {

// Copies waiting to be put on disc together. A copy or move given a batch in its options
// answers once its files stand complete under their names, before they are on disc, and a move
// across file systems leaves its source in place; Flush then puts every copied file on disc at
// once and only then deletes those sources, so that a move never deletes a source whose copy is
// not on disc. A file that replaces an existing one is still put on disc before its rename, so
// the file it replaces is never lost to a crash either. A batch destroyed with moves waiting
// flushes.
//
// A batch belongs to the thread that copies with it.
class CopyBatch {
public:
    CopyBatch() = default;
    ~CopyBatch();
    CopyBatch(const CopyBatch&) = delete;
    CopyBatch& operator=(const CopyBatch&) = delete;

    // Puts what was copied on disc, then deletes the sources of the moves. The first error;
    // after an error in putting the copies on disc no source is deleted. The batch is empty
    // afterwards either way.
    LONG Flush();
    // Whether anything waits for Flush.
    bool Pending() const { return !fileSystems_.empty() || !sources_.empty() || unknownFileSystem_; }

    // For the copies of this layer: the file system of a file written through the descriptor
    // (or of a folder or link made at the path) is synced by Flush; the source of a finished
    // move is deleted by it.
    void NoteWritten(int descriptor);
    void NoteWritten(const std::string& path);
    void DeleteWhenFlushed(const std::string& source);

private:
    struct FileSystem {
        dev_t device;
        int descriptor; // open since before the writes, so that syncfs reports their errors
    };
    void Keep(dev_t device, int descriptor);

    std::vector<FileSystem> fileSystems_;
    std::vector<std::string> sources_;
    bool unknownFileSystem_ = false; // something was written where no descriptor could be had
};

// Bytes copied so far and the bytes of the whole operation; answering false cancels.
using ProgressFunction = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct TransferOptions {
    bool overwrite = false;  // replace files that exist at the destination
    ProgressFunction progress;
    const std::atomic<bool>* cancel = nullptr;
    // Where the copies wait to be put on disc; without one each call puts its own copy on disc
    // before it answers.
    CopyBatch* batch = nullptr;
};

// Copies a file, a symbolic link (as a link) or a folder with everything in it. Copied
// files keep their permissions, owner and group where permitted, user extended attributes,
// access control lists and modification times. A link at a destination is written through
// only when the file it leads to lies in the link's own folder; any other link is replaced.
// ERROR_FILE_EXISTS when a file exists at the destination and overwrite is off;
// ERROR_CANCELLED when cancelled.
LONG CopyPath(const std::string& from, const std::string& to, const TransferOptions& options = {});

// Moves a file or a folder, by rename where possible. Across file systems the source is
// deleted once the copy is on disc: before the answer, or by the options' batch's Flush.
LONG MovePath(const std::string& from, const std::string& to, const TransferOptions& options = {});

// The errno value that a code of this layer stands for (EIO for codes without one), for
// callers that keep or show the system's own number.
int ErrnoFromError(LONG error);

// Gives the file the last-write time (UTC); its access time stays. A symbolic link's file gets
// it: the link is only the way to it.
LONG SetLastWriteTime(const std::string& path, const FILETIME& time);

// Removes a folder only when it is empty: ERROR_DIR_NOT_EMPTY otherwise.
LONG RemoveEmptyFolder(const std::string& path);

}  // namespace files
