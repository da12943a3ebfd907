#pragma once
// The display and the machine's sleep, over D-Bus: keeping the display on (no screen saver, no
// blanking) through the desktop's screen-saver service (org.freedesktop.ScreenSaver Inhibit and
// UnInhibit on the session bus), and hearing that the machine is about to sleep through logind's
// PrepareForSleep signal (org.freedesktop.login1.Manager on the system bus). Where a bus or a
// service is missing nothing is held and no sleep is heard; callers go on without.
//
// Threads: the thread that runs the Qt event loop (the user-interface thread); the sleep
// callback runs there.

#include <QObject>
#include <QString>

#include <functional>

namespace power {

// Holds the display on from Hold until Release or destruction.
class DisplayRequest {
public:
    DisplayRequest() = default;
    DisplayRequest(const DisplayRequest&) = delete;
    DisplayRequest& operator=(const DisplayRequest&) = delete;
    ~DisplayRequest() { Release(); }

    // Asks the screen-saver service once; while held, later calls do nothing. True when held.
    bool Hold(const char* application, const char* reason);
    void Release();
    bool IsHeld() const { return held_; }

private:
    unsigned cookie_ = 0;
    bool held_ = false;
};

// Runs onSleep each time logind announces that the machine is going to sleep.
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    explicit SleepWatcher(std::function<void()> onSleep, QObject* parent = nullptr);
    ~SleepWatcher() override;
    // False when there is no system bus to listen on.
    bool IsWatching() const { return watching_; }

private Q_SLOTS:
    void PrepareForSleep(bool starting);

private:
    std::function<void()> onSleep_;
    bool watching_ = false;
};

}  // namespace power
