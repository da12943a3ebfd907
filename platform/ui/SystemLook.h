#pragma once
// The desktop's look as the system's code asks for it: the classic system colours and the
// default interface font as a LOGFONT record (the 60-byte form that settings store).
//
// With a QGuiApplication the answers come from its palette and font, and belong to the
// user-interface thread; without one (tools, tests) fixed classic values answer, on any
// thread.

#include "platform/base/Types.h"

class QColor;
class QFont;

struct LOGFONT {
    LONG lfHeight;  // negative: the character height in pixels
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;  // 400 normal, 700 bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[32];  // UTF-8, zero-terminated
};
static_assert(sizeof(LOGFONT) == 60, "the stored font record");

enum : int {
    COLOR_SCROLLBAR = 0,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_WINDOWTEXT = 8,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTINACTIVECAPTION = 28,
};

enum : BYTE { DEFAULT_CHARSET = 1 };

// The colour of a display element; 0 for an element not listed above.
COLORREF GetSysColor(int index);

// COLORREF values beside Qt's colours (alpha is dropped).
QColor ToQColor(COLORREF colour);
COLORREF ToColorRef(const QColor& colour);

// The font of the desktop's interface text.
void GetDefaultGuiFont(LOGFONT* font);

// The Qt font a LOGFONT describes: a negative height is the character height in pixels, a
// positive one the cell height (taken as the pixel size), 0 the interface font's size; an
// empty face is the interface font's family. The escapement is not part of a QFont (callers
// that rotate text turn their painter).
QFont FontFromLogFont(const LOGFONT& font);
// The LOGFONT of a Qt font: its height in pixels (negative), weight, style and face; the other
// fields keep their values.
void LogFontFromFont(const QFont& qfont, LOGFONT* font);
