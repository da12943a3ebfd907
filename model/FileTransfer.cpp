#include "model/FileTransfer.h"

#include "model/DataManagerContext.h"
#include "model/ModelResources.h"
#include "model/ShellGlobals.h"
#include "model/VirtualFolder.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"

#include <cstdio>

// One entry's names and paths.
struct FileTransfer::Item {
    std::string source;       // the file or folder to transfer
    std::string name;         // the name at the destination
    std::string destination;  // the target folder joined with the name
    std::string target;       // the folder the entry goes into
    std::string sourceFolder; // the owning folder's path; empty without one
};

// What every step of one entry works with.
struct FileTransfer::Step {
    FileTransfer* owner;
    FileOperationRequest* request;
    TransferProgress* progress;
    DirEntryRefCountPtr entry;
    bool catalogueOnly;
    bool cancelled = false;   // the callback cancelled inside a copy or move
    LONG systemError = 0;     // the Win32 code of the last failed file-system call
};

namespace {

bool IsTooLong(const std::string& path)
{
    return path.size() > FileTransfer::kMaxPath || files::FileName(path).size() > FileTransfer::kMaxName;
}

int Ask(FileOperationRequest* request, TransferProgress* progress, std::int32_t state)
{
    progress->state = state;
    return request->progressCallback(progress);
}

void AddPath(StringTable& table, const std::string& path)
{
    table.Add(NewStringCopy(path.c_str()));
}

bool HasPath(const StringTable& table, const std::string& path)
{
    for (std::int32_t i = 0; i < table.GetCount(); ++i)
        if (path == table[i])
            return true;
    return false;
}

// "photo.jpg" gives "photo.lnk"; a folder or an archive "trip" gives "trip.lnk".
std::string ShortcutName(const std::string& name, bool container)
{
    if (name.empty())
        return name;
    if (container)
        return name + (name.back() == '.' ? "lnk" : ".lnk");
    const std::size_t dot = name.rfind('.');
    return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".lnk";
}

RefCountPtr<CVirtualFolder> OwnFolderOf(const DirEntryRefCountPtr& entry, bool includeArchives)
{
    RefCountPtr<CVirtualFolder> folder;
    entry->OpenAsFolder(folder, false, includeArchives);
    return folder;
}

} // namespace

// The progress routine of a copy or move: each file's bytes go to the callback, whose cancel
// fails the system call.
files::TransferOptions FileTransfer::Options(Step& step, bool overwrite)
{
    files::TransferOptions options;
    options.overwrite = overwrite;
    options.batch = &step.owner->batch_;
    options.progress = [&step](std::uint64_t done, std::uint64_t total) {
        if (!step.request->progressCallback)
            return true;
        step.progress->bytesDone = done;
        step.progress->fileSize = total;
        if (Ask(step.request, step.progress, kTransferProgress) != kAnswerCancel)
            return true;
        step.cancelled = true;
        return false;
    };
    return options;
}

CDBFSAccess* FileTransfer::Catalogue()
{
    return context_ ? context_->GetDBFSAccess() : nullptr;
}

int FileTransfer::PreScan(const CDirRefTable& entries, CDataManagerContext* context, const std::string& target)
{
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (entries[i]->IsContainer() && IsPathAtOrBelow(target, entries[i]->GetPath()))
            return FILEOP_INTO_ITSELF;
    return FILEOP_DONE;
}

int FileTransfer::Run(FileOperationRequest* request, const std::string& target, bool catalogueOnly)
{
    ++depth_;
    const int result = RunEntries(request, target, catalogueOnly);
    if (--depth_ > 0)
        return result;
    // Whatever ended the run, what it copied goes on disc and its moved sources go.
    const LONG settled = batch_.Flush();
    return settled == ERROR_SUCCESS || result != FILEOP_DONE ? result : FILEOP_SYSTEM_ERROR;
}

