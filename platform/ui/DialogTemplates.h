#pragma once
// Dialog templates: a module's dialogs as tables (caption, size and controls in dialog
// units, font), the window classes that controls are made from, and dialogs run by a
// dialog procedure as the system's code writes them.
//
// Dialog units follow the dialog's font: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of the height of a line of
// its text as drawn (Chinese text may come from a taller fallback face). A face named
// "MS Shell Dlg" (or "MS Shell Dlg 2") is the system's user-interface font.
//
// Threads: tables and window classes may be registered from any thread before use; the
// dialogs themselves belong to the user-interface thread.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QRect;
class QWidget;

enum : UINT {
    WM_INITDIALOG = 0x0110,
};

// Notification codes in the high word of WM_COMMAND's wParam.
enum : WORD {
    BN_CLICKED = 0,
    EN_CHANGE = 0x0300,
    CBN_SELCHANGE = 1,
    CBN_EDITCHANGE = 5,
    LBN_SELCHANGE = 1,
};

enum : DWORD {
    DS_SETFONT = 0x40,
    // Button types (the low four bits).
    BS_PUSHBUTTON = 0x0,
    BS_DEFPUSHBUTTON = 0x1,
    BS_CHECKBOX = 0x2,
    BS_AUTOCHECKBOX = 0x3,
    BS_RADIOBUTTON = 0x4,
    BS_3STATE = 0x5,
    BS_AUTO3STATE = 0x6,
    BS_GROUPBOX = 0x7,
    BS_AUTORADIOBUTTON = 0x9,
    BS_TYPEMASK = 0xF,
    // Edits.
    ES_MULTILINE = 0x4,
    ES_PASSWORD = 0x20,
    ES_READONLY = 0x800,
    ES_NUMBER = 0x2000,
    // Statics.
    SS_CENTER = 0x1,
    SS_RIGHT = 0x2,
    SS_LEFTNOWORDWRAP = 0xC,
    SS_TYPEMASK = 0x1F,
    SS_NOTIFY = 0x100,
    SS_CENTERIMAGE = 0x200,
    // List boxes.
    LBS_USETABSTOPS = 0x80,
    // Combo boxes.
    CBS_DROPDOWN = 0x2,
    CBS_DROPDOWNLIST = 0x3,
    // Any control.
    WS_TABSTOP = 0x00010000,
    WS_GROUP = 0x00020000,
    WS_BORDER = 0x00800000,
};

constexpr WPARAM MAKEWPARAM(WORD low, WORD high)
{
    return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}

struct DialogItemResource {
    const char* className;  // "Button", "Edit", "Static", "ComboBox", "ListBox", common controls, custom
    const char* text;
    int id;
    short x, y, cx, cy;  // dialog units
    DWORD style;         // WS_VISIBLE and WS_DISABLED count too
};

struct DialogResource {
    const char* caption;
    short x, y, cx, cy;
    DWORD style;  // DS_SETFONT: the face and size below are the template's font
    const char* fontFace;
    WORD fontPoints;
    const DialogItemResource* items;
    std::size_t count;
};

// The table must be static; registering an id again replaces it.
void RegisterDialog(HINSTANCE instance, UINT dialogId, const DialogResource& dialog);

struct DialogFont {
    std::string face;
    int points = 0;
    bool operator==(const DialogFont&) const = default;
};

// A template as the dialog builder reads it: a copy of the table whose font may be fixed.
struct DialogTemplate {
    std::string caption;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    DialogFont font;  // meaningful with DS_SETFONT
    std::vector<DialogItemResource> items;
    // The screen's text scale: 1.25 where text is drawn at 120 dots per inch, 1.5 at 144. The
    // font grows by it, and with it the dialog units, so the dialog keeps its proportions.
    double textScale = 1.0;
};

std::optional<DialogTemplate> FindDialogTemplate(HINSTANCE instance, UINT dialogId);

// Every template registered so far, by module and id, in id order within a module.
struct RegisteredDialog {
    HINSTANCE instance;
    UINT id;
};
std::vector<RegisteredDialog> RegisteredDialogs();

// The user-interface font: the application's font with its size in points.
DialogFont UserInterfaceFont();
// Whether the system counts as having double-byte support enabled: it does, since its
// texts are UTF-8 and its fonts cover the East Asian scripts.
bool DoubleByteSystem();
// The template font rule: a template without a font gets the user-interface font; one with
// "MS Shell Dlg" on a double-byte system gets the user-interface face, keeping its size
// unless that is 8 points (then the user-interface size); any other font stays.
void PutGuiFont(DialogTemplate& dialog, bool doubleByte, const DialogFont& uiFont);

// Custom window classes: a factory that makes the control for a template item.
using WindowClassFactory = std::function<QWidget*(QWidget* parent, const DialogItemResource& item)>;
void RegisterWindowClass(const char* className, WindowClassFactory factory);

// Makes one control as a template item would (its class, id, style and notifications to the
// parent), at run time and at a rectangle in the parent's pixels: the system's CreateWindowEx
// for dialog children. Unknown classes make a blank child.
QWidget* CreateDialogControl(QWidget* parent, const DialogItemResource& item, const QRect& rect);

// Makes the dialog's controls (each with its control id) and sizes the dialog in its font's
// dialog units. A class nobody registered becomes a blank child that still carries its id. A
// property page is built the same way (its controls report to the page).
void BuildDialogControls(QWidget* dialog, const DialogTemplate& dialogTemplate);

// Dialog units to pixels in the dialog's own font, as the system's MapDialogRect does (a
// horizontal unit a quarter of the average character width, a vertical one an eighth of the
// height; products rounded).
RECT MapDialogRect(const QWidget* dialog, const RECT& units);

// A dialog run by a procedure: WM_INITDIALOG with param first, then WM_COMMAND with the
// control id and the notification code for clicks and changes (Esc and closing the window
// send IDCANCEL). The procedure returns TRUE for what it handled.
using DLGPROC = std::intptr_t (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

std::intptr_t DialogBoxIndirectParam(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC proc, LPARAM param);
// -1 when the module has no such template.
std::intptr_t DialogBoxParam(HINSTANCE instance, UINT dialogId, HWND owner, DLGPROC proc, LPARAM param);
// Ends a dialog run by DialogBox...; its result is the value given.
BOOL EndDialog(HWND dialog, std::intptr_t result);
// The control of a dialog with that id, null when none.
HWND GetDlgItem(HWND dialog, int id);

// Tests drive a running dialog from here: called once the dialog (from a template or a
// DialogBase) is built and initialised, before its modal loop (which the hook may end with
// EndDialog).
using DialogShownHook = std::function<void(HWND dialog)>;
void SetDialogShownHook(DialogShownHook hook);
void RunDialogShownHook(HWND dialog);
