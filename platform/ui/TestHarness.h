#pragma once
// For tests of windows: the application on the offscreen platform (made once per test
// executable and destroyed after the last test), running the event loop until a condition
// holds, and grabbing a window into an image. Include it only from tests (it uses GoogleTest).
//
// Threads: the thread that runs the tests (it becomes the user-interface thread).

#include "platform/ui/Application.h"
#include "platform/ui/LanguageCheck.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace uitest {

class ApplicationEnvironment : public ::testing::Environment {
public:
    explicit ApplicationEnvironment(Application* app) : app_(app) {}
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    Application* app_;
};

// On a real screen every dialog and message box a case meets is read as it shows, as a user
// reads it: a text left in another language than the program's fails the case (LanguageCheck.h).
class ForeignTextWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                for (const std::string& fault : CheckLanguage(dialog))
                    ADD_FAILURE() << dialog->metaObject()->className() << " \"" << dialog->windowTitle().toStdString()
                                  << "\" shown on screen: " << fault;
        return false;
    }
};

// The test executable's application, made on first use; on the offscreen platform unless
// LUMVEX_TEST_PLATFORM names another (a test that runs windows on an X server of its own).
inline Application& TestApplication()
{
    static Application* app = nullptr;
    if (!app) {
        const char* platform = std::getenv("LUMVEX_TEST_PLATFORM");
        setenv("QT_QPA_PLATFORM", platform && *platform ? platform : "offscreen", 1);
        static int argc = 1;
        static char name[] = "lumvex-tests";
        static char* argv[] = {name, nullptr};
        app = new Application(argc, argv);
        ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment(app));
        if (platform && *platform) {
            auto* watch = new ForeignTextWatch;
            watch->setParent(app);
            app->installEventFilter(watch);
        }
    }
    return *app;
}

// The test body stands where the program's main loop would be: objects it had deleted
// later (closed windows) go now.
inline void DeleteDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop until condition holds (true) or timeoutMs passes (false). The
// condition is checked after every batch of events and at least every few milliseconds.
inline bool RunUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    TestApplication();
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        DeleteDeferred();
    }
    return true;
}

// Runs the event loop for the events already waiting (posted events, layout, paint).
inline void RunPending()
{
    TestApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    DeleteDeferred();
}

// Runs the event loop until the window system has drawn what the windows were asked to show:
// the events waiting, then a round trip to the window system (on X its answer comes after every
// event it sent before, the exposes, moves and keys of a tool such as xdotool among them), the
// events that brought and the paints they asked for, then a second round trip, which the server
// answers only once it has drawn those paints. On the offscreen platform the trips are nothing.
inline void RunUntilDrawn()
{
    RunPending();
    QGuiApplication::sync();
    RunPending();
    QGuiApplication::sync();
}

// The window as it would be on screen, at one device pixel per pixel.
inline QImage Grab(QWidget* window)
{
    window->ensurePolished();
    if (window->layout())
        window->layout()->activate();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace uitest
