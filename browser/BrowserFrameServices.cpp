// The small services of the browser frame that other windows, panes and controls call: the
// image basket's side of their commands, cataloguing a drive's disc, opening an entry with the
// desktop, the thumbnail size and the desktop's colours, the panes' selections for the view
// filter, and the online-services link and colour settings that the frame asks the program for.

#include "browser/Browser.h"

#include "browser/BrowserFileList.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserPopupMenus.h"
#include "browser/BrowserTools.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/trees/FolderTreeCtrl.h"
#include "core/ColorManager.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/ThumbnailCache.h"
#include "plugins/host/Image.h"

#include <memory>

namespace {

// Whether the program's online-services client is held by the browsers (it stays the
// application's; message 1048 and a failed request let it go). User-interface thread.
bool g_onlineClientHeld = false;

// The flags of an options notice that the colour settings changed for the preview.
constexpr int kColourOptionsChanged = 0x10000;
constexpr int kOnlineLinkRequest = 11;

bool SameEntry(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b)
{
    return a && b && (a.Get() == b.Get() || a->GetSerial() == b->GetSerial());
}

bool Holds(const CDirRefTable& table, const DirEntryRefCountPtr& entry)
{
    for (std::int32_t i = 0; i < table.GetCount(); ++i)
        if (SameEntry(table[i], entry))
            return true;
    return false;
}

} // namespace

// ---- The image basket ----

bool CBrowser::IsInImageBasket(const DirEntryRefCountPtr& entry) const
{
    return basketPane_ && entry && basketPane_->Holds(entry);
}

void CBrowser::AddToImageBasket(const CDirRefTable& entries)
{
    if (!basketPane_)
        return;
    if (basketPane_->isHidden())
        basketPane_->show();
    CDirRefTable added;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (entries[i] && !basketPane_->Holds(entries[i]) && !Holds(added, entries[i]))
            added.Add(entries[i]);
    if (added.GetCount() > 0)
        basketPane_->AddEntries(added);
}

void CBrowser::RemoveFromImageBasket(const CDirRefTable& entries)
{
    if (basketPane_ && entries.GetCount() > 0)
        basketPane_->RemoveEntries(entries);
}

// ---- Discs, files and the desktop ----

bool CBrowser::AddAmbryxDisc(const std::string& drivePath)
{
    if (!folderPane_ || drivePath.empty())
        return false;
    bool catalogued = false;
    if (folderPane_->CreateAmbryxDisc(drivePath, Tools(), &catalogued))
        Refresh();
    folderPane_->show();
    return catalogued;
}

void CBrowser::RevealFirstFolder()
{
    const CDirRefTable& folders = viewFilter_->GetFolders();
    if (folderPane_ && folders.GetCount() > 0)
        folderPane_->RevealEntry(folders[0]);
}

bool CBrowser::ShellOpenEntry(const DirEntryRefCountPtr& entry, const char* verb)
{
    if (!entry)
        return false;
    std::string path;
    if (!entry->GetDisplayName(path, 2) || path.empty())
        return false;
    return Tools().OpenWithDesktop(path, verb && *verb ? verb : "open") == ERROR_SUCCESS;
}

void CBrowser::OnThumbnailSizeChanged(int rebuild)
{
    if (list_)
        list_->Relayout();
    if (!rebuild)
        return;
    if (auto* context = dynamic_cast<DataManager::CDataManagerContext*>(context_))
        if (DataManager::ThumbnailCache* cache = context->GetThumbnailCache())
            cache->SizeFromMemory(false);
    ScanCurrentFolder();
    if (list_) {
        list_->RequestVisibleThumbnails();
        list_->InvalidateList();
    }
}

void CBrowser::OnSysColorChange()
{
    if (!options_)
        return;
    LockedSharedPtr<CThumbnailOptions> area = options_->GetThumbnailOptions();
    LockHolder<CThumbnailOptions> thumbnails(area);
    thumbnails->InitColorSchemes();
}

bool FindRemovableDriveBySerial(std::uint32_t serial, std::string* root)
{
    const std::string found = FindSyncDeviceRoot(serial, MountedVolumes());
    if (found.empty())
        return false;
    if (root)
        *root = found;
    return true;
}

// ---- The panes' selections for the view filter ----

void CBrowser::CollectPaneSelections(PaneSelections& selections)
{
    if (folderPane_)
        if (CFolderTreeCtrl* tree = folderPane_->GetTree())
            tree->CollectSelectedEntries(selections.folders);
    if (categoryPane_)
        if (CCategoryTreeCtrl* tree = categoryPane_->GetTree())
            tree->CollectSelection(selections.categories, selections.ratings, selections.categoryType);
    if (calendarPane_)
        calendarPane_->GetSelectedRanges(selections.dateRanges);
}

// ---- Online services ----

bool CBrowser::OpenOnlineServicesLink(int kind, int status, const std::string& text)
{
    IBrowserHost* host = BrowserHost();
    const bool held = g_onlineClientHeld;
    g_onlineClientHeld = host != nullptr;
    std::string link;
    if (!host || !host->RunOnlineServiceRequest(this, kind, status, text, &link)) {
        g_onlineClientHeld = false;
        return false;
    }
    if (link.empty())
        return true;
    if (held)
        host->BrowseOnlineServicesBrowser(link);
    else if (text.empty())
        host->ShowOnlineServicesBrowser(this, link);
    return true;
}

void CBrowser::OnOnlineServicesLinkMessage()
{
    IBrowserHost* host = BrowserHost();
    if (!host)
        return;
    g_onlineClientHeld = true;
    std::string link;
    if (host->RunOnlineServiceRequest(this, kOnlineLinkRequest, host->GetOnlineServicesStatus(), {}, &link) &&
        !link.empty())
        host->BrowseOnlineServicesBrowser(link);
}

void ForgetOnlineServicesClient()
{
    g_onlineClientHeld = false;
}

bool IsOnlineServicesClientHeld()
{
    return g_onlineClientHeld;
}

// ---- Colour settings for the print dialog ----

LRESULT CBrowser::OnColourSettings(QWidget* asking, ColourSettingsReply* reply)
{
    CLumvexColorManager* manager = GetColorManager();
    IBrowserHost* host = BrowserHost();
    if (!manager || !host || !host->RunColourSettingsDialog(asking ? asking : this, options_))
        return 0;
    if (manager->IsEnabledForPreview()) {
        OptionsNotification hint;
        hint.flags = kColourOptionsChanged;
        hint.options = options_;
        hint.browser = this;
        Notify(&hint);
    } else if (manager->IsEnabled()) {
        DirEntryRefCountPtr entry;
        GetFocusedEntry(kSourceFocused, &entry);
        std::unique_ptr<Image> image(entry ? entry->GetImage(true) : nullptr);
        if (image)
            manager->CreateColorSpace(image.get());
    }
    if (reply) {
        reply->enabled = manager->IsEnabled() ? 1 : 0;
        reply->colorSpace = manager->GetColorSpace();
        manager->GetMonitorProfile(&reply->monitorProfile);
        manager->GetProofProfile(&reply->proofProfile);
        manager->GetPrinterProfile(&reply->printerProfile);
        reply->proofing = manager->IsProofing() ? 1 : 0;
    }
    return 1;
}
