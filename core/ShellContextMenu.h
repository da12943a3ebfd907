#pragma once
// The file's own context menu, in place of the program's (Shift+right click in the viewer, and
// the folder tree's and file list's menus when the user prefers it): the applications whose
// desktop entries claim the first file's type, the default first, each starting with every
// file as a whole argument, then "show in folder" through the file manager.
//
// Threads: the user-interface thread; ShowShellContextMenu blocks in the menu's own loop.

#include <string>
#include <vector>

class QMenu;
class QWidget;

// Fills the menu for the paths (all in one folder); false for an empty list.
bool BuildShellContextMenu(QMenu& menu, const std::vector<std::string>& paths);

// Shows the menu at the screen point and runs the chosen command. True when the menu was built
// and shown and the chosen command (if any) started; false otherwise. The current folder is the
// same afterwards in every case.
bool ShowShellContextMenu(QWidget* owner, const std::vector<std::string>& paths, int x, int y);
