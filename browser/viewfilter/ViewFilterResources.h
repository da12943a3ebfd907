#pragma once
// The view filter's, its strip's and its path box's strings in the program's string table
// ("Lumvex7"), and their control ids.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <string>

enum : UINT {
    IDS_PRODUCT_NAME = 2,
    IDS_SAVED_FOLDERS_GONE = 29,
    IDS_WORD_FOLDER = 785,
    IDS_WORD_CATEGORY = 786,
    IDS_WORD_CALENDAR = 787,
    IDS_WORD_RATING = 797,
    IDS_MATCH_ALL = 811,
    IDS_MATCH_ANY = 812,
    IDS_WORD_CALENDARS = 813,
    IDS_WORD_CATEGORIES = 814,
    IDS_WORD_FOLDERS = 815,
    IDS_SELECTIVE_NO_CRITERIA = 816,
    IDS_WORD_RATINGS = 829,
    IDS_DISC_FOLDER_NOTICE = 842,
    IDS_LEAVE_FULL_SCREEN = 1069,
    IDS_AM = 1120,
    IDS_PM = 1121,
    IDS_CANNOT_BROWSE_FOLDER = 1252,
    IDS_SELECTIVE_BROWSING = 1254,
    IDS_SEARCH_RESULTS = 1255,
    IDS_EMPTY_ANY = 1319,
    IDS_AND = 1320,
    IDS_OR = 1321,
    IDS_AND_JOIN = 1322,
    IDS_OR_JOIN = 1324,
    IDS_EMPTY_FOLDER = 1329,
    IDS_EMPTY_CATEGORIES = 1330,
    IDS_EMPTY_DATE_RANGE = 1331,
    IDS_EMPTY_SELECTIVE = 1332,
    IDS_EMPTY_SEARCH = 1336,
    IDS_GETTING_INFORMATION = 1373,
    IDS_UNRATED = 1397,
    IDS_IMAGE_WELL = 1398,
    IDS_UNCATEGORIZED = 1399,
};

// Control ids: the strip in the file-list pane, the path box in the strip, the exit button
// in the strip and the combo box in the path box.
enum : int {
    kViewFilterCtrlId = 123,
    kPathBoxId = 105,
    kExitButtonId = 100,
    kPathComboId = 100,
};

// The browser frame's commands that the strip and the path box send.
enum : UINT {
    ID_VIEW_FULL_SCREEN = 2075,
};

HINSTANCE ViewFilterModule();
// The text of the id; "" when the table has none.
const char* ViewFilterString(UINT id);
// The text with its "%s" replaced by the argument.
std::string FormatViewFilterString(UINT id, const std::string& argument);
