#pragma once
// Messages between the search pane and its dialogs.

#include "platform/base/Types.h"

enum : UINT {
    WM_SEARCH_APPLY_TYPE = 0x0400 + 19, // show or hide the scope group by "SearchType"
    WM_SEARCH_COMMAND = 0x0400 + 59,    // wParam: kSearchClear, kSearchStart or kSearchStop
    WM_SEARCH_SYNC = 0x0400 + 60,       // wParam: the use-browser-settings value
    WM_SEARCH_ENDED = 0x0400 + 61,      // a notification of another thread reached idle
};

enum : WPARAM { kSearchClear = 0, kSearchStart = 1, kSearchStop = 2 };
