// New folders and pasting into a folder of the browser's file list: the clipboard's files, or
// its picture saved as a new file.

#include "browser/filelist/BrowserFileListController.h"

#include "browser/filelist/FileListResources.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "core/PathUtils.h"
#include "imaging/Dib.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "writing/SaveAs.h"

#include <cstdio>
#include <vector>

void CFileListController::NewFolder()
{
    DirEntryRefCountPtr browsed;
    IBrowser* browser = GetBrowser();
    if (!browser || !browser->GetSingleFilterFolder(&browsed) || !browsed)
        return;
    RefCountPtr<CVirtualFolder> folder;
    browsed->OpenAsFolder(folder, true);
    std::string path;
    if (!folder || !CreateNewFolder(folder, path) || !GetDataContext())
        return;
    DirEntryRefCountPtr entry = GetDataContext()->GetEntry(path);
    if (!entry)
        return;
    CDirRefTable added;
    added.Add(entry);
    browser->UpdateEntry(browsed, added, 1);
    int item = -1;
    if (GetListCtrl() && FindItemById(entry->GetSerial(), &item))
        GetListCtrl()->EditLabel(item);
}

bool CFileListController::ClipboardHasPicture()
{
    return ClipboardHasImage() != 0;
}

bool CFileListController::SaveClipboardPicture(const std::string& folder, std::string* written)
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    if (!manager)
        return false;
    char separator = '_';
    if (COptions* options = GetOptions()) {
        LockHolder<CFileOperationOptions> operations(options->GetFileOperationOptions());
        if (operations.Get() && operations->renameSeparator > 0 && operations->renameSeparator < 128)
            separator = static_cast<char>(operations->renameSeparator);
    }
    // The free name is made as an empty file so that nothing takes it meanwhile; it goes when
    // the user saves elsewhere or not at all.
    std::vector<char> unique(4096, '\0');
    const std::string proposed = folder + "/" + FileListString(IDS_CLIP_NAME);
    if (!MakeUniqueFileName(proposed.c_str(), unique.data(), separator, false))
        return false;
    const std::string reserved = unique.data();
    // The dialog starts in the folder with the free name, and keeps its choices where the
    // viewer's clipboard saves keep theirs.
    const std::string optionsKey = GetOptions() ? GetOptions()->GetKeyPath() : std::string(kOptionsKeyPath);
    std::string saved;
    const HWND owner = GetListCtrl() ? GetListCtrl()->GetSafeHwnd() : nullptr;
    const bool done = SaveClipboardImageAs(*manager, FileListModule(), owner, optionsKey.c_str(), nullptr,
                                           reserved.c_str(), &saved) != 0;
    if (!done || saved != reserved)
        std::remove(reserved.c_str());
    if (!done)
        return false;
    *written = saved;
    return true;
}

// The picture written is either a file the list already shows (an entry with exactly that
// path: it is refreshed) or a new one in the target.
void CFileListController::Paste(const DirEntryRefCountPtr& target)
{
    if (!target)
        return;
    ClearCutMarks();
    RefCountPtr<CVirtualFolder> folder;
    target->OpenAsFolder(folder, true);
    if (!folder)
        return;
    int kinds = 0;
    auto* entryBrowser = dynamic_cast<IEntryBrowser*>(GetBrowser());
    const HWND owner = GetListCtrl() ? GetListCtrl()->GetSafeHwnd() : nullptr;
    if (PasteEntriesFromClipboard(GetDataContext(), entryBrowser, owner, folder, &kinds, false))
        return;
    PastePicture(target);
}

bool CFileListController::PastePicture(const DirEntryRefCountPtr& target)
{
    RefCountPtr<CVirtualFolder> folder;
    if (target)
        target->OpenAsFolder(folder, true);
    std::string written;
    if (!folder || !ClipboardHasPicture() || !SaveClipboardPicture(folder->GetPath(), &written) || !GetDataContext())
        return false;
    DirEntryRefCountPtr entry = GetDataContext()->GetEntry(written);
    if (!entry || !GetBrowser())
        return true;
    CDirRefTable changed;
    changed.Add(entry);
    CDirRefTable listed;
    GetEntries(listed, true);
    for (std::int32_t i = 0; i < listed.GetCount(); ++i) {
        if (listed.GetAtOrNull(i)->GetPath() != written)
            continue;
        entry->ClearScanTime();
        GetBrowser()->NotifyEntriesChanged(changed);
        return true;
    }
    GetBrowser()->UpdateEntry(target, changed, 1);
    return true;
}
