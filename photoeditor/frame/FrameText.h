#pragma once
// The texts of the editor window: its title, the Window menu's items, the status-bar panes, and
// the zoom table the title and the navigator share. Plain functions over what the frame knows,
// so that they are tried without a window.
//
// Threads: any.

#include "platform/base/Types.h"

#include <string>

struct ZoomLevel {
    int numerator;
    int denominator;
    const char* label;
};
inline constexpr int kZoomLevels = 34;
inline constexpr int kActualSizeZoom = 17;
const ZoomLevel& ZoomTableEntry(int index); // index clamped to 0 .. 33

struct TitleState {
    bool hasPicture = false;
    std::string path; // empty for a new picture
    int untitledNumber = 0;
    bool modified = false;
    int zoomNumerator = 1;
    int zoomDenominator = 1;
};
// "name* [n:d] : product v3.1"; the name is the file's title, or the untitled text and the
// number. Built without a fixed buffer: a long name stays whole.
std::string EditorTitle(const TitleState& state);
inline constexpr char kPhotoEditorVersionText[] = "3.1";

// The Window menu's item of the window at index (0 first): "&d " for the first ten (the tenth
// is 0), then the label: the untitled text and number, the program title for an empty window,
// or the path shortened for a menu with its ampersands doubled, so that it shows as written.
std::string WindowMenuItemText(int index, bool hasPicture, const std::string& path, int untitledNumber);
// "&" doubled, so that a menu shows the text rather than a mnemonic.
std::string EscapeMnemonics(const std::string& text);

// Pane 0: "(x, y)" inside the picture, then " : (w,h)" of a non-empty selection, then the
// eyedropper's colour; empty outside the picture.
std::string PointerInfoText(int x, int y, int width, int height, int selectionWidth, int selectionHeight,
                            bool eyedropper, COLORREF colour);
// Pane 4: width, height and bits per pixel, 64 shown as 48.
std::string PictureSizeText(int width, int height, int bitCount);

// The progress pane's position (0 .. 10000) for done of total.
int ProgressPosition(long long done, long long total);
// Whether a report moves the pane that stands at shown: only a step of at least a hundredth, and
// not the last report, after which the job's end hides the control anyway. Fewer posts keep a
// job that reports every row from flooding the window.
bool ProgressReportMoves(int shown, long long done, long long total);
