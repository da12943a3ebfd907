#pragma once
// Two services on a loaded picture for the browser and the viewer:
// - CopyImageToClipboard decodes a page (or a rectangle of it, or turned) and puts it on the
//   clipboard as a DIB and a PNG, beside the picture's file as the desktops' file list marked
//   for a copy, under a progress dialog that shows only when the decode takes long;
// - BuildImageInfoText, the short description that lists and tool tips show:
//   "tree (3@640x480x24b jpeg)".
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"

#include <string>

class Image;
class PlugInManager;
struct DecodeOptions;

enum : DWORD {
    kCopyRotateLeft = 0x2,  // by -90 degrees
    kCopyRotateRight = 0x4, // by 90 degrees
    kCopyRotate180 = 0x8,
};

// The copy's texts: its title, its progress message and its failure ("%d": the result).
inline constexpr char kCopyTitleText[] = "複製";
inline constexpr char kCopyProgressText[] = "正在複製圖像到剪貼簿...";
inline constexpr char kCopyFailedText[] = "複製圖像失敗，rc=%d";

// Copies page of image (a rectangle of it in page pixels when rect is given; at the target
// size of size when given). A picture with a file name is copied from a new image of that file,
// so the caller's image is left as it is. 1 when the clipboard was filled or the user cancelled
// the decode, 0 otherwise (a failed decode also shows its result to the user).
int CopyImageToClipboard(Image* image, int page, const RECT* rect, const DecodeOptions* size, HINSTANCE module,
                         HWND window, DWORD flags);

// The description of a picture, lower-cased: the file's title (with its folder when folder is
// set) and a blank, then, when the size is known, "(" with brackets, "n@" for several pages,
// "WxH" with the colour type's suffix, a blank, the format's long name with format, and ")"
// with brackets. A size of 0 ends the text after the title, not lower-cased.
std::string BuildImageInfoText(PlugInManager& manager, const char* path, DWORD formatCode, int width, int height,
                               int colorType, int pageCount, bool brackets, bool folder, bool format);
