#include "plugins/host/testing/TestPlugInManager.h"

#include "core/RegKey.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace plugintest {

std::unique_ptr<PlugInManager> StartPlugInManager(const std::string& plugInFolder, const std::string& journalFolder,
                                                  std::initializer_list<const char*> modules)
{
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, "Software\\Qor Systems");
    DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, "Software\\Qor Systems");
    for (const char* module : modules) {
        const std::filesystem::path from(module);
        std::filesystem::copy_file(from, std::filesystem::path(plugInFolder) / from.filename());
    }
    RegKey key;
    key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
    key.WriteString("PIFolderV2", plugInFolder.c_str());
    auto manager = std::make_unique<PlugInManager>();
    manager->SetJournalFolder(journalFolder);
    PlugInHostRecord host;
    host.companyName = "Qor Systems";
    host.productName = "Lumvex";
    if (!manager->Init(host)) {
        ADD_FAILURE() << "the plug-in manager did not start over " << plugInFolder;
        return nullptr;
    }
    manager->BeginUnattended();
    return manager;
}

IE_PlugIn* FindEncoder(PlugInManager& manager, const std::string& fileName)
{
    Table<IE_PlugIn> encoders;
    manager.GetEncoders(encoders);
    for (std::int32_t i = 0; i < encoders.GetCount(); ++i)
        if (encoders[i]->GetFileName() == fileName)
            return encoders[i];
    return nullptr;
}

}  // namespace plugintest
