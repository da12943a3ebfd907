#include "testsupport/Reachability.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Frame.h"
#include "platform/ui/LayoutCheck.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QtTest/QTest>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string_view>

namespace reach {

namespace {

constexpr int kMenuDepth = 8; // menus nest a few levels at most; a menu that holds itself stops here

std::string Text(const QString& text)
{
    return text.toStdString();
}

bool CommandOf(const QAction* action, UINT& id)
{
    if (!action || action->isSeparator() || action->menu())
        return false;
    bool ok = false;
    id = action->data().toUInt(&ok);
    return ok && id != 0;
}

// The frame fills some menus as they open, and updates and greys their items then.
void Open(QMenu& menu)
{
    Q_EMIT menu.aboutToShow();
}

void ClashesIn(const QList<QAction*>& actions, const std::string& name, std::vector<std::string>& clashes)
{
    std::map<QChar, std::vector<std::string>> byLetter;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QChar letter = AccessKeyOf(action->text());
        if (!letter.isNull())
            byLetter[letter].push_back(Text(action->text()));
    }
    for (const auto& [letter, texts] : byLetter) {
        if (texts.size() < 2)
            continue;
        std::string clash = name + " ›";
        for (std::size_t i = 0; i < texts.size(); ++i)
            clash += (i ? ", " : " ") + texts[i];
        clashes.push_back(clash + ": &" + Text(QString(letter)));
    }
}

void MenuClashes(QMenu& menu, const std::string& name, int depth, std::vector<std::string>& clashes)
{
    if (depth > kMenuDepth)
        return;
    Open(menu);
    ClashesIn(menu.actions(), name, clashes);
    for (QAction* action : menu.actions())
        if (QMenu* sub = action->menu())
            MenuClashes(*sub, name + " › " + Text(action->text()), depth + 1, clashes);
}

// A place as a user reads it: no mnemonic marks, no key texts after a tab.
std::string PlainPlace(const std::string& where)
{
    constexpr std::string_view kInto = " › ";
    std::string plain;
    bool inKey = false;
    for (std::size_t i = 0; i < where.size(); ++i) {
        if (where.compare(i, kInto.size(), kInto) == 0)
            inKey = false; // a sub-menu's item starts after the mark
        if (where[i] == '\t')
            inKey = true;
        if (inKey)
            continue;
        if (where[i] == '&' && i + 1 < where.size() && where[i + 1] == '&')
            plain += where[i++];
        else if (where[i] != '&')
            plain += where[i];
    }
    return plain;
}

void RunPending()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

std::string FolderListing(const std::string& folder)
{
    std::ostringstream out;
    std::error_code error;
    std::vector<std::string> lines;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code statError;
        const auto size = it->is_regular_file(statError) ? it->file_size(statError) : 0;
        const auto time = std::filesystem::last_write_time(it->path(), statError).time_since_epoch().count();
        lines.push_back(it->path().string() + " " + std::to_string(size) + " " + std::to_string(time));
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        out << "file " << line << "\n";
    return out.str();
}

int Answer(QMessageBox& box)
{
    const std::pair<QMessageBox::StandardButton, int> order[] = {
        {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::No, IDNO},   {QMessageBox::Abort, IDABORT},
        {QMessageBox::Ok, IDOK},         {QMessageBox::Yes, IDYES}, {QMessageBox::Ignore, IDIGNORE},
    };
    for (const auto& [button, answer] : order)
        if (box.button(button))
            return answer;
    return IDCANCEL;
}

} // namespace

// ---- CommandPlaces ----

CommandPlaces::CommandPlaces() = default;
CommandPlaces::~CommandPlaces() = default;

void CommandPlaces::AddMenuResource(CommandFrame& frame, UINT menuId, const std::string& name)
{
    const MenuTable table = FindMenu(frame.Instance(), menuId);
    std::size_t index = 0;
    int popup = 0;
    while (index < table.count) {
        const MenuResource& item = table.items[index++];
        if (!(item.flags & MF_POPUP))
            continue;
        auto menu = std::make_unique<QMenu>();
        frame.FillMenu(menu.get(), table, index);
        AddMenu(*menu, name + " " + std::to_string(popup++) + " " + (item.text ? item.text : ""), &frame);
        built_.push_back(std::move(menu));
        // On past the popup's end, nested popups and all.
        for (int depth = 1; index < table.count && depth > 0; ++index) {
            if (table.items[index].flags & MF_POPUP)
                ++depth;
            else if (table.items[index].flags & MF_END)
                --depth;
        }
    }
}

