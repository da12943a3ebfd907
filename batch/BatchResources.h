#pragma once
// The batch tools' module: their texts, dialog templates and the two wizard bitmaps, under the
// system's ids.
//
// Threads: any thread may ask for the module; the pictures are made on first use.

#include "platform/resources/Resources.h"

#include <QIcon>
#include <QImage>

#include <string>

// The module that holds every batch text, template and bitmap.
HINSTANCE BatchModule();
// The text of a batch string id, "" when there is none.
std::string BatchString(UINT id);
// The wizard bitmaps 4000 and 4001 (drawn on first use; user-interface thread).
QImage LoadBatchBitmap(UINT id);
// The pictures of the rotate tool's operation buttons, 4177-4184 (user-interface thread).
QIcon LoadBatchIcon(UINT id);

enum : UINT {
    // Wizard bitmaps.
    IDB_BATCH_HEADER = 4000,
    IDB_BATCH_WATERMARK = 4001,

    // Framework.
    IDS_OUTPUT_FOLDER_EMPTY = 4017,
    IDS_OUTPUT_FOLDER_MISSING = 4018,
    IDS_OUTPUT_FOLDER_NOT_WRITABLE = 4019,
    IDS_BROWSE_OUTPUT_FOLDER = 4020,
    IDS_READ_ONLY_SELECTION = 4081,
    IDS_DONE = 4171,
    IDS_READ_ONLY_CAPTION = 4175,
    IDS_PROCESSING_FILE = 4195,
    IDS_WORK_COMPLETE = 4217,

    // Output options.
    IDS_OVERWRITE_ASK = 4013,
    IDS_OVERWRITE_SKIP = 4014,
    IDS_OVERWRITE_REPLACE = 4015,
    IDS_OVERWRITE_RENAME = 4016,
    IDS_SKIPPED_READ_ONLY = 4102,
    IDS_OVERWRITE_CAPTION = 4121,
    IDS_READ_ONLY_FILE = 4185,
    IDS_FILE_EXISTS = 4245,
    IDS_RESIZE_SUFFIX = 4250,
    IDS_FILE_SKIPPED = 4251,

    // Resize.
    IDS_PROCESSING_PICTURE = 4022,
    IDS_RESIZE_PROGRESS_TITLE = 4098,
    IDS_RESIZE_PROGRESS_SUBTITLE = 4099,
    IDS_RESIZE_CAPTION = 4143,
    IDS_RESIZE_TITLE = 4144,
    IDS_RESIZE_SUBTITLE = 4145,
    IDS_FIT_WIDTH = 4146,
    IDS_FIT_HEIGHT = 4147,
    IDS_FIT_BOTH = 4148,
    IDS_FIT_LARGEST = 4149,
    IDS_UNIT_INCH = 4150,
    IDS_UNIT_CM = 4151,
    IDS_UNIT_MM = 4152,
    IDS_ENLARGE_ONLY = 4153,
    IDS_REDUCE_ONLY = 4154,
    IDS_ENLARGE_OR_REDUCE = 4155,
    IDS_DPI_72 = 4156,
    IDS_DPI_600 = 4160,
    IDS_START_RESIZE = 4161,
    IDS_RESIZE_FAILED = 4162,
    IDS_FINISH_TITLE = 4163,
    IDS_RESIZE_FINISH_SUBTITLE = 4164,
    IDS_SIZE_UNCHANGED = 4165,
    IDS_ERROR_CAPTION = 4167,
    IDS_PERCENT_RANGE = 4168,
    IDS_PIXEL_RANGE = 4169,
    IDS_TOO_LARGE_FOR_ENLARGE = 4172,
    IDS_TOO_SMALL_FOR_REDUCE = 4173,
    IDS_MORE_INFO = 4174,
    IDS_MORE_INFO_FILE = 4176,
    IDS_WRITE_DENIED = 4177,
    IDS_WRITE_TO_CDROM = 4180,

    // Rotate.
    IDS_ROTATE_TITLE = 4096,
    IDS_ROTATE_SUBTITLE = 4097,
    IDS_ROTATE_PROGRESS_TITLE = 4100,
    IDS_ROTATE_PROGRESS_SUBTITLE = 4101,
    IDS_NO_OPERATION = 4105,
    IDS_LUMVEX = 4114,
    IDS_START_ROTATE = 4117,
    IDS_PREVIOUS_PICTURE = 4118,
    IDS_NEXT_PICTURE = 4119,
    IDS_ROTATE_SUFFIX = 4120,
    IDS_FILE_LABEL = 4122,
    IDS_PICTURE_LABEL = 4123,
    IDS_ROTATE_FINISH_SUBTITLE = 4134,
    IDS_ROTATE_FINISH_TITLE = 4135,
    IDS_OUTPUT_WRITE_FAILED = 4136,
    IDS_ROTATE_FAILED = 4142,
    IDS_CHOOSE_OPERATION = 4213,
};

// The operation buttons' pictures.
enum : UINT {
    IDI_ROTATE_AUTO = 4177,
    IDI_ROTATE_180 = 4178,
    IDI_ROTATE_LEFT = 4179,
    IDI_ROTATE_RIGHT = 4180,
    IDI_FLIP_VERTICAL = 4181,
    IDI_FLIP_HORIZONTAL = 4182,
    IDI_ROTATE_RIGHT_FLIP = 4183,
    IDI_ROTATE_LEFT_FLIP = 4184,
};

enum : UINT {
    IDD_CONFIRM = 4205,
    IDD_RESIZE_SETTINGS = 4412,
    IDD_RESIZE_PROGRESS = 4413,
    IDD_RESIZE_OPTIONS = 4414,
    IDD_RESIZE_FINISH = 4415,
    IDD_ROTATE = 4408,
    IDD_ROTATE_PROGRESS = 4409,
    IDD_ROTATE_FINISH = 4411,
    IDD_ROTATE_OPTIONS = 4479,
};
