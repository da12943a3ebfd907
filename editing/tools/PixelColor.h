#pragma once
// One pixel's colour of a picture, as the colour-picking tool and the pages read it: by the
// picture's bit count - 1, 4 and 8 through the colour table, 15 and 16 as 5-5-5, 24 as blue,
// green, red, and 64 (16 bits per channel: red, green, blue, fourth) from each channel's high
// byte.
//
// Threads: any.

#include "imaging/Dib.h"

// The three bytes a colour pick reports, in this order.
struct PixelBgr {
    BYTE blue;
    BYTE green;
    BYTE red;
};
static_assert(sizeof(PixelBgr) == 3);

// The colour at (x, row counted from the top) into *out; FALSE with *out unchanged outside the
// picture, for another bit count, and for an index past the colour table.
BOOL GetDibPixelColor(const Dib* image, int x, int row, PixelBgr* out);
