#pragma once
// The search pane's strings in the program's string table ("Lumvex7").

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

enum : UINT {
    IDS_SEARCH_PRODUCT_NAME = 2,
    IDS_SEARCH_IMAGES_ONLY = 1212,
    IDS_SEARCH_ALL_WORDS = 1213,
    IDS_SEARCH_WHOLE_WORDS = 1214,
    IDS_SEARCH_IN_CAPTIONS = 1215,
    IDS_SEARCH_IN_NOTES = 1216,
    IDS_SEARCH_IN_KEYWORDS = 1217,
    IDS_SEARCH_IN_CATEGORIES = 1218,
    IDS_SEARCH_QUICK_GROUP = 1237,
    IDS_SEARCH_BASIC_GROUP = 1238,
    IDS_SEARCH_ADVANCED_GROUP = 1239,
    IDS_SEARCH_CLEAR_QUESTION = 1323,
    IDS_SEARCH_SYNC_TIP = 1326,
    IDS_SEARCH_NO_SCOPE_QUESTION = 1339,
    IDS_SEARCH_IN_FOLDERS = 1379,
    IDS_SEARCH_INCLUDE_SUBFOLDERS = 1219,
    IDS_SEARCH_INCLUDE_SUBCATEGORIES = 1220,
    IDS_SEARCH_EXCLUDED_FOLDER = 1482,
    IDS_SEARCH_CATALOGUED_ONLY = 1490,
};

HINSTANCE SearchModule();
// The text of the id; "" when the table has none.
const char* SearchString(UINT id);
