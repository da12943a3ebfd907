// The browser shows pictures by handing them to a viewer: its own viewer (made on first use
// and kept), before which the browser hides itself until the viewer hands back, or with Shift
// held a separate viewer of the application. The other commands that put a full window in the
// browser's place: the slide show and its settings, the slide-show creator and the image
// comparator.

#include "browser/Browser.h"

#include "browser/BrowserFileList.h"
#include "browser/BrowserFileListHost.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserListStrings.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserResources.h"
#include "browser/panes/MetadataTagPicker.h"
#include "browser/panes/PreviewCtrl.h"
#include "browser/panes/WrapperWnd.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Dialogs.h"
#include "slideshow/SlideShow.h"
#include "slideshow/SlideShowDlg.h"

#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>

namespace {

// Shift as it was with the input that asked to open (the last one handled), not as it is now: a
// quick user's Shift for the page keys, already down when a busy browser gets to the Enter
// before it, made a separate viewer, whose Enter then opened a second browser.
bool ShiftHeld()
{
    return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
}

// A picture in an archive or on an offline medium is read through its folder; any other must
// be on disk.
bool IsViewable(CDirEntry& entry)
{
    if (RefCountPtr<CVirtualFolder> folder = entry.GetFolder())
        if (folder->IsOfflineMedia() || folder->IsArchiveFolder())
            return true;
    return entry.Exists(true);
}

bool IsOnOfflineMedium(CDirEntry& entry)
{
    RefCountPtr<CVirtualFolder> folder = entry.GetFolder();
    return folder && folder->IsOfflineMedia();
}

// The frame's floating panes are windows of their own: they leave with the frame while the
// viewer is in its place, and those come back with it.
constexpr char kHiddenWithFrame[] = "lumvexHiddenWithFrame";

void HideFloatingPanes(QWidget& frame)
{
    for (QDockWidget* pane : frame.findChildren<QDockWidget*>())
        if (pane->isFloating() && pane->isVisible()) {
            pane->setProperty(kHiddenWithFrame, true);
            pane->hide();
        }
}

void ShowFloatingPanes(QWidget& frame)
{
    for (QDockWidget* pane : frame.findChildren<QDockWidget*>())
        if (pane->property(kHiddenWithFrame).toBool()) {
            pane->setProperty(kHiddenWithFrame, QVariant());
            pane->show();
        }
}

} // namespace

void CBrowser::OpenEntries(const CDirRefTable& given, int start, int keepSelection, int editMode, int noExpansion)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    keepSelection_ = keepSelection;
    const bool shift = shiftTest_ ? shiftTest_() : ShiftHeld();
    // The viewer reads the editors the user configured from the registry.
    photoEditors_.Save();
    RememberSelection();

    CDirRefTable entries(given);
    const int viewAll =
        WithOptions(options_, &COptions::GetViewerOptions, [](CViewerOptions& o) { return o.viewAll; });
    if (noExpansion == 0 && keepSelection == 0 && entries.GetCount() == 1 && viewAll) {
        const LONG key = entries[0]->GetSerial();
        entries.RemoveAll();
        GetEntries(kSourceFocused, entries, 0);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            if (entries[i]->GetSerial() == key) {
                start = i;
                break;
            }
    }

    CDirRefTable shown;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        if (entries[i]->IsImage() || CreatePlugInView(entries[i]))
            shown.Add(entries[i]);
        else if (i < start)
            --start;
    }
    if (start < 0 || start >= shown.GetCount())
        start = 0;

    IBrowserHost* host = BrowserHost();
    if (shown.GetCount() == 0) {
        MessageBox(frame_, BrowserListString(IDS_BROWSER_NOTHING_TO_VIEW), BrowserString(IDS_BROWSER_PRODUCT_TITLE),
                   MB_OK);
    } else if (shift) {
        if (CLumvexFrame* viewer = host ? host->OpenSeparateViewer() : nullptr)
            host->ShowInViewer(viewer, nullptr, shown, start, editMode);
    } else {
        CDirEntry& first = *shown[start].Get();
        std::string displayPath;
        first.GetDisplayName(displayPath, 0);
        if (!displayPath.empty() && IsViewable(first)) {
            if (!ownViewer_ && host)
                ownViewer_ = host->MakeOwnViewer(this);
            if (ownViewer_) {
                ReleasePreviewPictures();
                if (browseManager_)
                    browseManager_->CancelAllJobs();
                pendingFocusPane_ = GetFocusedPaneKind();
                if (host->ShowInViewer(ownViewer_, this, shown, start, editMode)) {
                    hide();
                    HideFloatingPanes(*this);
                }
            }
        } else if (!IsOnOfflineMedium(first)) {
            MessageBox(frame_, BrowserListString(IDS_BROWSER_CANNOT_READ_IMAGE),
                       BrowserListString(IDS_BROWSER_ERROR_CAPTION), MB_OK);
        }
    }
    QGuiApplication::restoreOverrideCursor();
}

