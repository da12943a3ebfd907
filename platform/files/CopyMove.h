#pragma once
// Copying and moving files and folders with progress and cancel. A copied file appears
// under its new name only when complete (it is written through a temporary file), so a
// cancelled or failed copy leaves no half file behind. A move within one file system
// is a rename; across file systems it copies and then deletes the source, and the
// source stays whole until the copy has succeeded.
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

namespace files {

// Bytes copied so far and the bytes of the whole operation; answering false cancels.
using ProgressFunction = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct TransferOptions {
    bool overwrite = false;  // replace files that exist at the destination
    ProgressFunction progress;
    const std::atomic<bool>* cancel = nullptr;
};

// Copies a file, a symbolic link (as a link) or a folder with everything in it. Copied
// files keep their permissions and modification times. ERROR_FILE_EXISTS when a file
// exists at the destination and overwrite is off; ERROR_CANCELLED when cancelled.
LONG CopyPath(const std::string& from, const std::string& to, const TransferOptions& options = {});

// Moves a file or a folder, by rename where possible.
LONG MovePath(const std::string& from, const std::string& to, const TransferOptions& options = {});

// The errno value that a code of this layer stands for (EIO for codes without one), for
// callers that keep or show the system's own number.
int ErrnoFromError(LONG error);

// Gives the file (not a link's target) the last-write time (UTC); its access time stays.
LONG SetLastWriteTime(const std::string& path, const FILETIME& time);

// Removes a folder only when it is empty: ERROR_DIR_NOT_EMPTY otherwise.
LONG RemoveEmptyFolder(const std::string& path);

}  // namespace files
