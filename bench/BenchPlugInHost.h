#pragma once
// The benchmarks that run the program's own windows load the standard picture plug-in as the
// program does: from a plug-in folder named in the settings, through the plug-in manager, with
// the settings and the manager's journal kept in a private folder so no user's settings change.

#include "core/RegKey.h"
#include "plugins/host/PlugInManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace benchtools {

// Makes root's plug-in and journal folders, points the settings stores into root and copies
// the standard plug-in (its built module) into the plug-in folder. Before the application.
inline void PreparePlugInRoot(const std::filesystem::path& root, const char* standardModule)
{
    std::filesystem::create_directories(root / "plugins");
    std::filesystem::create_directories(root / "journal");
    setenv("LUMVEX_USER_SETTINGS", (root / "user-settings.db").c_str(), 1);
    setenv("LUMVEX_MACHINE_SETTINGS", (root / "machine-settings.db").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::filesystem::copy_file(standardModule, root / "plugins" / "IDE_QORStd.zpm");
}

// Names root's plug-in folder in the settings and has the manager load the decoders found
// there; false (with a line on the error output) when the standard plug-in did not load.
// After the application.
inline bool LoadStandardPlugIn(PlugInManager& manager, const std::filesystem::path& root)
{
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", (root / "plugins").c_str());
    }
    manager.SetJournalFolder((root / "journal").string());
    PlugInHostRecord host;
    host.companyName = "Qor Systems";
    host.productName = "Lumvex";
    if (!manager.Init(host) || manager.ScanFolders(LVX_FAMILY_DECODER) != 1) {
        std::fprintf(stderr, "the plug-in manager did not load the standard plug-in\n");
        return false;
    }
    return true;
}

} // namespace benchtools
