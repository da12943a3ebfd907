#pragma once
// The editor window's resources: its menu, context menus and tool bars as tables of command
// ids, and the strings they show, all in the photo editor's module (PhotoEditorInstance).

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

enum : UINT {
    IDR_PE_FRAME = 2,
    IDR_PE_CONTEXT_MENU = 213,
    IDR_PE_TOOLBAR_MENU = 214,
    IDR_PE_MAIN_TOOLBAR = 217,
    IDR_PE_DRAW_TOOLBAR = 222,
    IDR_PE_PAGE_TOOLBAR = 224,

    IDS_PE_NAVIGATOR = 540,
    IDS_PE_PREVIEW_BAR = 554,
    IDS_PE_IMAGE_BROWSER = 557,
    IDS_PE_PAGE_PANE = 559,
    IDS_PE_PAGE_NUMBER = 560,
    IDS_PE_CUSTOMIZE = 573,
    IDS_PE_TOOL_OPTIONS = 581,
    IDS_PE_DRAW_TOOLBAR = 590,
    IDS_PE_SIZE_PANE = 601,
    IDS_PE_PROGRESS_PANE = 602,
    IDS_PE_PROGRAM_TITLE = 619,
    IDS_PE_PICTURE_SIZE = 621,
    IDS_PE_SCANNING_FILTERS = 622,
    IDS_PE_NO_FILTERS = 623,
    IDS_PE_MAIN_TOOLBAR = 669,
    IDS_PE_SELECTION_PANE = 721,
    IDS_PE_PIXEL_COLOUR = 722,
    IDS_PE_SELECTION_ANCHORED = 723,
    IDS_PE_SELECTION_FLOATING = 724,

    IDS_PE_SAVE_FAILED = 595,
    IDS_PE_CANNOT_OPEN_FILE = 605,
    IDS_PE_SAVE_BEFORE_CLOSE = 606,
    IDS_PE_SAVE_BEFORE_EXIT = 607,
    IDS_PE_REVERT_QUESTION = 609,
    IDS_PE_PAGE_COPY_FAILED = 737,
    IDS_PE_SAVE_PAGE_QUESTION = 738,
    IDS_PE_DAMAGED_PICTURE = 739,
    IDS_PE_SAVE_IMAGE_AS = 744,
    IDS_PE_READ_ONLY_OPENED = 749,
    IDS_PE_NOT_AN_IMAGE = 781,
    IDS_PE_UNDO_LOST = 2290,
    IDS_PE_COPY_FAILED = 2291,
    IDS_PE_FLOAT_SELECTION = 688,
    IDS_PE_INVERT_SELECTION = 690,
    IDS_PE_CLEAR_SELECTION = 704,
    IDS_PE_CHANGE_PALETTE = 698,
    IDS_PE_UNDO_STEPS = 777,
    IDS_PE_REDO_STEPS = 778,
    IDS_PE_ONE_STEP = 779,
    IDS_PE_STEPS = 780,
    IDS_PE_ANCHOR_SELECTION = 672,
    IDS_PE_NEGATIVE = 697,
    IDS_PE_SEPIA = 708,
    IDS_PE_EDGE_DETECTION = 733,
    IDS_PE_CROSS_EMBOSS = 734,
    IDS_PE_PENCIL_SKETCH = 735,
    IDS_PE_FIT = 552,
    IDS_PE_ACTUAL_SIZE_TEXT = 558,
    IDS_PE_TIP_ZOOM_SLIDER = 845,
    IDS_PE_TIP_FIT = 846,
    IDS_PE_TIP_ACTUAL_SIZE = 847,
    IDS_PE_MULTIPAGE_OPTIONS = 2283,
    IDS_PE_SAVE_MULTIPAGE = 2284,
    IDS_PE_SAVE_EVERY_PAGE = 2285,
    IDS_PE_SAVE_CURRENT_PAGE = 2286,
};

