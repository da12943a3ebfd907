#include "printlayout/composer/DlgToolBar.h"

#include <QAction>

CDlgToolBar::CDlgToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
}

QAction* CDlgToolBar::AddButton(UINT id, const QString& text, CommandTarget& target, bool checkable)
{
    QAction* action = addAction(text);
    action->setData(id);
    action->setCheckable(checkable);
    QObject::connect(action, &QAction::triggered, this, [&target, id] { target.OnCommand(id); });
    return action;
}

QAction* CDlgToolBar::Button(UINT id) const
{
    for (QAction* action : actions())
        if (action->data().toUInt() == id)
            return action;
    return nullptr;
}

void CDlgToolBar::SendMessage(unsigned message, UINT id, long value)
{
    QAction* action = Button(id);
    if (!action)
        return;
    const bool on = (value & 0xFFFF) != 0;
    if (message == TB_ENABLEBUTTON)
        action->setEnabled(on);
    else if (message == TB_CHECKBUTTON && action->isCheckable())
        action->setChecked(on);
}

void CDlgToolBar::UpdateButtons(CommandTarget& target)
{
    for (QAction* action : actions())
        if (const UINT id = action->data().toUInt(); id != 0)
            CMyToolCmdUI(id, this).DoUpdate(target);
}

void CMyToolCmdUI::Enable(bool on)
{
    CmdUI::Enable(on);
    if (bar_)
        bar_->SendMessage(CDlgToolBar::TB_ENABLEBUTTON, Id(), on ? 1 : 0);
    enableChanged_ = true;
}

void CMyToolCmdUI::SetCheck(int check)
{
    CmdUI::SetCheck(check);
    if (bar_)
        bar_->SendMessage(CDlgToolBar::TB_CHECKBUTTON, Id(), check);
}

bool CMyToolCmdUI::DoUpdate(CommandTarget& target)
{
    CmdUI asked(Id());
    if (!target.OnUpdateCommand(asked))
        return false;
    Enable(asked.IsEnabled());
    if (asked.Check())
        SetCheck(*asked.Check());
    return true;
}
