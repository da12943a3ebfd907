// The browser frame's task pane command: View, context-sensitive tool bar (2151, Ctrl+Shift+S)
// shows or hides the task pane.

#include "browser/Browser.h"

namespace {

enum : UINT { ID_VIEW_TASK_PANE = 2151 };

} // namespace

void CBrowser::RegisterTaskPaneCommands()
{
    Commands().On(ID_VIEW_TASK_PANE, [this] { taskPane_->setVisible(taskPane_->isHidden()); });
    Commands().OnUpdate(ID_VIEW_TASK_PANE, [this](CmdUI& ui) { ui.SetCheck(taskPane_->isHidden() ? 0 : 1); });
    QAction* action = Action(ID_VIEW_TASK_PANE);
    if (action->shortcut().isEmpty())
        action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    addAction(action);
}
