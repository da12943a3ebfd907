// One key press runs at most one command in each window with keys of its own. Every key of a US
// keyboard, with every choice of Shift, Ctrl and Alt, is pressed as the X server delivers it
// ('*' is Shift+8 with the text "*"); what could take the press is counted: the entries of the
// viewer's accelerator table (its frame translates them before the focused window sees the
// key), the frames' shortcut actions and the menu bars' Alt+letter mnemonics (the shortcut map
// sees the press first, under every key sequence the layout gives it: Shift+8 and "*").

#include "AppTestSupport.h"
#include "app/Frames.h"
#include "app/ViewerResources.h"

#include "platform/ui/Accelerators.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QShortcut>

#include <set>
#include <string>
#include <vector>

namespace key_bindings_test {

namespace {

// A key of the US layout: its Qt key and character alone and with Shift.
struct UsKey {
    int key, shiftedKey;
    char character, shiftedCharacter;
    bool keypad;
};

std::vector<UsKey> UsKeyboard()
{
    std::vector<UsKey> keys;
    for (int letter = 0; letter < 26; ++letter)
        keys.push_back({Qt::Key_A + letter, Qt::Key_A + letter, char('a' + letter), char('A' + letter), false});
    const char* shiftedDigits = ")!@#$%^&*(";
    const int shiftedDigitKeys[] = {Qt::Key_ParenRight, Qt::Key_Exclam,   Qt::Key_At,          Qt::Key_NumberSign,
                                    Qt::Key_Dollar,     Qt::Key_Percent,  Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                    Qt::Key_Asterisk,   Qt::Key_ParenLeft};
    for (int digit = 0; digit < 10; ++digit) {
        keys.push_back({Qt::Key_0 + digit, shiftedDigitKeys[digit], char('0' + digit), shiftedDigits[digit], false});
        keys.push_back({Qt::Key_0 + digit, Qt::Key_0 + digit, char('0' + digit), char('0' + digit), true});
    }
    const UsKey signs[] = {
        {Qt::Key_QuoteLeft, Qt::Key_AsciiTilde, '`', '~', false},
        {Qt::Key_Minus, Qt::Key_Underscore, '-', '_', false},
        {Qt::Key_Equal, Qt::Key_Plus, '=', '+', false},
        {Qt::Key_BracketLeft, Qt::Key_BraceLeft, '[', '{', false},
        {Qt::Key_BracketRight, Qt::Key_BraceRight, ']', '}', false},
        {Qt::Key_Backslash, Qt::Key_Bar, '\\', '|', false},
        {Qt::Key_Semicolon, Qt::Key_Colon, ';', ':', false},
        {Qt::Key_Apostrophe, Qt::Key_QuoteDbl, '\'', '"', false},
        {Qt::Key_Comma, Qt::Key_Less, ',', '<', false},
        {Qt::Key_Period, Qt::Key_Greater, '.', '>', false},
        {Qt::Key_Slash, Qt::Key_Question, '/', '?', false},
        {Qt::Key_Tab, Qt::Key_Backtab, '\t', '\t', false},
        {Qt::Key_Return, Qt::Key_Return, '\r', '\r', false},
        {Qt::Key_Space, Qt::Key_Space, ' ', ' ', false},
        {Qt::Key_Asterisk, Qt::Key_Asterisk, '*', '*', true},
        {Qt::Key_Plus, Qt::Key_Plus, '+', '+', true},
        {Qt::Key_Minus, Qt::Key_Minus, '-', '-', true},
        {Qt::Key_Slash, Qt::Key_Slash, '/', '/', true},
        {Qt::Key_Period, Qt::Key_Period, '.', '.', true},
        {Qt::Key_Enter, Qt::Key_Enter, '\r', '\r', true},
    };
    keys.insert(keys.end(), std::begin(signs), std::end(signs));
    for (int key :
         {Qt::Key_Escape, Qt::Key_Backspace, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp,
          Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Pause})
        keys.push_back({key, key, 0, 0, false});
    for (int f = 0; f < 12; ++f)
        keys.push_back({Qt::Key_F1 + f, Qt::Key_F1 + f, 0, 0, false});
    return keys;
}

// One press as the X server delivers it, and the key sequences the shortcut map looks it up
// under: the key at its base level with every modifier held, then, with Shift, the shifted key
// without Shift.
struct Press {
    std::string name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::vector<QKeyCombination> sequences;
};

std::vector<Press> UsPresses()
{
    std::vector<Press> presses;
    const Qt::KeyboardModifiers held[] = {Qt::NoModifier,
                                          Qt::ShiftModifier,
                                          Qt::ControlModifier,
                                          Qt::AltModifier,
                                          Qt::ShiftModifier | Qt::ControlModifier,
                                          Qt::ShiftModifier | Qt::AltModifier,
                                          Qt::ControlModifier | Qt::AltModifier,
                                          Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier};
    for (const UsKey& key : UsKeyboard()) {
        for (Qt::KeyboardModifiers modifiers : held) {
            const bool shift = modifiers & Qt::ShiftModifier;
            if (key.keypad && shift)
                continue; // Shift turns the keypad's digits into its moving keys
            Press press;
            press.key = shift ? key.shiftedKey : key.key;
            press.modifiers = modifiers | (key.keypad ? Qt::KeypadModifier : Qt::NoModifier);
            const char character = shift ? key.shiftedCharacter : key.character;
            if (character && !(modifiers & Qt::ControlModifier))
                press.text = QString(QChar(character));
            press.sequences.push_back(QKeyCombination(modifiers, Qt::Key(key.key)));
            if (shift && key.shiftedKey != key.key)
                press.sequences.push_back(QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key(key.shiftedKey)));
            press.name =
                QKeySequence(press.sequences.front()).toString().toStdString() + (key.keypad ? " (keypad)" : "");
            if (press.sequences.size() > 1)
                press.name += " = " + QKeySequence(press.sequences.back()).toString().toStdString();
            presses.push_back(press);
        }
    }
    return presses;
}

// What in one window takes a key: the shortcut map's entries (each shortcut of an action, each
// mnemonic of the menu bar) and the frame's own accelerator table.
struct Bindings {
    struct Entry {
        QKeySequence sequence;
        std::string owner;
        UINT command; // 0: a menu
    };
    std::vector<Entry> shortcuts;
    AcceleratorTable table;
};

Bindings BindingsOf(CommandFrame& frame, const AcceleratorTable& table = {})
{
    Bindings bindings;
    bindings.table = table;
    for (QAction* action : frame.findChildren<QAction*>()) {
        if (action->shortcutContext() == Qt::WidgetShortcut)
            continue;
        for (const QKeySequence& sequence : action->shortcuts())
            bindings.shortcuts.push_back(
                {sequence, "command " + std::to_string(action->data().toUInt()), action->data().toUInt()});
    }
    for (QShortcut* shortcut : frame.findChildren<QShortcut*>())
        bindings.shortcuts.push_back({shortcut->key(), "shortcut " + shortcut->objectName().toStdString(), 0});
    if (auto* bar = qobject_cast<QMenuBar*>(frame.menuWidget()))
        for (QAction* title : bar->actions())
            if (const QKeySequence mnemonic = QKeySequence::mnemonic(title->text()); !mnemonic.isEmpty())
                bindings.shortcuts.push_back({mnemonic, "menu " + title->text().toStdString(), 0});
    return bindings;
}

// "press: what takes it" for every press that more than one binding would take.
std::vector<std::string> Clashes(const Bindings& bindings)
{
    std::vector<std::string> clashes;
    for (const Press& press : UsPresses()) {
        std::vector<const Bindings::Entry*> shortcuts;
        for (const Bindings::Entry& entry : bindings.shortcuts)
            for (const QKeyCombination& sequence : press.sequences)
                if (entry.sequence.count() == 1 && entry.sequence[0] == sequence) {
                    shortcuts.push_back(&entry);
                    break;
                }
        std::set<UINT> commands;
        QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers, press.text);
        for (std::size_t i = 0; i < bindings.table.count; ++i)
            if (WORD id = TranslateAccelerator(AcceleratorTable{&bindings.table.items[i], 1}, event))
                commands.insert(id);
        // The shortcut map answers first; two of its entries for one press run neither.
        const bool sameCommand =
            shortcuts.size() == 1 && commands.size() == 1 && shortcuts.front()->command == *commands.begin();
        if (shortcuts.size() + commands.size() <= 1 || sameCommand)
            continue;
        std::string clash = press.name + ":";
        for (const Bindings::Entry* entry : shortcuts)
            clash += " " + entry->owner + " (" + entry->sequence.toString().toStdString() + ")";
        for (UINT id : commands)
            clash += " table " + std::to_string(id);
        clashes.push_back(clash);
    }
    return clashes;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class KeyBindingsTest : public apptest::AppFixture {};

TEST_F(KeyBindingsTest, EveryKeyPressRunsOneCommandInEachWindow)
{
    Start();
    Viewer* viewer = app->OpenViewer(true);
    ASSERT_NE(viewer, nullptr);
    const AcceleratorTable viewerKeys = FindAccelerators(viewer->Instance(), IDR_VIEWER_ACCELERATORS);
    ASSERT_GT(viewerKeys.count, 100u);
    const std::vector<std::string> inViewer = Clashes(BindingsOf(*viewer, viewerKeys));
    EXPECT_TRUE(inViewer.empty()) << "viewer:\n" << Lines(inViewer);

    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    const Bindings browserKeys = BindingsOf(*browser);
    ASSERT_GT(browserKeys.shortcuts.size(), 80u);
    const std::vector<std::string> inBrowser = Clashes(browserKeys);
    EXPECT_TRUE(inBrowser.empty()) << "browser:\n" << Lines(inBrowser);
}

// The walk itself finds what it is meant to: a table's '*' against its Shift+8, an action's Alt+C
// against the menu bar's "&C", and one action holding one sequence twice.
TEST(KeyBindingsWalk, FindsTheClashesOfASmallFrame)
{
    uitest::TestApplication(); // key events need the application's keyboard
    const AcceleratorResource keys[] = {
        {0, '*', 2253},
        {FVIRTKEY | FSHIFT, '8', 2322},
        {FVIRTKEY, 0x6A, 2253}, // the keypad's '*': the same command, no clash
    };
    Bindings bindings;
    bindings.table = AcceleratorTable{keys, std::size(keys)};
    bindings.shortcuts = {{QKeySequence("Alt+C"), "command 2274", 2274},
                          {QKeySequence("Alt+C"), "menu 建立(&C)", 0},
                          {QKeySequence("Ctrl+0"), "command 2114", 2114},
                          {QKeySequence("Ctrl+0"), "command 2114", 2114},
                          {QKeySequence("Ctrl+1"), "command 2115", 2115}};
    const std::vector<std::string> clashes = Clashes(bindings);
    EXPECT_EQ(clashes, (std::vector<std::string>{
                           "Alt+C: command 2274 (Alt+C) menu 建立(&C) (Alt+C)",
                           "Ctrl+0: command 2114 (Ctrl+0) command 2114 (Ctrl+0)",
                           "Ctrl+0 (keypad): command 2114 (Ctrl+0) command 2114 (Ctrl+0)",
                           "Shift+8 = *: table 2253 table 2322",
                       }))
        << Lines(clashes);
}

} // namespace

} // namespace key_bindings_test
