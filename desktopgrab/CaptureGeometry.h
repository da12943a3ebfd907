#pragma once
// The arithmetic of the capture modes, apart from the screen: rectangles of the selected and
// fixed regions, the size label, the cursor drawn into a picture, cropping, and the packed DIB
// a picture is handed over as.
//
// Threads: pure functions; any thread.

#include "platform/capture/XCapture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace desktopgrab {

using capture::Pixels;
using capture::ScreenRect;

// The rectangle between two corners, left <= right and top <= bottom.
ScreenRect NormaliseRect(int x0, int y0, int x1, int y1);
// Moves a rectangle of width w and height h that sticks out of the screen back inside it.
ScreenRect ClampRectToScreen(ScreenRect rect, int w, int h, int screenWidth, int screenHeight);
// The fixed region of w x h around the pointer (one column or row from it when w or h is 1).
ScreenRect FixedRegionAt(int x, int y, int w, int h, int screenWidth, int screenHeight);
// "%dx%d" of the rectangle's extent.
std::string SizeLabel(const ScreenRect& rect);

// The part of the picture inside rect (coordinates of the picture); empty when nothing is left.
Pixels Crop(const Pixels& picture, const ScreenRect& rect);
// Composes the cursor over the picture with its hot spot at (x, y) of the picture.
void DrawCursorAt(Pixels& picture, const capture::CursorImage& cursor, int x, int y);

// A packed DIB of the picture: a 40-byte header, no colour table, 24-bit rows bottom-up, each
// ending on a 32-bit boundary. Empty for an empty picture.
std::vector<std::uint8_t> PackDib(const Pixels& picture);

} // namespace desktopgrab
