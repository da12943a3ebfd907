#pragma once
// The viewer frame's resources in the program's module: its menu (405), tool bars (479, 480,
// 481), accelerator table (552) and the strings of its bars, panes and system-menu items.
//
// Threads: ViewerResources may be called from any thread; the tables are static.

#include "platform/resources/Resources.h"

enum : UINT {
    IDR_VIEWER_MAIN_TOOLBAR = 479,
    IDR_VIEWER_IMAGE_TOOLBAR = 480,
    IDR_VIEWER_VIEWMODE_TOOLBAR = 481,
    IDR_VIEWER_ACCELERATORS = 552,
    // The picture and selection context menus, the effects menus (short, and long with the
    // maker's photo editor), the external editors' menu and the tool bar's menu (sub-menu 1).
    IDR_VIEWER_PICTURE_MENU = 406,
    IDR_VIEWER_SELECTION_MENU = 407,
    IDR_VIEWER_EFFECTS_SHORT = 417,
    IDR_VIEWER_EFFECTS_LONG = 418,
    IDR_VIEWER_EDITORS_MENU = 419,
    IDR_VIEWER_TOOLBAR_MENU = 551,

    IDS_VIEWER_PRODUCT_TITLE = 1034,
    IDS_VIEWER_CUSTOMIZE = 1043,
    IDS_VIEWER_MAIN_TOOLBAR = 1044,
    IDS_VIEWER_VIEWMODE_TOOLBAR = 602,
    IDS_VIEWER_PROPERTIES = 988,
    IDS_VIEWER_MAGNIFIER = 999,
    IDS_VIEWER_HISTOGRAM = 1000,
    IDS_VIEWER_NAVIGATOR = 1001,
    IDS_VIEWER_PAGE_STRIP = 603,
    IDS_VIEWER_ALWAYS_ON_TOP = 954,
    IDS_VIEWER_SHOW_MENU = 1483,
    IDS_VIEWER_NOTHING_DROPPED_READABLE = 656,
    IDS_VIEWER_REMOVE_CATEGORIES = 64,

    // Control ids of the bars and panes (the pane ids are also their commands).
    ID_VIEWER_MAIN_TOOLBAR = 0xE810,
    ID_VIEWER_VIEWMODE_TOOLBAR = 0xE811,
    ID_VIEWER_STATUS_BAR = 0xE801,
    ID_VIEWER_HISTOGRAM_PANE = 2088,
    ID_VIEWER_PAGE_STRIP_PANE = 2310,
    ID_VIEWER_MAGNIFIER_PANE = 2313,
    ID_VIEWER_NAVIGATOR_PANE = 2314,
    ID_VIEWER_PROPERTIES_PANE = 2351,
    ID_VIEWER_FIRST_INDICATOR = 2341,
    kViewerIndicatorCount = 8,
    kViewerStretchingIndicator = 7,

    ID_VIEWER_ALWAYS_ON_TOP = 200,
    ID_VIEWER_TOGGLE_MENU = 2325,
    ID_VIEWER_CUSTOMIZE = 2349,
    ID_VIEWER_SLIDE_SHOW = 2276,

    // The bars, the window position, help, focus and the small commands.
    ID_VIEWER_TOGGLE_STATUS_BAR = 2247,
    ID_VIEWER_TOGGLE_TOOLBAR = 2252,
    ID_VIEWER_SAVE_WINDOW_POSITION = 2278,
    ID_VIEWER_HELP = 2241,
    ID_VIEWER_HELP_INDEX = 2272,
    ID_VIEWER_WHATS_NEW = 2411,
    ID_VIEWER_HELP_CONTENTS = 2873,
    ID_VIEWER_QUICK_START = 2871,
    ID_VIEWER_SWITCH_FOCUS = 2324,
    ID_VIEWER_MINIMIZE = 2327,
    ID_VIEWER_SYNC_FOLDER = 2283,
    ID_VIEWER_PLUGIN_SETTINGS = 2288,
    ID_VIEWER_CONFIGURE_EDITORS = 2184,
};

// Help contexts of the viewer and of its panes.
enum : int {
    kViewerHelpContext = 11,
    kEditModeHelpContext = 12,
    kWhatsNewHelpContext = 13,
    kHistogramHelpContext = 11510,
    kMagnifierHelpContext = 11520,
    kNavigatorHelpContext = 11530,
};

// Registers the viewer's tables in the program's module (once) and returns the module.
HINSTANCE ViewerResources();