// The viewer may rotate, save or rename the picture: the previews let go of their files.
void CBrowser::ReleasePreviewPictures()
{
    if (previewPane_)
        previewPane_->Record("ReleasePicture");
    if (CViewPane2* viewPane = listController_ ? listController_->GetViewPane() : nullptr)
        if (CPreviewCtrl* preview = viewPane->GetPreviewCtrl())
            preview->ReleasePicture();
}

void CBrowser::OnViewImage()
{
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    DirEntryRefCountPtr focused;
    GetFocusedEntry(kSourceFocused, &focused);
    int start = 0;
    for (std::int32_t i = 0; focused && i < entries.GetCount(); ++i)
        if (entries[i]->GetSerial() == focused->GetSerial()) {
            start = i;
            break;
        }
    OpenEntries(entries, start, entries.GetCount() > 1 ? 1 : 0, 0, 0);
}

// The viewer is done: unless the browser opened a selection (which stays as it was), the
// picture last viewed becomes the selection, and the browser comes back.
void CBrowser::OnViewerReturned(const DirEntryRefCountPtr& entry, int rescan)
{
    if (!keepSelection_ && entry)
        pendingSelectionKeys_ = {static_cast<int>(entry->GetSerial())};
    keepSelection_ = 0;
    // The viewer may have changed the editors the user configured.
    photoEditors_.Reload();
    if (list_)
        list_->SelectItemsByKey(pendingSelectionKeys_);
    const int focusPane = pendingFocusPane_;
    ShowFrame();
    pendingFocusPane_ = focusPane;
    activateWindow();
    if (ownViewer_)
        if (IBrowserHost* host = BrowserHost())
            host->HideViewer(ownViewer_);
    if (rescan && !(GetJobs() && GetJobs()->HasRunningJob()))
        ScanCurrentFolder();
    if (list_)
        list_->InvalidateList();
}

int CBrowser::ShowFrame()
{
    show();
    ShowFloatingPanes(*this);
    LayOutFileListPane();
    return 1;
}

// ---- Slide shows ----

void CBrowser::OnSlideShow(UINT id)
{
    if (!CSlideShow::IsDirectXAvailable())
        return;
    SlideShowRequest request;
    request.parent = this;
    request.manager = BrowserHost() ? BrowserHost()->GetSlideShowPlugIns() : nullptr;
    request.context = context_;
    request.keyPath = options_ ? options_->GetKeyPath() : std::string();
    WithOptions(options_, &COptions::GetDisplayOptions, [&](CDisplayOptions& o) {
        request.gamma = o.useGamma ? o.gammaVal : 1.0;
    });
    GetEntries(kSourceFileList, request.selection, 1);
    GetEntries(kSourceViewFilter, request.folderEntries, 0);
    GetEntries(kSourceImageBasket, request.basketEntries, 1);
    request.openedFromBrowser = true;
    request.alwaysAsk = id == 2201;
    request.tagPicker = PickMetadataTags;
    if (!request.manager) {
        MessageBox(frame_, BrowserListString(IDS_BROWSER_SLIDE_SHOW_FAILED), BrowserString(IDS_BROWSER_PRODUCT_TITLE),
                   MB_OK);
        return;
    }
    OpenSlideShow(request, &slideShow_);
}

void CBrowser::OnCreateSlideShow(bool screenSaver)
{
    if (!CSlideShow::IsDirectXAvailable())
        return;
    if (IBrowserHost* host = BrowserHost())
        host->RunSlideShowCreator(this, GetFocusedPaneKind() == kImageBasketPane, screenSaver);
}

void CBrowser::OnCompareImages()
{
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    pendingFocusPane_ = GetFocusedPaneKind();
    IBrowserHost* host = BrowserHost();
    comparator_ = host ? host->OpenImageComparator(this, entries) : nullptr;
    if (comparator_) {
        hide();
        HideFloatingPanes(*this);
    }
}
