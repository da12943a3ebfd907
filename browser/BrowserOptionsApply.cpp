// The Options dialog over the browser frame, and what the frame does with the option areas the
// dialog reports as changed: its panes, its file list, the application and its catalogue view.

#include "browser/Browser.h"

#include "browser/BrowserDatabaseTools.h"
#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserFileListHost.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserResources.h"
#include "core/Options.h"
#include "core/WindowUtils.h"
#include "model/EntryTree.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/ThumbnailCache.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialogs.h"

namespace {

// Which option areas changed, as the dialog reports them.
constexpr int kTrayAndFaultOptions = 0x40;
constexpr int kCacheOptions = 0x200;
constexpr int kListOptions = 0x800;
constexpr int kFilmstripOptions = 0x1000;
constexpr int kPreviewOptions = 0x2000;
constexpr int kReselectOptions = 0x3E00;
constexpr int kCatalogueViewOptions = 0xC8;
constexpr int kScanOptions = 0x81400;
// The catalogue-view areas that call for the closing scan: the tray and fault-handling area
// (0x40) changes nothing that is listed.
constexpr int kScanningCatalogueViewOptions = kCatalogueViewOptions & ~kTrayAndFaultOptions;

// The pages of the category options and of the photo-sharing server's options.
constexpr int kCategoryPage = 130;
constexpr int kSharingServerPage = 251;
constexpr int kCalendarPage = 131;

} // namespace

void CBrowser::RegisterOptionsCommands()
{
    CommandMap& map = Commands();
    map.On(ID_OPTIONS, [this] { OnOptions(); });
    map.On(ID_CATEGORY_OPTIONS, [this] { OnCategoryOptions(); });
    map.On(ID_SHARE_SERVER_OPTIONS, [this] { RunOptionsDialog(kSharingServerPage); });
    map.OnUpdate(ID_OPTIONS, &CBrowser::EnableAlways);
    map.OnUpdate(ID_CATEGORY_OPTIONS, &CBrowser::EnableAlways);
}

void CBrowser::ShowCalendarOptions()
{
    RunOptionsDialog(kCalendarPage);
}

void CBrowser::OnCategoryOptions()
{
    RunOptionsDialog(kCategoryPage);
    if (categoryPane_ && categoryPane_->Content())
        categoryPane_->Content()->setFocus();
}

// In the table's order: the tray icon and fault handling, the filmstrip layout, the preview's
// options, the list and cache, the reselection; and in every case the preview shows its picture
// again, as the viewer's options may have changed how it is drawn.
void CBrowser::ApplyOptionChanges(int flags)
{
    IBrowserHost* host = BrowserHost();
    if ((flags & kTrayAndFaultOptions) && host) {
        host->UpdateTrayIcon();
        host->ApplyExceptionFilterOption();
    }
    if (flags & kFilmstripOptions)
        IsFilmstripMode();
    if (flags & kPreviewOptions) {
        if (previewPane_)
            previewPane_->ReloadOptions(kPreviewOptions);
        if (listController_)
            if (CViewPane2* viewPane = listController_->GetViewPane())
                viewPane->update();
    }
    if (flags & (kCacheOptions | kListOptions)) {
        if (refreshAllowed_) {
            refreshAllowed_ = 0;
            Refresh();
            StartTimer(kRefreshAllTimer, 500);
        }
        // Thumbnails made with the old settings go with the old capacity.
        if (auto* context = dynamic_cast<DataManager::CDataManagerContext*>(context_))
            if (DataManager::ThumbnailCache* cache = context->GetThumbnailCache())
                cache->SizeFromMemory(true);
    }
    if ((flags & (kReselectOptions | kCatalogueViewOptions)) && list_)
        list_->SelectItemsByKey(pendingSelectionKeys_);
    if (previewPane_)
        previewPane_->Reload();
}

void CBrowser::OnThumbSizeChanged(bool final)
{
    if (final) {
        ApplyOptionChanges(kCacheOptions);
        return;
    }
    BrowserNotification notice;
    notice.code = 32;
    notice.value = kCacheOptions;
    Notify(&notice);
}

void CBrowser::RunOptionsDialog(int page)
{
    IBrowserJobs* jobs = GetJobs();
    const bool jobsRan = jobs && jobs->HasRunningJob();
    if (jobsRan) {
        browseManager_->CancelAllJobs();
        StopBusyAnimation();
    }
    if (list_)
        list_->SaveColumnOrder();
    RememberSelection();
    options_->SaveAll();

    const OptionsOutcome outcome = DatabaseTools().RunOptionsDialog(this, options_, context_, page);
    const int flags = outcome.changeFlags;
    if (outcome.result == kDialogOk) {
        // The next viewer is made with the new options.
        if (ownViewer_) {
            if (IBrowserHost* host = BrowserHost())
                host->OnViewerClosed(ownViewer_);
            ownViewer_ = nullptr;
        }
        UpdateWindowTitle();
        ApplyOptionChanges(flags);
    }
    if (outcome.result == kDialogOk || outcome.result == kDialogCancel) {
        if (outcome.columnsRequest && list_) {
            list_->Relayout();
            list_->RebuildColumns(1);
        }
        if (outcome.rescanRequest && jobs) {
            browseManager_->CancelAllJobs();
            RememberSelection();
            jobs->RescanView(MakeScanRequest(true, 1, false), frame_, viewFilter_.get());
            NotifyCode(kNotifyFilterApplied);
            if (list_)
                list_->SelectItemsByKey(pendingSelectionKeys_);
        }
    }
    if (outcome.result == kDialogOk) {
        OptionsNotification hint;
        hint.flags = flags;
        hint.value = flags;
        hint.options = options_;
        hint.browser = this;
        Notify(&hint);
        // The window goes on with the new options; the user must know they will not last.
        if (!options_->SaveAll())
            MessageBoxRes(Instance(), frame_, IDS_BROWSER_OPTIONS_NOT_STORED, IDS_BROWSER_PRODUCT_TITLE,
                          MB_OK | MB_ICONWARNING);
    }
    // The closing scan; a refresh of the list or cache scans already.
    const bool refreshed = outcome.result == kDialogOk && (flags & (kCacheOptions | kListOptions));
    if ((jobsRan || (flags & kScanningCatalogueViewOptions) || (flags & kScanOptions)) && !refreshed)
        ScanCurrentFolder();
}
