#pragma once
// The browser's automatic exposure command: every page of a picture file given automatic
// levels and written back in its own format, after the user has agreed to lose the original.
//
// Threads: the user-interface thread (it asks first); it blocks while it works and reports
// through the progress callback.

#include "imaging/Dib.h"
#include "model/DirEntry.h"
#include "platform/ui/Window.h"

class PlugInManager;

// 1 written; 0 when the user said no or anything failed (the picture is then unchanged).
int ReplaceOriginalWithConfirmation(PlugInManager& manager, HWND owner, const DirEntryRefCountPtr& entry,
                                    ProgressCallback progress, void* context);
