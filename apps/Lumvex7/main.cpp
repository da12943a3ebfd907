// Lumvex7, the browser, viewer and organiser. Until the application object exists the
// program opens its empty main window.

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!HasDisplay()) {
        std::fprintf(stderr, "Lumvex7: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumvex");
    QMainWindow frame;
    frame.setWindowTitle("Lumvex");
    frame.resize(1024, 768);
    frame.show();
    return app.exec();
}
