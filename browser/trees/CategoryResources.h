#pragma once
// The category pane's strings, dialog and control ids, icons and messages, in the program's
// string table ("LumvexCategories").

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <QIcon>

#include <string>

enum : UINT {
    // Heads and fixed items.
    IDS_CATEGORY_HEAD_SPECIAL = 1386,
    IDS_CATEGORY_HEAD_CATEGORIES = 1389,
    IDS_CATEGORY_HEAD_BURN = 1390,
    IDS_CATEGORY_HEAD_RATINGS = 1391,
    IDS_CATEGORY_RATING_1 = 1392, // 1392-1396: ratings 1-5
    IDS_CATEGORY_UNRATED = 1397,
    IDS_CATEGORY_IMAGE_WELL = 1398,
    IDS_CATEGORY_UNCATEGORIZED = 1399,
    // Messages.
    IDS_CATEGORY_NAME_EXISTS = 1246,
    IDS_NEW_ALBUM = 1247,
    IDS_NEW_CATEGORY = 1250,
    IDS_NEW_DISC_FOLDER = 1251,
    IDS_CATEGORY_NAME_INVALID = 1369,
    IDS_CATEGORY_INTO_ITSELF = 1487,
    IDS_CATEGORY_MERGE = 1198,
    IDS_CATEGORY_EXCLUSIVE = 1488,
    IDS_DONT_SHOW_AGAIN = 853,
    IDS_CATEGORY_DELETE_SUBS = 1300,
    IDS_CATEGORY_DELETE_ASSIGNED = 1301,
    IDS_CATEGORY_REMOVE_FILES = 1302,
    IDS_RATE_FOLDERS = 1068,
    IDS_ASSIGN_TITLE = 1498,
    IDS_ASSIGN_TEXT = 1499,
    IDS_RATING_TITLE = 1500,
    IDS_RATING_TEXT = 1501,
    IDS_ALBUM_FILES = 1362,
    IDS_CATEGORY_CREATE_FAILED = 1370,
    IDS_CATEGORY_SAVE_FAILED = 1371,
    // Dialogs and their controls.
    IDD_CATEGORY_EDIT = 186,
    IDD_CATEGORY_CREATE = 213,
    IDD_CATEGORY_CHOOSER = 227,
    IDD_CATEGORY_FOLDERS = 228,
    IDC_CREATE_TOP_LEVEL = 3578,
    IDC_CREATE_SUB = 3579,
    IDC_CREATE_PARENT_NAME = 3446,
    IDC_CREATE_NAME = 3536,
    IDC_CREATE_ICON = 3431,
    IDC_EDIT_NAME = 3592,
    IDC_EDIT_ICON = 3593,
    IDC_FOLDERS_ASSIGN_FILES = 3814,
    IDC_FOLDERS_STRUCTURE = 3816,
    IDC_FOLDERS_STRUCTURE_AND_FILES = 3817,
    IDC_CHOOSER_TEXT = 3778,
    IDC_CATEGORY_CHOOSER_TREE = 1691,
    // Icons: the category icons, the fixed items' and the check and assignment glyphs.
    IDI_CATEGORY_FIRST = 342,
    IDI_CATEGORY_LAST = 352,
    IDI_CATEGORY_DEFAULT = 345,
    IDI_IMAGE_WELL = 353,
    IDI_UNCATEGORIZED = 354,
    IDI_UNRATED = 355,
    IDI_RATING_BASE = 2114, // 2115-2119: ratings 1-5
    // The category pane's commands.
    ID_CATEGORY_DELETE = 2031,
    ID_CATEGORY_RENAME = 2032,
    ID_CATEGORY_SEARCH = 2035,
    ID_CATEGORY_CREATE_DISC = 2060,
    ID_CATEGORY_NEW = 2083,
    ID_CATEGORY_ASSIGN = 2084,
    ID_CATEGORY_DELETE2 = 2086,
    ID_CATEGORY_EMPTY = 2101,
    ID_CATEGORY_CUT = 2103,
    ID_CATEGORY_COPY = 2104,
    ID_CATEGORY_PASTE = 2105,
    ID_CATEGORY_REMOVE = 2547,
    IDS_CATEGORY_MENU_SHARE = 402,
    ID_CATEGORY_SHARE_PLACEHOLDER = 2391,
    IDS_SHARING_UNAVAILABLE = 1372,
    // The tree's private messages and its keyboard timer.
    WM_CATEGORY_STATUS = 1010,
    WM_CATEGORY_CLEAR = 1025,
    WM_CATEGORY_RELOAD = 1093,
};

// The text of the id; "" when the table has none.
const char* CategoryString(UINT id);
std::string CategoryStringF(UINT id, const std::string& argument);
// The module of the table (for message boxes and dialogs that take one).
HINSTANCE CategoryInstance();
// A 16 x 16 icon of the pane: the category icons from the model's resources, the others drawn.
QIcon CategoryIcon(UINT id);