// Puts the copies so far on disc and deletes the moved sources that waited for them; false
// (with the error kept for the callback) when they could not be put on disc or deleted.
bool FileTransfer::SettleCopies(Step& step)
{
    const LONG settled = batch_.Flush();
    if (settled == ERROR_SUCCESS)
        return true;
    step.systemError = settled;
    return false;
}

int FileTransfer::RunEntries(FileOperationRequest* request, const std::string& target, bool catalogueOnly)
{
    TransferProgress progress;
    progress.context = request->progressContext;
    progress.targetFolder = target;
    CDirRefTable& entries = *request->entries;
    progress.count = entries.GetCount();
    int result = FILEOP_DONE;
    for (std::int32_t index = 0; index < entries.GetCount();) {
        Step step{this, request, &progress, entries[index], catalogueOnly};
        Item item;
        item.target = target;
        if (const int built = BuildItem(step, item); built != FILEOP_DONE)
            return built;
        progress.bytesDone = 0;
        progress.fileSize = 1;
        progress.index = index;
        progress.entry = step.entry;
        progress.name = &item.name;
        if (request->progressCallback && Ask(request, &progress, kTransferProgress) == kAnswerCancel)
            return FILEOP_CANCELLED;
        const int code = TransferEntry(step, item);
        progress.name = nullptr;
        switch (code) {
        case FILEOP_DONE:
            ++index;
            break;
        case FILEOP_NOTHING_TO_DO:
        case FILEOP_SKIPPED:
            entries.RemoveAt(index);
            break;
        case FILEOP_PATH_TOO_LONG:
        case FILEOP_NO_PATH:
        case FILEOP_CANCELLED:
        case FILEOP_INVALID:
            while (entries.GetCount() > index)
                entries.RemoveAt(entries.GetCount() - 1);
            return code;
        default:
            result = code;
            ++index;
        }
    }
    return result;
}

int FileTransfer::BuildItem(Step& step, Item& item)
{
    CDirEntry& entry = *step.entry.Get();
    if (step.catalogueOnly)
        item.source = entry.GetPath();
    else if (!entry.GetDisplayName(item.source, 0))
        item.source.clear();
    if (item.source.empty())
        return FILEOP_NO_PATH;
    item.name = std::string(files::FileName(item.source));
    if (!step.request->text.empty() && step.request->entries->GetCount() == 1)
        item.name = step.request->text;
    if (step.request->operation == FILEOP_SHORTCUT)
        item.name = ShortcutName(item.name, entry.IsContainer(true));
    item.destination = files::Join(item.target, item.name);
    if (IsTooLong(item.destination))
        return FILEOP_PATH_TOO_LONG;
    if (RefCountPtr<CVirtualFolder> folder = entry.GetFolder())
        item.sourceFolder = folder->GetPath();
    return FILEOP_DONE;
}

int FileTransfer::TransferEntry(Step& step, Item& item)
{
    for (;;) {
        int code = FILEOP_DONE;
        switch (step.request->operation) {
        case FILEOP_COPY:
            code = CopyEntry(step, item);
            // A declined overwrite is the callback's own answer, not a failure: asking whether
            // to retry it would only put the same conflict again, for ever with a callback
            // that skips conflicts and retries errors.
            if (code == FILEOP_PATH_TOO_LONG || code == FILEOP_NO_PATH || code == FILEOP_CANCELLED ||
                code == FILEOP_OVERWRITE_DECLINED)
                return code;
            break;
        case FILEOP_MOVE:
            code = MoveEntry(step, item);
            if (code == FILEOP_NOTHING_TO_DO || code == FILEOP_PATH_TOO_LONG || code == FILEOP_NO_PATH ||
                code == FILEOP_SKIPPED || code == FILEOP_CANCELLED)
                return code;
            break;
        case FILEOP_SHORTCUT:
            code = CreateShortcut(step, item);
            break;
        default:
            return FILEOP_INVALID;
        }
        if (code == FILEOP_DONE || !step.request->progressCallback)
            return code;
        TransferProgress& progress = *step.progress;
        progress.error = code;
        progress.systemError = code == FILEOP_SYSTEM_ERROR ? files::ErrnoFromError(step.systemError) : 0;
        const int answer = Ask(step.request, &progress, kTransferError);
        if (answer == kAnswerCancel)
            return FILEOP_CANCELLED;
        if (answer != kAnswerRetry)
            return code;
        item.destination = files::Join(item.target, item.name);
    }
}

