// The browser frame's window messages other than commands (focus memory, sizing, busy
// progress, the messages of workers and other windows, the docking kit's requests) and the
// small services that the other parts of the window call.

#include "browser/Browser.h"

#include "browser/filelist/RatingPopup.h"

#include "browser/AnimateControl.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserResources.h"
#include "core/ProgramHelp.h"
#include "core/WindowUtils.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DataManagerContext.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// The help topic of the tool-bar customisation sheet.
constexpr int kCustomizeHelpTopic = 29;

} // namespace

LRESULT CBrowser::WindowProc(Message& message)
{
    const UINT id = message.message;
    if (HandleListMessage(message))
        return 0;
    if (id == popupMenuMessage_) {
        OnBarsContextMenu(message.lParam);
        return 0;
    }
    if (id == customizeMessage_) {
        if (message.wParam == 0 && menuBarNote_) {
            menuBar()->show();
            menuBarNote_ = 0;
        }
        return 0;
    }
    if (id == customizeHelpMessage_) {
        OpenProgramHelp(kCustomizeHelpTopic);
        return 0;
    }
    if (id == RatingChangedMessage()) {
        OnRatingChanged();
        return 0;
    }
    switch (id) {
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(message.wParam)); return 0;
    case WM_BROWSER_STARTUP: OnStartup(); return 0;
    case WM_FOLDER_CHANGED:
        if (std::string* path = message.PayloadAs<std::string>())
            OnFolderChanged(std::move(*path));
        return 0;
    case WM_BROWSER_BUSY_PROGRESS: OnBusyProgress(message.wParam, message.lParam); return 0;
    case WM_BROWSER_ENTRY_SCANNED:
        if (list_)
            list_->RedrawItem(static_cast<LONG>(message.lParam));
        return 0;
    case WM_BROWSE_BATCH: {
        // The batch comes owned by the message, held directly or through a pointer.
        BrowserNotification hint;
        hint.code = kNotifySearchBatch;
        CDirRefTable* batch = message.PayloadAs<CDirRefTable>();
        if (auto* held = message.PayloadAs<std::unique_ptr<CDirRefTable>>())
            batch = held->get();
        hint.value = reinterpret_cast<std::intptr_t>(batch);
        Notify(&hint);
        message.payload.reset();
        return 0;
    }
    case WM_ONLINE_CLIENT_GONE: ForgetOnlineServicesClient(); return 0;
    case WM_ONLINE_SERVICES_LINK: OnOnlineServicesLinkMessage(); return 0;
    case WM_COLOR_SETTINGS:
        return OnColourSettings(reinterpret_cast<QWidget*>(message.wParam),
                                reinterpret_cast<ColourSettingsReply*>(message.lParam));
    case WM_DEVICE_REQUEST:
    case WM_OFFLINE_DISC_REQUEST: {
        const DeviceRequest* request = message.PayloadAs<DeviceRequest>();
        if (request)
            deviceRequests_.push_back({id, request->kind, request->text});
        auto owned = request ? std::make_unique<DeviceRequest>(*request) : nullptr;
        message.payload.reset();
        if (id == WM_DEVICE_REQUEST)
            OnImportWizard(static_cast<int>(message.wParam), std::move(owned));
        else
            OnCreateAmbryxDisc(std::move(owned));
        return 0;
    }
    case WM_SHELL_CHANGE:
        if (const std::string* path = message.PayloadAs<std::string>())
            OnShellChange(static_cast<unsigned>(message.wParam), *path);
        return 0;
    case WM_CREATE_DISC_REQUEST:
        if (const std::string* folder = message.PayloadAs<std::string>()) {
            const std::string copy = *folder;
            message.payload.reset();
            OnCreateDiscRequest(copy);
        }
        return 0;
    default: return CLumvexFrame::WindowProc(message);
    }
}

BOOL CBrowser::OnIdle(LONG count)
{
    if (taskPane_)
        taskPane_->UpdateNavigationButtons();
    return FALSE;
}

// ---- Busy progress ----

void CBrowser::OnBusyProgress(WPARAM done, LPARAM total)
{
    if (!animation_)
        return;
    const auto d = static_cast<double>(done);
    const auto t = static_cast<double>(total);
    if (done != 0 && static_cast<LPARAM>(done) != total) {
        animation_->SetProgress(d, t);
    } else if (done != 0 || total == 0) {
        animation_->Stop();
    } else {
        animation_->SetProgress(0, t);
        animation_->Start();
    }
}

void CBrowser::StopBusyAnimation()
{
    if (animation_)
        animation_->Stop();
}

