#pragma once
// What a user can reach in a frame of platform/ui, and what a command does when it is reached
// as the user reaches it. For the tests that hold a frame's commands against its command map:
//
//   CommandPlaces places;
//   places.AddMenuBar(frame);                // every menu, opened as a user opens it
//   places.AddToolBars(frame);
//   places.AddShortcuts(frame);              // the keys that run a command
//   places.AddMenu(frame, *contextMenu, "file list");
//   places.Add(2193, "task pane: FileList_SingleImageSelected");
//   EXPECT_EQ(UnreachedCommands(frame.Commands(), places, elsewhere), "");
//
//   EffectWatch watch(frame, {folder});
//   const std::string effect = watch.Trigger(*places.ActionOf(id));  // "" when nothing happened
//
// and for the keys of every menu: MnemonicClashes (two items of one menu on one letter) and
// ShortcutClashes (one key sequence claimed twice in one window).
//
// Threads: the thread that runs the tests (the user-interface thread). Include it only from
// tests (it uses GoogleTest's process, not its macros).

#include "platform/ui/Commands.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CommandFrame;
class QAction;
class QKeySequence;
class QMenu;
class QMenuBar;
class QWidget;

namespace reach {

// Every command a user can reach in one frame, with the places that reach it: "menu 檔案(&F) ›
// 開啟(&O)...", "key Ctrl+O", "bar 主工具列", or what a caller names (a task pane state, a
// dialog's button).
class CommandPlaces {
public:
    CommandPlaces();
    ~CommandPlaces();

    struct Place {
        std::string where;
        QAction* action = nullptr; // what runs it there; null for places a caller adds without one
    };

    // The frame's menu bar; each menu is opened first (aboutToShow), so that the items the frame
    // makes as a menu opens are there, and so are its sub-menus.
    void AddMenuBar(CommandFrame& frame);
    // A context menu or a button's drop-down menu, opened in the same way; the frame, when
    // given, completes it first as it completes its own menus (PreparePopupMenu).
    void AddMenu(QMenu& menu, const std::string& name, CommandFrame* frame = nullptr);
    // Every popup of one of the frame's menu resources (context menus the frame shows from a
    // table), built with the frame's actions as the frame builds them, and completed.
    void AddMenuResource(CommandFrame& frame, UINT menuId, const std::string& name);
    // The frame's tool bars, with the drop-down menus of their buttons; a bar is named by its
    // title, or by its object name when it has none.
    void AddToolBars(CommandFrame& frame);
    // The key sequences of the frame's actions, its accelerator tables' among them.
    void AddShortcuts(CommandFrame& frame);
    // An accelerator table the frame translates itself (not through actions).
    void AddAccelerators(const AcceleratorTable& table, const std::string& name);
    void Add(UINT id, const std::string& where, QAction* action = nullptr);

    bool Reaches(UINT id) const { return places_.count(id) != 0; }
    // True when one of the id's places, read without its mnemonics and key texts, is the place
    // or lies within it: "menu File" holds "menu &File › &New...\tCtrl+N", "bar Standard" the
    // bar's buttons; "key Ctrl+S" is that key alone.
    bool ReachedAt(UINT id, const std::string& place) const;
    const std::vector<Place>& PlacesOf(UINT id) const;
    // The first action that runs the id (a menu item before a key), or null.
    QAction* ActionOf(UINT id) const;
    std::set<UINT> Ids() const;

private:
    void WalkMenu(QMenu& menu, const std::string& path, int depth, CommandFrame* frame = nullptr);
    std::map<UINT, std::vector<Place>> places_;
    std::vector<std::unique_ptr<QMenu>> built_; // menus made here, whose actions places hold
};

// A command, or a run of them, that the frame handles for a place outside it (a dialog's
// button, another window, a list the frame fills as a menu opens), with that place.
struct Elsewhere {
    UINT first;
    UINT last;
    std::string place;
};

// The handled ids of the map that no place reaches and that elsewhere does not name, as
// "2057 2059 6200-6698": empty when every handler is in reach.
std::string UnreachedCommands(const CommandMap& map, const CommandPlaces& places,
                              const std::vector<Elsewhere>& elsewhere);

// Items of one menu (or titles of one menu bar) that share a mnemonic letter, as
// "menu › a, b: &X"; sub-menus are walked too. Menus are opened first, as above.
std::vector<std::string> MnemonicClashes(QMenuBar& bar);
std::vector<std::string> MnemonicClashes(QMenu& menu, const std::string& name);
// Key sequences that two actions of the window take, or an action and a mnemonic of the
// window's menu bar (Qt then runs neither and reports an ambiguous shortcut).
std::vector<std::string> ShortcutClashes(QWidget& window);

// What a command did when a user ran it. While it lives, it answers every message box (Cancel,
// else No, else the only button), ends every dialog that opens as it shows (reject) and closes
// every menu a command pops up, so that the commands under test return; windows that are not
// dialogs are closed after the command.
class EffectWatch : public QObject {
public:
    // folders: whose files a command may change; state: more of the frame's state to compare
    // before and after (the list's count and selection, say); settle: for commands that hand
    // their work to a worker, how long the events run after the command until something shows
    // or changes (none: only the events already posted).
    EffectWatch(CommandFrame& frame, std::vector<std::string> folders = {}, std::function<std::string()> state = {},
                std::chrono::milliseconds settle = std::chrono::milliseconds(0));
    ~EffectWatch() override;

    // Runs the action as a click on it does, after its update handler: "" when the command
    // changed nothing that can be seen, else what it did ("window QDialog 選項", "message ...",
    // "changed title", "closed the frame", ...); "disabled" when the update handler greyed it
    // (for an action the frame does not own, when the action is greyed too).
    std::string Trigger(QAction& action);
    // Presses the key in the frame: through the window system, as a user does, to the focused
    // window; or, for a frame that translates its own accelerators, to the target window.
    std::string Press(const QKeySequence& key, QWidget* target = nullptr);
    // What the frame shows and holds now, for a caller's own comparisons.
    std::string Snapshot() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string Run(const std::function<void()>& act);

    QPointer<CommandFrame> frame_;
    std::vector<std::string> folders_;
    std::function<std::string()> state_;
    std::chrono::milliseconds settle_;
    bool running_ = false; // within Run: the menus that show are the command's
    std::vector<std::string> seen_;
    std::vector<QPointer<QWidget>> opened_;
};

} // namespace reach