// A name taken at the destination: FILEOP_DONE with the destination rewritten from the
// callback's name, or the code that ends the entry.
int FileTransfer::AskConflict(Step& step, Item& item)
{
    const int answer = Ask(step.request, step.progress, kTransferConflict);
    if (answer == kAnswerCancel)
        return FILEOP_CANCELLED;
    if (answer == kAnswerSkip)
        return FILEOP_SKIPPED;
    if (answer != kAnswerUseName)
        return FILEOP_NOTHING_TO_DO;
    // The callback's name is a plain name in the target folder, never a path elsewhere.
    if (item.name.empty() || item.name == "." || item.name == ".." || item.name.find('/') != std::string::npos)
        return FILEOP_INVALID;
    item.destination = files::Join(item.target, item.name);
    return IsTooLong(item.destination) ? FILEOP_PATH_TOO_LONG : FILEOP_DONE;
}

int FileTransfer::CopyEntry(Step& step, Item& item)
{
    if (item.sourceFolder == item.target) {
        // A copy into its own folder takes the first free "copy of" name.
        item.name = ModelString(IDS_COPY_OF) + std::string(files::FileName(item.source));
        item.destination = files::Join(item.target, item.name);
        for (int n = 2; files::Exists(item.destination) && n < 100000; ++n) {
            char buffer[600];
            std::snprintf(buffer, sizeof buffer, ModelString(IDS_COPY_NUMBERED), n,
                          std::string(files::FileName(item.source)).c_str());
            item.name = buffer;
            item.destination = files::Join(item.target, item.name);
        }
    }
    if (IsTooLong(item.destination))
        return FILEOP_PATH_TOO_LONG;
    // Folders inside a copied archive carry their members' records too. A link to a folder is
    // copied as the link: walking through it would copy a folder above again and again.
    if (IsWalkedFolder(*step.entry.Get()))
        return CopyOrMoveFolder(step, item);
    int code = FILEOP_DONE;
    if (step.catalogueOnly || !files::Exists(item.destination)) {
        code = CopyFile(step, item);
    } else if (!step.request->progressCallback) {
        // Nothing is replaced without being asked; the copy did not happen.
        return FILEOP_OVERWRITE_DECLINED;
    } else {
        code = AskConflict(step, item);
        if (code == FILEOP_SKIPPED)
            return FILEOP_OVERWRITE_DECLINED;
        if (code == FILEOP_NOTHING_TO_DO)
            return FILEOP_DONE;
        if (code != FILEOP_DONE)
            return code;
        code = CopyFile(step, item);
    }
    if (code == FILEOP_DONE && !step.catalogueOnly && step.entry->IsArchive())
        code = CopyArchiveMemberRecords(step, item);
    return code;
}

