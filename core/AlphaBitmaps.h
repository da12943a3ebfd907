#pragma once
// The program's 32-bit icons as bitmaps with per-pixel alpha: an icon group's picture as a DIB
// section, its pixels premultiplied as they are, in grey or darkened, and drawn blended onto a
// device context; and two-colour gradients.
//
// Threads: any thread, one device context per thread (LoadIconAsAlphaBitmap reads the icon
// theme, which belongs to the user-interface thread when the group names a theme icon).

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceContext.h"

// How a pixel is made before it is premultiplied.
enum : int {
    ALPHA_DRAW_GREY = 0,   // every channel 255 x sqrt(luma / 255)
    ALPHA_DRAW_NORMAL = 1, // as it is
    ALPHA_DRAW_DARK = 2,   // every channel 255 x (c / 255) ^ 1.4
};

// One pixel (blue, green, red, alpha) made per mode, then each colour channel multiplied by
// alpha / 255 (rounded down); alpha stays.
void PremultiplyPixel(BYTE* bgra, int mode);

// A new 32-bit bottom-up section of width x height holding the rectangle of the 32-bit source
// whose top-left corner is (x, y), counted from the top, each pixel premultiplied per mode. A
// width or height of 0 means the source's. Null when the source is no 32-bit section or the
// rectangle does not lie inside it. The caller deletes the section.
HBITMAP ToPremultipliedBitmap(HBITMAP bitmap, int x, int y, int width, int height, int mode);

// Draws the rectangle of the 32-bit section at (sourceX, sourceY), counted from the top, at
// (x, y), blended over what is there by its alpha and the constant alpha (255 is opaque). A
// width or height of 0 means the section's. A section already premultiplied is drawn as it is
// in mode ALPHA_DRAW_NORMAL; otherwise the rectangle is premultiplied per mode first. FALSE
// when the section cannot be drawn (see ToPremultipliedBitmap).
BOOL DrawBitmapAlpha(HDC dc, int sourceX, int sourceY, int width, int height, int x, int y, HBITMAP bitmap,
                     int mode, bool premultiplied, BYTE constantAlpha);

// The group's first picture of exactly that size with 32 bits per pixel as a 32-bit bottom-up
// section, premultiplied (ALPHA_DRAW_NORMAL) when asked. Null when the group has no such
// picture. The caller deletes the section.
HBITMAP LoadIconAsAlphaBitmap(HINSTANCE instance, UINT groupId, int width, int height, bool premultiply);

// Fills the rectangle from colour1 to colour2: left to right when horizontal, top to bottom
// otherwise. FALSE for a null context or an empty rectangle.
BOOL DrawGradientRect(HDC dc, const RECT& rect, COLORREF colour1, COLORREF colour2, bool horizontal);
