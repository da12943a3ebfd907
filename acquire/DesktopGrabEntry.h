#pragma once
// How the capture settings dialog reaches the screen-capture library: through the entry point a
// program binds at its start (the photo editor, which links the library), else through the
// library beside the program, loaded on the first capture and kept for the process's life
// (Lumvex7): the library's capture thread and the completion payloads it hands out stay with it.
//
// Threads: the user-interface thread.

#include "desktopgrab/DesktopGrab.h"

#include <string>

// Null unbinds: the next capture loads the library again (when it is not loaded yet).
void BindDesktopGrab(StartDesktopGrabProc entry);

// The bound entry, else the loaded library's; null when the library cannot be loaded (the
// loader's reason in *error when given).
StartDesktopGrabProc DesktopGrabEntry(std::string* error = nullptr);

// Where the library is looked for: beside the running program.
std::string DesktopGrabLibraryPath();
