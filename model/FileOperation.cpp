#include "model/FileOperation.h"

#include "core/ProgressDialog.h"
#include "core/WindowUtils.h"
#include "model/DataManagerContext.h"
#include "model/EntryClipboard.h"
#include "model/ModelResources.h"
#include "model/ShellGlobals.h"
#include "model/VirtualFolder.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/files/Trash.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <cstdio>
#include <strings.h>

FileOperationRequest::FileOperationRequest() : entries(std::make_unique<CDirRefTable>())
{
    createdPaths.SetOwnsItems(true);
    replacedPaths.SetOwnsItems(true);
}

FileOperationRequest::~FileOperationRequest() = default;

namespace {

LONG PlatformDelete(const std::string& path, bool permanent)
{
    if (!permanent)
        return files::MoveToTrash(path);
    return files::IsFolder(path) ? files::RemoveFolderTree(path) : files::DeleteFile(path);
}

std::atomic<EntryDeleter> g_deleter{&PlatformDelete};

std::string FormatString(UINT id, const std::string& text)
{
    std::vector<char> buffer(std::strlen(ModelString(id)) + text.size() + 1);
    std::snprintf(buffer.data(), buffer.size(), ModelString(id), text.c_str());
    return buffer.data();
}

std::string FormatCount(UINT id, int count)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, ModelString(id), count);
    return buffer;
}

// The one question of a delete: the trash or for good, one item by name or many by count.
bool ConfirmDelete(HWND owner, const CDirRefTable& entries, std::uint32_t flags, bool permanent)
{
    const int count = entries.GetCount();
    std::string text = count == 1 ? FormatString(permanent ? IDS_DELETE_ONE : IDS_TRASH_ONE, entries[0]->GetName())
                                  : FormatCount(permanent ? IDS_DELETE_MANY : IDS_TRASH_MANY, count);
    if (!(flags & FILEOP_NO_CONFIRM_READONLY))
        for (std::int32_t i = 0; i < count; ++i)
            if (entries[i]->IsReadOnly()) {
                text += ModelString(IDS_DELETE_READ_ONLY);
                break;
            }
    return MessageBox(owner, text.c_str(), ModelString(IDS_DELETE_CAPTION), MB_YESNO | MB_ICONWARNING) == IDYES;
}

// Removes the paths in order, with progress unless silent; stops at the first failure, whose
// code goes to the last error, and at the user's cancel. False after a failure.
bool RemovePaths(HWND owner, const std::vector<std::string>& paths, UINT shellFlags)
{
    std::unique_ptr<ProgressDialog> progress;
    if (!(shellFlags & FOF_SILENT)) {
        progress = std::make_unique<ProgressDialog>();
        progress->Create(ModelInstance(), owner, 1000, 0, true);
        progress->SetTitleRes(IDS_DELETE_CAPTION);
        progress->SetMessageRes(IDS_DELETE_PROGRESS);
    }
    const EntryDeleter deleter = g_deleter.load();
    bool ok = true;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (progress) {
            progress->SetDetail(paths[i].c_str());
            progress->SetProgress(static_cast<int>(i), static_cast<int>(paths.size()));
            if (!progress->PumpMessages())
                break;
        }
        const LONG rc = deleter(paths[i], !(shellFlags & FOF_ALLOWUNDO));
        if (rc != ERROR_SUCCESS) {
            SetLastError(static_cast<DWORD>(rc));
            ok = false;
            break;
        }
    }
    if (progress)
        progress->Close();
    return ok;
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string Extension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Whether the catalogue holds the new name in the folder for another asset than the entry's
// own: a record of a file that is gone (the new name is free on disk). A case-only rename
// finds the entry's own asset where the catalogue's names fold case; that is no orphan.
bool HasOrphanRecord(CVirtualFolder& folder, CDirEntry& entry, const std::string& name, const std::string& newPath,
                     CDataManagerContext* context)
{
    CDBFSAccess* catalogue = context ? context->GetDBFSAccess() : nullptr;
    std::int64_t folderId = 0, folderAssetId = 0, found = 0;
    if (!catalogue || files::Exists(newPath) || !folder.GetDatabaseIDs(&folderId, &folderAssetId, context, 0) ||
        folderId <= 0 || !catalogue->GetAssetID(folderId, name, &found) || found <= 0)
        return false;
    return found != entry.GetAssetID(1);
}

