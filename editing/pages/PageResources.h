#pragma once
// The sheet and page framework's resources in the editing module ("LumvexEditing"): the sheet's
// and the preset strip's templates, their texts and the strip's two icons.
//
// Threads: any.

#include "platform/resources/Resources.h"

enum : UINT {
    IDD_FILTER_SHEET = 26002,
    IDC_SHEET_TABS = 26345,
    IDD_PRESET_STRIP = 26010,
    IDC_PRESET_GROUP = 26425,
    IDC_PRESET_LIST = 26507,
    IDC_PRESET_SAVE = 26509,
    IDC_PRESET_DELETE = 26508,
    IDI_PRESET_SAVE = 26106,
    IDI_PRESET_DELETE = 26107,
};

enum : UINT {
    IDS_CONFIRM_DELETE_PRESET = 26600,
    IDS_CONFIRM_DELETE_CAPTION = 26601,
    IDS_REPLACE_PRESET = 26604,
    IDS_REPLACE_PRESET_CAPTION = 26605,
    IDS_EMPTY_PRESET_NAME = 26606,
    IDS_PRESETS_KEY = 26649,
    IDS_EDIT_PANEL_TITLE = 26652,
    IDS_EMPTY_NAME_CAPTION = 26664,
    IDS_LAST_USED_PRESET = 26666,
    IDS_DELETE_PRESET_TIP = 26864,
    IDS_SAVE_PRESET_TIP = 26865,
};

HINSTANCE EditingPagesInstance();
// The module's text of that id ("" when missing).
const char* PageString(UINT id);
