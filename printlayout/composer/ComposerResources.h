#pragma once
// The composer's module: its string table, menus, accelerators and tool bars.

#include "platform/resources/Resources.h"

#include <string>

enum : UINT {
    IDR_TC_MAINFRAME = 128,
    IDR_TC_HANDOVER = 154,
    IDR_TC_TOOLBAR_NORMAL = 169,
    IDR_TC_TOOLBAR_HANDOVER = 176,
    IDR_TC_ALIGNMENT = 153,

    IDS_TC_FOLDER_BAR = 10002,
    IDS_TC_TEMPLATE_LIST_BAR = 10003,
    IDS_TC_NO_PAGE_TYPE = 10011,
    IDS_TC_PAGE_NOT_SUPPORTED = 10020,
    IDS_TC_INVALID_NAME = 61464,
    IDS_TC_OVERWRITE = 61465,
    IDS_TC_READ_ONLY = 61466,
    IDS_TC_XML_DECLARATION = 61471,
    IDS_TC_PORTRAIT = 61508,
    IDS_TC_LANDSCAPE = 61509,
    IDS_TC_AUTOFILL_YES = 61510,
    IDS_TC_AUTOFILL_NO = 61511,
    IDS_TC_AUTOROTATE_YES = 61512,
    IDS_TC_AUTOROTATE_NO = 61513,
    IDS_TC_RECENT_MISSING = 61515,
    IDS_TC_ADJUST_PAGE = 32939,

    ID_TC_NEW = 57600,
    ID_TC_OPEN = 57601,
    ID_TC_CLOSE = 57602,
    ID_TC_SAVE = 57603,
    ID_TC_SAVE_AS = 57604,
    ID_TC_EXIT = 57665,
    ID_TC_ABOUT = 57664,
    ID_TC_RECENT_FIRST = 32820,
    ID_TC_RECENT_LAST = 32824,
    ID_TC_GRID = 32876,
    ID_TC_MARGINS = 32877,
    ID_TC_RULERS = 32878,
    ID_TC_ZORDER = 32879,
    ID_TC_ACCEPT = 32899,
    ID_TC_HELP = 32806,
    ID_TC_CASCADE = 57650,
    ID_TC_TILE = 57651,
    ID_TC_CLOSE_ALL = 32805,
};

// Status-bar pane ids 256-260 (panes 1 to 5).
enum : UINT { ID_TC_PANE_FIRST = 256 };

// The module's handle; its tables are registered on first use.
HINSTANCE ComposerInstance();
// The string's text; "" when missing.
std::string ComposerString(UINT id);