bool CBrowser::CancelBrowseAndScan()
{
    IBrowserJobs* jobs = GetJobs();
    if (!jobs || !jobs->HasRunningJob())
        return false;
    browseManager_->CancelAllJobs();
    StopBusyAnimation();
    return true;
}

// ---- Focus memory ----

void CBrowser::focusInEvent(QFocusEvent* event)
{
    CLumvexFrame::focusInEvent(event);
    OnSetFocus();
}

void CBrowser::OnSetFocus()
{
    const std::pair<int, CBrowserPane*> panes[] = {
        {kFolderPane, folderPane_},     {kCategoryPane, categoryPane_}, {kCalendarPane, calendarPane_},
        {kImageBasketPane, basketPane_}, {kSearchPane, searchPane_},     {kPropertiesPane, propertiesPane_},
    };
    for (const auto& [kind, pane] : panes)
        if (kind == pendingFocusPane_ && pane && pane->CanFocus()) {
            pane->Content()->setFocus();
            pendingFocusPane_ = kNoPane;
            return;
        }
    if (list_)
        list_->FocusList();
    if (QWidget* strip = centralWidget())
        strip->update();
    pendingFocusPane_ = kNoPane;
}

void CBrowser::RememberFocusedPane()
{
    if (pendingFocusPane_ == kNoPane)
        pendingFocusPane_ = GetFocusedPaneKind();
}

void CBrowser::TrackFocusedPane(QWidget* now)
{
    if (now && now->window() == this && isEnabled())
        lastFocusedPane_ = GetFocusedPaneKind();
}

void CBrowser::hideEvent(QHideEvent* event)
{
    RememberFocusedPane();
    CLumvexFrame::hideEvent(event);
}

bool CBrowser::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ApplicationDeactivate:
    case QEvent::WindowDeactivate:
        RememberFocusedPane();
        break;
    case QEvent::EnabledChange:
        // A frame disabled for a file operation gets the focus back on no focus-in of its own
        // (its window keeps the activation), and Qt would hand it to the first pane in the chain.
        if (!isEnabled())
            pendingFocusPane_ = lastFocusedPane_ != kNoPane ? lastFocusedPane_ : GetFocusedPaneKind();
        else if (pendingFocusPane_ != kNoPane)
            OnSetFocus();
        break;
    case QEvent::WindowActivate:
        LayOutFileListPane();
        break;
    default: break;
    }
    return CLumvexFrame::event(event);
}

// ---- Sizing ----

void CBrowser::changeEvent(QEvent* event)
{
    CLumvexFrame::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && statusBar_)
        statusBar_->setProperty("maximisedLook", isMaximized() ? 0 : 1);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        OnSysColorChange();
}

void CBrowser::resizeEvent(QResizeEvent* event)
{
    CLumvexFrame::resizeEvent(event);
    PlaceBusyAnimation();
}

void CBrowser::PlaceBusyAnimation()
{
    if (!animation_ || !statusBar_)
        return;
    const QRect client = statusBar_->rect();
    const int width = animation_->GetWidth();
    animation_->setGeometry(client.right() - width - 10, (client.height() - 16) / 2, width, 16);
    animation_->raise();
}

// ---- The bars' context menu ----

void CBrowser::OnBarsContextMenu(LPARAM point)
{
    const QPoint at(static_cast<std::int16_t>(point & 0xFFFF), static_cast<std::int16_t>((point >> 16) & 0xFFFF));
    std::unique_ptr<QMenu> menu(BuildBarsMenu(at));
    menu->exec(at);
}

// ---- Services ----

bool CBrowser::RequireSingleWindow()
{
    IBrowserHost* host = BrowserHost();
    if (!host || host->CountVisibleFrames() < 2)
        return false;
    MessageBoxRes(Instance(), frame_, IDS_BROWSER_CLOSE_OTHER_WINDOWS, IDS_BROWSER_PRODUCT_TITLE, MB_ICONINFORMATION);
    return true;
}

QWidget* CBrowser::GetFocusedKnownWindow() const
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if ((list_ && w == list_->ListWindow()) || w == centralWidget())
            return w;
        for (UINT id : {ID_PANE_FOLDERS, ID_PANE_ORGANISE, ID_PANE_CALENDAR, ID_PANE_PROPERTIES, ID_PANE_PREVIEW,
                        ID_PANE_SEARCH, ID_PANE_IMAGE_BASKET})
            if (GetPane(id) && w == GetPane(id)->Content())
                return w;
    }
    return nullptr;
}

int CBrowser::GetListTopIndex(void* frame)
{
    auto* browser = static_cast<CBrowser*>(frame);
    if (!browser || !browser->windowAlive_.load() || !browser->list_)
        return 0;
    return browser->list_->GetCachedTopIndex(false);
}
