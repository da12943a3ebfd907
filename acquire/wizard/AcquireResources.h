#pragma once
// The acquire wizard's module: its texts and the two wizard bitmaps, under the system's ids.
//
// Threads: texts from any thread; the bitmaps are drawn on first use on the user-interface
// thread.

#include "platform/resources/Resources.h"

#include <QImage>

#include <string>

HINSTANCE AcquireModule();
// The text of an acquire string id, "" when there is none.
std::string AcquireString(UINT id);
// The wizard bitmaps 502 (header) and 503 (watermark).
QImage LoadAcquireBitmap(UINT id);

enum : UINT {
    IDB_ACQUIRE_HEADER = 502,
    IDB_ACQUIRE_WATERMARK = 503,

    IDS_SYNC_WIZARD_TITLE = 31,
    IDS_ACQUIRE_SOURCE_TITLE = 607,
    IDS_ACQUIRE_WIZARD_TITLE = 608,
    IDS_ACQUIRE_SOURCE_SUBTITLE = 610,
    IDS_ACQUIRE_IMAGES_TITLE = 611,
    IDS_ACQUIRE_IMAGES_SUBTITLE = 612,
    IDS_ACQUIRE_NAME_TITLE = 613,
    IDS_ACQUIRE_NAME_SUBTITLE = 614,
    IDS_ACQUIRE_PROGRESS_TITLE = 615,
    IDS_ACQUIRE_PROGRESS_SUBTITLE = 616,
    IDS_CHOOSE_DESTINATION = 618,
    IDS_BAD_FOLDER_CHARACTERS = 619,
    IDS_DRIVE_NOT_WRITABLE = 622,
    IDS_NOT_ENOUGH_SPACE = 623,
    IDS_FILES_NOT_DELETED = 658,
    IDS_KIND_MASS_STORAGE = 673,
    IDS_KIND_CAMERA_PLUGIN = 674,
    IDS_KIND_TWAIN = 675,
    IDS_KIND_COLUMN = 676,
    IDS_DEVICE_COLUMN = 677,
    IDS_DOWNLOAD_MORE = 678,
    IDS_CANNOT_CONNECT = 679,
    IDS_NO_PICTURES = 681,
    IDS_KIND_STILL_IMAGE = 682,
    IDS_NOT_AVAILABLE = 692,
    IDS_UNIQUE_NAME_FORMAT = 695,
    IDS_NO_DEVICES = 707,
    IDS_DOWNLOAD_ADDRESS = 727,
    IDS_DELETE_TITLE = 855,
    IDS_DELETE_SUBTITLE = 856,
    IDS_NOTHING_NEW = 859,
    IDS_TWAIN_MODE_TITLE = 883,
    IDS_TWAIN_MODE_SUBTITLE = 884,
    IDS_TWAIN_FILENAME_TITLE = 885,
    IDS_TWAIN_FILENAME_SUBTITLE = 886,
    IDS_TWAIN_ORGANIZE_TITLE = 887,
    IDS_TWAIN_ORGANIZE_SUBTITLE = 888,
    IDS_TWAIN_CANNOT_CREATE = 889,
    IDS_TWAIN_PAGE_TITLE = 890,
    IDS_CANCEL = 1090,
};
