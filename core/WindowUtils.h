#pragma once
// The free routines that the windows and dialogs of the whole system share: message boxes
// from string resources, the system's error texts, window placement kept in the settings
// store, centring, combo-box histories, small list-view, scrolling and style routines,
// screen and operating-system queries, rectangles and colours.
//
// Threads: the routines that touch windows, the screen or the clipboard belong to the
// user-interface thread; the rectangle, colour, DIB-header, version and debug-output
// routines are safe on any thread.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Window.h"

#include <cstdarg>
#include <memory>

class QAbstractItemView;
class QComboBox;
class QImage;

// ---- Message boxes and diagnostics ---------------------------------------------------------

// Texts are cut to 256 characters, captions to 256 (MessageBoxResCaption) or 80
// (MessageBoxRes) characters.
int MessageBoxResText(HINSTANCE instance, HWND owner, UINT textId, const char* caption, UINT type);
int MessageBoxResCaption(HINSTANCE instance, HWND owner, const char* text, UINT captionId, UINT type);
int MessageBoxRes(HINSTANCE instance, HWND owner, UINT textId, UINT captionId, UINT type);

// The system's text for the thread's last error, with an information icon; FALSE when the
// system has no text for it (nothing is shown).
BOOL ShowSystemErrorMessage(HWND owner, const char* caption);

// An invalid name shows the module's string 3002 (the characters a name may not contain);
// any other last error shows the system's text. FALSE when nothing could be shown.
BOOL ShowFileOperationError(HINSTANCE instance, HWND owner, UINT captionId);

// Formats into a 4096-byte buffer and writes it to the debugger output channel.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The formatted text, " : ", then the system's text for the last error; FALSE (nothing
// written) when the system has no text.
BOOL DebugPrintLastError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Windows -------------------------------------------------------------------------------

// The stored record, 44 bytes as the system keeps it.
struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

// The window's placement as a REG_BINARY value under the current user's key path.
BOOL SaveWindowPlacement(const char* keyPath, const char* valueName, HWND window);
// Applies the stored placement (a stored minimised state becomes SW_SHOWNORMAL; a showCmd
// other than SW_SHOWDEFAULT replaces the stored one) and returns the show command used.
// Without a usable record the window is shown with showCmd, which is returned.
int RestoreWindowPlacement(const char* keyPath, const char* valueName, HWND window, int showCmd);

// Centres the window over parent (else its own parent, else the desktop), kept on the
// virtual screen; moves only.
void CenterWindowOverParent(HWND window, HWND parent);

void SendMessageToChildren(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The wait cursor for the length of a scope; the cursor before it comes back at the end.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The style bits under mask take the given bits; TRUE when there was a previous style.
BOOL ChangeWindowStyleBits(HWND window, DWORD mask, DWORD bits);

// Scrolls the client area and repaints the uncovered strips at once.
void ScrollWindowAndRepaint(HWND window, int dx, int dy);

// Brings the item half a page past the focused (current) one into view, so the focused
// item lands near the middle; list and report views only. FALSE when no item has the focus.
BOOL ListViewCenterFocusedItem(QAbstractItemView* listView);

// Bits per pixel of the screen: 15 reads 16, anything above 24 reads 24, 0 without a screen.
int GetScreenColorDepth();

// The monitor showing the window (the primary one for null): the number in its name and its
// description, cut to the buffer; FALSE when there is no screen to ask.
BOOL GetWindowMonitorDescription(HWND window, int* number, char* text, int size);

// The shell's system image list of small (16) or large (32) icons; not freed by the caller.
ImageList* GetSystemImageList(bool small);

// One icon of a file, 32 pixels square when large, else 16: for an icon file (.ico) the
// picture of index nearest that size (an icon file holds one icon, so only index 0 exists);
// for any other file index 0 is the icon of its file type. Null for another index or an
// unreadable icon file. User-interface thread.
QImage ExtractFileIcon(const char* file, int index, bool large);

// A new picture holding that rectangle of the bitmap (clipped to it).
QImage CopyBitmapRect(const QImage& bitmap, int x, int y, int width, int height);

// Bytes of the colour table that follows a BITMAPINFOHEADER or BITMAPCOREHEADER.
WORD DibPaletteSize(const void* dibHeader);

void MakeNormalizedRect(RECT* out, int x1, int y1, int x2, int y2);
void ClipNormalizedRect(RECT* out, int x1, int y1, int x2, int y2, int left, int top, int right, int bottom);

// Each channel moves factor of the way to 255; factors outside (0, 1] change nothing.
COLORREF LightenColor(COLORREF color, double factor);

// Empties the clipboard and puts the text as CF_TEXT; FALSE for a null text.
BOOL CopyTextToClipboard(const char* text);

// ---- Operating system ----------------------------------------------------------------------

enum : DWORD { VER_PLATFORM_WIN32_NT = 2 };

// The system presents itself as the NT family at version 5.1, the level whose features the
// platform layers provide.
DWORD GetPlatformId();
BOOL IsOsMajorAtLeast(DWORD major);
BOOL IsOsMajorAbove3();

// The version the platform layers provide for a system library ("comctl32.dll" 6.0 ...);
// E_INVALIDARG for null outputs, E_FAIL for a library that is not provided.
HRESULT GetDllVersion(const char* library, DWORD* major, DWORD* minor);

// ---- Combo-box history ---------------------------------------------------------------------

// With addCurrent, the chosen text moves to the top and is selected; then the first entries
// (at most mostEntries when non-zero) are written as zero-terminated texts and a final zero,
// leaving out entries that would make the block longer than mostBytes (when non-zero).
BOOL SaveComboHistory(QComboBox* combo, BOOL addCurrent, int mostEntries, int mostBytes, const char* keyPath,
                      const char* valueName);
// Appends every text of the stored block.
BOOL LoadComboHistory(QComboBox* combo, const char* keyPath, const char* valueName);

// ---- Dialog templates with the system font -------------------------------------------------

// Runs the module's dialog template with the user-interface font put in (see PutGuiFont) and
// returns the dialog's result; -1 when the template is missing.
std::intptr_t DialogBoxWithGuiFont(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM param);
// The fixed copy, owned by the caller; null when the template is missing.
std::unique_ptr<DialogTemplate> LoadDialogTemplateWithGuiFont(HINSTANCE instance, UINT templateId);
