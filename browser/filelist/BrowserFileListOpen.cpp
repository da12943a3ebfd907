// Opening the selection of the browser's file list: several items go to the browser, a
// folder or an archive (or a shortcut to one) is browsed into, a picture goes to the viewer, and any other
// file to the viewer's plug-in view when one takes it, else to the desktop's program.

#include "browser/filelist/BrowserFileListController.h"

#include "browser/filelist/FileListResources.h"
#include "core/ShellUtils.h"
#include "model/FolderFactory.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>

void CFileListController::OpenSelection()
{
    const int count = GetSelectedCount();
    if (count <= 0)
        return;
    if (count > 1) {
        OpenSelectionInBrowser();
        return;
    }
    DirEntryRefCountPtr entry = GetEntryForFetch(GetFirstSelected());
    if (!entry)
        return;
    // An archive opens like a folder: its members are listed in the browser.
    if (entry->IsContainer(true, true)) {
        if (CFileListCtrl* list = GetListCtrl())
            list->Reload(-1);
        CDirRefTable folders;
        DirEntryRefCountPtr target = entry->IsShortcut() ? entry->GetShortcutTarget() : entry;
        if (target)
            folders.Add(target);
        if (GetBrowser())
            GetBrowser()->BrowseFolders(folders, 0);
        return;
    }
    const std::string path = entry->GetPath(true);
    const bool keptFromViewer = IsKeptFromViewer(path);
    bool toViewer = false;
    if (entry->IsImage())
        toViewer = !keptFromViewer;
    else
        toViewer = GetBrowser() && GetBrowser()->CreatePlugInView(entry) != 0 && !keptFromViewer;
    if (toViewer)
        OpenSelectionInBrowser();
    else
        OpenWithShell();
}

bool CFileListController::IsKeptFromViewer(const std::string& path)
{
    return (GetFolderModelPlugIns().GetDecoderFormatFlags(path) & 1) != 0;
}

void CFileListController::OpenSelectionInBrowser()
{
    CDirRefTable selected;
    const int count = GetSelectedEntries(selected);
    if (GetBrowser())
        GetBrowser()->OpenEntries(selected, 0, count > 1 ? 1 : 0, 0, 0);
}

void CFileListController::OpenWithShell()
{
    DirEntryRefCountPtr entry = GetEntryForFetch(GetFirstSelected());
    const std::string path = entry ? entry->GetPath(true) : std::string();
    if (path.empty() || !ShellOpenPath(path, files::ParentPath(path)))
        ReportCannotOpen();
}

// A file of a type without a program offers the user the programs that claim it; one that
// cannot be opened at all gets message 51.
bool CFileListController::ShellOpenPath(const std::string& path, const std::string& folder)
{
    return ShellOpenFile(path, folder, "open");
}

void CFileListController::ReportCannotOpen()
{
    HWND owner = GetListCtrl() ? GetListCtrl()->GetSafeHwnd() : nullptr;
    MessageBox(owner, FileListString(IDS_CANNOT_OPEN_OBJECT), QCoreApplication::applicationName().toUtf8().constData(),
               MB_ICONWARNING | MB_OK);
}
