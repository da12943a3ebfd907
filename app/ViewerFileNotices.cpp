// What the viewer's own file work tells the browser it belongs to: the browser stops watching
// its folders while a save writes (its own change would come back as a refresh), and its lists
// follow a file that was saved, deleted, renamed, copied or moved from the viewer. A viewer
// without an owning browser tells nobody. The file commands themselves run as the browser's
// file operations, so that the catalogue keeps the picture's data under its new name or place
// and forgets a deleted one.

#include "app/Frames.h"

#include "browser/BrowserTools.h"

#include "core/OptionsPanes.h"
#include "core/WindowUtils.h"
#include "model/ModelResources.h"
#include "model/FileOperation.h"

#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"

#include <memory>

namespace {

// Every entry the browser lists (the file list's source "every listed entry").
constexpr int kEveryListedEntry = 4;

// The request's flags that the user's file options give: no read-only question when waived.
std::uint32_t ViewerFileNoticesReadOnlyFlag(COptions* options)
{
    if (!options)
        return 0;
    LockHolder<CFileOperationOptions> o(options->GetFileOperationOptions());
    return o.Get() && !o->confirmReadOnly ? FILEOP_NO_CONFIRM_READONLY : 0;
}

} // namespace

DirEntryRefCountPtr Viewer::EntryOfPath(const std::string& path) const
{
    return path.empty() || !context_ ? DirEntryRefCountPtr() : context_->GetEntry(path);
}

// The tool runs over the picture's entry, with the owning browser's tools when there is one;
// what it wrote reaches that browser as the viewer's own saves do. Without one the viewer
// stands in as the tool's window: its context finds the folders the tool is given and keeps
// the catalogue in step with what the tool writes, moves and removes.
void Viewer::RunBatchTool(UINT command, const std::string& path)
{
    const DirEntryRefCountPtr entry = EntryOfPath(path);
    if (!entry)
        return;
    CDirRefTable one;
    one.Add(entry);
    std::vector<std::string> modified, created, deleted;
    CBrowser* owner = ownerBrowser_.data();
    std::shared_ptr<IBrowserTools> desktop = owner ? nullptr : MakeDesktopBrowserTools();
    IBrowserTools& tools = owner ? owner->Tools() : *desktop;
    IBrowser* window = owner ? static_cast<IBrowser*>(owner) : static_cast<IBrowser*>(this);
    tools.RunBatchTool(command, window, one, modified, created, deleted);
    for (const std::string& written : modified)
        OnFileSaved(written, false);
    for (const std::string& written : created)
        OnFileSaved(written, true);
}

void Viewer::PauseBrowserWatch(bool pause)
{
    if (CBrowser* browser = ownerBrowser_.data())
        pause ? browser->StopFolderWatch() : browser->StartFolderWatch();
}

// A new file is re-applied when the browser already lists it (its folder was rescanned while
// the watch paused: the catalogue scans it again), else it joins the browser's lists; either
// way it is queued for the catalogue. A rewritten file is scanned and re-applied.
void Viewer::OnFileSaved(const std::string& path, bool newFile)
{
    CBrowser* browser = ownerBrowser_.data();
    const DirEntryRefCountPtr entry = browser ? EntryOfPath(path) : DirEntryRefCountPtr();
    if (!entry)
        return;
    CDirRefTable one;
    one.Add(entry);
    if (!newFile) {
        browser->ScanSelectionIntoDatabase(CDirRefTable(one), 0);
        browser->NotifyEntriesModified(one);
        return;
    }
    CDirRefTable listed;
    browser->GetEntries(kEveryListedEntry, listed, 0);
    bool isListed = false;
    for (std::int32_t i = 0; i < listed.GetCount() && !isListed; ++i)
        isListed = listed[i]->GetPath() == path;
    if (isListed) {
        entry->ClearScanTime();
        browser->NotifyEntriesModified(one);
    } else {
        DirEntryRefCountPtr folder;
        entry->GetParentEntry(folder);
        browser->UpdateEntry(folder, one, 0);
    }
    browser->ScanSelectionIntoDatabase(one, 0);
}

void Viewer::OnFileDeleted(const std::string& path)
{
    if (CBrowser* browser = ownerBrowser_.data())
        browser->BrowseEntryList({path});
}

// The old name leaves the browser's lists and the new one joins them.
void Viewer::OnFileRenamed(const std::string& from, const std::string& to)
{
    CBrowser* browser = ownerBrowser_.data();
    if (!browser)
        return;
    browser->BrowseEntryList({from});
    JoinBrowserLists(*browser, {to});
}

