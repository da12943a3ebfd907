#pragma once
// The add-file component's strings and icons, registered once under the module "AddFile".
//
// Threads: any (registration happens on the first call).

#include "platform/resources/Resources.h"

enum : UINT {
    IDS_ADDFILE_COMPARE_LIST = 818,
    IDS_ADDFILE_COL_NAME = 23011,
    IDS_ADDFILE_MULTIPAGE_SAVE = 23012,
    IDS_ADDFILE_COL_SIZE = 23013,
    IDS_ADDFILE_SAVE_CAPTION = 23014,
    IDS_ADDFILE_TAG_ALL = 23015,
    IDS_ADDFILE_COL_TYPE = 23016,
    IDS_ADDFILE_UNTAG_ALL = 23017,
    IDS_ADDFILE_COL_ATTRIBUTES = 23018,
    IDS_ADDFILE_COL_MODIFIED = 23019,
    IDS_ADDFILE_CANCEL = 23020,
    IDS_ADDFILE_OK = 23022,
    IDS_ADDFILE_MISSING_FILE = 23046,
    IDS_ADDFILE_MISSING_CAPTION = 23047,
    IDS_ADDFILE_SAVE_TAGGED = 23051,
    IDS_ADDFILE_SAVE_TAGGED_CAPTION = 23052,
    IDS_ADDFILE_SAVE_MODIFIED = 23077,
    IDS_ADDFILE_SAVE_MODIFIED_CAPTION = 23078,
    IDS_ADDFILE_OPEN_TITLE = 23000,
    IDS_ADDFILE_FILE_GONE = 23040,
    IDS_ADDFILE_UNKNOWN_FORMAT = 23045,
    IDS_ADDFILE_HINT_FILES = 23074,
    IDS_ADDFILE_HINT_COMPARE = 23075,
    IDS_ADDFILE_CONFIRM_DELETE = 23084,
    IDS_ADDFILE_CONFIRM_DELETE_CAPTION = 23085,
};

// The list's context menu: two pop-ups, the compare list's and the plain file list's.
enum : UINT { IDR_ADDFILE_MENU = 23023 };

// Icon groups: the tag boxes and the header's sort arrows.
enum : UINT {
    IDI_ADDFILE_TAG_ON = 23035,
    IDI_ADDFILE_TAG_MODIFIED = 23038,
    IDI_ADDFILE_TAG_OFF = 23048,
};

HINSTANCE AddFileInstance();
// The photo editor's own resources for the list: its menu 23023 and the empty list's hints.
HINSTANCE AddFilePhotoEditorInstance();