void CommandPlaces::Add(UINT id, const std::string& where, QAction* action)
{
    places_[id].push_back({where, action});
}

bool CommandPlaces::ReachedAt(UINT id, const std::string& place) const
{
    for (const Place& at : PlacesOf(id)) {
        const std::string plain = PlainPlace(at.where);
        if (plain == place || plain.compare(0, place.size() + 1, place + " ") == 0)
            return true;
    }
    return false;
}

const std::vector<CommandPlaces::Place>& CommandPlaces::PlacesOf(UINT id) const
{
    static const std::vector<Place> none;
    auto it = places_.find(id);
    return it == places_.end() ? none : it->second;
}

QAction* CommandPlaces::ActionOf(UINT id) const
{
    for (const Place& place : PlacesOf(id))
        if (place.action)
            return place.action;
    return nullptr;
}

std::set<UINT> CommandPlaces::Ids() const
{
    std::set<UINT> ids;
    for (const auto& entry : places_)
        ids.insert(entry.first);
    return ids;
}

void CommandPlaces::WalkMenu(QMenu& menu, const std::string& path, int depth, CommandFrame* frame)
{
    if (depth > kMenuDepth)
        return;
    Open(menu);
    if (frame && depth == 0)
        frame->UpdateMenu(&menu);
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            WalkMenu(*sub, path + " › " + Text(action->text()), depth + 1);
            continue;
        }
        UINT id = 0;
        if (action->isVisible() && CommandOf(action, id))
            Add(id, path + " › " + Text(action->text()), action);
    }
}

void CommandPlaces::AddMenuBar(CommandFrame& frame)
{
    auto* bar = qobject_cast<QMenuBar*>(frame.menuWidget());
    if (!bar)
        return;
    for (QAction* title : bar->actions())
        if (QMenu* menu = title->menu())
            WalkMenu(*menu, "menu " + Text(title->text()), 0);
}

void CommandPlaces::AddMenu(QMenu& menu, const std::string& name, CommandFrame* frame)
{
    WalkMenu(menu, "context menu " + name, 0, frame);
}

void CommandPlaces::AddToolBars(CommandFrame& frame)
{
    for (QToolBar* bar : frame.findChildren<QToolBar*>()) {
        const std::string name = "bar " + Text(bar->windowTitle().isEmpty() ? bar->objectName() : bar->windowTitle());
        for (QAction* action : bar->actions()) {
            UINT id = 0;
            if (CommandOf(action, id))
                Add(id, name, action);
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                if (QMenu* menu = button->menu())
                    WalkMenu(*menu, name + " › " + Text(action->text()), 1);
        }
    }
}

void CommandPlaces::AddShortcuts(CommandFrame& frame)
{
    std::set<QAction*> actions;
    for (QAction* action : frame.findChildren<QAction*>())
        actions.insert(action);
    for (QAction* action : frame.actions())
        actions.insert(action);
    for (QAction* action : actions) {
        UINT id = 0;
        if (!CommandOf(action, id))
            continue;
        for (const QKeySequence& key : action->shortcuts())
            Add(id, "key " + Text(key.toString()), action);
    }
}

void CommandPlaces::AddAccelerators(const AcceleratorTable& table, const std::string& name)
{
    for (std::size_t i = 0; i < table.count; ++i)
        Add(table.items[i].id, name + " " + AcceleratorKeyText(table.items[i]));
}

std::string UnreachedCommands(const CommandMap& map, const CommandPlaces& places,
                              const std::vector<Elsewhere>& elsewhere)
{
    auto named = [&elsewhere](UINT id) {
        return std::any_of(elsewhere.begin(), elsewhere.end(),
                           [id](const Elsewhere& e) { return id >= e.first && id <= e.last; });
    };
    std::string unreached;
    UINT runStart = 0, runEnd = 0;
    auto close = [&] {
        if (runStart == 0)
            return;
        unreached += (unreached.empty() ? "" : " ") + std::to_string(runStart);
        if (runEnd != runStart)
            unreached += "-" + std::to_string(runEnd);
        runStart = 0;
    };
    for (UINT id = 1; id <= 0xFFFF; ++id) {
        if (!map.Handles(id) || places.Reaches(id) || named(id)) {
            close();
            continue;
        }
        if (runStart == 0)
            runStart = id;
        runEnd = id;
    }
    close();
    return unreached;
}