int FileTransfer::CopyFile(Step& step, Item& item)
{
    bool existed = false;
    if (!step.catalogueOnly) {
        DirEntryRefCountPtr replaced;
        existed = files::Exists(item.destination);
        if (existed) {
            files::SetReadOnly(item.destination, false);
            replaced = context_ ? context_->GetEntry(item.destination) : DirEntryRefCountPtr();
            // An open archive is closed before its file is overwritten.
            if (replaced && replaced->IsArchive())
                if (RefCountPtr<CVirtualFolder> open = OwnFolderOf(replaced, true))
                    open->Invalidate();
            if (replaced)
                replaced->GetAssetID(1); // found while the file is still the old one
        }
        const LONG rc = files::CopyPath(item.source, item.destination, Options(step, true));
        if (rc != ERROR_SUCCESS) {
            step.systemError = rc;
            return step.cancelled ? FILEOP_CANCELLED : FILEOP_SYSTEM_ERROR;
        }
        // The replaced file's record goes only now that its file has really been replaced.
        if (replaced)
            context_->RemoveEntryFromCatalogue(replaced, true, false);
    }

    std::string folderPath = files::ParentPath(item.destination);
    RefCountPtr<CVirtualFolder> destination;
    if (context_) {
        RefCountPtr<CVirtualFolder> parent;
        if (step.catalogueOnly && files::Exists(folderPath)) // the copied archive's own folder
            context_->CreateFolder(parent, files::ParentPath(folderPath));
        context_->CreateFolder(destination, folderPath, nullptr, parent);
    }
    CDBFSAccess* catalogue = Catalogue();
    std::int64_t folderId = 0;
    if (destination && catalogue && destination->GetDatabaseIDs(&folderId, nullptr, context_, 1) && folderId > 0 &&
        !destination->IsExcludedRecursive(context_, 0) && !step.entry->IsExcluded()) {
        // Only records the catalogue holds follow an archive's members.
        std::int64_t assetId = step.entry->GetAssetID(step.catalogueOnly ? 1 : 2);
        if (assetId > 0)
            catalogue->CopyAsset(&assetId, folderId, item.name);
    }
    if (!step.catalogueOnly)
        AddPath(existed ? step.request->replacedPaths : step.request->createdPaths, item.destination);
    return FILEOP_DONE;
}

// Lists the folder's children and runs them as a sub-request into the destination; the
// sub-request's paths stay its own (the request reports the folder, not its contents).
int FileTransfer::RunChildren(Step& step, const std::string& folderPath, const std::string& destination,
                              bool catalogueOnly)
{
    FileOperationRequest sub;
    if (!context_ || context_->BrowseFolder(folderPath, nullptr, *sub.entries, BrowseSwitches()) != 0)
        return FILEOP_FAILED;
    sub.owner = step.request->owner;
    sub.flags = step.request->flags;
    sub.operation = step.request->operation;
    sub.progressCallback = step.request->progressCallback;
    sub.progressContext = step.request->progressContext;
    sub.target = step.request->target;
    return Run(&sub, destination, catalogueOnly);
}

int FileTransfer::CopyOrMoveFolder(Step& step, Item& item)
{
    // A child moved by an earlier entry is gone from the folder before it is listed.
    const bool moving = step.request->operation == FILEOP_MOVE && !step.catalogueOnly;
    if (moving && !SettleCopies(step))
        return FILEOP_SYSTEM_ERROR;
    const bool existed = files::Exists(item.destination);
    if (!existed && !step.catalogueOnly) {
        if (files::CreateFolders(item.destination) != ERROR_SUCCESS)
            return FILEOP_FOLDER_NOT_CREATED;
        AddPath(step.request->createdPaths, item.destination);
    }
    RefCountPtr<CVirtualFolder> source = OwnFolderOf(step.entry, false);
    if (!source || !context_)
        return FILEOP_FAILED;
    DirEntryRefCountPtr destinationEntry = context_->GetEntry(item.destination);
    if (CDBFSAccess* catalogue = Catalogue(); catalogue && destinationEntry && !step.entry->IsExcluded()) {
        std::int64_t ownerFolderId = 0;
        RefCountPtr<CVirtualFolder> owner = destinationEntry->GetFolder();
        std::int64_t assetId = step.entry->GetAssetID(1);
        if (owner && owner->GetDatabaseIDs(&ownerFolderId, nullptr, context_, 1) && assetId > 0 && ownerFolderId > 0)
            catalogue->CopyAsset(&assetId, ownerFolderId, destinationEntry->GetName());
    }
    int code = RunChildren(step, source->GetPath(), item.destination, step.catalogueOnly);
    if (code == FILEOP_CANCELLED)
        return code;
    if (step.request->operation == FILEOP_MOVE) {
        // Succeeds only when every child has left the folder: their sources go once their
        // copies are on disc.
        if (moving && !SettleCopies(step))
            return FILEOP_SYSTEM_ERROR;
        if (files::RemoveEmptyFolder(item.source) == ERROR_SUCCESS)
            context_->RemoveEntryFromCatalogue(step.entry, true, !(step.request->flags & FILEOP_NO_NOTIFY));
    } else if (!existed && source->CanExclude()) {
        if (RefCountPtr<CVirtualFolder> copied = destinationEntry ? OwnFolderOf(destinationEntry, false)
                                                                  : RefCountPtr<CVirtualFolder>())
            copied->SetExcluded(copied, context_,
                                (step.request->flags & FILEOP_FROM_TEMPORARY) ? 0
                                                                              : source->IsExcludedRecursive(context_, 0));
    }
    return code;
}

