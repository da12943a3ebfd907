#pragma once
// The tool-bar customisation dialog: the commands a tool bar shows and the ones it may show,
// with buttons that add a command (before the selected button) and remove one. Modal; the
// tool bar changes as the buttons are pressed.
//
// Threads: user-interface thread only.

#include <QList>

#include <functional>

class QAction;
class QDialog;
class QToolBar;
class QWidget;

// What a bar may refuse or add to the dialog; each rule left empty allows everything.
struct ToolBarCustomizeRules {
    std::function<bool(QAction*)> canRemove; // a button the bar keeps whatever the user says
    std::function<bool()> canChange;         // false: neither add nor remove (a floating bar)
    std::function<void()> reset;             // a Reset button that restores the bar's first buttons
    std::function<QString(QAction*)> label;  // the lists' text; else the text without any '&'
};

// The dialog over the bar, offering the available actions that the bar does not show; made
// and not yet run (the caller runs exec() or show()). help runs for the Help button (none
// without it).
QDialog* MakeToolBarCustomizeDialog(QWidget* parent, QToolBar* bar, const QList<QAction*>& available,
                                    std::function<void()> help, ToolBarCustomizeRules rules = {});
// Adds the action before the bar's action at index (at the end when out of range); removes
// the bar's action at index. False when nothing changed.
bool AddToolBarAction(QToolBar* bar, QAction* action, int index);
bool RemoveToolBarAction(QToolBar* bar, int index);
