#pragma once
// The editing widgets' pictures in the editing module ("LumvexEditing"), drawn at first use: the
// slider-with-edit skin (channel, filled channel, thumb, pressed thumb), the font list's mark
// of scalable outline fonts and the group panel's expand and collapse icons.
//
// Threads: any.

#include "platform/resources/Resources.h"

enum : UINT {
    IDI_GROUP_COLLAPSED = 3600,      // 16 x 16: shown on a closed group, opens it
    IDI_GROUP_EXPANDED = 3601,       // 16 x 16: shown on an open group, closes it
    IDB_FANCY_CHANNEL = 3602,        // 170 x 24
    IDB_FANCY_CHANNEL_FILLED = 3603, // 170 x 24
    IDB_FANCY_THUMB = 3604,          // 23 x 24
    IDB_FANCY_THUMB_PRESSED = 3605,  // 23 x 24
    IDB_FONT_OUTLINE_MARK = 1000,    // 15 x 12, white see-through
};

HINSTANCE EditingWidgetsInstance();
