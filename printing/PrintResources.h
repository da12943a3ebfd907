#pragma once
// The printing texts and dialog templates of the program's module.

#include "platform/resources/Resources.h"

enum : UINT {
    IDS_PRINT_OPTIONS_TAB = 13300,
    IDS_PAGE_SETTINGS_TAB = 13301,
    IDS_PRINT_FONT_FACE = 13302,   // the face of the default print font
    IDS_PRINTER_READY = 13303,
    IDS_PRINTER_BUSY = 13304,
    IDS_PRINTER_OFFLINE = 13305,
    IDS_PRINTER_NOT_AVAILABLE = 13306,
    IDS_PRINTER_ERROR = 13307,
    IDS_PRINTER_UNKNOWN = 13308,
    IDS_PAPER_LETTER = 13309,
    IDS_PAPER_LEGAL = 13310,
    IDS_PAPER_10X14 = 13311,
    IDS_PAPER_11X17 = 13312,
    IDS_PAPER_A4 = 13313,
    IDS_PAPER_A5 = 13314,
    IDS_PAPER_B4 = 13315,
    IDS_PAPER_B5 = 13316,
    IDS_PAPER_ENVELOPE = 13317,
    IDS_PAPER_UNKNOWN = 13318,
    IDS_PAGE_OF_PAGES = 13319,
    IDS_POSITION_FIRST = 13320,    // to 13328, the nine page positions
    IDS_SIZE_ACTUAL = 13329,
    IDS_SIZE_FIT_TO_PAGE = 13330,
    IDS_PRINTING = 13331,          // the job's progress title and its drawing message
    IDS_PRINT_JOB = 13332,         // after the title in the document's name
    IDS_PRINT_FAILED = 13333,
    IDS_DECODING = 13334,
    IDS_DECODE_FAILED = 13335,     // "%s": the picture's file title
    IDS_BITMAP_PRINT_ERROR = 13336,
    IDS_NO_BITMAP = 13337,
    IDS_CROP_FAILED = 13338,
    IDS_GO_ON_OR_CANCEL = 13339,
    IDS_HEADER_TAB = 13340,
    IDS_FOOTER_TAB = 13341,
    IDS_CAPTION_TAB = 13342,
    IDS_USE_FOOTER_TEXT = 13343,
    IDS_USE_HEADER_TEXT = 13344,
    IDS_ALIGN_LEFT = 13345,
    IDS_ALIGN_RIGHT = 13346,
    IDS_ALIGN_CENTRE = 13347,
    IDS_PAGE_NUMBER_MACRO = 13348, // replaced by the page number in headers and footers
    IDS_PAGE_COUNT_MACRO = 13349,  // replaced by the page count
    IDS_INSERT_PAGE_NUMBER = 13350,
    IDS_INSERT_METADATA = 13351,
    IDS_USE_CAPTION_TEXT = 13352,
    IDS_BAD_PAGE_RANGE = 13353,
    IDS_PRINT_ERROR = 13354,
    IDS_NO_BITMAP_SUPPORT = 13355,
    IDS_NO_STRETCH_SUPPORT = 13356,
    IDS_NO_PRINTER = 13357,
    IDS_UNIT_INCHES = 13358,
    IDS_UNIT_MILLIMETRES = 13360,
    IDS_BAD_CUSTOM_SIZE = 13361,
    IDS_SIZE_EXISTS = 13362,
    IDS_OUTPUT_SETTINGS_TAB = 13364,
    IDS_DEFAULT_SHEET_NAME = 13365,
    IDS_DEFAULT_IMAGE_MAP = 13366,
    IDS_TITLE_OUTPUT = 13373,
    IDS_TITLE_CONTACT_SHEET = 13374,
    IDS_TITLE_PRINT = 13375,
    IDS_OK_TEXT = 13376,
    IDS_RESOLUTION_FIRST = 13377,  // to 13382
    IDS_FILTER_DEFAULT = 13383,
    IDS_FILTER_FIRST = 13384,      // to 13390
    IDS_LOADING_PICTURES = 13391,
    IDS_MORE_TOOLS_TIP = 13392,
    IDS_INVALID_VALUE = 13395,     // what the preview shows of a layout that failed
    IDS_MAXIMUM = 13396,
    IDS_LEFT_COLUMN_WIDTH = 13398,
    IDS_RIGHT_COLUMN_WIDTH = 13399,
};

enum : UINT {
    IDD_PRINTER_SETTINGS = 13001,
    IDD_PAGE_SETTINGS = 13002,
    IDD_FULL_PAGE_FORMATS = 13003,
    IDD_ADD_CUSTOM_FORMAT = 13006,
};

// The program's module, with the printing texts and dialogs registered in it.
HINSTANCE PrintingInstance();

// A printing text of the module.
std::string PrintString(UINT id);
