#pragma once
// FileOperationRequest: one file operation on entries (copy, move, create shortcuts, delete,
// rename) handed to the target folder's DoFileOperation, with its codes, flags and results.
// The caller owns the request, usually as a local; the folder that runs it uses it on the
// caller's thread.

#include "core/Handles.h"
#include "core/Table.h"
#include "model/DirEntry.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <memory>
#include <string>

class CVirtualFolder;
struct TransferProgress;
using HWND = struct WindowHandleTag*;

enum FileOperationCode : std::int32_t {
    FILEOP_COPY = 0,
    FILEOP_MOVE = 1,
    FILEOP_SHORTCUT = 2,
    FILEOP_DELETE = 3,
    FILEOP_RENAME = 4,
};

enum FileOperationFlags : std::uint32_t {
    FILEOP_PERMANENT = 0x02,           // delete without the recycle bin
    FILEOP_NO_CONFIRM_FILES = 0x04,    // delete
    FILEOP_NO_CONFIRM_FOLDERS = 0x08,  // delete
    FILEOP_NO_CONFIRM_READONLY = 0x10, // delete, rename
    FILEOP_NO_NOTIFY = 0x20,           // the caller updates its own view
    FILEOP_INTERACTIVE = 0x40,         // rename from in-place editing
    FILEOP_FROM_TEMPORARY = 0x80,      // copied folders are temporary copies of dropped files
};

// Results shared by every file operation.
enum : int {
    FILEOP_DONE = 0,
    FILEOP_FAILED = -1,
    FILEOP_NOT_SUPPORTED = -5,
    FILEOP_INVALID = -6,
    FILEOP_CANCELLED = -7,
    FILEOP_SYSTEM_ERROR = -8,
    FILEOP_INTO_ITSELF = -9,
    FILEOP_FOLDER_NOT_CREATED = -10,
    FILEOP_OVERWRITE_DECLINED = -11,
    FILEOP_SKIPPED = -14,
    FILEOP_NO_PATH = -15,
    FILEOP_PATH_TOO_LONG = -16,
    FILEOP_NOTHING_TO_DO = -1000,
};

using TransferProgressCallback = int (*)(TransferProgress* progress);

struct FileOperationRequest {
    FileOperationRequest();
    ~FileOperationRequest();
    FileOperationRequest(const FileOperationRequest&) = delete;
    FileOperationRequest& operator=(const FileOperationRequest&) = delete;

    HWND owner = nullptr; // parent of every question; null keeps silent where allowed
    std::uint32_t flags = 0;
    std::int32_t operation = 0;
    // The entries to work on; an operation leaves in it the entries it did not process.
    std::unique_ptr<CDirRefTable> entries;
    TransferProgressCallback progressCallback = nullptr;
    void* progressContext = nullptr;
    std::string text; // the new name of a single entry
    StringTable createdPaths;
    StringTable replacedPaths;
    RefCountPtr<CVirtualFolder> target;
};
