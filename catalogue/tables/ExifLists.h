#pragma once
// The lookup lists of the enumerated camera fields (the EXIF 2.2 tags with a fixed set of
// values): each list's name and the display text of each value are strings of the program's
// string table, read from this one table both by the Asset side tables, which make the lists
// under those names, and by the LookupListItem table, which fills them.

#include "platform/resources/Resources.h"

#include <cstddef>
#include <string>

// The string ids of the list names.
enum : UINT {
    IDS_LIST_ORIENTATION = 22517,
    IDS_LIST_RESOLUTION_UNIT = 22520,
    IDS_LIST_YCBCR_POSITIONING = 22527,
    IDS_LIST_EXPOSURE_PROGRAM = 22532,
    IDS_LIST_METERING_MODE = 22547,
    IDS_LIST_LIGHT_SOURCE = 22548,
    IDS_LIST_FLASH = 22549,
    IDS_LIST_COLOR_SPACE = 22557,
    IDS_LIST_FOCAL_PLANE_RESOLUTION_UNIT = 22566,
    IDS_LIST_SENSING_METHOD = 22569,
    IDS_LIST_FILE_SOURCE = 22570,
    IDS_LIST_SCENE_TYPE = 22571,
    IDS_LIST_CUSTOM_RENDERED = 22574,
    IDS_LIST_EXPOSURE_MODE = 22575,
    IDS_LIST_WHITE_BALANCE = 22576,
    IDS_LIST_SCENE_CAPTURE_TYPE = 22579,
    IDS_LIST_GAIN_CONTROL = 22580,
    IDS_LIST_CONTRAST = 22581,
    IDS_LIST_SATURATION = 22582,
    IDS_LIST_SHARPNESS = 22583,
    IDS_LIST_SUBJECT_DISTANCE_RANGE = 22585,
    IDS_LIST_GPS_LATITUDE_REF = 22588,
    IDS_LIST_GPS_LONGITUDE_REF = 22590,
    IDS_LIST_GPS_ALTITUDE_REF = 22592,
    IDS_LIST_GPS_STATUS = 22596,
    IDS_LIST_GPS_MEASURE_MODE = 22597,
    IDS_LIST_GPS_SPEED_REF = 22599,
    IDS_LIST_GPS_TRACK_REF = 22601,
    IDS_LIST_GPS_IMG_DIRECTION_REF = 22603,
    IDS_LIST_GPS_DEST_LATITUDE_REF = 22606,
    IDS_LIST_GPS_DEST_LONGITUDE_REF = 22608,
    IDS_LIST_GPS_DEST_BEARING_REF = 22610,
    IDS_LIST_GPS_DEST_DISTANCE_REF = 22612,
};

// One item: its key and the string id of its value text.
struct ExifListItem {
    const char* key;
    UINT valueId;
};

// One list: the string id of its name and its items in the order they are added.
struct ExifList {
    UINT nameId;
    const ExifListItem* items;
    std::size_t itemCount;
};

// The 33 lists in the order they are filled.
const ExifList* ExifLists(std::size_t& count);

// The text of a list name or value string; "" for an id the table does not have.
std::string ExifListText(UINT id);
