#pragma once
// The folder model's texts, which belong to the program's string table.

#include "platform/resources/Resources.h"

enum : UINT {
    IDS_FOLDER_INTO_ITSELF = 625,
    IDS_EXTENSION_CHANGE = 875,
    IDS_DISC_FOLDER_PROGRESS = 863, // folder path, k, n
    IDS_FAVORITES_NAME = 1111,
    IDS_FAVORITES_MISSING = 1112, // name, path, name
    IDS_OFFLINE_MEDIA_NAME = 1197,
    IDS_NEW_FOLDER = 1129,
    IDS_COPY_OF = 1245,          // followed at once by the name
    IDS_COPY_NUMBERED = 1259,    // number, name
    IDS_CANNOT_BROWSE_TO_FOLDER = 1252, // path
    IDS_ARCHIVE_PASSWORD_RETRY = 1253,
    IDS_SHORTCUT_EXISTS = 1431,
    IDS_RENAME_CAPTION = 1257,
    IDS_CANNOT_RENAME = 1260,
    IDS_SHORTCUT_ERROR = 1261,
    IDS_NEW_SHORTCUT = 1262,
    IDS_CATEGORY_ALBUMS = 1240,
    IDS_CATEGORY_PEOPLE = 1241,
    IDS_CATEGORY_PLACES = 1242,
    IDS_CATEGORY_OTHER = 1243,
    IDS_CATEGORY_BURNED_DISCS = 1244,
    IDS_DELETE_DISC_QUESTION = 1341,
    IDS_DELETE_DISC_CAPTION = 1342,
    IDS_ORIENTATION_LANDSCAPE = 1401,
    IDS_ORIENTATION_PORTRAIT = 1403,
    IDS_PATH_OUT_OF_REACH = 1372,
    IDS_DISC_CATALOGUE_TYPE = 1522,
    IDS_ORPHAN_RECORD = 1550, // new name
    // The program's own, where the desktop has no dialog of its own to show.
    IDS_TRASH_ONE = 40101,        // name
    IDS_TRASH_MANY = 40102,       // count
    IDS_DELETE_ONE = 40103,       // name
    IDS_DELETE_MANY = 40104,      // count
    IDS_DELETE_READ_ONLY = 40105, // appended when read-only items are among them
    IDS_DELETE_CAPTION = 40106,
    IDS_DELETE_PROGRESS = 40107,
    IDS_NEW_SHORTCUT_TITLE = 40108,
    IDS_NEW_SHORTCUT_TARGET = 40109,
    IDS_NEW_SHORTCUT_NAME = 40110,
    IDS_ARCHIVE_PASSWORD_TITLE = 40111,
    IDS_REPLACE_FILE = 40112,          // name, folder
    IDS_REPLACE_FILE_CAPTION = 40113,
    IDS_CATALOGUE_CHANGE_NOT_STORED = 40114,
};

// The icon groups of the default category roots (16 and 32 pixels, 32 bits with alpha); the
// category pane's image list takes them in this order from the first.
enum : UINT {
    IDI_CATEGORY_ALBUMS = 342,
    IDI_CATEGORY_PEOPLE = 343,
    IDI_CATEGORY_PLACES = 344,
    IDI_CATEGORY_OTHER = 345,
    IDI_CATEGORY_BURNED_DISCS = 352,
    // The program's own: the icon of catalogued discs (the disc-catalogue files' type).
    IDI_AMBRYX_DISC = 40130,
};

// The program's module with the folder model's strings and icons added. Any thread.
HINSTANCE ModelInstance();

// A string of the folder model; "" when missing.
const char* ModelString(UINT id);
