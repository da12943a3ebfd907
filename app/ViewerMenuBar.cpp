// The viewer's menu bar: the program's menu bar in the viewer's mode, over the viewer's own
// record of its command plug-ins. The viewer's menu holds items of the first menu key only
// (the e-mail and set-top commands of its File menu), so the bar takes away no item of the
// other keys.

#include "app/Frames.h"

#include "browser/BrowserMenuBar.h"
#include "plugins/extensions/CommandExtensionTable.h"

namespace {

class ViewerPlugInMenuRecord : public IPlugInMenuRecord {
public:
    explicit ViewerPlugInMenuRecord(Viewer& viewer) : viewer_(viewer) {}

    int MenuPosition(int key) override { return key == 0 ? 0 : -1; }
    bool HasCommand(const char* fileName, int commandIndex) override
    {
        CommandExtensionTable* table = viewer_.BuildCommandExtensions();
        return table && table->HasCommand(fileName, commandIndex);
    }
    // The viewer adds no plug-in items of its own to its menus.
    std::vector<std::pair<UINT, std::string>> Items(int) override { return {}; }

private:
    Viewer& viewer_;
};

} // namespace

void Viewer::CreateMenuBar()
{
    auto* bar = new CLumvexMenuBar(*this, this);
    setMenuBar(bar);
    bar->CreateMenuBar(std::make_unique<ViewerPlugInMenuRecord>(*this), CLumvexMenuBar::kViewerMode, {5, 3, 0, 4});
    bar->showOnList = 0;
}
