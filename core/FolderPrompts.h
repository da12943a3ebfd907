#pragma once
// The path routines that talk to the user: creating a folder with a report of what went
// wrong, and choosing a folder in the folder dialog.
//
// Threads: the user-interface thread only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/shell/ItemIdList.h"
#include "platform/ui/Window.h"

// CreateFolderPath, and on failure (unless quiet) the system's text for the error in a
// message box titled "New Folder Failed".
bool CreateFolderOrReport(const char* path, bool quiet);
// CreateFolderPath, and on failure the file-operation error box with the module's caption
// string 3001.
bool CreateFolderOrReportRes(const char* path, HINSTANCE instance, HWND owner);

// The folder dialog, opened at the nearest existing folder of path (walked up until one
// exists); file-system folders only; the new-folder button only when allowed. path holds
// MAX_PATH bytes and receives the chosen folder. False when the user cancels or the
// chosen folder's path does not fit.
bool BrowseForFolderPath(HWND owner, char* path, const char* title, bool allowNewFolder);
// The same dialog, started at the folder of start (or the user's home for null or a
// virtual root) and answering the chosen folder's list, which the caller frees with
// FreeItemIdList.
bool BrowseForFolderIDList(HWND owner, const char* title, LPCITEMIDLIST start, LPITEMIDLIST* chosen,
                           bool allowNewFolder);
