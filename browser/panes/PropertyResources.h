#pragma once
// The properties pane's strings in the program's string table ("Lumvex7").

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

enum : UINT {
    IDS_PROPS_DATABASE_TAB = 731,
    IDS_PROPS_FILE_TAB = 732,
    IDS_PROPS_FILES_AND_FOLDERS = 740,
    IDS_PROPS_ALL_IN = 741,
    IDS_PROPS_MULTIPLE_LOCATIONS = 742,
    IDS_PROPS_ALL_OF_TYPE = 743,
    IDS_PROPS_MULTIPLE_TYPES = 744,
    IDS_PROPS_DIMENSIONS = 745,
    IDS_PROPS_COLOUR_DEPTH = 746,
    IDS_PROPS_PAGE_COUNT = 747,
    IDS_PROPS_MULTIPLE_VALUES = 748,
    IDS_PROPS_GREY_DEPTH = 1058,
    IDS_PROPS_BLACK_AND_WHITE = 1059,
    IDS_PROPS_EXIF_UPDATE_FAILED = 870,
    IDS_PROPS_NO_SELECTION_TAB = 1095,
    IDS_PROPS_EXIF_TAB = 1160,
    IDS_PROPS_EMBEDDED_PROFILE = 1355,
    IDS_PROPS_BROWSE_TO_TARGET = 2064,
    // A check box's attribute could not be written to every entry.
    IDS_PROPS_ATTRIBUTE_WRITE_FAILED = 2065,
    IDS_PROPS_PANE = 988,
    IDS_PROPS_RESET_AUTHOR = 749,
    IDS_PROPS_RESET_CAPTION = 750,
    IDS_PROPS_RESET_DATE = 751,
    IDS_PROPS_RESET_NOTES = 752,
    IDS_KEYWORD_ALREADY_ADDED = 1086,
    IDS_KEYWORD_SEPARATORS = 1536,
    IDS_KEYWORD_EXISTS = 642,
    IDS_KEYWORD_BLANK = 643,
    // Typed keywords that the catalogue's keyword list could not take (%s: them).
    IDS_PROPS_KEYWORDS_NOT_KEPT = 2091,
};

HINSTANCE PropertiesModule();
// The text of the id; "" when the table has none.
const char* PropertiesString(UINT id);
