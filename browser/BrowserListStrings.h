#pragma once
// The strings of the browser's file-list life (status bar, opening, slide shows), kept in the
// program's module beside the frame's other strings.
//
// Threads: any; the table is registered once.

#include "platform/base/Types.h"

enum : UINT {
    IDS_BROWSER_ERROR_CAPTION = 647,
    IDS_BROWSER_SLIDE_SHOW_FAILED = 728,
    IDS_BROWSER_NOT_AVAILABLE = 860,
    IDS_BROWSER_EXIF_DATE = 861,
    IDS_BROWSER_ONE_OBJECT = 995,
    IDS_BROWSER_OBJECTS = 996,
    IDS_BROWSER_SELECTED_FILES = 998,
    IDS_BROWSER_NOTHING_TO_VIEW = 1060,
    IDS_BROWSER_MODIFIED_DATE = 1174,
    IDS_BROWSER_CREATED_DATE = 1175,
    IDS_BROWSER_ACCESSED_DATE = 1176,
    IDS_BROWSER_CATALOGUE_DATE = 1188,
    IDS_BROWSER_CANNOT_READ_IMAGE = 1433,
};

// The text of the id (after registering the table); "" when there is none.
const char* BrowserListString(UINT id);
