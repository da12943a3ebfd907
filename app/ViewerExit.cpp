// The viewer's browse, close and exit commands: Enter and a double click go to the browser (a
// new one for a stand-alone viewer), Esc and Alt+F4 take a browser's viewer back to its browser
// and close a stand-alone one, and closing the window with unsaved edits asks first.

#include "app/Frames.h"

#include "app/LumvexApp.h"
#include "browser/PropertyBar.h"
#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "core/WindowUtils.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "viewer/ViewerSettings.h"

#include <QCloseEvent>
#include <QDockWidget>

namespace {

enum : UINT {
    ID_VIEWER_ABOUT = 2231,
    ID_VIEWER_EXIT = 2232,
    ID_VIEWER_CLOSE_PICTURE = 2255,
    ID_VIEWER_CLOSE_ALL = 2256,
    ID_VIEWER_ESCAPE = 2326,
    ID_VIEWER_EXIT_OTHER = 2352,
};

} // namespace

void Viewer::InitExitCommands()
{
    Commands().On(ID_VIEWER_BROWSE, [this] {
        if (!IsEditMode())
            SwitchToBrowser(true);
    });
    for (UINT id : {ID_VIEWER_EXIT, ID_VIEWER_ESCAPE, ID_VIEWER_EXIT_OTHER})
        Commands().On(id, [this] { Exit(); });
    Commands().On(ID_VIEWER_CLOSE_PICTURE, [this] {
        if (!pictures_ || IsEditMode() || !pictures_->ConfirmSaveChanges(nullptr))
            return;
        pictures_->RemoveCurrentPicture(true);
    });
    Commands().On(ID_VIEWER_CLOSE_ALL, [this] { CloseAllPictures(); });
    for (UINT id : {ID_VIEWER_CLOSE_PICTURE, ID_VIEWER_CLOSE_ALL})
        Commands().OnUpdate(id, [this](CmdUI& ui) { ui.Enable(pictures_ && pictures_->GetCount() > 0); });
    Commands().On(ID_VIEWER_ABOUT, [this] {
        const bool playing = pictures_ && pictures_->IsAutoPlayRunning();
        if (playing)
            pictures_->StopAutoPlay();
        if (CLumvexApp* app = TheApp())
            app->FillAboutBoxInfo(Handle());
        if (playing && pictures_)
            pictures_->StartAutoPlay();
    });
}

void Viewer::OnImageDoubleClick(bool shift)
{
    OnCommand(ID_VIEWER_BROWSE);
}

void Viewer::CloseAllPictures()
{
    if (!pictures_ || IsEditMode() || !pictures_->ConfirmSaveChanges(nullptr))
        return;
    // A decoder's own view lets its entry go and the image view shows again.
    if (IsPlugInViewActive())
        ShowInPlugInView(std::string(), nullptr);
    pictures_->CloseAllPictures();
    if (!HasCaption())
        SetFullScreen(false);
    else if (!IsMaximized() && viewer_detail::ReadSettings(options_).autoSizeWindow)
        SizeWindowToPicture();
    pictures_->GetImageView()->CenterImageWindow();
}

int Viewer::SwitchToBrowser(bool selectCurrent)
{
    CLumvexApp* app = TheApp();
    if (pictures_ && !pictures_->ConfirmSaveChanges(nullptr))
        return 0;
    if (pictures_)
        pictures_->PlayAnnotation(0);
    // Without a catalogue the browser still shows the folders: the warning was given once.
    ConnectCatalogue();
    StopFolderSync();
    if (pictures_)
        pictures_->SetUpdateOnDisplay(true);
    WaitCursor wait;
    if (IsEditMode() && !LeaveEditMode())
        return 0;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    const std::string path = pictures_ ? pictures_->GetCurrentPath() : std::string();
    const bool existed = ownerBrowser_ != nullptr;
    if (!ownerBrowser_) {
        const std::string folder = path.empty() ? std::string() : files::ParentPath(path);
        CBrowser* browser = app ? app->OpenBrowser(folder.empty() ? nullptr : folder.c_str()) : nullptr;
        if (!browser)
            return 0;
        browser->SetOwnViewer(this);
        SetOwnerBrowser(browser);
        browser->ShowFrame();
    }
    if (sharesContext_ && context_)
        context_->SetWindow(ownerBrowser_.data());
    // The browser selects the picture shown last (a new browser once its folder is listed).
    DirEntryRefCountPtr shown = entry;
    if (!selectCurrent && !existed)
        shown = DirEntryRefCountPtr();
    ownerBrowser_->OnViewerReturned(shown, 0);
    if (pictures_)
        pictures_->CloseAllPictures();
    hide();
    return 1;
}

void Viewer::Exit()
{
    if (ExitSteps() == kExitCloses)
        CloseForGood();
}

// Everything of the exit before the window goes: kExitCloses when a stand-alone viewer is to
// close now.
int Viewer::ExitSteps()
{
    if (pictures_ && pictures_->IsBusy())
        return kExitStays;
    if (IsEditMode()) {
        LeaveEditMode();
        return kExitStays;
    }
    if (pictures_ && !pictures_->ConfirmSaveChanges(nullptr))
        return kExitStays;
    // Esc first ends a rectangle being drawn or the selection, and nothing else.
    if (VImageView* view = pictures_ ? pictures_->GetImageView() : nullptr;
        view && (view->IsSelecting() || view->HasSelection())) {
        pictures_->ClearSelection();
        return kExitStays;
    }
    if (viewModeToolBar_)
        viewModeToolBar_->hide();
    SaveBarState();
    if (ownerBrowser_) {
        SwitchToBrowser(false);
        return kExitStays;
    }
    return kExitCloses;
}

void Viewer::PrepareFinalClose()
{
    if (pictures_)
        pictures_->SetSkipSavePrompt(true);
    // The properties pane writes a pending edit and keeps its tab before the options are saved.
    if (propertyBar_)
        propertyBar_->OnFrameClosing();
    if (options_)
        options_->SaveAll();
    closingForGood_ = true;
}

void Viewer::CloseForGood()
{
    PrepareFinalClose();
    close();
}

// The close box and WM_CLOSE: the save question is asked after the close request, from the
// posted exit; a save in progress keeps the window.
void Viewer::closeEvent(QCloseEvent* event)
{
    if (closingForGood_) {
        CLumvexFrame::closeEvent(event);
        ReleaseOnClose(*event);
        return;
    }
    event->ignore();
    if (pictures_ && pictures_->IsBusy())
        return;
    if (GetEditedPicture() && !(pictures_ && pictures_->SkipsSavePrompt())) {
        PostMessage(Handle(), WM_VIEWER_EXIT, 0, 0);
        return;
    }
    if (ExitSteps() != kExitCloses)
        return;
    PrepareFinalClose();
    event->accept();
    CLumvexFrame::closeEvent(event);
    ReleaseOnClose(*event);
}

// The window is deleted later, but a browser's own viewer is closed by the browser just before
// the browser's context goes: the panes' entries of that context are released now.
void Viewer::ReleaseOnClose(const QCloseEvent& event)
{
    if (event.isAccepted())
        CloseOnce();
}
