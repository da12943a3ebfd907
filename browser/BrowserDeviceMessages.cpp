// Work that reaches the browser frame from outside its menus: the import wizard for a device
// named by a later start's command line (or the File menu's import commands), cataloguing an
// inserted disc as an offline disc, the Create Disc wizard that the album creator asks for,
// and media and drives coming and going as the mount watcher reports them.

#include "browser/Browser.h"

#include "browser/BrowserDatabaseTools.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserResources.h"
#include "core/OptionsFeatures.h"
#include "core/WindowUtils.h"
#include "model/AmbryxFolder.h"
#include "model/DiscSources.h"
#include "model/VirtualFolder.h"
#include "platform/files/MountWatcher.h"
#include "platform/sync/NamedSync.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <atomic>

namespace {

// One import wizard at a time in the whole program.
std::atomic<bool> importWizardRunning{false};

// Held while a Create Disc wizard is open, in any process of the program.
constexpr char kCreateDiscWizardName[] = "Lumvex7CreateDiscWizard";

// The path is the folder itself or lies below it.
bool IsAtOrBelow(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

} // namespace

void CBrowser::RegisterDeviceCommands()
{
    CommandMap& map = Commands();
    map.On(ID_IMPORT_FROM_CAMERA, [this] { OnImportWizard(0, nullptr); });
    map.On(ID_IMPORT_FROM_SCANNER, [this] { OnImportWizard(1, nullptr); });
    map.OnUpdate(ID_IMPORT_FROM_CAMERA, &CBrowser::EnableAlways);
    map.OnUpdate(ID_IMPORT_FROM_SCANNER, &CBrowser::EnableAlways);
}

// ---- The import wizard ----

void CBrowser::OnImportWizard(int startMode, std::unique_ptr<DeviceRequest> request)
{
    bool idle = false;
    if (!importWizardRunning.compare_exchange_strong(idle, true))
        return; // a wizard runs elsewhere; the request goes with this call
    const AcquireOutcome outcome = DatabaseTools().RunAcquireWizard(this, request.get(), startMode);
    const int browseImages =
        WithOptions(options_, &COptions::GetAcquireOptions, [](CAcquireOptions& o) { return o.browseImages; });
    if (outcome.result == kWizardFinish && browseImages) {
        if (DirEntryRefCountPtr folder = context_ ? context_->GetEntry(outcome.destination) : DirEntryRefCountPtr()) {
            CDirRefTable folders;
            folders.Add(folder);
            BrowseFolders(folders, 0);
        }
        std::vector<int> keys;
        for (std::int32_t i = 0; i < outcome.imported.GetCount(); ++i)
            keys.push_back(static_cast<int>(outcome.imported[i]->GetSerial()));
        pendingSelectionKeys_ = keys;
        if (isMinimized())
            showNormal();
    }
    // New folders may exist unless the user cancelled.
    if (outcome.result != kWizardCancel && folderPane_ && folderPane_->IsContentCreated())
        folderPane_->Record("RefreshTree");
    importWizardRunning.store(false);
}

// ---- Offline discs ----

void CBrowser::OnCreateAmbryxDisc(std::unique_ptr<DeviceRequest> request)
{
    if (!request || request->kind != 0 || !context_)
        return;
    files::VolumeInfo volume;
    if (!GetDiscVolumes().GetVolume(request->text, &volume) || !volume.optical)
        return;
    std::string name;
    if (FindAmbryxNameForDrive(request->text, &name, context_)) {
        if (DirEntryRefCountPtr disc = context_->GetEntry(name)) {
            CDirRefTable folders;
            folders.Add(disc);
            BrowseFolders(folders, 0);
        }
        return;
    }
    AddAmbryxDisc(request->text);
}

// ---- The Create Disc wizard ----

void CBrowser::OnCreateDiscRequest(const std::string& folder)
{
    if (!DatabaseTools().DiscWritingAvailable()) {
        MessageBoxRes(Instance(), frame_, IDS_CREATE_DISC_NEEDS_PACKAGE, IDS_BROWSER_MEDIA_PACKAGE_MISSING, MB_OK);
        return;
    }
    NamedMutex wizard;
    const LONG made = wizard.Create(kCreateDiscWizardName);
    if (made == ERROR_ALREADY_EXISTS) {
        wizard.Close();
        MessageBoxRes(Instance(), frame_, IDS_CREATE_DISC_ALREADY_OPEN, IDS_BROWSER_PRODUCT_TITLE, MB_OK);
        return;
    }
    DirEntryRefCountPtr entry = context_ ? context_->GetEntry(folder) : DirEntryRefCountPtr();
    DatabaseTools().RunBurnWizard(this, entry);
}

// ---- Media and drives ----

void CBrowser::OnShellChange(unsigned event, const std::string& path)
{
    if (path.empty() || !context_)
        return;
    switch (event) {
    case static_cast<unsigned>(files::MountEvent::MediaInserted):
    case static_cast<unsigned>(files::MountEvent::MediaRemoved): {
        RefCountPtr<CVirtualFolder> folder;
        context_->CreateFolder(folder, path);
        if (!folder)
            return;
        // The drive's name follows its medium (the volume label, or the plain drive name).
        folder->Invalidate();
        DirEntryRefCountPtr drive = context_->GetEntry(path);
        CDirRefTable shown;
        viewFilter_->CopySelectedFolders(shown, false);
        for (std::int32_t i = 0; i < shown.GetCount(); ++i)
            if (shown[i] && IsAtOrBelow(shown[i]->GetPath(), path)) {
                Refresh();
                return;
            }
        if (folderPane_ && folderPane_->IsContentCreated())
            folderPane_->Record("RefreshTree");
        if (drive) {
            CDirRefTable one;
            one.Add(drive);
            NotifyEntriesModified(one);
        }
        return;
    }
    case static_cast<unsigned>(files::MountEvent::DriveAdded): {
        DirEntryRefCountPtr drive = context_->GetEntry(path);
        DirEntryRefCountPtr parent;
        if (drive && drive->GetParentEntry(parent) && parent) {
            CDirRefTable one;
            one.Add(drive);
            UpdateEntry(parent, one, 0);
        }
        return;
    }
    case static_cast<unsigned>(files::MountEvent::DriveRemoved): {
        // The drive and every folder of it leave the list, the folder selection and the history.
        std::vector<std::string> gone{path};
        auto collect = [&](const CDirRefTable& folders) {
            for (std::int32_t i = 0; i < folders.GetCount(); ++i) {
                const std::string folder = folders[i] ? folders[i]->GetPath(true) : std::string();
                if (folder != path && IsAtOrBelow(folder, path) &&
                    std::find(gone.begin(), gone.end(), folder) == gone.end())
                    gone.push_back(folder);
            }
        };
        CDirRefTable shown;
        viewFilter_->CopySelectedFolders(shown, false);
        collect(shown);
        for (int i = 0; i < viewFilter_->GetBackCount(); ++i)
            collect(viewFilter_->GetBackItem(i));
        for (int i = 0; i < viewFilter_->GetForwardCount(); ++i)
            collect(viewFilter_->GetForwardItem(i));
        BrowseEntryList(gone);
        return;
    }
    default: return;
    }
}

void CBrowser::StartShellWatch()
{
    if (!shellWatch_)
        shellWatch_ = std::make_unique<files::MountWatcher>();
    const HWND window = frame_;
    shellWatch_->Start([window](files::MountEvent event, const std::string& path) {
        PostMessage(window, WM_SHELL_CHANGE, static_cast<WPARAM>(event), std::make_unique<PayloadOf<std::string>>(path));
    });
}

void CBrowser::StopShellWatch()
{
    if (shellWatch_)
        shellWatch_->Stop();
}
