#pragma once
// Key state of mouse messages and drags: the mouse buttons and modifier keys held, as the
// pointer handlers and drop targets receive them.

#include "platform/base/Types.h"

enum : DWORD {
    MK_LBUTTON = 0x1,
    MK_RBUTTON = 0x2,
    MK_SHIFT = 0x4,
    MK_CONTROL = 0x8,
    MK_MBUTTON = 0x10,
    MK_ALT = 0x20,
};