int FileTransfer::CopyArchiveMemberRecords(Step& step, Item& item)
{
    RefCountPtr<CVirtualFolder> archive = OwnFolderOf(step.entry, true);
    if (!archive || !archive->IsArchiveFolder())
        return FILEOP_FAILED;
    const int code = RunChildren(step, archive->GetPath(), item.destination, true);
    return code == FILEOP_FAILED ? FILEOP_DONE : code; // an unreadable archive has no members to follow
}

int FileTransfer::MoveEntry(Step& step, Item& item)
{
    if (item.sourceFolder == item.target)
        return FILEOP_NOTHING_TO_DO;
    if (IsTooLong(item.destination))
        return FILEOP_PATH_TOO_LONG;
    const bool existed = files::Exists(item.destination);
    int code = MoveFile(step, item, false);
    if (step.cancelled)
        return FILEOP_CANCELLED;
    if (code == FILEOP_DONE) {
        AddPath(step.request->createdPaths, item.destination);
    } else if (IsWalkedFolder(*step.entry.Get())) {
        // A folder that cannot move whole (another file system, a folder of that name at
        // the destination) moves child by child.
        code = CopyOrMoveFolder(step, item);
        if (existed)
            AddPath(step.request->replacedPaths, item.destination);
        else if (!HasPath(step.request->createdPaths, item.destination))
            AddPath(step.request->createdPaths, item.destination);
    } else if (!existed) {
        return FILEOP_SYSTEM_ERROR;
    } else if (!step.request->progressCallback) {
        return FILEOP_SKIPPED; // nothing is replaced without being asked
    } else {
        code = AskConflict(step, item);
        if (code == FILEOP_NOTHING_TO_DO)
            return FILEOP_SKIPPED;
        if (code != FILEOP_DONE)
            return code;
        code = ReplaceAndMove(step, item);
        if (code == FILEOP_DONE)
            AddPath(step.request->replacedPaths, item.destination);
    }
    return code;
}

int FileTransfer::MoveFile(Step& step, Item& item, bool replace)
{
    CDirEntry& entry = *step.entry.Get();
    // A link to a folder moves as the link, whatever the file systems.
    const bool container = IsWalkedFolder(entry);
    // The ids are found while the item is still where the catalogue knows it.
    const std::int64_t assetId = entry.IsExcluded() ? 0 : entry.GetAssetID(1);
    std::int64_t ownFolderId = 0;
    if (RefCountPtr<CVirtualFolder> own = OwnFolderOf(step.entry, true))
        own->GetDatabaseIDs(&ownFolderId, nullptr, context_, 0);
    DirEntryRefCountPtr replaced;
    if (replace && context_ && files::Exists(item.destination)) {
        files::SetReadOnly(item.destination, false);
        replaced = context_->GetEntry(item.destination);
        if (replaced && replaced->IsContainer(true))
            if (RefCountPtr<CVirtualFolder> open = OwnFolderOf(replaced, true))
                open->Invalidate();
        if (replaced)
            replaced->GetAssetID(1);
    }
    LONG rc;
    if (container) {
        // A folder moves whole only by a rename; elsewhere it moves child by child, so that
        // each child's record follows it.
        rc = files::RenameNoReplace(item.source, item.destination);
    } else {
        rc = files::MovePath(item.source, item.destination, Options(step, replace));
    }
    if (rc != ERROR_SUCCESS) {
        step.systemError = rc;
        return FILEOP_SYSTEM_ERROR;
    }
    const bool notify = !(step.request->flags & FILEOP_NO_NOTIFY);
    if (replaced)
        context_->RemoveEntryFromCatalogue(replaced, true, notify);
    UpdateMovedRecords(step, item, assetId, ownFolderId);
    // The cached entries (and an archive's folder objects) of the old place are gone from
    // the disk; their records moved.
    if (context_)
        context_->RemoveEntryFromCatalogue(step.entry, false, notify);
    return FILEOP_DONE;
}

