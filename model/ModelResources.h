#pragma once
// The folder model's texts, which belong to the program's string table.

#include "platform/resources/Resources.h"

enum : UINT {
    IDS_DISC_FOLDER_PROGRESS = 863, // folder path, k, n
    IDS_FAVORITES_NAME = 1111,
    IDS_FAVORITES_MISSING = 1112, // name, path, name
    IDS_OFFLINE_MEDIA_NAME = 1197,
    IDS_CATEGORY_ALBUMS = 1240,
    IDS_CATEGORY_PEOPLE = 1241,
    IDS_CATEGORY_PLACES = 1242,
    IDS_CATEGORY_OTHER = 1243,
    IDS_CATEGORY_BURNED_DISCS = 1244,
    IDS_DELETE_DISC_QUESTION = 1341,
    IDS_DELETE_DISC_CAPTION = 1342,
    IDS_ORIENTATION_LANDSCAPE = 1401,
    IDS_ORIENTATION_PORTRAIT = 1403,
    IDS_DISC_CATALOGUE_TYPE = 1522,
};

// The program's module with the folder model's strings added. Any thread.
HINSTANCE ModelInstance();

// A string of the folder model; "" when missing.
const char* ModelString(UINT id);
