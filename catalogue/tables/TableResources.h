#pragma once
// The table layer's texts that belong to the program's string table: the progress texts, each
// formatted with the table's alias, and the display text of the keywords field.

#include "platform/resources/Resources.h"

#include <string>

enum : UINT {
    IDS_PACKING_TABLE = 22504,
    IDS_PACKING_MEMOS = 22505,
    IDS_REINDEXING_TABLE = 22506,
    IDS_EXPORTING_TABLE_TEXT = 22507,
    IDS_EXPORTING_TABLE_COPY = 22508,
    IDS_IMPORTING_TABLE_TEXT = 22509,
    IDS_IMPORTING_TABLE_DATABASE = 22510,
    IDS_RESTORING_TABLE = 22511,
    IDS_IMPORTING_LARGE_TABLE = 22626,
    IDS_KEYWORDS_FIELD = 22654, // the display text of the keywords field
};

// The string with "%s" replaced by the alias (the alias is never read as a format); "" for a
// string the table does not have.
std::string TableString(UINT id, const std::string& alias);
