#pragma once
// FileTransfer, the engine behind copies (operation 0), moves (1) and shortcuts (2) of a
// FileOperationRequest whose target is a file-system folder. It works entry by entry: a
// folder is carried over by running the engine again on its children, and an archive that
// is copied brings the catalogue records of its members along without extracting anything.
// Beside the files it keeps the catalogue records (ratings, captions, categories follow
// their files) and the context's cached entries in step.
//
// The request's progress callback hears of each entry and each file's bytes (state 0), of
// a name taken at the destination (1) and of errors (2), and answers as kAnswer... say.
// Nothing is ever replaced unless the callback asked for it.
//
// The files a run copies are put on disc together when the run ends (a move's sources are
// deleted only then), not one by one; a folder that is moved child by child is settled so before
// it is listed and before it is removed.
//
// Threads: a transfer runs on the caller's thread (normally the user-interface thread) and
// calls the callback there; one engine object serves one request and its sub-requests.

#include "model/DirEntry.h"
#include "model/FileOperation.h"
#include "platform/files/CopyMove.h"

#include <cstdint>
#include <string>

class CDataManagerContext;

// The record a transfer hands to the request's progress callback; one per run of one folder
// level, reused for each of its entries.
struct TransferProgress {
    void* context = nullptr; // the request's progress context
    std::int32_t state = 0;  // kTransferProgress, kTransferConflict, kTransferError
    DirEntryRefCountPtr entry;
    std::string targetFolder;
    // The destination name; a conflict answer of 2 may rewrite it (the same name again
    // means overwrite).
    std::string* name = nullptr;
    std::uint64_t bytesDone = 0; // of the current file; 0 at the start of each entry
    std::uint64_t fileSize = 1;  // of the current file; 1 at the start of each entry
    std::int32_t index = 0;      // entries of this run done so far
    std::int32_t count = 0;      // entries of this run when it started
    std::int32_t error = 0;      // the result code in state 2
    std::int32_t systemError = 0; // errno of a failed file-system call (with error -8)
};

enum : std::int32_t { kTransferProgress = 0, kTransferConflict = 1, kTransferError = 2 };

// The callback's answers: 0 cancels in every state; in a conflict -1 skips the entry and 2
// goes on with the name now in the buffer; after an error 1 retries the entry.
enum : int { kAnswerCancel = 0, kAnswerSkip = -1, kAnswerRetry = 1, kAnswerUseName = 2 };

class FileTransfer {
public:
    explicit FileTransfer(CDataManagerContext* context) : context_(context) {}

    // -9 when a folder among the entries holds the target (is it, or lies above it); else 0.
    // Paths compare exactly, and a folder holds only what lies below one of its separators.
    static int PreScan(const CDirRefTable& entries, CDataManagerContext* context, const std::string& target);

    // Runs the request into the target folder: 0, or the last error of an entry. Entries
    // with nothing to do or skipped leave the request's table; -6, -7, -15 and -16 end the
    // run and leave the entry and all that follow. A catalogue-only run copies records only
    // (the members of a copied archive). When the outermost run ends its copies are on disc,
    // or the answer is -8.
    int Run(FileOperationRequest* request, const std::string& target, bool catalogueOnly);

    // The longest destination path and name accepted (bytes); longer ones give -16.
    static constexpr std::size_t kMaxPath = 4095;
    static constexpr std::size_t kMaxName = 255;

private:
    struct Item;
    struct Step;

    int RunEntries(FileOperationRequest* request, const std::string& target, bool catalogueOnly);
    bool SettleCopies(Step& step);
    int BuildItem(Step& step, Item& item);
    int TransferEntry(Step& step, Item& item);
    int CopyEntry(Step& step, Item& item);
    int MoveEntry(Step& step, Item& item);
    int CreateShortcut(Step& step, Item& item);
    int CopyFile(Step& step, Item& item);
    int CopyOrMoveFolder(Step& step, Item& item);
    int CopyArchiveMemberRecords(Step& step, Item& item);
    int MoveFile(Step& step, Item& item, bool replace);
    int ReplaceAndMove(Step& step, Item& item);
    int AskConflict(Step& step, Item& item);
    int RunChildren(Step& step, const std::string& folderPath, const std::string& destination, bool catalogueOnly);
    void UpdateMovedRecords(Step& step, Item& item, std::int64_t assetId, std::int64_t ownFolderId);
    CDBFSAccess* Catalogue();
    static files::TransferOptions Options(Step& step, bool overwrite);

    CDataManagerContext* const context_;
    files::CopyBatch batch_; // the copies not yet on disc and the moved sources waiting for them
    int depth_ = 0;          // runs under way: the request's own and its folders' sub-requests
};
