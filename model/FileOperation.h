#pragma once
// FileOperationRequest: one file operation on entries (copy, move, create shortcuts, delete,
// rename) handed to the target folder's DoFileOperation, with its codes, flags and results;
// the delete and rename that the file-system folder runs, the browser's new folder and new
// shortcut, and the paste of files from the clipboard. Every operation keeps the files on
// disk, the context's cached entries and the catalogue records in step.
//
// Deletes go to the desktop's trash unless the request asks for a permanent delete; renames,
// new folders and new shortcuts never replace an existing name.
//
// Threads: the caller owns the request, usually as a local; everything here runs on the
// user-interface thread and blocks it (progress and questions pump its messages).

#include "core/DBNotificationHandlers.h"
#include "core/Handles.h"
#include "core/Table.h"
#include "model/DirEntry.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDataManagerContext;
class CVirtualFolder;
struct TransferProgress;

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
    // rename: the new name is an empty placeholder the caller made exclusively for this
    // rename (an empty file for a file, an empty folder for a folder); it is replaced in one step
    FILEOP_ONTO_PLACEHOLDER = 0x100,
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

// What the entry operations ask of the browser window they work for, beside its IBrowser
// part. User-interface thread.
class IEntryBrowser : public IBrowser {
public:
    // A paste target finished a cut of this window's entries: performed 0 only records the
    // failure; otherwise the window refreshes its tree and list and forgets the pending cut.
    virtual void HandlePaste(int performed, int copied) = 0;
    // Shows these paths (the sources of a cut that are gone now) through the view filter.
    virtual void BrowseEntryList(const std::vector<std::string>& paths) = 0;
    // The folders the view filter selects, when it filters by folder.
    virtual void CopySelectedFolders(CDirRefTable& out) = 0;
    virtual void ScanCurrentFolder() = 0;
    // A changed entry (a folder) with its new entries.
    virtual void UpdateEntry(const DirEntryRefCountPtr& entry, const CDirRefTable& entries, int flag) = 0;
    // Tells the window's observers (event 16) that these entries changed.
    virtual void NotifyEntries16(const CDirRefTable& entries) = 0;
};

// The browser's command that starts the database optimisation wizard.
inline constexpr WPARAM ID_DATABASE_OPTIMIZE = 2057;

// Deletes the request's entries (operation 3; its target is their folder): to the trash,
// or for good with FILEOP_PERMANENT, after one question unless the flags waive every reason
// to ask. Declining keeps every entry and changes nothing. Afterwards each entry is judged
// by whether its file is gone: a gone one leaves the catalogue and the cache, a remaining one
// leaves the request's table. 0; -7 when nothing was deleted; -1 when a delete failed part
// way (the entries deleted before it are reconciled all the same).
int DeleteEntries(FileOperationRequest* request, CDataManagerContext* context);

// The desktop shell's flags that a delete of these entries runs with: FOF_SILENT (no
// progress) for fewer than 10 entries and no folder, FOF_ALLOWUNDO (the trash) unless
// permanent, FOF_NOCONFIRMATION when the flags waive every question.
enum : UINT { FOF_SILENT = 0x4, FOF_NOCONFIRMATION = 0x10, FOF_ALLOWUNDO = 0x40 };
UINT DeleteShellFlags(const CDirRefTable& entries, std::uint32_t flags);

// Removes one path from the disk: to the trash, or (permanent) for good, a folder with all
// in it. Tests replace it to make a path fail; null puts the platform's back. Answers the one
// replaced.
using EntryDeleter = LONG (*)(const std::string& path, bool permanent);
EntryDeleter SetEntryDeleter(EntryDeleter deleter);

// Renames the request's one entry to the request's text, a plain name in the same folder.
// 0 also when the name is the entry's own; -5 when the folder refuses; -7 when the user keeps
// the extension; -1 for any other failure, among them a name that is taken (nothing is ever
// replaced but a placeholder the request names, and the last error is then ERROR_FILE_EXISTS)
// and a name that the catalogue still holds for a file that is gone (the user may start the
// optimisation wizard then).
int RenameEntry(FileOperationRequest* request, CDataManagerContext* context);

// Makes the first free "New Folder", "New Folder (2)", ... in the folder; true with its path.
bool CreateNewFolder(const RefCountPtr<CVirtualFolder>& folder, std::string& out);

// Asks for a target and a name (IDD_NEW_SHORTCUT) and makes the shortcut in the folder: a
// symbolic link, or a desktop link for a name ending in ".desktop" or a web address. True when
// the dialog could be shown.
enum : int { IDD_NEW_SHORTCUT = 40100, IDC_SHORTCUT_TARGET = 40101, IDC_SHORTCUT_NAME = 40102 };
bool CreateNewShortcut(HWND owner, const RefCountPtr<CVirtualFolder>& folder);

// Copies, or moves after a cut, the clipboard's files into the target folder through the
// context, tells the window that cut them, and hands the new and the replaced entries to the
// browser (which may be null). *kinds gets bit 1 when a file was pasted and bit 2 when a
// folder was. A folder is never pasted into itself or below itself. True when a paste was run.
bool PasteEntriesFromClipboard(CDataManagerContext* context, IEntryBrowser* browser, HWND window,
                               const RefCountPtr<CVirtualFolder>& target, int* kinds, bool rescan);
