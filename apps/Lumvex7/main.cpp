// Lumvex7, the browser, viewer and organiser: the framework's application and the program's
// application object over it.

#include "app/LumvexApp.h"
#include "apps/Lumvex7/ReelPlayerResource.h"
#include "browser/Browser.h"
#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/ConnectionManager.h"
#include "maintenance/exchange/LegacyConverters.h"
#include "platform/base/LargeBlock.h"
#include "platform/html/ResourceScheme.h"
#include "platform/ui/Application.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

} // namespace

int main(int argc, char** argv)
{
    if (!HasDisplay()) {
        std::fprintf(stderr, "Lumvex7: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n");
        return 1;
    }
    KeepHeapTop();
    RegisterReelPlayerResource();
    // The web engine learns its schemes before the application object exists.
    html::RegisterResourceScheme();
    Application framework(argc, argv);
    Application::setApplicationName("Lumvex");
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    // The catalogue service connects through the business layer; with the factory installed the
    // application creates or opens the user's catalogue at the first window.
    CConnectionManager::Instance().SetConnectionFactory(BusinessConnectionFactory());
    // Catalogues of older versions are converted through the converters installed here.
    RegisterLegacyConverters();
    // The browser shows the file-list controller's list with its tool bar and panes.
    CBrowser::SetHostsFileListController(true);
    CLumvexApp app(std::move(arguments));
    return app.Run();
}
