#include "acquire/HotKeyEdit.h"

#include "acquire/CaptureChoices.h"

#include <QLineEdit>

namespace {

struct KeyPair {
    int qt;
    WORD vk;
};

constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},        {Qt::Key_Return, 13},     {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},    {Qt::Key_Space, 32},      {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},       {Qt::Key_Home, 36},       {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},       {Qt::Key_Right, 39},     {Qt::Key_Down, 40},       {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},    {Qt::Key_Asterisk, 106},  {Qt::Key_Plus, 107},
    {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186}, {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},   {Qt::Key_Minus, 189},    {Qt::Key_Period, 190},    {Qt::Key_Slash, 191},
    {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_BracketRight, 221},
};

} // namespace

WORD VirtualKeyFromQtKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<WORD>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<WORD>(112 + key - Qt::Key_F1);
    for (const KeyPair& pair : kKeys)
        if (pair.qt == key)
            return pair.vk;
    return 0;
}

int QtKeyFromVirtualKey(WORD vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= 112 && vk <= 123)
        return Qt::Key_F1 + (vk - 112);
    for (const KeyPair& pair : kKeys)
        if (pair.vk == vk)
            return pair.qt;
    return 0;
}

HotKeyEdit::HotKeyEdit(QWidget* parent) : QKeySequenceEdit(parent)
{
    ShowPrompt();
    connect(this, &QKeySequenceEdit::editingFinished, this, [this] { ShowPrompt(); });
    // One key with its modifiers: the edit ends with the first one.
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& sequence) {
        if (sequence.count() > 1)
            setKeySequence(QKeySequence(sequence[0]));
        ShowPrompt();
    });
}

// An empty box reads as the system's hot-key box does.
void HotKeyEdit::ShowPrompt()
{
    if (auto* text = findChild<QLineEdit*>())
        text->setPlaceholderText(QString::fromUtf8("無"));
}

void HotKeyEdit::focusOutEvent(QFocusEvent* event)
{
    QKeySequenceEdit::focusOutEvent(event);
    ShowPrompt();
}

void HotKeyEdit::SetHotKey(WORD virtualKey, WORD modifiers)
{
    const int key = QtKeyFromVirtualKey(virtualKey);
    if (key == 0) {
        clear();
        ShowPrompt();
        return;
    }
    Qt::KeyboardModifiers qtModifiers;
    if (modifiers & kHotKeyControlShift)
        qtModifiers |= Qt::ShiftModifier;
    if (modifiers & kHotKeyControlCtrl)
        qtModifiers |= Qt::ControlModifier;
    if (modifiers & kHotKeyControlAlt)
        qtModifiers |= Qt::AltModifier;
    setKeySequence(QKeySequence(QKeyCombination(qtModifiers, static_cast<Qt::Key>(key))));
}

WORD HotKeyEdit::VirtualKey() const
{
    const QKeySequence sequence = keySequence();
    return sequence.isEmpty() ? 0 : VirtualKeyFromQtKey(sequence[0].key());
}

WORD HotKeyEdit::Modifiers() const
{
    const QKeySequence sequence = keySequence();
    if (sequence.isEmpty())
        return 0;
    const Qt::KeyboardModifiers m = sequence[0].keyboardModifiers();
    return static_cast<WORD>((m & Qt::ShiftModifier ? kHotKeyControlShift : 0) |
                             (m & Qt::ControlModifier ? kHotKeyControlCtrl : 0) |
                             (m & Qt::AltModifier ? kHotKeyControlAlt : 0));
}