std::vector<std::string> MnemonicClashes(QMenuBar& bar)
{
    std::vector<std::string> clashes;
    ClashesIn(bar.actions(), "menu bar", clashes);
    for (QAction* title : bar.actions())
        if (QMenu* menu = title->menu())
            MenuClashes(*menu, Text(title->text()), 0, clashes);
    return clashes;
}

std::vector<std::string> MnemonicClashes(QMenu& menu, const std::string& name)
{
    std::vector<std::string> clashes;
    MenuClashes(menu, name, 0, clashes);
    return clashes;
}

std::vector<std::string> ShortcutClashes(QWidget& window)
{
    std::map<QKeySequence, std::vector<std::string>> owners;
    std::set<const QAction*> counted;
    auto addAction = [&](const QAction* action) {
        if (!counted.insert(action).second || action->shortcutContext() == Qt::WidgetShortcut)
            return;
        for (const QKeySequence& key : action->shortcuts())
            owners[key].push_back("command " + std::to_string(action->data().toUInt()) + " " + Text(action->text()));
    };
    for (const QAction* action : window.findChildren<QAction*>())
        addAction(action);
    for (const QAction* action : window.actions())
        addAction(action);
    for (const QShortcut* shortcut : window.findChildren<QShortcut*>())
        owners[shortcut->key()].push_back("shortcut " + Text(shortcut->objectName()));
    for (QMenuBar* bar : window.findChildren<QMenuBar*>())
        for (const QAction* title : bar->actions())
            if (const QKeySequence mnemonic = QKeySequence::mnemonic(title->text()); !mnemonic.isEmpty())
                owners[mnemonic].push_back("menu " + Text(title->text()));
    std::vector<std::string> clashes;
    for (const auto& [key, names] : owners) {
        if (names.size() < 2)
            continue;
        std::string clash = Text(key.toString()) + ":";
        for (const std::string& name : names)
            clash += " [" + name + "]";
        clashes.push_back(clash);
    }
    return clashes;
}

// ---- EffectWatch ----

EffectWatch::EffectWatch(CommandFrame& frame, std::vector<std::string> folders, std::function<std::string()> state,
                         std::chrono::milliseconds settle)
    : frame_(&frame), folders_(std::move(folders)), state_(std::move(state)), settle_(settle)
{
    qApp->installEventFilter(this);
    SetMessageBoxHook([this](QMessageBox& box) {
        seen_.push_back("message " + Text(box.text()));
        return Answer(box);
    });
}

EffectWatch::~EffectWatch()
{
    SetMessageBoxHook({});
    qApp->removeEventFilter(this);
}

bool EffectWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (auto* menu = qobject_cast<QMenu*>(window); menu && running_) {
        // A menu the command pops up (a drop-down, a list to choose from) runs a loop of its own.
        seen_.push_back("menu " + Text(menu->title()));
        QPointer<QMenu> guard(menu);
        QTimer::singleShot(0, menu, [guard] {
            if (guard)
                guard->close();
        });
        return false;
    }
    if (!window->isWindow() || window == frame_.data() || qobject_cast<QMenu*>(window) ||
        (window->windowFlags() & Qt::WindowType_Mask) == Qt::ToolTip ||
        (window->windowFlags() & Qt::WindowType_Mask) == Qt::Popup)
        return false;
    seen_.push_back("window " + std::string(window->metaObject()->className()) + " " + Text(window->windowTitle()));
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog && dialog->testAttribute(Qt::WA_ShowModal)) {
        // Ended as it shows, past the dialog's own Cancel (which may ask again).
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard] {
            if (guard && guard->isVisible())
                guard->QDialog::done(QDialog::Rejected);
        });
    } else {
        opened_.emplace_back(window);
    }
    return false;
}

