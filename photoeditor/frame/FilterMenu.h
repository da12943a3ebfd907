#pragma once
// The plug-in filter menus of the editor window: the filters of the installed
// Photoshop-compatible modules, by category (menu 3000) and as the about menu (1072). The
// module list comes from the filter catalogue, which the filter host fills; until it is
// installed none is listed.
//
// Threads: the main thread.

#include "platform/base/Types.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
namespace filters {
class AdobeFilterPlugin;
class AdobePlugInManager;
}

struct PhotoshopFilter {
    std::string category;
    std::string name;
    // False for a Windows module, which is listed but cannot run here.
    bool runnable = true;
};
struct PhotoshopFilterModule {
    std::string path;
    std::vector<PhotoshopFilter> filters;
};

class IPhotoshopFilterCatalogue {
public:
    virtual ~IPhotoshopFilterCatalogue() = default;
    virtual bool HasScanned() const = 0;
    // Looks through the plug-in folders; progress (done, total) may be called on the way.
    virtual void Rescan(const std::function<void(int done, int total)>& progress) = 0;
    virtual std::vector<PhotoshopFilterModule> Modules() const = 0;
    // The module that runs the filters of Modules()[module]; null when there is none.
    virtual filters::AdobeFilterPlugin* PlugIn(int module) { return nullptr; }
    // The window's "AutoScanPSFolder" option for the next scan.
    virtual void SetAutoScanOption(int value) {}
    // The plug-in folders the Options sheet edits; null when the catalogue has none.
    virtual filters::AdobePlugInManager* FolderList() { return nullptr; }
};
// Null puts back the catalogue that lists nothing.
void SetPhotoshopFilterCatalogue(IPhotoshopFilterCatalogue* catalogue);
IPhotoshopFilterCatalogue& PhotoshopFilterCatalogue();

struct FilterMenuEntry {
    int module;
    int filterIndex;
    UINT applyId;
    UINT aboutId;
    bool runnable = true;
};

// Fills the menu that holds the placeholder (3000 or 1072) in place of it; action gives the
// window's one action of a command id. Categories compare byte for byte, so "Blur" and "blur"
// are two sub-menus. With no module the placeholder comes back as the one item, titled
// noFiltersText. A filter that cannot run here is listed with cannotRunText after its name.
std::vector<FilterMenuEntry> BuildFilterMenu(QMenu& menu, UINT placeholder,
                                             const std::vector<PhotoshopFilterModule>& modules,
                                             const std::function<QAction*(UINT id)>& action,
                                             const std::string& noFiltersText, const std::string& cannotRunText = "");
