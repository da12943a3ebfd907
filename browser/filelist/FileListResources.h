#pragma once
// The file list's strings in the program's string table ("Lumvex7").

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <string>

enum : UINT {
    IDS_CANNOT_OPEN_OBJECT = 51,
    IDS_BASKET_REMOVE_ALL = 755,
    IDS_EXIF_DATE = 861,
    IDS_CLIP_NAME = 963,
    IDS_IMAGE_BASKET = 1011,
    IDS_BASKET_EMPTY_TEXT = 1067,
    IDS_CANNOT_ACCESS_DESTINATION = 973,
    IDS_DATE_MODIFIED = 1174,
    IDS_DATE_CREATED = 1175,
    IDS_DATE_ACCESSED = 1176,
    IDS_DATABASE_DATE = 1188,
    IDS_NO_ITEMS_TO_DISPLAY = 1319,
    IDS_SHORTCUT_TO = 1343,
    IDS_DELETE_FAILED = 1491,
};

HINSTANCE FileListModule();
// The text of the id; "" when the table has none.
const char* FileListString(UINT id);
// The text with its "%s" replaced by the argument (taken as it is).
std::string FormatFileListString(UINT id, const std::string& argument);