std::string EffectWatch::Snapshot() const
{
    if (!frame_)
        return "closed the frame";
    CommandFrame& frame = *frame_;
    std::ostringstream out;
    out << "title " << Text(frame.windowTitle()) << "\n";
    out << "state " << int(frame.windowState()) << " visible " << frame.isVisible() << "\n";
    if (QWidget* bar = frame.menuWidget())
        out << "menu bar " << bar->isVisible() << "\n";
    if (QStatusBar* status = frame.findChild<QStatusBar*>()) {
        out << "status bar " << status->isVisible() << " " << Text(status->currentMessage()) << "\n";
        for (QLabel* label : status->findChildren<QLabel*>())
            out << "status pane " << Text(label->text()) << "\n";
    }
    for (QToolBar* bar : frame.findChildren<QToolBar*>())
        out << "tool bar " << Text(bar->objectName()) << " " << bar->isVisible() << "\n";
    for (QDockWidget* dock : frame.findChildren<QDockWidget*>())
        out << "pane " << Text(dock->objectName()) << " " << dock->isVisible() << dock->isFloating() << "\n";
    std::map<UINT, std::string> commands;
    for (QAction* action : frame.findChildren<QAction*>()) {
        UINT id = 0;
        if (!CommandOf(action, id) || commands.count(id))
            continue;
        CmdUI ui(id);
        frame.RouteUpdate(ui);
        commands[id] = std::to_string(ui.IsEnabled()) + " " + std::to_string(ui.Check().value_or(-1)) + " " +
                       ui.Text().value_or("");
    }
    for (const auto& [id, line] : commands)
        out << "command " << id << " " << line << "\n";
    if (QWidget* focus = QApplication::focusWidget())
        out << "focus " << focus->metaObject()->className() << " " << Text(focus->objectName()) << "\n";
    if (const QMimeData* data = QApplication::clipboard()->mimeData()) {
        out << "clipboard " << Text(data->formats().join(',')) << " " << Text(data->text()) << "\n";
        for (const QUrl& url : data->urls())
            out << "clipboard url " << Text(url.toString()) << "\n";
    }
    for (const std::string& folder : folders_)
        out << FolderListing(folder);
    if (state_)
        out << state_() << "\n";
    return out.str();
}

std::string EffectWatch::Run(const std::function<void()>& act)
{
    seen_.clear();
    const std::string before = Snapshot();
    running_ = true;
    act();
    RunPending();
    QElapsedTimer clock;
    clock.start();
    while (settle_.count() > 0 && seen_.empty() && clock.elapsed() < settle_.count() && Snapshot() == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    running_ = false;
    for (QPointer<QWidget>& window : opened_)
        if (window && window->isVisible())
            window->close();
    opened_.clear();
    RunPending();
    std::string effect;
    for (const std::string& line : seen_)
        effect += (effect.empty() ? "" : "; ") + line;
    const std::string after = Snapshot();
    if (after == before)
        return effect;
    // The first lines that differ say what changed.
    std::istringstream a(before), b(after);
    std::string lineA, lineB;
    int shown = 0;
    std::set<std::string> old;
    while (std::getline(a, lineA))
        old.insert(lineA);
    while (std::getline(b, lineB) && shown < 3)
        if (!old.count(lineB)) {
            effect += (effect.empty() ? "changed " : "; changed ") + lineB;
            ++shown;
        }
    return effect.empty() ? "changed" : effect;
}

std::string EffectWatch::Trigger(QAction& action)
{
    if (!frame_)
        return "closed the frame";
    UINT id = 0;
    if (CommandOf(&action, id)) {
        CmdUI ui(id);
        frame_->RouteUpdate(ui);
        // An action the frame does not own (a palette's button) keeps a state of its own.
        if (!ui.IsEnabled() && (frame_->FindAction(id) == &action || !action.isEnabled()))
            return "disabled";
        action.setEnabled(true);
    }
    return Run([&action] { action.trigger(); });
}

std::string EffectWatch::Press(const QKeySequence& key, QWidget* target)
{
    return Run([this, &key, target] {
        if (!target) {
            // Shortcuts of a window take keys only while it is the active one.
            frame_->activateWindow();
            QElapsedTimer clock;
            clock.start();
            while (frame_ && QApplication::activeWindow() != frame_ && clock.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QWidget* focus = QApplication::focusWidget();
            QTest::keySequence(focus ? focus : frame_.data(), key);
            return;
        }
        for (int i = 0; i < key.count(); ++i) {
            const QKeyCombination combination = key[i];
            const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
            const int code = combination.key();
            QString text;
            if (code >= 0x20 && code < 0x7F && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
                text = (modifiers & Qt::ShiftModifier) ? QString(QChar(code)) : QString(QChar(code)).toLower();
            QPointer<QWidget> guard(target);
            QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
            QApplication::sendEvent(target, &press);
            if (!guard)
                return; // the key closed the window
            QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
            QApplication::sendEvent(target, &release);
        }
    });
}

} // namespace reach
