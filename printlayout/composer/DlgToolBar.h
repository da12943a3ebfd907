#pragma once
// Tool bars inside the composer's dialogs (`CDlgToolBar`) and the command-UI object their buttons
// are updated with (`CMyToolCmdUI`): the dialog's own update handlers decide, as the frame's
// decide for its menus and tool bars.
//
// User-interface thread only.

#include "platform/ui/Commands.h"

#include <QToolBar>

class QAction;

class CDlgToolBar : public QToolBar {
public:
    enum : unsigned { TB_ENABLEBUTTON = 1025, TB_CHECKBUTTON = 1026 };

    explicit CDlgToolBar(QWidget* parent = nullptr);

    // A button for command id; its clicks run the command through target (the dialog).
    QAction* AddButton(UINT id, const QString& text, CommandTarget& target, bool checkable = false);
    QAction* Button(UINT id) const;

    // The button messages: the low 16 bits of the value count.
    void SendMessage(unsigned message, UINT id, long value);

    // Every button asks target's update handlers (CMyToolCmdUI); the dialogs call it while idle.
    void UpdateButtons(CommandTarget& target);
};

// The command-UI object of a dialog tool bar's button: Enable and SetCheck go to the bar as its
// button messages; without a bar only the enable state is marked as changed.
class CMyToolCmdUI : public CmdUI {
public:
    CMyToolCmdUI(UINT id, CDlgToolBar* bar) : CmdUI(id), bar_(bar) {}

    void Enable(bool on = true);
    void SetCheck(int check = 1);
    bool EnableChanged() const { return enableChanged_; }

    // Runs the update handlers of target for the button and applies what they set.
    bool DoUpdate(CommandTarget& target);

private:
    CDlgToolBar* bar_;
    bool enableChanged_ = false;
};
