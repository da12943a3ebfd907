#pragma once
// The edit panel's resources in the editing module ("LumvexEditing"): the texts and icons of the
// filter panel, the category choosers and the preview bar, beside the filter catalogue's.
//
// Threads: any (icons are QImages; make QIcons on the user-interface thread).

#include "platform/resources/Resources.h"

#include <QIcon>

#include <string>

enum : UINT {
    // Filter panel.
    IDC_FILTER_SHEET_FRAME = 26307,
    IDC_FILTER_DONE = 26311,
    IDC_FILTER_CANCEL = 26312,
    IDC_FILTER_UNDO = 26391,
    IDC_FILTER_REDO = 26392,
    IDC_FILTER_HELP = 26410,
    IDC_FILTER_PREVIEW_BAR = 26411,
    IDC_FILTER_DIFF_FRAME = 26413,
    IDC_FILTER_APPLY = 26499,
    IDC_FILTER_DIFF = 8756,
    // Category chooser.
    IDC_SELECT_UNDO = 26436,
    IDC_SELECT_REDO = 26437,
    IDC_SELECT_FIRST = 26438,
    IDC_SELECT_HELP_LINK = 26447,
    // Preview bar.
    IDC_PREVIEW_SURVEY = 26200,
    IDC_PREVIEW_ZOOM_IN = 26201,
    IDC_PREVIEW_ZOOM_OUT = 26202,
    IDC_PREVIEW_ACTUAL_SIZE = 26203,
    IDC_PREVIEW_FIT = 26204,
};

enum : UINT {
    IDI_PREVIEW_ZOOM_IN = 26102,
    IDI_PREVIEW_ZOOM_OUT = 26103,
    IDI_PREVIEW_SURVEY = 26105,
    IDI_FILTER_DIFF = 26108,
    IDI_FILTER_PREVIEW_BAR = 26109,
    IDI_PREVIEW_FIT = 26112,
    IDI_FILTER_HELP = 26113,
    IDI_PREVIEW_ACTUAL_SIZE = 26133,
    IDI_ROTATE = 26117,
    IDI_EXPOSURE = 26118,
    IDI_EDITOR_HELP = 26119,
    IDI_REDEYE = 26120,
    IDI_SHARPNESS = 26121,
    IDI_UNDO = 26122,
    IDI_REDO = 26123,
    IDI_COLOR = 26124,
    IDI_CROP = 26125,
    IDI_RESIZE = 26126,
    IDI_NOISE = 26127,
    IDI_EFFECTS = 26128,
};

enum : UINT {
    IDS_CATEGORY_DESCRIPTION_FIRST = 26610, // 26610-26618, 26619 a single space
    IDS_BLANK_DESCRIPTION = 26619,
    IDS_EDIT_TAB = 26603,
    IDS_PANEL_TITLE = 26652,
    IDS_MAIN_MENU = 26653,
    IDS_COLOUR_DEPTH_NOTICE = 26662,
    IDS_EDITOR_HELP_LINK = 26667,
    IDS_EDITOR_HELP_DESCRIPTION = 26668,
    IDS_UNDO_LABEL = 26669,
    IDS_REDO_LABEL = 26670,
    IDS_PHOTO_WIZARD = 26708,
    IDS_SAVED_TAB = 26710,
    IDS_CURRENT_TAB = 26711,
    IDS_PREVIEW_TAB = 26712,
    IDS_AFTER_CAPTION = 26713,
    IDS_HIDE_PREVIEW_BAR_TIP = 26714,
    IDS_HELP_TIP = 26715,
    IDS_DONE_TIP = 26716,
    IDS_APPLY_TIP = 26717,
    IDS_UNDO_TIP = 26718,
    IDS_REDO_TIP = 26719,
    IDS_CANCEL_TIP = 26720,
    IDS_SHOW_PREVIEW_BAR_TIP = 26721,
    IDS_DIFF_TIP = 26722,
    IDS_PANEL_SETTINGS_KEY = 26729,
    IDS_BEFORE_CAPTION = 26814,
};

HINSTANCE EditPanelInstance();
// The module's text of that id ("" when missing).
std::string PanelString(UINT id);
// The icon group of that id as an icon (null when missing).
QIcon PanelIcon(UINT id);
