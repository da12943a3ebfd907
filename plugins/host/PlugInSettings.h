#pragma once
// What the user sees of the plug-in system: the settings sheet (one page per family: the
// plug-ins with their enable boxes, their own dialogs and help, the order of the decoders,
// encoders and archive managers, and the private plug-in folder), the quarantine dialog and
// the fault dialog. Controls carry the system's numbers as object names ("6710", ...).
//
// A check box takes effect for the running program at once, also when the sheet is then
// cancelled; only OK writes the info caches, which makes enabled states and orders permanent.
// The tables are sorted again whenever the sheet closes.
//
// Threads: user-interface thread only. The fault dialog is reached from a faulting worker
// through PlugInManager::AskUser, which waits without the wrapper's lock.

#include "core/ProgramHelp.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/PlugInManager.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QCheckBox;
class QContextMenuEvent;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The host's help callback (window, command, data): the sheet's Help button sends the page,
// HELP_CONTEXT and the topic 700; help asked on a control (F1 or its context menu) sends the
// control, HELP_WM_HELP and the page's help table (HelpTableData), in which the control or
// its nearest listed parent names the topic. ProgramHelpCallback opens the program's topics.
using PlugInHelpCallback = std::function<void(QWidget* window, int command, std::uintptr_t data)>;

class PlugInSettingsPage : public PropertyPage {
public:
    PlugInSettingsPage(PlugInManager& manager, int row, PlugInHelpCallback help);

    QTreeWidget* List() const { return list_; }
    // The focused row's plug-in; null when none.
    PlugIn* Focused() const;
    void MoveFocused(int step);
    void ShowFocusedDialog();
    void ShowFocusedHelp();
    // Makes the folder the private plug-in folder and tells that a restart is needed.
    void ChangeFolder(const std::string& folder);

    BOOL OnSetActive() override;
    BOOL OnApply() override;
    void OnHelp() override;
    // Help asked on a control of the page.
    void ShowControlHelp(QWidget* control);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Fill();
    void SortRows();
    void UpdateButtons();

    PlugInManager& manager_;
    int row_;
    PlugInHelpCallback help_;
    ControlHelpTopic helpTable_[5];
    bool filled_ = false;
    QTreeWidget* list_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* properties_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
};

// The sheet with a page for each family of the mask, in the system's page order; null
// (answer -1) when the mask selects none.
std::unique_ptr<PropertySheet> MakePlugInSettingsSheet(PlugInManager& manager, QWidget* parent,
                                                       PlugInHelpCallback help, int mask);

// Runs the sheet modally and sorts the tables again afterwards; -1 when the mask selects no page.
int ShowPlugInOptionsSheet(PlugInManager& manager, QWidget* parent, PlugInHelpCallback help, int mask);

// Dialog 6700 over the quarantine list.
class PlugInQuarantineDialog : public QDialog {
public:
    PlugInQuarantineDialog(PlugInManager& manager, QWidget* parent);
    QTreeWidget* List() const { return list_; }
    QPushButton* RemoveButton() const { return remove_; }
    void RemoveSelected();
    // OK: takes the switch and writes the list and the switch.
    void Store();

private:
    void UpdateRemove();

    PlugInManager& manager_;
    QTreeWidget* list_ = nullptr;
    QPushButton* remove_ = nullptr;
    QCheckBox* enable_ = nullptr;
};

// Dialog 6701 for a plug-in that faulted.
class PlugInFaultDialog : public QDialog {
public:
    PlugInFaultDialog(PlugInManager& manager, PlugIn& plugIn, QWidget* parent = nullptr);
    QCheckBox* Forever() const { return forever_; }
    // Yes: disables and unloads the plug-in, and with "永遠停用" writes every info cache.
    void AnswerYes();

private:
    PlugInManager& manager_;
    PlugIn& plugIn_;
    QCheckBox* forever_ = nullptr;
};

// The manager's fault dialog for programs with windows (PlugInManager::SetFaultDialog).
bool RunPlugInFaultDialog(PlugInManager& manager, PlugIn& plugIn);
