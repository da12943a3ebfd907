// The simple command line that serves until the full one exists.

#include "app/LumvexApp.h"

#include "platform/base/Debug.h"
#include "platform/files/Paths.h"

int appparts::SimpleCommandLine::Run(CLumvexApp& app, const std::vector<std::string>& arguments)
{
    std::vector<std::string> pictures;
    std::vector<std::string> folders;
    for (const std::string& argument : arguments) {
        if (argument.empty())
            continue;
        // Switches ("/tray", "/kill") belong to the full command line.
        if (argument[0] == '/' && argument.find('/', 1) == std::string::npos && !files::Exists(argument))
            continue;
        std::string path = files::AbsolutePath(argument);
        files::FileFacts facts;
        bool folder = files::GetFileFacts(path, &facts) == ERROR_SUCCESS && facts.isFolder; // links followed
        (folder ? folders : pictures).push_back(path);
    }
    bool opened = false;
    if (!pictures.empty()) {
        Viewer* viewer = app.OpenViewer(false);
        if (viewer && viewer->Open(pictures, 0)) {
            viewer->Show();
            OutputDebugString("Lumvex: viewer window opened.\n");
            opened = true;
        }
    }
    for (const std::string& folder : folders)
        opened = app.OpenBrowser(folder.c_str()) != nullptr || opened;
    if (pictures.empty() && folders.empty())
        opened = app.OpenBrowser(nullptr) != nullptr;
    return opened ? 1 : 0;
}
