#pragma once
// A bench's own settings stores and plug-in folder, so that it never touches the user's: a
// temporary folder holding the stores, the call journal and a copy of the plug-in module, and
// the plug-in manager started over it.

#include "core/RegKey.h"
#include "plugins/host/PlugInManager.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace benchtools {

struct PrivatePlugInSetup {
    std::filesystem::path root;

    // Makes "/tmp/<name>.XXXXXX" with the module copied into its plug-in folder as
    // "IDE_QORStd.zpm", and points the settings stores there.
    bool Make(const std::string& name, const std::string& module)
    {
        std::string pattern = "/tmp/" + name + ".XXXXXX";
        if (!mkdtemp(pattern.data()))
            return false;
        root = pattern;
        std::filesystem::create_directories(root / "plugins");
        std::filesystem::create_directories(root / "journal");
        setenv("LUMVEX_USER_SETTINGS", (root / "user-settings.db").c_str(), 1);
        setenv("LUMVEX_MACHINE_SETTINGS", (root / "machine-settings.db").c_str(), 1);
        std::error_code error;
        std::filesystem::copy_file(module, root / "plugins" / "IDE_QORStd.zpm", error);
        return !error;
    }

    ~PrivatePlugInSetup()
    {
        if (!root.empty())
            std::filesystem::remove_all(root);
    }

    // Starts the manager over the plug-in folder and scans the families of the mask; the
    // number of plug-ins found, or -1 when the manager did not start.
    int StartManager(PlugInManager& manager, int mask) const
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", (root / "plugins").c_str());
        manager.SetJournalFolder((root / "journal").string());
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Lumvex";
        if (!manager.Init(host))
            return -1;
        manager.BeginUnattended();
        return manager.ScanFolders(mask);
    }
};

} // namespace benchtools
