#include "printlayout/composer/TemplateFolders.h"

#include "platform/files/Paths.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/engine/OwnFolders.h"

#include <filesystem>
#include <system_error>

std::string InstalledTemplateFolder()
{
    std::string folder;
    ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "TemplateDir", 260, &folder);
    return folder;
}

ListedTemplateFolders TemplateFoldersToList()
{
    ListedTemplateFolders listed;
    if (const std::string installed = InstalledTemplateFolder(); !installed.empty()) {
        listed.roots.push_back(installed);
        listed.names.emplace_back();
    }
    std::error_code error;
    if (const std::string own = engine::OwnTemplateFolder(); std::filesystem::is_directory(own, error)) {
        listed.roots.push_back(own);
        listed.names.push_back(ComposerString(IDS_TC_OWN_TEMPLATES));
    }
    return listed;
}

bool CanAddFilesTo(const std::string& folder)
{
    std::string probe;
    if (folder.empty() || files::MakeTempFile(folder, ".QOR", &probe) != ERROR_SUCCESS)
        return false;
    std::error_code error;
    std::filesystem::remove(probe, error);
    return true;
}

std::string TemplateFolderForNew()
{
    const std::string installed = InstalledTemplateFolder();
    if (installed.empty())
        return std::string(); // not installed: nothing to stand beside
    if (CanAddFilesTo(installed))
        return installed;
    const std::string own = engine::OwnTemplateFolder();
    return engine::MakeOwnFolder(own) ? own : std::string();
}