void OfferOptimisationWizard(CDataManagerContext* context, const std::string& name)
{
    const std::string text = FormatString(IDS_ORPHAN_RECORD, name);
    if (MessageBox(nullptr, text.c_str(), ModelString(IDS_RENAME_CAPTION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (IEntryBrowser* browser = context->GetBrowser())
        PostMessage(browser->GetFrameWndFromIBrowser(), WM_COMMAND, ID_DATABASE_OPTIMIZE, 0);
}

bool RefusesWriting(CVirtualFolder& folder)
{
    char message[260] = {};
    if (folder.IsWritable(message, sizeof message))
        return false;
    MessageBox(nullptr, message, nullptr, MB_OK | MB_ICONWARNING);
    return true;
}

// The target and the name of a new shortcut.
class NewShortcutDialog : public DialogBase {
public:
    explicit NewShortcutDialog(QWidget* parent) : DialogBase(parent)
    {
        setWindowTitle(QString::fromUtf8(ModelString(IDS_NEW_SHORTCUT_TITLE)));
        auto* form = new QFormLayout(this);
        auto* target = new QLineEdit(this);
        auto* name = new QLineEdit(QString::fromUtf8(ModelString(IDS_NEW_SHORTCUT)), this);
        SetDlgCtrlID(target, IDC_SHORTCUT_TARGET);
        SetDlgCtrlID(name, IDC_SHORTCUT_NAME);
        form->addRow(QString::fromUtf8(ModelString(IDS_NEW_SHORTCUT_TARGET)), target);
        form->addRow(QString::fromUtf8(ModelString(IDS_NEW_SHORTCUT_NAME)), name);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), IDOK);
        SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
        form->addRow(buttons);
    }
};

bool IsWebAddress(const std::string& target)
{
    const std::size_t colon = target.find("://");
    return colon != std::string::npos && colon > 0 && target.compare(0, 7, "file://") != 0;
}

// Makes the shortcut the dialog asked for; the error is shown when it cannot be made.
void MakeShortcut(HWND owner, const std::string& folder, const std::string& target, std::string name)
{
    LONG rc = ERROR_SUCCESS;
    if (IsWebAddress(target) && (name.size() < 8 || name.compare(name.size() - 8, 8, ".desktop") != 0))
        name += ".desktop"; // a web address can only be a desktop link
    if (!IsPlainName(name))
        rc = ERROR_INVALID_NAME;
    else if (!IsWebAddress(target) && !files::Exists(target))
        rc = ERROR_FILE_NOT_FOUND;
    else if (files::Exists(files::Join(folder, name)))
        rc = ERROR_FILE_EXISTS;
    else
        rc = shell::CreateShortcutFile(target, files::Join(folder, name), "");
    if (rc != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(rc));
        ShowFileOperationError(ModelInstance(), owner, IDS_SHORTCUT_ERROR);
    }
}

} // namespace

EntryDeleter SetEntryDeleter(EntryDeleter deleter)
{
    return g_deleter.exchange(deleter ? deleter : &PlatformDelete);
}

UINT DeleteShellFlags(const CDirRefTable& entries, std::uint32_t flags)
{
    bool confirm = false, container = false;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        CDirEntry& entry = *entries[i].Get();
        const bool isContainer = entry.IsContainer();
        container = container || isContainer;
        confirm = confirm || (entry.IsFile() && !(flags & FILEOP_NO_CONFIRM_FILES)) ||
                  (isContainer && !(flags & FILEOP_NO_CONFIRM_FOLDERS)) ||
                  (entry.IsReadOnly() && !(flags & FILEOP_NO_CONFIRM_READONLY));
    }
    UINT shell = 0;
    if (!container && entries.GetCount() < 10)
        shell |= FOF_SILENT;
    if (!(flags & FILEOP_PERMANENT))
        shell |= FOF_ALLOWUNDO;
    if (!confirm)
        shell |= FOF_NOCONFIRMATION;
    return shell;
}

