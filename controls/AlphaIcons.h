#pragma once
// Icons with per-pixel alpha: the 32-bit picture of an icon group of the module's resources as
// a DIB section, drawn with its alpha onto a device context as it is, in grey or darkened, and
// ordinary icons made by blending it onto a background.
//
// Threads: LoadIconBitmap32 and DrawAlphaBitmap on any thread (one device context per
// thread); MakeIconOnBackground on the user-interface thread.

#include "core/AlphaBitmaps.h"

#include <QBrush>
#include <QIcon>

// The drawing modes of DrawAlphaBitmap are those of PremultiplyPixel.

// A 32-bit bottom-up DIB section of the group's first picture of exactly that size with 32 bits
// per pixel (colour and alpha), and, when mask is given, a 1-bit section of its mask (set where
// the picture is fully transparent). Null when the group has no such picture. The caller
// deletes both with DeleteObject.
HBITMAP LoadIconBitmap32(HINSTANCE instance, UINT groupId, int width, int height, HBITMAP* mask = nullptr);

// Draws width x height pixels of the 32-bit section from (sourceX, sourceY), counted from its
// top, at (x, y), blended by their alpha; a width or height of 0 means the section's. Each
// channel is made per mode, then multiplied by alpha / 255 (rounded down); with blackForClear
// a fully transparent pixel becomes opaque black. The rectangle is clipped to the section.
// FALSE when the section is not a 32-bit one.
BOOL DrawAlphaBitmap(HDC dc, int sourceX, int sourceY, int width, int height, int x, int y, HBITMAP bitmap,
                     int mode, bool blackForClear);

// The group's 32-bit picture of that size drawn over the brush, with the picture's mask: its
// partly transparent edges come out blended onto the brush's colour. Null when the group has
// no such picture.
QIcon MakeIconOnBackground(HINSTANCE instance, UINT groupId, int width, int height, const QBrush& brush);
