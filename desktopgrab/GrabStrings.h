#pragma once
// The capture library's own texts (tips and their titles), by the ids the library gives them,
// and the start tip built from a settings record.
//
// Threads: any.

#include "desktopgrab/DesktopGrab.h"

#include <string>

namespace desktopgrab {

enum : int {
    IDS_TIMER_TIP = 6,
    IDS_SELECTED_REGION_START = 7,
    IDS_SELECTED_REGION_DRAG = 8,
    IDS_FIXED_REGION_TIP = 9,
    IDS_TIP_TITLE = 10,
    IDS_CHILD_WINDOW_TIP = 11,
    IDS_RESULT_CLIPBOARD = 12,
    IDS_RESULT_FILE = 13,
    IDS_RESULT_EDITOR = 14,
    IDS_FAILURE_TITLE = 15,
    IDS_FAILURE_TEXT = 17,
    IDS_HOTKEY_START = 19,
    IDS_HOTKEY_END = 20,
    IDS_MENU_HOTKEY_TIP = 21,
    IDS_MENU_TIMER_TIP = 22,
};

// "" for an id the library does not have.
const char* GrabString(int id);

// The key's name with its trailing blank, "" for a code the tips do not name.
std::string KeyName(unsigned virtualKey);
// What the icon says while a capture waits for its trigger.
std::string StartTipText(const GrabberSettings& settings);

} // namespace desktopgrab
