#pragma once
// The printing texts of the program's string table.

#include "platform/resources/Resources.h"

enum : UINT {
    IDS_PRINT_FONT_FACE = 13302,   // the face of the default print font
    IDS_PAGE_NUMBER_MACRO = 13348, // replaced by the page number in headers and footers
    IDS_PAGE_COUNT_MACRO = 13349,  // replaced by the page count
};

// The program's module, with the printing texts registered in it.
HINSTANCE PrintingInstance();
