// LumvexShareMonitor: the photo-sharing server's icon in the notification area. The icon shows
// the server's state from its named events; its menu stops the server. The main program stops
// the monitor through the monitor's own stop socket.

#include "platform/sync/StopSocket.h"
#include "sharing/server/ShareProgram.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

QIcon StateIcon(int state)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = state == 1   ? QColor(0x30, 0xA0, 0x40)
                          : state == 2 ? QColor(0xA0, 0xA0, 0xA0)
                                       : QColor(0xE0, 0xA0, 0x20);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 24, 24);
    return QIcon(pixmap);
}

QString StateText(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("Lumvex Share: starting");
    case 1:
        return QStringLiteral("Lumvex Share: running");
    case 2:
        return QStringLiteral("Lumvex Share: stopped");
    case 3:
        return QStringLiteral("Lumvex Share: stopping");
    default:
        return QStringLiteral("Lumvex Share");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    QSystemTrayIcon tray;
    QMenu menu;
    QAction* stop = menu.addAction(QStringLiteral("Stop Lumvex Share"));
    QAction* quit = menu.addAction(QStringLiteral("Close"));
    tray.setContextMenu(&menu);
    auto update = [&] {
        const int state = ShareEventState();
        tray.setIcon(StateIcon(state));
        tray.setToolTip(StateText(state));
        stop->setEnabled(state == 1);
    };
    QObject::connect(stop, &QAction::triggered, [&] {
        SendStopRequest(kShareStopName, 5000);
        update();
    });
    QObject::connect(quit, &QAction::triggered, &application, &QApplication::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, update);
    poll.start(1000);
    update();
    tray.show();

    StopListener monitorStop;
    monitorStop.Listen(kMonitorStopName, [&application] {
        QMetaObject::invokeMethod(&application, &QApplication::quit, Qt::QueuedConnection);
        return true;
    });
    return application.exec();
}
