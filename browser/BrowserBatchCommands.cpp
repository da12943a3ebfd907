// The browser frame's commands that change pictures on disk: the batch tools of the Tools and
// Database menus, the quick rotations, the automatic exposure, and the commands of the
// command-extension plug-ins. The frame picks the entries a tool may work on, stops its
// background work and folder watch around the tool, and brings the list and the catalogue up
// to date from what the tool reports.

#include "browser/Browser.h"

#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserJobs.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserResources.h"
#include "browser/BrowserTools.h"
#include "model/FolderFactory.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/extensions/CommandExtensionTable.h"
#include "plugins/host/PlugInManager.h"
#include "writing/AutoExposure.h"
#include "writing/PictureFiles.h"

namespace {

enum : UINT {
    ID_CONVERT_FORMAT = 2043,
    ID_ROTATE_FLIP = 2044,
    ID_RESIZE = 2045,
    ID_ADJUST_EXPOSURE = 2046,
    ID_ADJUST_TIME_STAMP = 2047,
    ID_BATCH_SET_EXIF = 2435,
    ID_COPY_EXIF = 2434,
    ID_ROTATE_RIGHT = 2155,
    ID_ROTATE_LEFT = 2156,
    ID_AUTO_EXPOSURE = 2163,
    ID_REFRESH_FILE_LIST = 2398,
    ID_FIND_DUPLICATES = 2073,
    IDS_READ_ONLY_NOT_ROTATED = 597,
    IDS_PICTURE_NOT_ROTATED = 598,
};

// The commands that the command-extension plug-ins carry out.
constexpr UINT kExtensionCommands[] = {2071, 2072, 2397, 2066, 2069, 2070, 2073};

bool HasEncoderFor(CDirEntry& entry)
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    if (!manager)
        return false;
    PlugInEncoderQuery encoders(*manager);
    DWORD code = 0;
    if (entry.GetImageType(&code, 1) && code != 0)
        return encoders.HasEncoderForFormat(code);
    const std::string path = entry.GetPath();
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : path.substr(dot + 1);
    return !extension.empty() && encoders.HasEncoderForExtension(extension.c_str());
}

bool HasExtendedInfo(CDirEntry& entry)
{
    bool on = false;
    return entry.GetExtendedInfoFlag(&on, 1) && on;
}

} // namespace

void CBrowser::RegisterBatchCommands()
{
    CommandMap& map = Commands();
    for (UINT id : std::initializer_list<UINT>{UINT(ID_CONVERT_FORMAT), ID_ROTATE_FLIP, ID_RESIZE, ID_ADJUST_EXPOSURE, ID_ADJUST_TIME_STAMP,
                    UINT(ID_BATCH_RENAME), ID_BATCH_SET_EXIF, ID_COPY_EXIF})
        map.On(id, [this, id] { OnBatchTool(id); });
    map.On(ID_ROTATE_RIGHT, [this] { OnQuickRotate(ID_ROTATE_RIGHT); });
    map.On(ID_ROTATE_LEFT, [this] { OnQuickRotate(ID_ROTATE_LEFT); });
    map.On(ID_AUTO_EXPOSURE, [this] { OnAutoExposure(); });
    for (UINT id : kExtensionCommands)
        map.On(id, [this, id] { OnCommandExtension(id); });
}

// ---- Batch tools ----

bool CBrowser::CollectBatchEntries(UINT id, CDirRefTable& eligible)
{
    CDirRefTable selected;
    GetEntries(kSourceFocused, selected, 1);
    const bool followShortcuts = id != ID_ADJUST_TIME_STAMP && id != ID_BATCH_RENAME;
    for (std::int32_t i = 0; i < selected.GetCount(); ++i) {
        DirEntryRefCountPtr entry = selected[i];
        if (!entry)
            continue;
        if (followShortcuts && entry->IsShortcut()) {
            entry = entry->GetShortcutTarget();
            if (!entry)
                continue;
        }
        CDirEntry& e = *entry.Get();
        bool passes = false;
        switch (id) {
        case ID_CONVERT_FORMAT: passes = e.IsImage() && !e.HasDecoderFlag8(); break;
        case ID_ROTATE_FLIP:
        case ID_RESIZE:
        case ID_ADJUST_EXPOSURE: passes = e.IsImage() && (encoderTest_ ? encoderTest_(e) : HasEncoderFor(e)); break;
        case ID_ADJUST_TIME_STAMP: passes = e.IsFile() && !e.IsContainer() && e.CanRename(); break;
        case ID_BATCH_RENAME: passes = (e.IsFile() || e.IsContainer()) && e.CanRename(); break;
        case ID_COPY_EXIF:
        case ID_BATCH_SET_EXIF:
            passes = e.IsImage() && !e.HasDecoderFlag4() && !e.HasDecoderFlag8() && HasExtendedInfo(e);
            break;
        default: break;
        }
        if (!passes)
            continue;
        std::string name;
        if (!e.GetDisplayName(name, 0) || name.empty())
            return false;
        eligible.Add(entry);
    }
    return true;
}

