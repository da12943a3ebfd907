// The viewer frame's help commands, the focus switch, minimising, the commands whose dialogs
// are not there yet, the wheel, and the bars, window-position and always-on-top commands.

#include "app/Frames.h"
#include "app/ViewerResources.h"

#include "core/OptionsViewer.h"
#include "core/ProgramHelp.h"
#include "platform/shell/Help.h"
#include "viewer/ViewerSettings.h"

#include <QApplication>
#include <QDockWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>

namespace {

constexpr char kQuickStartHelpFile[] = "Lumvex7QuickStart.chm";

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
    // Their dialogs (the plug-in settings sheet, the editor configuration) are not there yet.
    for (UINT id : {ID_VIEWER_PLUGIN_SETTINGS, ID_VIEWER_CONFIGURE_EDITORS})
        Commands().OnUpdate(id, [](CmdUI& ui) { ui.Enable(false); });
    InitBarCommands();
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
    QDockWidget* strip = GetPane(ID_VIEWER_PAGE_STRIP_PANE);
    if (QApplication::focusWidget() == this && strip && strip->widget()) {
        strip->widget()->setFocus(Qt::TabFocusReason);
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
