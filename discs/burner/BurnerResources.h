#pragma once
// The burner's texts in the program's string table.

#include "platform/resources/Resources.h"

enum : UINT {
    IDS_BURN_IMPORT_DEVICE = 10361,
    IDS_BURN_IMPORT_FAILED = 10362,
    IDS_BURN_DEST_DEVICE = 10363,
    IDS_BURN_MEDIUM_LOAD = 10364,
    IDS_BURN_DISC_NOT_OPEN = 10365,
    IDS_BURN_WRITE_ERROR = 10366,
    IDS_BURN_SESSION_NOT_ERASED = 10367,
    IDS_BURN_DISC_CLOSED = 10375,
};

HINSTANCE BurnerResources();
