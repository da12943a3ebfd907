#include "desktopgrab/GrabStrings.h"

namespace desktopgrab {

namespace {


struct KeyEntry {
    unsigned code;
    const char* name;
};

constexpr KeyEntry kKeyNames[] = {
    {20, "Caps Lock "}, {33, "Page Up "}, {34, "Page Down "}, {35, "End "},  {36, "Home "}, {37, "Left "},
    {38, "Up "},        {39, "Right "},   {40, "Down "},      {45, "Insert "}, {106, "* "}, {107, "+ "},
    {109, "- "},        {110, ". "},      {111, "/ "},        {144, "Num Lock "}, {186, "; "}, {187, "= "},
    {188, ", "},        {189, "- "},      {190, ". "},        {191, "/ "},    {192, "` "},  {219, "[ "},
    {220, "\\ "},       {221, "] "},
};

} // namespace

std::string KeyName(unsigned code)
{
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return std::string(1, static_cast<char>(code)) + " ";
    if (code >= 96 && code <= 105)
        return std::to_string(code - 96) + " ";
    if (code >= 112 && code <= 123)
        return "F" + std::to_string(code - 111) + " ";
    for (const KeyEntry& entry : kKeyNames)
        if (entry.code == code)
            return entry.name;
    return "";
}

std::string StartTipText(const GrabberSettings& s)
{
    const bool menu = s.nSource == MenuUnderCursor;
    if (s.nInitCapture != kTriggerHotKey)
        return GrabString(menu ? IDS_MENU_TIMER_TIP : IDS_TIMER_TIP);
    std::string text = GrabString(menu ? IDS_MENU_HOTKEY_TIP : IDS_HOTKEY_START);
    text += ' ';
    const DWORD modifiers = s.dwHotKey & 0xffff;
    if (modifiers & kHotKeyAlt)
        text += "Alt + ";
    if (modifiers & kHotKeyCtrl)
        text += "Ctrl + ";
    if (modifiers & kHotKeyShift)
        text += "Shift + ";
    text += KeyName(s.dwHotKey >> 16);
    if (s.nSource >= Desktop && s.nSource < MenuUnderCursor)
        text += GrabString(IDS_HOTKEY_END);
    return text;
}

} // namespace desktopgrab
