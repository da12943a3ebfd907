#pragma once
// The docking frame: a main window whose menu bar, tool bars, accelerators and status-bar
// panes are built from a module's tables of command ids, with named docking panes whose
// layout is saved and restored as binary values.
//
// Each command id has one QAction in the frame, shared by its menu item, tool button and
// accelerator. A command routes through the frame's priority target (when it names one), the
// focused pane (the nearest widget around the focus that is a CommandTarget), the active
// view, the frame itself and the application, and runs the first handler. Update handlers run over a menu's items when
// it opens, over the tool bars and status panes when the application turns idle, and over the actions of a key as it is
// pressed, so that a key runs its command exactly when the command is enabled then, whatever its menu item showed when
// the menu was last open. Posting WM_COMMAND with the id in the low word of wParam routes the command too.
//
// Threads: user-interface thread only.

#include "platform/resources/Resources.h"
#include "platform/ui/Commands.h"
#include "platform/ui/ValueStore.h"
#include "platform/ui/Window.h"

#include <QKeyCombination>
#include <QMainWindow>
#include <QPointer>

#include <map>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QDockWidget;
class QIcon;
class QLabel;
class QMenu;
class QToolBar;

class CommandFrame : public QMainWindow, public CommandTarget, public MessageHandler {
public:
    explicit CommandFrame(HINSTANCE instance, QWidget* parent = nullptr);
    ~CommandFrame() override;

    // The frame's resources under one id: the title (the string's text up to its first line
    // break), the menu and the accelerators, each when the module has it. False when the
    // module has none of them.
    bool LoadFrame(UINT resourceId);

    HINSTANCE Instance() const { return instance_; }
    HWND Handle() { return WindowHandle(this); }

    // Builders; false when the module has no such table. An accelerator's key runs its
    // command rather than opening the menu bar's menu of that Alt+letter, as the system
    // translates accelerators before mnemonics: such a menu loses its mnemonic mark.
    bool LoadMenu(UINT menuId);
    bool LoadAccelerators(UINT tableId);
    QToolBar* AddToolBar(const char* name, UINT toolBarId, Qt::ToolBarArea area = Qt::TopToolBarArea);
    // Status-bar panes by indicator id; ID_SEPARATOR is the stretching message pane. A pane's
    // first text is the id's string, when the module has one. With stretchIndex the panes
    // stand in their order from the left and the pane at that index takes the spare width.
    void SetIndicators(const UINT* ids, int count, int stretchIndex = -1);
    bool SetPaneText(int index, const char* text);
    QLabel* PaneLabel(int index) const;
    // A pane's width in pixels (the status bar may still give it less when the frame is
    // narrow); its small icon left of the text (a null icon: none); its tool tip.
    void SetPaneWidth(int index, int width);
    void SetPaneIcon(int index, const QIcon& icon);
    void SetPaneTip(int index, const char* tip);
    // The pane's progress bar covers it while it is on; the range is 0 .. total.
    void EnablePaneProgress(int index, bool on, int total = 100);
    void SetPaneProgress(int index, int position);
    // The progress bar's position, -1 while the pane shows no progress bar.
    int GetPaneProgress(int index) const;
    // A docking pane; name identifies it in saved layouts.
    QDockWidget* AddPane(const char* name, const char* title, QWidget* content, Qt::DockWidgetArea area);
    QDockWidget* FindPane(const char* name) const;

    // The id's one action, made on first use; its status tip and tool tip are the two lines
    // of the id's string ("prompt\ntip").
    QAction* Action(UINT id);
    QAction* FindAction(UINT id) const;

    // The view that follows the focused pane in the chain; it must be a CommandTarget.
    void SetActiveView(QWidget* view);
    QWidget* ActiveView() const { return activeView_; }

    // A target that gets every command and update first, whichever pane has the focus; none
    // unless a frame names one.
    virtual CommandTarget* PriorityCommandTarget() const { return nullptr; }
    bool RouteCommand(UINT id);
    // No update handler: the id is enabled when some link handles it, unless keepIfUnhandled
    // leaves the state as it was (status panes).
    bool RouteUpdate(CmdUI& ui, bool keepIfUnhandled = false);
    void UpdateMenu(QMenu* menu);
    // The actions whose keys include the pressed combination (before the key is matched).
    void UpdateKeyActions(const QKeyCombination& key);
    // Called as a menu of the frame opens, before its items are updated: a frame completes
    // the menus whose items it makes only then.
    virtual void PreparePopupMenu(QMenu* menu) {}
    // Fills the menu with the table's entries from index to the end of the popup they stand in,
    // with the frame's actions (a drop-down button's menu, taken from a table the frame did not
    // load as its menu bar).
    void FillMenu(QMenu* menu, const MenuTable& table, std::size_t index) { BuildMenu(menu, table, index); }
    void UpdateToolBars();
    static void UpdateAllFrames();

    // The layout of panes and tool bars ("Layout") and the window's placement ("Placement").
    bool SaveLayout(const BinaryValueStore& store, const std::string& keyPath) const;
    bool RestoreLayout(const BinaryValueStore& store, const std::string& keyPath);

    LRESULT WindowProc(Message& message) override;

private:
    std::vector<CommandTarget*> Chain() const;
    void UpdateAction(QAction* action);
    void BuildMenu(QMenu* menu, const MenuTable& table, std::size_t& index);
    void YieldMnemonicsToAccelerators();

    HINSTANCE instance_;
    std::map<UINT, QAction*> actions_;
    std::vector<QToolBar*> toolBars_;
    std::vector<std::pair<UINT, QLabel*>> panes_;
    QPointer<QWidget> activeView_;
};
