// LumvexShareMonitor: the photo-sharing server's icon in the notification area (ShareMonitor).

#include "platform/ui/Application.h"
#include "sharing/server/ShareMonitor.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    LoadToolkitTranslation();
    ShareMonitor monitor;
    // A monitor that runs already keeps the icon: a second one ends at once, and so does one
    // that has nowhere to show its icon.
    if (!monitor.Start())
        return 1;
    return application.exec();
}
