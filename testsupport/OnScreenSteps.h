#pragma once
// Driving the program on a real X server as a user does: the mouse and the keys through
// xdotool, menus picked by their texts, and steps that each wait for what the windows show
// before they act. The steps run from a timer, so they go on inside the modal loops of the
// wizards and dialogs that they open. Header only, for the on-screen cases of any library whose
// tests link the window layer.

#include "platform/ui/TestHarness.h"
#include "testsupport/Tools.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace onscreen {

// xdotool's arguments that move the mouse to the point of the screen and wait until it is
// there; none when it is there already, as xdotool then waits 15 s for a move that never comes.
inline std::vector<std::string> MouseTo(const QPoint& global)
{
    const std::string at = testsupport::RunToolAnswer({"xdotool", "getmouselocation"}).output;
    int x = -1, y = -1;
    if (std::sscanf(at.c_str(), "x:%d y:%d", &x, &y) == 2 && x == global.x() && y == global.y())
        return {};
    return {"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())};
}

// The mouse moved to the widget's point and its button clicked, through the X server.
inline bool ClickOn(QWidget* widget, const QPoint& at, int button = 1)
{
    if (!widget)
        return false;
    std::vector<std::string> arguments{"xdotool"};
    for (std::string& argument : MouseTo(widget->mapToGlobal(at)))
        arguments.push_back(std::move(argument));
    arguments.insert(arguments.end(), {"click", std::to_string(button)});
    return testsupport::RunToolAnswer(arguments).status == 0;
}

inline bool ClickOn(QWidget* widget)
{
    return widget && ClickOn(widget, widget->rect().center());
}

// Keys (xdotool's names, "ctrl+a Return") to the window that has the keyboard focus.
inline bool Keys(const char* keys)
{
    std::vector<std::string> arguments{"xdotool", "key", "--delay", "30"};
    for (const QString& key : QString::fromUtf8(keys).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        arguments.push_back(key.toStdString());
    return testsupport::RunToolAnswer(arguments).status == 0;
}

// The X server's keyboard focus to the widget's window (a server without a window manager moves
// it on no click).
inline bool FocusWindow(QWidget* widget)
{
    const std::string id = std::to_string(widget->window()->winId());
    return testsupport::RunToolAnswer({"xdotool", "windowfocus", "--sync", id}).status == 0;
}

// The window is given the focus first.
inline bool PressKeys(QWidget* window, const char* keys)
{
    return FocusWindow(window) && Keys(keys);
}

inline bool Type(const std::string& text)
{
    return testsupport::RunToolAnswer({"xdotool", "type", "--delay", "20", text}).status == 0;
}

// A menu item's text as the user reads it: without its mnemonic, key name and ellipsis.
inline QString ReadText(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    const int mnemonic = text.indexOf(QStringLiteral("(&"));
    if (mnemonic >= 0)
        text = text.left(mnemonic);
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    return text.trimmed();
}

// Steps taken one after the other, each once its condition holds. A step that fails, or a run
// that outlasts its limit, closes the modal windows still open so that the test can end.
class Steps {
public:
    explicit Steps(int limitMilliseconds = 60000) : limit_(limitMilliseconds) {}

    // act answers false when it could not do its part.
    Steps& Then(std::string what, std::function<bool()> ready, std::function<bool()> act = {})
    {
        steps_.push_back({std::move(what), std::move(ready), std::move(act)});
        return *this;
    }
    // The menu bar's menu opened by a click, then each item of the path in turn; the last is
    // clicked once it is enabled. Nothing is picked when needed answers false then.
    Steps& PickMenu(QMenuBar* bar, std::vector<QString> path, std::function<bool()> needed = {})
    {
        auto skip = std::make_shared<bool>(false);
        const QString top = path.front();
        Then(
            "the menu " + top.toStdString(), [] { return true; },
            [bar, top, skip, needed] {
                *skip = needed && !needed();
                if (*skip)
                    return true;
                for (QAction* action : bar->actions())
                    if (ReadText(action->text()) == top)
                        return ClickOn(bar, bar->actionGeometry(action).center());
                return false;
            });
        for (std::size_t i = 1; i < path.size(); ++i) {
            const QString item = path[i];
            const bool last = i + 1 == path.size();
            Then(
                "the item " + item.toStdString(),
                [item, last, skip] { return *skip || ShownItem(item, last) != nullptr; },
                [item, last, skip] {
                    if (*skip)
                        return true;
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    QAction* action = ShownItem(item, last);
                    return menu && action && ClickOn(menu, menu->actionGeometry(action).center());
                });
        }
        return *this;
    }

    // Takes the steps; the step that failed or was still waiting when the run gave up.
    ::testing::AssertionResult Run()
    {
        clock_.start();
        QTimer timer;
        timer.setInterval(40);
        QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
        timer.start();
        uitest::RunUntil([&] { return Finished(); }, limit_ + 10000);
        timer.stop();
        if (next_ == steps_.size() && failure_.empty())
            return ::testing::AssertionSuccess();
        if (failure_.empty())
            failure_ = "waited too long for " + steps_[next_].what;
        return ::testing::AssertionFailure() << failure_;
    }

private:
    struct Step {
        std::string what;
        std::function<bool()> ready;
        std::function<bool()> act;
    };

    bool Finished() const { return next_ == steps_.size() || !failure_.empty(); }

    // The item of the shown popup menu, when it is drawn (and enabled, when it is to be clicked).
    static QAction* ShownItem(const QString& text, bool enabled)
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed())
            return nullptr;
        for (QAction* action : menu->actions())
            if (ReadText(action->text()) == text && (!enabled || action->isEnabled()))
                return action;
        return nullptr;
    }

    void Tick()
    {
        if (busy_ || Finished())
            return;
        if (clock_.elapsed() > limit_) {
            failure_ = "waited too long for " + steps_[next_].what;
            CloseModals();
            return;
        }
        busy_ = true;
        const Step& step = steps_[next_];
        if (step.ready()) {
            ++next_;
            // LUMVEX_STEPS_TRACE=1 tells each step as it is taken, to see where a run spends its time.
            if (std::getenv("LUMVEX_STEPS_TRACE"))
                std::fprintf(stderr, "%6.1f s  %s\n", clock_.elapsed() / 1000.0, step.what.c_str());
            if (step.act && !step.act()) {
                failure_ = "could not take the step " + step.what;
                CloseModals();
            }
        }
        busy_ = false;
    }

    static void CloseModals()
    {
        for (int i = 0; i < 5; ++i) {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            else if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            else
                return;
        }
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::string failure_;
    bool busy_ = false;
    QElapsedTimer clock_;
    int limit_;
};

} // namespace onscreen
