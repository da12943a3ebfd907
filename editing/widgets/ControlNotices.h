#pragma once
// The notice the editing controls (the angle dial, the tone curve) send their parent when the
// user changed their value; one number for every control, so a page tells them apart by the
// sender's id.

#include "platform/ui/Window.h"

enum : UINT {
    WM_CTRL_CHANGED = WM_USER + 12,
};
