// QORPhotoEditor3, the photo editor: one process per user; a later start hands its command line
// to the running process and ends.

#include "acquire/DesktopGrabEntry.h"
#include "photoeditor/PhotoEditorApp.h"
#include "platform/base/LargeBlock.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QWidget> // Application.h keeps a QPointer<QWidget>

#include <filesystem>

int main(int argc, char** argv)
{
    KeepHeapTop();
    // The capture library is linked: its captures start through the entry bound here.
    BindDesktopGrab(&StartDesktopGrab);
    Application framework(argc, argv);
    Application::setApplicationName("QOR Photo Editor");
    // The window list ends the program when its last window closes.
    Application::setQuitOnLastWindowClosed(false);
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    CQORPhotoEditorApp app;
    if (!app.InitInstance(JoinArguments(argc, argv), folder))
        return app.ExitInstance();
    QCoreApplication::exec();
    return app.ExitInstance();
}