int DeleteEntries(FileOperationRequest* request, CDataManagerContext* context)
{
    CDirRefTable& entries = *request->entries;
    const UINT shellFlags = DeleteShellFlags(entries, request->flags);
    if (entries.GetCount() == 0)
        return FILEOP_CANCELLED;
    if (!(shellFlags & FOF_NOCONFIRMATION) &&
        !ConfirmDelete(request->owner, entries, request->flags, !(shellFlags & FOF_ALLOWUNDO)))
        return FILEOP_CANCELLED;
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        paths.push_back(entries[i]->GetPath());
        // A folder finds its catalogue record through its place on the volume, which must
        // still be there when the record is looked up.
        RefCountPtr<CVirtualFolder> asFolder;
        if (context && entries[i]->IsContainer())
            entries[i]->OpenAsFolder(asFolder);
        if (asFolder)
            asFolder->GetDatabaseIDs(nullptr, nullptr, context, 0);
    }
    const bool removed = RemovePaths(request->owner, paths, shellFlags);
    // Whatever happened on the way, each entry is judged by its file: a part-way failure has
    // deleted files whose records must go too.
    const bool notify = !(request->flags & FILEOP_NO_NOTIFY);
    for (std::int32_t i = entries.GetCount() - 1; i >= 0; --i) {
        DirEntryRefCountPtr entry = entries[i];
        if (entry->Exists(true))
            entries.RemoveAt(i);
        else if (context)
            context->RemoveEntryFromCatalogue(entry, true, notify);
    }
    if (!removed)
        return FILEOP_FAILED;
    return entries.GetCount() == 0 ? FILEOP_CANCELLED : FILEOP_DONE;
}

// A placeholder is replaced only while it is still what its maker left: an empty file for a
// file (or link), an empty folder for a folder; anything else there is kept.
static LONG RenameOntoPlaceholder(const std::string& from, const std::string& to)
{
    files::FileFacts source, placeholder;
    if (files::GetLinkFacts(from, &source) != ERROR_SUCCESS)
        return ERROR_FILE_NOT_FOUND;
    if (files::GetLinkFacts(to, &placeholder) != ERROR_SUCCESS)
        return files::RenameNoReplace(from, to);
    if (placeholder.isFolder != source.isFolder || (!placeholder.isFolder && placeholder.size != 0))
        return ERROR_FILE_EXISTS;
    return files::RenameInPlace(from, to, true);
}

