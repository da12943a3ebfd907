// Tessaline31, the stand-alone print-layout host: runs the print-layout program on the project
// named on the command line and ends when it returns, or runs one registration switch.

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "printlayout/host/LayoutProgram.h"

#include <QWidget> // Application.h keeps a QPointer<QWidget>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The host's own texts are Spanish (its string table) and English (its fixed warnings);
    // Qt's buttons follow the string table.
    Application framework(argc, argv, "es");
    Application::setApplicationName("Tessaline");
    std::vector<std::string> args(argv + 1, argv + argc);
    tessaline::HostEnvironment environment;
    environment.warn = [](const std::string& text) {
        MessageBox(nullptr, text.c_str(), "Tessaline", MB_OK | MB_ICONWARNING);
    };
    return tessaline::RunTessalineHost(args, environment);
}
