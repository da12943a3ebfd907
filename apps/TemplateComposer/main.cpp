// TemplateComposer, the print-layout product's page-template editor: on its own, or editing one
// page handed over by the print-layout program.

#include "platform/base/LargeBlock.h"
#include "platform/ui/Application.h"
#include "printlayout/composer/MainFrame.h"
#include "printlayout/composer/TemplateComposerApp.h"

#include <QCoreApplication>
#include <QWidget> // Application.h keeps a QPointer<QWidget>

#include <string>

int main(int argc, char** argv)
{
    // The switches are read from the raw command line, as one text.
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    KeepHeapTop();
    Application framework(argc, argv);
    Application::setApplicationName("TemplateComposer");
    TemplateComposerApp app;
    if (!app.InitInstance(line))
        return app.ExitInstance();
    // The program ends when its frame is gone: Exit, Cancel or the frame's close button.
    framework.SetMainWindow(app.MainFrame());
    QCoreApplication::exec();
    return app.ExitInstance();
}