int RenameEntry(FileOperationRequest* request, CDataManagerContext* context)
{
    if (request->entries->GetCount() != 1)
        return FILEOP_FAILED;
    DirEntryRefCountPtr entry = (*request->entries)[0];
    RefCountPtr<CVirtualFolder> folder = entry->GetFolder();
    if (!folder)
        return FILEOP_FAILED;
    ItemIDListHolder idList;
    entry->GetIDList(idList);
    const std::string oldPath = entry->GetPath();
    if (!folder->CanRename(oldPath, idList.Get())) {
        if (request->owner)
            MessageBoxRes(ModelInstance(), request->owner, IDS_CANNOT_RENAME, IDS_RENAME_CAPTION,
                          MB_OK | MB_ICONWARNING);
        return FILEOP_NOT_SUPPORTED;
    }
    const std::string& name = request->text;
    if (!IsPlainName(name)) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_NAME));
        if (request->owner)
            ShowFileOperationError(ModelInstance(), request->owner, IDS_RENAME_CAPTION);
        return FILEOP_FAILED;
    }
    const std::string newPath = files::Join(folder->GetPath(), name);
    if (newPath == oldPath)
        return FILEOP_DONE;
    if (HasOrphanRecord(*folder, *entry.Get(), name, newPath, context)) {
        OfferOptimisationWizard(context, name);
        return FILEOP_FAILED;
    }
    if (request->flags == FILEOP_INTERACTIVE && request->owner && !entry->IsContainer() &&
        strcasecmp(Extension(std::string(files::FileName(oldPath))).c_str(), Extension(name).c_str()) != 0 &&
        MessageBoxRes(ModelInstance(), request->owner, IDS_EXTENSION_CHANGE, IDS_RENAME_CAPTION,
                      MB_YESNO | MB_ICONWARNING) != IDYES)
        return FILEOP_CANCELLED;
    // Items without a file of their own have no counterpart on this desktop.
    if (!folder->IsFileSystemItem(oldPath, idList.Get()))
        return FILEOP_FAILED;
    const LONG rc = (request->flags & FILEOP_ONTO_PLACEHOLDER) ? RenameOntoPlaceholder(oldPath, newPath)
                                                                : files::RenameNoReplace(oldPath, newPath);
    if (rc != ERROR_SUCCESS || !files::Exists(newPath)) {
        SetLastError(static_cast<DWORD>(rc));
        if (request->owner)
            ShowFileOperationError(ModelInstance(), request->owner, IDS_RENAME_CAPTION);
        return FILEOP_FAILED;
    }
    if (context)
        context->RenameEntry(entry, oldPath, name, newPath, nullptr, !(request->flags & FILEOP_NO_NOTIFY));
    return FILEOP_DONE;
}

bool CreateNewFolder(const RefCountPtr<CVirtualFolder>& folder, std::string& out)
{
    const std::string path = folder ? folder->GetPath() : std::string();
    if (path.empty() || RefusesWriting(*folder))
        return false;
    const std::string base = ModelString(IDS_NEW_FOLDER);
    for (int n = 1; n < 100000; ++n) {
        const std::string name = n == 1 ? base : base + " (" + std::to_string(n) + ")";
        const std::string candidate = files::Join(path, name);
        if (files::Exists(candidate))
            continue;
        const LONG rc = files::CreateFolder(candidate);
        if (rc == ERROR_SUCCESS) {
            out = candidate;
            return true;
        }
        if (rc != ERROR_FILE_EXISTS) { // made by someone else meanwhile: try the next name
            SetLastError(static_cast<DWORD>(rc));
            return false;
        }
    }
    return false;
}

bool CreateNewShortcut(HWND owner, const RefCountPtr<CVirtualFolder>& folder)
{
    if (!folder || RefusesWriting(*folder))
        return false;
    NewShortcutDialog dialog(WidgetFromHandle(owner));
    if (dialog.DoModal() == IDOK)
        MakeShortcut(owner, folder->GetPath(), GetDlgItemText(&dialog, IDC_SHORTCUT_TARGET),
                     GetDlgItemText(&dialog, IDC_SHORTCUT_NAME));
    return true;
}

namespace {

// The entries of the clipboard's paths; false (after telling the user) when a folder among
// them would land in itself or below itself.
bool CollectPasteEntries(CDataManagerContext* context, HWND window, const std::string& targetPath,
                         const std::vector<std::string>& paths, CDirRefTable& out)
{
    for (const std::string& path : paths) {
        DirEntryRefCountPtr entry = context->GetEntry(path);
        if (!entry)
            continue;
        RefCountPtr<CVirtualFolder> asFolder;
        entry->OpenAsFolder(asFolder);
        // A prefix test that ends at a separator: "/a" may go into "/ab", and "/x/a" into
        // "/y/x/a/b"; only "/a" itself and what lies below it are refused.
        if (asFolder && window && IsPathAtOrBelow(targetPath, asFolder->GetPath())) {
            ResourceMessageBox(ModelInstance(), IDS_FOLDER_INTO_ITSELF, MB_OK | MB_ICONWARNING, window);
            return false;
        }
        out.Add(entry);
    }
    return true;
}

int PastedKinds(const CDirRefTable& entries)
{
    int kinds = 0;
    for (std::int32_t i = 0; i < entries.GetCount() && kinds != 3; ++i)
        kinds |= entries[i]->IsContainer() ? 2 : 1;
    return kinds;
}

// The clipboard after a cut: the program that cut learns whether the move was done (only a
// cut of this program can hear it), and the clipboard is emptied.
void FinishCut(bool moved)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (auto* source = dynamic_cast<const CCutPasteDataSource*>(data))
        const_cast<CCutPasteDataSource*>(source)->OnSetData(moved ? DROPEFFECT_MOVE : DROPEFFECT_NONE);
    else
        QGuiApplication::clipboard()->clear();
}

