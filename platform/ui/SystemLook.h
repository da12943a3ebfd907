#pragma once
// The desktop's look as the system's code asks for it: the classic system colours and the
// default interface font as a LOGFONT record (the 60-byte form that settings store).
//
// With a QGuiApplication the answers come from its palette and font, and belong to the
// user-interface thread; without one (tools, tests) fixed classic values answer, on any
// thread.

#include "platform/base/Types.h"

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
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_BTNFACE = 15,
};

enum : BYTE { DEFAULT_CHARSET = 1 };

// The colour of a display element; 0 for an element not listed above.
COLORREF GetSysColor(int index);

// The font of the desktop's interface text.
void GetDefaultGuiFont(LOGFONT* font);
