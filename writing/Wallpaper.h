#pragma once
// Making a picture, or the previous wallpaper, the desktop's wallpaper.
//
// The picture is decoded, turned, cropped and fitted as asked and written as a BMP file
// ("Qor Wallpaper.bmp") in the program's data folder ($XDG_DATA_HOME/lumvex/), through a
// temporary file renamed over the old bitmap. The values "Wallpaper", "TileWallpaper" and
// "WallpaperStyle" and their "Prev" copies live under the user's "Control Panel\desktop" in the
// settings store; the desktop is told through GSettings (org.gnome.desktop.background) when its
// schema is installed, else through KDE Plasma's wallpaper tool when it runs, else through Xfce's
// settings service (xfconf-query) when it answers.
//
// Threads: the user-interface thread; it blocks while it works.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <string>

class PlugInManager;

enum : int {
    kWallpaperTile = 0x1,
    kWallpaperRotateLeft = 0x2,   // -90 degrees
    kWallpaperRotateRight = 0x4,  // 90 degrees
    kWallpaperRotate180 = 0x8,
    kWallpaperFit = 0x10,
};

// The bitmap's path.
std::string WallpaperBitmapPath();

// 1 set, 0 failed (the desktop's settings unchanged). A null picture restores the previous
// wallpaper. An empty crop rectangle counts as none; it is given in display coordinates.
int SetDesktopWallpaper(PlugInManager& manager, HWND parent, const char* picture, int flags, double scale,
                        const RECT* crop);
