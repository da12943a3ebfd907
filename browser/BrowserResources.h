#pragma once
// The browser frame's resources in the program's module ("Lumvex7"): its menu and accelerator
// table (2), its main tool bar (2) and command-image tool bar (478), the bars' context menu
// (551), the four frames of the busy icon (icon groups 363-366) and the strings of its panes,
// bars and messages.
//
// Threads: BrowserResources may be called from any thread; the tables are static.

#include "platform/resources/Resources.h"

enum : UINT {
    IDS_BROWSER_RESTART_FOR_CONVERSION = 4,
    IDS_BROWSER_SLIDE_SHOW = 32,
    IDS_BROWSER_MEDIA_PACKAGE_MISSING = 46,
    IDS_BROWSER_NEW_PANE = 710,
    IDS_BROWSER_SEARCH_PANE = 983,
    IDS_BROWSER_FOLDERS_PANE = 984,
    IDS_BROWSER_ORGANISE_PANE = 985,
    IDS_BROWSER_CALENDAR_PANE = 986,
    IDS_BROWSER_PREVIEW_PANE = 987,
    IDS_BROWSER_PROPERTIES_PANE = 988,
    IDS_BROWSER_IMAGE_BASKET_PANE = 1011,
    IDS_BROWSER_PRODUCT_TITLE = 1034,
    IDS_BROWSER_CUSTOMIZE = 1043,
    IDS_BROWSER_MAIN_TOOLBAR = 1044,
    IDS_BROWSER_CATEGORIES_HEAD = 1389,
    IDS_BROWSER_NEEDS_DIRECTX = 1478,
    IDS_BROWSER_CLOSE_OTHER_WINDOWS = 1508,
    IDS_BROWSER_OPTIONS_NOT_STORED = 1519,
    IDS_BROWSER_MEDIA_PACKAGE_NEEDED = 10409,
    IDS_BROWSER_APPLICATION = 57344,
};

// Registers the browser's tables in the program's module (once) and returns the module.
HINSTANCE BrowserResources();
// The text of the id in the program's module; "" when the table has none.
const char* BrowserString(UINT id);