bool CBrowser::OnBatchTool(UINT id)
{
    CDirRefTable eligible;
    if (!CollectBatchEntries(id, eligible))
        return false;
    if (eligible.GetCount() == 0)
        return true;
    const bool jobsRan = CancelBrowseAndScan();
    const int trayHidden = id == ID_COPY_EXIF ? SuspendTrayIcon() : 0;
    RunBatchTool(id, eligible);
    if (IBrowserHost* host = BrowserHost(); host && trayHidden)
        host->UpdateTrayIcon();
    if (jobsRan)
        ScanCurrentFolder();
    return true;
}

// ---- Quick rotation and automatic exposure ----

// The picture's stored thumbnails go, it is scanned again at once, and the list, the basket
// and the preview read it again.
void CBrowser::RescanOneEntry(const DirEntryRefCountPtr& entry)
{
    entry->InvalidateThumbnails(entry);
    CDirRefTable one;
    one.Add(entry);
    if (IBrowserJobs* jobs = GetJobs()) {
        DataManager::CScanParam request = MakeScanRequest(false, 1, true);
        request.priorityCallback = nullptr;
        request.callbackArgument = nullptr;
        request.thumbnailsOnFolders = 0;
        request.useEmbeddedThumbnails = WithOptions(options_, &COptions::GetFileListOptions,
                                                    [](CFileListOptions& o) { return o.useEmbeddedThumbnails; });
        jobs->QueueScan(request, one);
    }
    NotifyEntriesModified(one);
    NotifyFocusedBasketEntry(one);
}

bool CBrowser::OnQuickRotate(UINT id)
{
    const CSelectionProperties* s = GetFocusedSelectionProperties();
    if (!s)
        return true;
    if (s->someIsReadOnly) {
        MessageBox(frame_, BrowserString(IDS_READ_ONLY_NOT_ROTATED), nullptr, MB_OK);
        return false;
    }
    if (s->itemCount != 1 || !s->everyIsPlainPicture || !s->someIsFile)
        return true;
    CDirRefTable selected;
    GetEntries(kSourceFocused, selected, 1);
    if (selected.GetCount() == 0)
        return true;
    DirEntryRefCountPtr entry = selected[0];
    // A picture that cannot leave its folder cannot be replaced by its turned copy either.
    if (!s->everyCanDelete) {
        ShowPictureNotRotated(entry->GetPath());
        return true;
    }
    const int degrees = id == ID_ROTATE_RIGHT ? 90 : 270;
    StopFolderWatch();
    bool turned = false;
    if (rotatePicture_)
        turned = rotatePicture_(entry->GetPath(), degrees);
    else if (PlugInManager* manager = GetFolderModelPlugIns().GetManager()) {
        RotationRequest request;
        request.angle = static_cast<std::uint32_t>(degrees);
        request.deep = 1;  // a picture of 16 bits a sample keeps them
        turned = RotatePictureFile(*manager, entry->GetPath(), request) == 1;
    }
    StartFolderWatch();
    if (!turned) {
        ShowPictureNotRotated(entry->GetPath());
        return true;
    }
    RescanOneEntry(entry);
    return true;
}

void CBrowser::ShowPictureNotRotated(const std::string& path)
{
    std::string text = BrowserString(IDS_PICTURE_NOT_ROTATED);
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, std::string(files::FileName(path)));
    MessageBox(frame_, text.c_str(), nullptr, MB_OK | MB_ICONWARNING);
}

void CBrowser::OnAutoExposure()
{
    const CSelectionProperties* s = GetFocusedSelectionProperties();
    if (!s || s->itemCount != 1 || !s->everyIsPlainPicture || !s->someIsFile)
        return;
    DirEntryRefCountPtr entry;
    GetFocusedEntry(kSourceFocused, &entry);
    if (!entry)
        return;
    StopFolderWatch();
    if (replaceWithExposure_)
        replaceWithExposure_(entry->GetPath());
    else if (PlugInManager* manager = GetFolderModelPlugIns().GetManager())
        ReplaceOriginalWithConfirmation(*manager, frame_, entry, nullptr, nullptr);
    StartFolderWatch();
    RescanOneEntry(entry);
}

// ---- Command extensions ----

bool CBrowser::OnCommandExtension(UINT id)
{
    StopFolderWatch();
    CDirRefTable entries;
    if (id == ID_FIND_DUPLICATES && GetFocusedPaneKind() == kFolderPane)
        GetEntries(kSourceFolderTree, entries, 1);
    else
        GetEntries(kSourceFocused, entries, 1);
    const int changed = commandTable_ && commandTable_->GetRecord(id) ? commandTable_->Run(frame_, entries, id, this) : 0;
    StartFolderWatch();
    if (changed) {
        OnRefreshFileList();
        ScanCurrentFolder();
    }
    return true;
}
