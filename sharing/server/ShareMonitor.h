#pragma once
// ShareMonitor: the photo-sharing server's icon in the notification area. It shows the state the
// server's named events give (read again every second) and offers to stop the server through the
// server's stop socket. The main program ends the monitor through the monitor's own stop socket,
// which it answers with 1 before it asks the application to quit. The monitor also ends by
// itself when the server it has seen stops, and does not start where no notification area can
// show its icon: with neither it could be neither seen nor ended.
//
// Threads: the user-interface thread; the stop socket's handler only posts the quit.

#include "platform/sync/StopSocket.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

class ShareMonitor : public QObject {
public:
    // trayAvailable: whether the desktop has a notification area (tests answer for it).
    explicit ShareMonitor(std::function<bool()> trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable);
    ~ShareMonitor() override;

    // Shows the icon and listens for the monitor's stop request; false when another monitor
    // listens already or no notification area can show the icon.
    bool Start();
    // Reads the state again and shows it; asks the application to quit once the server it
    // showed running (or starting or stopping) has stopped.
    void Update();
    // The menu's stop item: true when the server accepted.
    bool StopServer();

    QAction* StopAction() const { return stop_; }
    int ShownState() const { return state_; }

private:
    QSystemTrayIcon tray_;
    QMenu menu_;
    QAction* stop_ = nullptr;
    QTimer poll_;
    StopListener listener_;
    std::function<bool()> trayAvailable_;
    int state_ = -1;
    bool sawServer_ = false;
};
