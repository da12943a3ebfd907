#pragma once
// The form a module writes its dialog tables in: the control styles its rows use, a template
// in the system's dialog font, and the list of the module's templates by id. The tables
// themselves stay beside the module's code.
//
// Threads: any thread, as RegisterDialog.

#include "platform/ui/DialogTemplates.h"

#include <cstddef>

// The styles of the rows (a table file says `using namespace dialogstyles;`).
namespace dialogstyles {
constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kTab = kVisible | DWORD{WS_TABSTOP};
constexpr DWORD kCheck = kTab | DWORD{BS_AUTOCHECKBOX};
constexpr DWORD kRadio = kTab | DWORD{BS_AUTORADIOBUTTON};
// The first radio button of a group.
constexpr DWORD kFirstRadio = kRadio | DWORD{WS_GROUP};
constexpr DWORD kList = kTab | DWORD{CBS_DROPDOWNLIST};
constexpr DWORD kEdit = kTab | DWORD{WS_BORDER};
constexpr DWORD kMultiLine = kEdit | DWORD{ES_MULTILINE};
constexpr DWORD kGroupBox = kVisible | DWORD{BS_GROUPBOX};
} // namespace dialogstyles

// A template at the origin in the system's dialog font, 8-point "MS Shell Dlg".
template <std::size_t N>
constexpr DialogResource ShellFontDialog(const char* caption, short cx, short cy, const DialogItemResource (&items)[N])
{
    return {caption, 0, 0, cx, cy, DS_SETFONT, "MS Shell Dlg", 8, items, N};
}

// The same without controls of its own (a sheet's frame that its pages fill).
constexpr DialogResource ShellFontDialog(const char* caption, short cx, short cy)
{
    return {caption, 0, 0, cx, cy, DS_SETFONT, "MS Shell Dlg", 8, nullptr, 0};
}

// One row of a module's list of templates; the template must be static.
struct DialogRegistration {
    UINT id;
    const DialogResource* dialog;
};

// Registers the rows in order (a later row of an id replaces an earlier one).
template <std::size_t N> void RegisterDialogTable(HINSTANCE instance, const DialogRegistration (&rows)[N])
{
    for (const DialogRegistration& row : rows)
        RegisterDialog(instance, row.id, *row.dialog);
}
