#include "testsupport/CommandReach.h"

#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Window.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <set>

namespace testsupport {

namespace {

std::string Plain(QString text)
{
    text = text.left(text.indexOf('\t'));
    text.remove('&');
    return text.toStdString();
}

void AddPlace(CommandPlaces& places, QAction* action, const std::string& place)
{
    bool known = false;
    const UINT id = action->data().toUInt(&known);
    if (!known || id == 0)
        return;
    std::vector<std::string>& list = places[id];
    if (std::find(list.begin(), list.end(), place) == list.end())
        list.push_back(place);
}

void AddKeys(CommandPlaces& places, QAction* action)
{
    for (const QKeySequence& key : action->shortcuts())
        AddPlace(places, action, "key " + key.toString(QKeySequence::PortableText).toStdString());
}

// Opens the menu as a user does (its items are made and brought up to date), then reads it.
void ReadMenu(CommandPlaces& places, QMenu* menu, const std::string& path, int depth = 0)
{
    if (!menu || depth > 8)
        return;
    Q_EMIT menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const std::string place = path + " > " + Plain(action->text());
        if (action->menu()) {
            ReadMenu(places, action->menu(), place, depth + 1);
            continue;
        }
        AddPlace(places, action, place);
        AddKeys(places, action);
    }
    Q_EMIT menu->aboutToHide();
}

// The answer that leaves things as they were: Cancel, else No, else the box's only button.
int Refusal(QMessageBox& box)
{
    const QMessageBox::StandardButtons buttons = box.standardButtons();
    if (buttons & QMessageBox::Cancel)
        return IDCANCEL;
    if (buttons & QMessageBox::No)
        return IDNO;
    return IDOK;
}

std::string TitleOf(const QWidget* window)
{
    const QString title = window->windowTitle();
    return (title.isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : title).toStdString();
}

std::set<QWidget*> VisibleWindows()
{
    std::set<QWidget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown.insert(window);
    return shown;
}

} // namespace

CommandPlaces ReachableCommands(CommandFrame& frame, const std::vector<std::pair<std::string, QMenu*>>& contextMenus)
{
    CommandPlaces places;
    if (auto* bar = qobject_cast<QMenuBar*>(frame.menuWidget()))
        for (QAction* title : bar->actions())
            ReadMenu(places, title->menu(), "menu " + Plain(title->text()));
    for (QToolBar* bar : frame.findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            AddPlace(places, action, "bar " + bar->objectName().toStdString());
            AddKeys(places, action);
        }
    }
    // The keys of the accelerator tables work wherever the focus is in the frame.
    for (QAction* action : frame.actions())
        AddKeys(places, action);
    for (const auto& [name, menu] : contextMenus)
        ReadMenu(places, menu, name);
    return places;
}

bool ReachedAt(const CommandPlaces& places, UINT id, const std::string& place)
{
    auto it = places.find(id);
    // "menu File" takes in "menu File > New"; "key Ctrl+S" is not "key Ctrl+Shift+A".
    return it != places.end() && std::any_of(it->second.begin(), it->second.end(), [&](const std::string& where) {
               return where == place || where.compare(0, place.size() + 1, place + " ") == 0;
           });
}

std::vector<std::pair<UINT, UINT>> HandledCommands(const std::vector<const CommandTarget*>& targets)
{
    std::vector<std::pair<UINT, UINT>> ranges;
    for (const CommandTarget* target : targets)
        if (target)
            for (const auto& range : target->Commands().HandledRanges())
                if (std::find(ranges.begin(), ranges.end(), range) == ranges.end())
                    ranges.push_back(range);
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

CommandOutcome TriggerAndWatch(QAction& action, const std::function<std::string()>& fingerprint,
                               std::chrono::milliseconds deadline)
{
    CommandOutcome outcome;
    if (!action.isEnabled())
        return outcome;
    const std::string before = fingerprint ? fingerprint() : std::string();
    const std::set<QWidget*> shownBefore = VisibleWindows();
    std::set<QWidget*> noted;
    auto note = [&](QWidget* window, const std::string& kind) {
        if (noted.insert(window).second)
            outcome.windows.push_back(kind + TitleOf(window));
    };
    SetMessageBoxHook([&](QMessageBox& box) {
        outcome.windows.push_back("message " + box.text().toStdString());
        return Refusal(box);
    });
    SetDialogShownHook([&](HWND dialog) {
        if (QWidget* window = WidgetFromHandle(dialog))
            note(window, "dialog ");
        EndDialog(dialog, IDCANCEL);
    });
    // Dialogs run without the hook (file and colour dialogs, plain QDialogs) are closed from
    // inside their own loops.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            note(popup, "menu ");
            popup->close();
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            note(modal, "dialog ");
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    closer.start();
    action.trigger();
    // Work a command hands to a worker shows when the worker is done: the events are run until
    // something shows or the deadline passes.
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
        if (!outcome.windows.empty() || (fingerprint && fingerprint() != before))
            break;
    } while (clock.elapsed() < deadline.count());
    closer.stop();
    SetMessageBoxHook({});
    SetDialogShownHook({});
    for (QWidget* window : VisibleWindows())
        if (!shownBefore.count(window) && !noted.count(window)) {
            note(window, "window ");
            window->close();
        }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    outcome.changed = fingerprint && fingerprint() != before;
    return outcome;
}

} // namespace testsupport
