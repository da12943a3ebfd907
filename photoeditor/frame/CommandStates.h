#pragma once
// The enable and check rules of the editor window's commands, worked out from a snapshot of
// the window's state so that every menu item and tool-bar button of every window follows one
// table. Menu texts that depend on the state (Undo, Redo, About) are built here as well.
//
// Threads: any; the functions read only their arguments.

#include "platform/base/Types.h"

#include <optional>
#include <string>

struct CommandStateInput {
    bool picture = false;
    int pixelFormat = 0;     // the picture's PixelFormat code
    int bitsPerPixel = 0;    // of its header
    DWORD usedColours = 0;   // the header's count of used colours
    bool filterOpen = false; // a page of the editing library is open
    bool selection = false;  // the selection is not empty
    bool floating = false;
    int toolKind = 1;
    bool ellipseShape = false; // the view's selection shape is the ellipse
    int zoomIndex = 17;
    bool zoomFit = false;
    int page = 0;
    int pageCount = 0;
    bool undoActive = true;
    bool undoEmpty = true;
    bool redoEmpty = true;
    std::size_t filterMenuEntries = 0;
    bool clipboardHasPicture = false;
    bool firstWindow = true;
    bool hasRecentList = true;
    bool pageBarVisible = false;
    bool busy = false; // a job of the window's worker works on the picture
};

struct CommandState {
    bool enabled = true;
    std::optional<int> check;
};

// The state of a command the table covers; nullopt for commands whose state lives elsewhere
// (bar toggles, the image browser, the tool-bar context menu, the open windows).
std::optional<CommandState> EditorCommandState(UINT id, const CommandStateInput& input);

// The menu texts of Undo (string 712) and Redo (string 667): the description in place of "%s".
std::string UndoMenuText(const std::string& description);
std::string RedoMenuText(const std::string& description);