void Viewer::OnFilesCopied(const std::vector<std::string>& sources, const std::vector<std::string>& created,
                           bool moved)
{
    CBrowser* browser = ownerBrowser_.data();
    if (!browser)
        return;
    if (moved)
        browser->BrowseEntryList(sources);
    JoinBrowserLists(*browser, created);
}

// Each file joins the lists of its folder, where the browser shows that folder.
void Viewer::JoinBrowserLists(CBrowser& browser, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        const DirEntryRefCountPtr entry = EntryOfPath(path);
        if (!entry)
            continue;
        DirEntryRefCountPtr folder;
        entry->GetParentEntry(folder);
        CDirRefTable one;
        one.Add(entry);
        browser.UpdateEntry(folder, one, 0);
    }
}

// The request for the one picture, in its own folder; the viewer tells the browser itself.
static void ViewerFileNoticesRequestFor(FileOperationRequest& request, HWND owner, const DirEntryRefCountPtr& entry,
                                        std::int32_t operation)
{
    request.owner = owner;
    request.operation = operation;
    request.flags = FILEOP_NO_NOTIFY;
    request.entries = std::make_unique<CDirRefTable>();
    request.entries->Add(entry);
    request.target = entry->GetFolder(false);
}

bool Viewer::DeletePictureFile(HWND owner, const std::string& path, bool forGood)
{
    const DirEntryRefCountPtr entry = EntryOfPath(path);
    if (!entry)
        return ViewerHost::DeletePictureFile(owner, path, forGood);
    FileOperationRequest request;
    ViewerFileNoticesRequestFor(request, owner, entry, FILEOP_DELETE);
    // The viewer has asked its own question already.
    request.flags |= FILEOP_NO_CONFIRM_FILES | FILEOP_NO_CONFIRM_FOLDERS | ViewerFileNoticesReadOnlyFlag(options_);
    if (forGood)
        request.flags |= FILEOP_PERMANENT;
    PauseBrowserWatch(true);
    int status = FILEOP_FAILED;
    const bool done = context_->RunFileOperation(&request, false, &status);
    PauseBrowserWatch(false);
    return done;
}

bool Viewer::RenamePictureFile(HWND owner, const std::string& path, const std::string& newName)
{
    const DirEntryRefCountPtr entry = EntryOfPath(path);
    if (!entry) {
        if (ViewerHost::RenamePictureFile(owner, path, newName))
            return true;
        ShowFileOperationError(ModelInstance(), owner, IDS_RENAME_CAPTION);
        return false;
    }
    FileOperationRequest request;
    ViewerFileNoticesRequestFor(request, owner, entry, FILEOP_RENAME);
    request.flags |= ViewerFileNoticesReadOnlyFlag(options_);
    request.text = newName;
    PauseBrowserWatch(true);
    int status = FILEOP_FAILED;
    const bool done = context_->RunFileOperation(&request, false, &status);
    PauseBrowserWatch(false);
    return done;
}

// The browser's copy-and-move dialog, with its folder tree, history and collision choice: the
// owning browser's, else the desktop's tools over this window's context and options.
int Viewer::ChooseTransferFolder(bool move, const std::string& path, std::string* folder)
{
    const DirEntryRefCountPtr entry = EntryOfPath(path);
    if (!entry)
        return -1;
    CDirRefTable one;
    one.Add(entry);
    CBrowser* owner = ownerBrowser_.data();
    std::shared_ptr<IBrowserTools> desktop = owner ? nullptr : MakeDesktopBrowserTools();
    IBrowserTools& tools = owner ? owner->Tools() : *desktop;
    return tools.AskTransferFolder(this, move ? 1 : 0, one, folder) == kToolOk ? 1 : 0;
}

int Viewer::TransferPictureFile(HWND owner, const std::string& path, const std::string& folder, bool move,
                                std::string* created)
{
    const DirEntryRefCountPtr entry = EntryOfPath(path);
    if (!entry)
        return ViewerHost::TransferPictureFile(owner, path, folder, move, created);
    FileOperationRequest request;
    ViewerFileNoticesRequestFor(request, owner, entry, move ? FILEOP_MOVE : FILEOP_COPY);
    request.flags = 0;
    context_->CreateFolder(request.target, folder);
    if (!request.target)
        return FILEOP_FAILED;
    *created = files::Join(folder, files::FileName(path));
    PauseBrowserWatch(true);
    int status = FILEOP_FAILED;
    context_->RunFileOperation(&request, true, &status);
    PauseBrowserWatch(false);
    return status;
}
