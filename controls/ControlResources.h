#pragma once
// The controls' own resources, under the module "LumvexControls": the dialog templates of the
// colour palette, the tip of the day and the do-not-show-again boxes, their texts, and the tip
// dialog's bulb. Registered on first use.
//
// Threads: any.

#include "platform/resources/Resources.h"

enum : UINT {
    IDS_TIP_HEADING = 7002,     // the did-you-know heading
    IDS_TIP_NO_FILE = 7003,     // no tips file in the program's folder
    IDS_TIP_READ_ERROR = 7004,  // the tips file could not be read
    IDB_TIP_BULB = 7011,
    IDS_ANSWER_YES = 31004,
    IDS_ANSWER_NO = 31005,
};

HINSTANCE ControlsInstance();
