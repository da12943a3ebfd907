// The Folders pane tree's commands as the bar and the browser run them, and the opening of
// its file items.

#include "browser/trees/FolderTreeCtrl.h"

#include "browser/trees/TreeResources.h"
#include "browser/viewfilter/ViewFilter.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Shell.h"

bool CFolderTreeCtrl::CreateShortcutHere(HWND owner)
{
    DirEntryRefCountPtr entry = GetCurrentEntry();
    SetDropHighlight(nullptr);
    RefCountPtr<CVirtualFolder> folder;
    if (entry)
        entry->OpenAsFolder(folder);
    if (!folder)
        return false;
    return CreateNewShortcut(owner ? owner : Handle(), folder);
}

bool CFolderTreeCtrl::ExcludeCurrentFolder()
{
    DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!entry) {
        SetDropHighlight(nullptr);
        return false;
    }
    return Browser() && Browser()->ExcludeFolder(Handle(), 1, entry, 1);
}

bool CFolderTreeCtrl::IsCurrentFileSystemFolder()
{
    DirEntryRefCountPtr entry = GetCurrentEntry();
    if (!entry || !entry->IsContainer() || !entry->IsFileSystemItem())
        return false;
    RefCountPtr<CVirtualFolder> folder;
    entry->OpenAsFolder(folder);
    return folder && !folder->IsMyComputer() && !folder->IsNetwork() && folder->IsFileSystemFolder();
}

bool CFolderTreeCtrl::RunTreeCommand(UINT id, HWND owner)
{
    switch (id) {
    case ID_NEW_FOLDER: return CreateNewFolderHere();
    case ID_NEW_SHORTCUT: return CreateShortcutHere(owner);
    case ID_ADD_TO_FAVORITES: {
        CDirRefTable entries;
        if (DirEntryRefCountPtr entry = GetCurrentEntry())
            entries.Add(entry);
        return AddToFavorites(entries);
    }
    case ID_CUT_FOLDER: return CutCurrentFolder();
    case ID_COPY_FOLDER: return CopyCurrentFolder();
    case ID_PASTE_FOLDER: return PasteIntoCurrentFolder();
    case ID_DELETE_FOLDER: return DeleteCurrentFolder();
    case ID_RENAME_FOLDER: return EditCurrentLabel();
    case ID_EXCLUDE_FOLDER: return ExcludeCurrentFolder();
    default: return false;
    }
}

bool CFolderTreeCtrl::IsTreeCommandEnabled(UINT id)
{
    switch (id) {
    case ID_NEW_FOLDER:
    case ID_NEW_SHORTCUT: return IsCurrentFileSystemFolder();
    case ID_PASTE_FOLDER: return CanPasteIntoCurrent();
    case ID_DELETE_FOLDER: return CanDeleteCurrent();
    case ID_RENAME_FOLDER: return CanRenameCurrent();
    case ID_ADD_TO_FAVORITES:
    case ID_CUT_FOLDER:
    case ID_COPY_FOLDER: {
        DirEntryRefCountPtr entry = GetCurrentEntry();
        return entry && entry->CanCopy() && !entry->IsVolumeRoot();
    }
    case ID_EXCLUDE_FOLDER: {
        DirEntryRefCountPtr entry = GetCurrentEntry();
        RefCountPtr<CVirtualFolder> folder;
        if (entry)
            entry->OpenAsFolder(folder);
        return folder && !entry->IsExcluded() && !folder->IsOfflineMedia() && IsCurrentFileSystemFolder() &&
               !folder->IsDesktop();
    }
    default: return false;
    }
}

void CFolderTreeCtrl::OpenFileItem(const DirEntryRefCountPtr& entry)
{
    CDataManagerContext* context = Browser() ? Browser()->GetDataContext() : nullptr;
    if (!entry->IsImage() || !context) {
        shell::ShellOpen(entry->GetPath(true));
        return;
    }
    // The viewer steps through the pictures of the file's folder from this one.
    CDirRefTable pictures;
    DirEntryRefCountPtr parent;
    int start = -1;
    if (entry->GetParentEntry(parent) && context->BrowseFolder(parent->GetPath(), nullptr, pictures, {}) == 0) {
        for (std::int32_t i = 0; i < pictures.GetCount() && start < 0; ++i)
            if (pictures[i]->GetPath() == entry->GetPath())
                start = i;
    }
    if (start < 0) {
        pictures = CDirRefTable();
        pictures.Add(entry);
        start = 0;
    }
    Browser()->OpenEntries(pictures, start, 0, 0, 0);
}
