#include "platform/ui/Accelerators.h"

#include <QKeyEvent>

#include <utility>

namespace {

// Keys of the numeric keypad (with the keypad modifier) whose virtual key differs from the
// main keyboard's.
const std::pair<int, WORD> kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

const std::pair<int, WORD> kKeys[] = {
    {Qt::Key_Backspace, 0x08},    {Qt::Key_Tab, 0x09},        {Qt::Key_Backtab, 0x09},    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},        {Qt::Key_Pause, 0x13},      {Qt::Key_Escape, 0x1B},     {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},       {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},        {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},         {Qt::Key_Up, 0x26},         {Qt::Key_Right, 0x27},      {Qt::Key_Down, 0x28},
    {Qt::Key_Insert, 0x2D},       {Qt::Key_Delete, 0x2E},     {Qt::Key_Semicolon, 0xBA},  {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},        {Qt::Key_Plus, 0xBB},       {Qt::Key_Comma, 0xBC},      {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},        {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},     {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},        {Qt::Key_Question, 0xBF},   {Qt::Key_QuoteLeft, 0xC0},  {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},  {Qt::Key_BraceLeft, 0xDB},  {Qt::Key_Backslash, 0xDC},  {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteDbl, 0xDE},
};

// Shift+1 .. Shift+0 as the US layout reports them.
const std::pair<int, WORD> kShiftedDigits[] = {
    {Qt::Key_Exclam, '1'},    {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},   {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},  {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

WORD Find(const std::pair<int, WORD>* begin, const std::pair<int, WORD>* end, int key)
{
    for (const auto* it = begin; it != end; ++it)
        if (it->first == key)
            return it->second;
    return 0;
}

// The character the key press types, 0 when it types none.
WORD CharacterOf(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.size() == 1 && text.at(0).unicode() > 0x20 && text.at(0).unicode() < 0x7F)
        return text.at(0).unicode();
    // With Alt held some platforms report no text; the key itself names the sign.
    const int key = event.key();
    if (key > 0x20 && key < 0x7F && !(key >= 'A' && key <= 'Z'))
        return static_cast<WORD>(key);
    return 0;
}

BYTE ModifierFlags(const QKeyEvent& event)
{
    BYTE flags = 0;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::ShiftModifier)
        flags |= FSHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= FCONTROL;
    if (modifiers & Qt::AltModifier)
        flags |= FALT;
    return flags;
}

} // namespace

WORD VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<WORD>(0x60 + (key - Qt::Key_0));
    if (keypad)
        if (WORD vk = Find(std::begin(kKeypadKeys), std::end(kKeypadKeys), key))
            return vk;
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<WORD>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<WORD>(0x70 + (key - Qt::Key_F1));
    if (event.modifiers() & Qt::ShiftModifier)
        if (WORD digit = Find(std::begin(kShiftedDigits), std::end(kShiftedDigits), key))
            return digit;
    return Find(std::begin(kKeys), std::end(kKeys), key);
}

WORD TranslateAccelerator(const AcceleratorTable& table, const QKeyEvent& event)
{
    const BYTE modifiers = ModifierFlags(event);
    if (const WORD vk = VirtualKeyOf(event)) {
        for (std::size_t i = 0; i < table.count; ++i) {
            const AcceleratorResource& entry = table.items[i];
            if ((entry.flags & FVIRTKEY) && entry.key == vk && (entry.flags & (FSHIFT | FCONTROL | FALT)) == modifiers)
                return entry.id;
        }
    }
    const WORD character = CharacterOf(event);
    if (!character || (modifiers & FCONTROL))
        return 0;
    for (std::size_t i = 0; i < table.count; ++i) {
        const AcceleratorResource& entry = table.items[i];
        if (!(entry.flags & FVIRTKEY) && entry.key == character && (entry.flags & FALT) == (modifiers & FALT))
            return entry.id;
    }
    return 0;
}
