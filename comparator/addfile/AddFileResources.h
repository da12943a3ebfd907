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
};

// Icon groups: the tag boxes and the header's sort arrows.
enum : UINT {
    IDI_ADDFILE_TAG_ON = 23035,
    IDI_ADDFILE_TAG_MODIFIED = 23038,
    IDI_ADDFILE_TAG_OFF = 23048,
};

HINSTANCE AddFileInstance();
