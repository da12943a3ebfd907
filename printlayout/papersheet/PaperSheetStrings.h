#pragma once
// The string table of the page type (module "PaperSheet").

#include "platform/resources/Resources.h"

namespace papersheet {

enum StringId : UINT {
    IDS_SIZE_LINE = 32,
    IDS_SELECTION_TOO_LARGE = 34,
    IDS_PAPER_SIZE_FORMAT = 37,
    IDS_MARGINS_FORMAT = 38,
    IDS_PAPER_MARGINS = 39,
    IDS_INVALID_CATALOGUE = 49,
    IDS_NEW_TYPE = 50,
    IDS_WRITE_TYPES_FAILED = 51,
    IDS_INVALID_TYPE = 53,
    IDS_CONFIRM_DELETE = 54,
    IDS_CONFIRM_DELETE_CAPTION = 55,
    IDS_DELETE_FAILED = 56,
    IDS_PAGE_CONTENT_ENTRY = 60,
    IDS_TOOLS_OUTSIDE = 61,
    IDS_NAME_EXISTS = 62,
    IDS_INCHES = 63,
    IDS_MILLIMETRES = 64,
    IDS_NAME_LINE = 66,
    IDS_INVALID_WIDTH = 67,
    IDS_INVALID_HEIGHT = 68,
};

HINSTANCE Module();
// The text of a string of the table ("" when missing).
const char* Text(UINT id);

} // namespace papersheet
