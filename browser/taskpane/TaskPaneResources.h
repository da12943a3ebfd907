#pragma once
// The task pane's resources in the program's module ("Lumvex7"): the prompts of the commands
// the task pane offers, the menus its menu buttons open (the browser's context-menu collection
// 400, the editors 420, Import 421, Print 423, sharing 424) and the fallback icon 357; the
// commands' pictures come from the commands' one table (platform/ui/CommandIcons.h). Tables
// another part of the program registered first are kept: only what is missing is added.
//
// Threads: any thread; the tables are static.

#include "platform/resources/Resources.h"

enum : UINT {
    IDR_CONTEXT_MENUS = 400,
    IDR_EDITORS_MENU = 420,
    IDR_IMPORT_MENU = 421,
    IDR_PRINT_MENU = 423,
    IDR_SHARE_MENU = 424,
    IDR_BROWSER_MAIN_MENU = 2,
    IDS_SET_CATEGORY = 2379,
    IDS_SHARE_WITH_SERVER = 2391,
};

// Registers what is missing (once) and returns the program's module.
HINSTANCE TaskPaneResources();