void FileTransfer::UpdateMovedRecords(Step& step, Item& item, std::int64_t assetId, std::int64_t ownFolderId)
{
    CDBFSAccess* catalogue = Catalogue();
    if (!catalogue || step.entry->IsExcluded())
        return;
    if (item.name != files::FileName(item.source)) {
        if (assetId > 0)
            catalogue->RenameAsset(assetId, item.name);
        if (ownFolderId > 0)
            catalogue->RenameFolder(ownFolderId, item.name);
    }
    RefCountPtr<CVirtualFolder> destination;
    context_->CreateFolder(destination, files::ParentPath(item.destination));
    std::int64_t folderId = 0, rootId = 0;
    if (!destination || !destination->GetDatabaseIDs(&folderId, nullptr, context_, 1))
        return;
    const bool excluded = destination->IsExcludedRecursive(context_, 0);
    if (ownFolderId > 0 && step.entry->IsContainer() && destination->GetFolderRootID(&rootId, context_))
        catalogue->MoveFolderTree(ownFolderId, rootId, folderId);
    if (assetId <= 0)
        return;
    if (!excluded && folderId > 0)
        catalogue->SetAssetFolder(assetId, folderId);
    else
        catalogue->DeleteAsset(assetId);
}

int FileTransfer::ReplaceAndMove(Step& step, Item& item)
{
    // The incoming file replaces the one there in one step: if the move fails, the old file
    // is still whole.
    const int code = MoveFile(step, item, true);
    if (step.cancelled)
        return FILEOP_CANCELLED;
    return code;
}

int FileTransfer::CreateShortcut(Step& step, Item& item)
{
    if (!step.entry)
        return FILEOP_INVALID;
    CDirEntry& entry = *step.entry.Get();
    const std::string target = entry.GetPath();
    if (item.name.empty()) {
        // The root of the file system has no name of its own: its title stands for it.
        item.name = ShortcutName(entry.GetTitle(), true);
        if (item.name.empty() || item.name.find('/') != std::string::npos)
            return FILEOP_NO_PATH;
        item.destination = files::Join(item.target, item.name);
    }
    int code = FILEOP_DONE;
    if (files::Exists(item.destination)) {
        if (step.request->entries->GetCount() > 1)
            return FILEOP_NOTHING_TO_DO;
        if (ResourceMessageBox(ModelInstance(), IDS_SHORTCUT_EXISTS, MB_YESNO | MB_ICONEXCLAMATION,
                               step.request->owner) != IDYES)
            return FILEOP_OVERWRITE_DECLINED;
        if (context_)
            if (DirEntryRefCountPtr existing = context_->GetEntry(item.destination))
                context_->RemoveEntryFromCatalogue(existing, true, !(step.request->flags & FILEOP_NO_NOTIFY));
        if (files::DeleteFile(item.destination) != ERROR_SUCCESS) {
            step.systemError = ERROR_ACCESS_DENIED;
            return FILEOP_SYSTEM_ERROR;
        }
        code = FILEOP_NOTHING_TO_DO;
    }
    const LONG rc = shell::CreateShortcutFile(target, item.destination, "");
    if (rc != ERROR_SUCCESS) {
        step.systemError = rc;
        return FILEOP_SYSTEM_ERROR;
    }
    AddPath(step.request->createdPaths, item.destination);
    return code;
}