// Command ids of the editor window.
enum : UINT {
    ID_PE_OPTIONS = 1066,
    ID_PE_PLUGIN_OPTIONS = 1073,
    ID_PE_FILTER_ABOUT = 1072,
    ID_PE_NEW_WINDOW = 1063,
    ID_PE_TILE_WINDOWS = 1136,
    ID_PE_REVERT = 1079,
    ID_PE_OPEN = 1065,
    ID_PE_CLOSE = 1022,
    ID_PE_SAVE = 1081,
    ID_PE_SAVE_AS = 1082,
    ID_PE_ACTUAL_SIZE = 1104,
    ID_PE_FIT = 1105,
    ID_PE_ZOOM_IN = 1106,
    ID_PE_ZOOM_OUT = 1107,
    ID_PE_PREVIOUS_PAGE = 1181,
    ID_PE_NEXT_PAGE = 1182,
    ID_PE_LAST_PAGE = 1183,
    ID_PE_FIRST_PAGE = 1185,
    ID_PE_UNDO = 1098,
    ID_PE_REDO = 1077,
    ID_PE_EXIT = 1037,
    ID_PE_INVERT_SELECTION = 1048,
    ID_PE_EDGE_DETECTION = 1216,
    ID_PE_SEPIA = 1218,
    ID_PE_NEGATIVE = 1219,
    ID_PE_CROSS_EMBOSS = 1235,
    ID_PE_PENCIL_SKETCH = 1240,
    // The editing library's pages.
    ID_PE_REMOVE_NOISE = 1078,
    ID_PE_ADD_NOISE = 1012,
    ID_PE_SHARPEN = 1089,
    ID_PE_BLUR = 1015,
    ID_PE_GAUSSIAN_BLUR = 1123,
    ID_PE_HUE_SATURATION = 1024,
    ID_PE_RED_GREEN_BLUE = 1025,
    ID_PE_COLOUR_CAST = 1200,
    ID_PE_AUTO_COLOUR = 1199,
    ID_PE_AUTO_EXPOSURE = 1127,
    ID_PE_LEVELS = 1053,
    ID_PE_CURVES = 1334,
    ID_PE_ROTATE_FLIP = 1080,
    ID_PE_RESIZE = 1091,
    ID_PE_EFFECTS_BROWSER = 1203,
    ID_PE_TIP_OF_THE_DAY = 668,
    ID_PE_VIEW_MAIN_TOOLBAR = 1101,
    ID_PE_VIEW_DRAW_TOOLBAR = 1100,
    ID_PE_VIEW_PAGE_TOOLBAR = 1121,
    ID_PE_VIEW_IMAGE_BROWSER = 1186,
    ID_PE_VIEW_NAVIGATOR = 1250,
    ID_PE_CUSTOMIZE_TOOLBARS = 1248,
    ID_PE_WINDOW_FIRST = 1269,
    ID_PE_WINDOW_LAST = 1333,
    ID_PE_PLUGIN_FILTER_FIRST = 3000,
    ID_PE_PLUGIN_FILTER_LAST = 4000,
};

// Private messages of the editor window.
enum : UINT {
    WM_PE_OPEN_FILE = 0x8002,      // wParam the temporary flag, the path as the payload
    WM_PE_OPEN_FILE_LIST = 0x8008, // wParam the most entries (-1 all), the text as the payload
    WM_PE_REPLACE_PICTURE = 0x808D, // wParam the temporary flag, the path as the payload
    WM_PE_ZOOM_REQUEST = 0x8130,   // wParam a zoom index, lParam 1 fit, 2 actual size, else the index
    WM_PE_TIP_AT_STARTUP = 0x8004,
    WM_PE_SET_FORMAT_AND_PATH = 0x8099, // wParam the format code, the path as the payload
    WM_PE_OPEN_PATH = 0x8131,           // wParam the temporary flag, the path as the payload
    WM_PE_PROGRESS = 0x8140,            // a job's progress: wParam done, lParam total
};

// Registers the tables in the photo editor's module (once) and answers it.
HINSTANCE EditorFrameResources();
