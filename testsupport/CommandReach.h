#pragma once
// Whether a frame's commands are within a user's reach, for the checks that build a frame as its
// program does: where a user meets each command id (menu bar, tool bars, keys, context menus),
// which ids the frame's routing chain has handlers for, and what a user sees after running one
// (a window or message, or a change of what the case watches).
//
// Threads: the user-interface thread (the test's).

#include "platform/base/Types.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CommandFrame;
class CommandTarget;
class QAction;
class QMenu;

namespace testsupport {

// Every command id a user can reach in the frame, with its places: "menu File > New",
// "key Ctrl+N", "bar MainToolBar", "<name> > Item" for the context menus given (name, menu).
// Menus are opened (aboutToShow) before they are read, so items made as a menu opens count;
// hidden items and disabled sub-menus count too, as the frame shows them when they apply.
using CommandPlaces = std::map<UINT, std::vector<std::string>>;
CommandPlaces ReachableCommands(CommandFrame& frame,
                                const std::vector<std::pair<std::string, QMenu*>>& contextMenus = {});

// True when one of the id's places is the text or lies within it ("menu Edit" holds
// "menu Edit > Copy"; "key Ctrl+S" is that key alone).
bool ReachedAt(const CommandPlaces& places, UINT id, const std::string& place);

// The ids the targets' command maps handle, as inclusive ranges (first, last).
std::vector<std::pair<UINT, UINT>> HandledCommands(const std::vector<const CommandTarget*>& targets);

// What followed a command.
struct CommandOutcome {
    // The titles or texts of the dialogs, message boxes and windows that opened (each closed
    // again at once with Cancel, No or its close button).
    std::vector<std::string> windows;
    // The watched fingerprint changed.
    bool changed = false;
    bool Silent() const { return windows.empty() && !changed; }
};

// Runs the action as its menu item, key or button does (an action that is disabled is not
// run: a user could not) and watches what follows, running the events until a window opens,
// the fingerprint changes or the deadline passes.
CommandOutcome TriggerAndWatch(QAction& action, const std::function<std::string()>& fingerprint,
                               std::chrono::milliseconds deadline = std::chrono::milliseconds(3000));

} // namespace testsupport
