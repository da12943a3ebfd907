#pragma once
// Device-independent bitmaps next to QImage, and clipboard formats.
//
// A DIB keeps its rows bottom-up (a negative biHeight means top-down) and pads each row to
// 4 bytes. QImage keeps rows top-down with any stride and cannot walk rows backwards, so:
// - a top-down DIB whose pixel layout QImage knows (1-bit, 8-bit palette, RGB 5-5-5, 24-bit
//   BGR, 32-bit BGRx, 16-bit grey) is shared as it is, without a copy;
// - a bottom-up DIB in those layouts is shared as an upside-down QImage (DibRowsImage) and
//   drawn with a flip (DrawDib), still without a copy; a right-way-up QImage of it
//   (DibToImage) is a copy;
// - 4-bit DIBs have no QImage layout and are always copied (into 8-bit palette images).
// Shared images point into the caller's bits, which must outlive them.
//
// Threads: the DIB helpers are safe on any thread (QImage is); the clipboard calls belong
// to the user-interface thread.

#include "platform/base/DibLayout.h"
#include "platform/base/Types.h"

#include <QImage>

#include <cstddef>
#include <string>
#include <vector>

class QFont;
class QPainter;
class QRect;

// Bytes of one row, padded to 4; 0 when the row would not fit in 32 bits.
DWORD DibRowBytes(LONG width, WORD bitCount);

// The QImage layout that matches the DIB's pixels byte for byte, Format_Invalid when none.
QImage::Format DibSharedFormat(const BITMAPINFOHEADER& header);

// The DIB's rows as a QImage over the caller's bits, in memory order (upside down for a
// bottom-up DIB); colors is the colour table of palette DIBs. Null when the layout cannot
// be shared or the header is unusable.
QImage DibRowsImage(const BITMAPINFOHEADER& header, const RGBQUAD* colors, const void* bits);

// The picture right way up: shared for top-down DIBs that DibRowsImage can share, a copy
// otherwise. Null for an unusable header.
QImage DibToImage(const BITMAPINFOHEADER& header, const RGBQUAD* colors, const void* bits);

// A packed DIB (header, colour table, bits) from outside, checked against its size first.
QImage PackedDibToImage(const void* packed, std::size_t size);

// Draws the DIB into target without copying its rows when they can be shared.
void DrawDib(QPainter& painter, const QRect& target, const BITMAPINFOHEADER& header, const RGBQUAD* colors,
             const void* bits);

// A packed bottom-up DIB of the image: 24-bit BGR, or 32-bit BGRA when the image has alpha.
std::vector<BYTE> ImageToPackedDib(const QImage& image);

// ---- Text --------------------------------------------------------------------------------------

// The DrawText flags that text bands and captions are measured and drawn with.
enum : UINT {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_EDITCONTROL = 0x2000,
};

// Measures text as DrawText with DT_CALCRECT does and answers its height: one line with
// DT_SINGLELINE (line breaks count as blanks), else a line per paragraph, broken between words
// to rect's width with DT_WORDBREAK (a word wider than that stays whole unless DT_EDITCONTROL
// is given). Each line is the font's height, plus its external leading with
// DT_EXTERNALLEADING. rect keeps its left and top; its right moves to the widest line and its
// bottom to the last line's. Without DT_NOPREFIX "&" marks the next character and "&&" is one
// "&". Safe on any thread while a GUI application exists.
int MeasureDrawText(const QFont& font, const std::string& text, RECT* rect, UINT format);

// ---- Clipboard formats ---------------------------------------------------------------------

enum : UINT {
    CF_TEXT = 1,
    CF_BITMAP = 2,
    CF_DIB = 8,
    CF_UNICODETEXT = 13,
    CF_HDROP = 15,
};

// The format number of a name (0xC000 and up), the same number for the same name compared
// without ASCII case; 0 for an empty name.
UINT RegisterClipboardFormat(const char* name);
// A format that travels under exactly this MIME type, for formats of our own that every build
// and language must name alike.
UINT RegisterClipboardMimeType(const char* mimeType);
// The MIME type a format travels as; empty for an unknown number.
std::string ClipboardFormatMimeType(UINT format);

// Replaces the clipboard's contents with these formats at once. CF_TEXT is text without
// its terminator; CF_DIB a packed DIB; other formats raw bytes.
class ClipboardWriter {
public:
    void Set(UINT format, std::vector<BYTE> data);
    bool Commit();

private:
    std::vector<std::pair<UINT, std::vector<BYTE>>> formats_;
};

bool IsClipboardFormatAvailable(UINT format);
// The clipboard's data in that format; false when it holds none.
bool GetClipboardData(UINT format, std::vector<BYTE>& data);
