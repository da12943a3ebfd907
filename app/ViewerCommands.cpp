// The viewer frame's help commands, the focus switch, minimising, the editors' and plug-ins'
// settings, the wheel, and the bars, window-position and always-on-top commands.

#include "app/Frames.h"
#include "app/ViewerResources.h"

#include "browser/ConfigPhotoEditors.h"
#include "core/OptionsViewer.h"
#include "core/ProgramHelp.h"
#include "platform/files/Paths.h"
#include "platform/shell/Help.h"
#include "plugins/host/PlugInManager.h"
#include "viewer/PageView.h"
#include "viewer/SyncFolderDlg.h"
#include "viewer/ViewerSettings.h"

#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <cstdlib>

#include <strings.h>

namespace {

constexpr char kQuickStartHelpFile[] = "Lumvex7QuickStart.chm";
constexpr int kPointerHideDelayMs = 1000;
constexpr int kPointerWakeDistance = 3;

} // namespace

void Viewer::InitCommands()
{
    for (UINT id : {ID_VIEWER_HELP, ID_VIEWER_HELP_INDEX, ID_VIEWER_WHATS_NEW})
        Commands().On(id, [this, id] { OpenProgramHelp(HelpContext(id)); });
    Commands().On(ID_VIEWER_HELP_CONTENTS, [] { OpenProgramHelp(shell::kHelpContents); });
    Commands().On(ID_VIEWER_QUICK_START,
                  [] { shell::OpenHelpPage(HelpFolderOf(kQuickStartHelpFile), shell::kHelpContents); });
    Commands().On(ID_VIEWER_SWITCH_FOCUS, [this] { SwitchFocus(); });
    Commands().On(ID_VIEWER_MINIMIZE, [this] { showMinimized(); });
    // The plug-in manager's sheet for every family, owned by the viewer.
    Commands().On(ID_VIEWER_PLUGIN_SETTINGS, [this] {
        if (pictures_)
            pictures_->GetManager().ShowOptionsSheet(nullptr, this, ProgramHelpCallback, -1);
    });
    Commands().OnUpdate(ID_VIEWER_PLUGIN_SETTINGS, [this](CmdUI& ui) { ui.Enable(pictures_ != nullptr); });
    Commands().On(ID_VIEWER_CONFIGURE_EDITORS, [this] { ConfigureEditors(); });
    Commands().On(ID_VIEWER_SYNC_FOLDER, [this] { OnSyncFolder(); });
    Commands().OnUpdate(ID_VIEWER_SYNC_FOLDER, [this](CmdUI& ui) { ui.SetCheck(IsFolderSyncRunning() ? 1 : 0); });
    InitBarCommands();
    InitBackgroundCommands();
    pointerTimer_ = new QTimer(this);
    pointerTimer_->setSingleShot(true);
    connect(pointerTimer_, &QTimer::timeout, this, [this] { HidePointer(); });
}

// The editors sub-menu is filled from the table each time it opens, so it shows the edits at once.
void Viewer::ConfigureEditors()
{
    CConfigPhotoEditors dialog(this);
    dialog.SetTable(&photoEditors_);
    dialog.DoModal();
}

// The command stops a running synchronisation. Otherwise the dialog proposes the current
// picture's folder; another folder starts the list afresh with the pictures that come to it.
// The automatic show pauses while the dialog is open.
void Viewer::OnSyncFolder()
{
    if (!pictures_)
        return;
    if (IsFolderSyncRunning()) {
        StopFolderSync();
        return;
    }
    const std::string current = pictures_->GetCurrentPath();
    const std::string proposed = current.empty() ? GetSyncFolder() : files::ParentPath(files::AbsolutePath(current));
    const bool wasPlaying = pictures_->IsAutoPlayRunning();
    pictures_->StopAutoPlay();
    CSyncFolderDlg dialog(this);
    dialog.folder = proposed;
    dialog.switches = pictures_->GetSyncSwitches();
    const bool chosen = dialog.DoModal() == IDOK;
    if (chosen) {
        pictures_->GetSyncSwitches() = dialog.switches;
        viewer_detail::ChangeViewerOptions(options_, [&dialog](CViewerOptions& o) {
            o.syncShowNewImmed = dialog.switches.showNewImmediately;
            o.syncIgnoreOpen = dialog.switches.ignoreOpenFiles;
            o.syncSort = dialog.switches.sortByName;
        });
        if (strcasecmp(dialog.folder.c_str(), proposed.c_str()) != 0)
            pictures_->CloseAllPictures();
        StartFolderSync(dialog.folder);
    }
    if (wasPlaying && pictures_->GetCount() > 1)
        pictures_->StartAutoPlay();
}

int Viewer::HelpContext(UINT id) const
{
    if (FocusIn(ID_VIEWER_NAVIGATOR_PANE))
        return kNavigatorHelpContext;
    if (FocusIn(ID_VIEWER_HISTOGRAM_PANE))
        return kHistogramHelpContext;
    if (FocusIn(ID_VIEWER_MAGNIFIER_PANE))
        return kMagnifierHelpContext;
    if (id == ID_VIEWER_HELP_INDEX)
        return 0;
    if (id == ID_VIEWER_WHATS_NEW)
        return kWhatsNewHelpContext;
    return pictures_ && pictures_->IsEditMode() ? kEditModeHelpContext : kViewerHelpContext;
}

void Viewer::SwitchFocus()
{
    if (pictures_ && pictures_->IsEditMode())
        return;
    if (QApplication::focusWidget() == this && pageView_ && pageView_->HasContents()) {
        pageView_->FocusList();
        return;
    }
    setFocus(Qt::TabFocusReason);
}

void Viewer::wheelEvent(QWheelEvent* event)
{
    // A horizontal wheel, and Shift with the vertical one on some systems, report along x.
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (pictures_ && isVisible())
        pictures_->OnMouseWheel(delta, (event->modifiers() & Qt::ControlModifier) != 0,
                                (event->modifiers() & Qt::ShiftModifier) != 0);
    event->accept();
}

// ---- The pointer over the picture -------------------------------------------------------------

void Viewer::OnMouseMoveView(DWORD keys, int x, int y)
{
    const QPoint at = QCursor::pos();
    if (pointerHidden_ && (std::abs(at.x() - cursorHidePos_.x()) > kPointerWakeDistance ||
                           std::abs(at.y() - cursorHidePos_.y()) > kPointerWakeDistance))
        ShowPointer();
    if (IsFullScreen() && pictures_ && pictures_->IsAutoPlayRunning()) {
        if (at == lastCursorPos_)
            return;
        lastCursorPos_ = at;
    }
    pointerTimer_->stop();
    if (IsFullScreen() && viewer_detail::ReadSettings(options_).blankCursor)
        pointerTimer_->start(kPointerHideDelayMs);
}

void Viewer::HidePointer()
{
    if (!pictures_)
        return;
    pointerHidden_ = true;
    cursorHidePos_ = QCursor::pos();
    pictures_->GetImageView()->SetHideCursor(true);
    pictures_->GetImageView()->RefreshCursor();
}

void Viewer::ShowPointer()
{
    pointerTimer_->stop();
    if (!pointerHidden_ || !pictures_)
        return;
    pointerHidden_ = false;
    pictures_->GetImageView()->SetHideCursor(false);
    pictures_->GetImageView()->RefreshCursor();
}

bool Viewer::IsPointerTimerRunning() const
{
    return pointerTimer_->isActive();
}