bool ViewShowsFolder(IEntryBrowser* browser, const std::string& path)
{
    CDirRefTable selected;
    browser->CopySelectedFolders(selected);
    for (std::int32_t i = 0; i < selected.GetCount(); ++i)
        if (selected[i]->GetPath() == path)
            return true;
    return false;
}

// Hands the browser the new entries of the target and the replaced ones, which lose their
// thumbnails and are catalogued again.
void ReportPaste(CDataManagerContext* context, IEntryBrowser* browser, const std::string& targetPath,
                 FileOperationRequest& request, bool succeeded, bool rescan)
{
    CDirRefTable created;
    for (std::int32_t i = 0; i < request.createdPaths.GetCount(); ++i) {
        const std::string path = files::Join(targetPath, files::FileName(request.createdPaths[i]));
        if (succeeded || files::Exists(path))
            if (DirEntryRefCountPtr entry = context->GetEntry(path))
                created.Add(entry);
    }
    if (created.GetCount() > 0 && browser) {
        if (rescan && ViewShowsFolder(browser, targetPath))
            browser->ScanCurrentFolder();
        if (DirEntryRefCountPtr folderEntry = context->GetEntry(targetPath))
            browser->UpdateEntry(folderEntry, created, 1);
    }
    CDirRefTable replaced;
    for (std::int32_t i = 0; i < request.replacedPaths.GetCount(); ++i)
        if (DirEntryRefCountPtr entry = context->GetEntry(request.replacedPaths[i])) {
            entry->InvalidateThumbnails(entry);
            entry->ClearScanTime();
            replaced.Add(entry);
        }
    if (replaced.GetCount() > 0 && browser && rescan && ViewShowsFolder(browser, targetPath))
        browser->NotifyEntries16(replaced);
}

} // namespace

bool PasteEntriesFromClipboard(CDataManagerContext* context, IEntryBrowser* browser, HWND window,
                               const RefCountPtr<CVirtualFolder>& target, int* kinds, bool rescan)
{
    *kinds = 0;
    if (!context || !target)
        return false;
    DropDataReader reader;
    reader.ReadFormats(QGuiApplication::clipboard()->mimeData());
    if (!reader.CollectEntries(true, false))
        return false;
    const std::vector<std::string> paths = reader.GetFiles();
    DWORD effect = DROPEFFECT_COPY;
    reader.GetPreferredDropEffect(&effect);
    const bool cut = effect == DROPEFFECT_MOVE;
    const std::string targetPath = target->GetPath();

    FileOperationRequest request;
    if (!CollectPasteEntries(context, window, targetPath, paths, *request.entries))
        return false;
    request.owner = window;
    request.operation = cut ? FILEOP_MOVE : FILEOP_COPY;
    request.target = target;
    if (reader.GetFlags() & DropDataReader::kFromVirtualFiles)
        request.flags |= FILEOP_FROM_TEMPORARY;
    *kinds = PastedKinds(*request.entries);
    const bool succeeded = context->RunFileOperation(&request, true, nullptr);
    if (cut)
        FinishCut(succeeded);
    if (paths.front() == "/")
        return false;
    if (cut && browser) {
        std::vector<std::string> gone;
        for (const std::string& path : paths)
            if (!files::Exists(path))
                gone.push_back(path);
        browser->BrowseEntryList(gone);
    }
    ReportPaste(context, browser, targetPath, request, succeeded, rescan);
    return true;
}
