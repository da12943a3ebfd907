#include "printlayout/engine/OwnFolders.h"

#include <QStandardPaths>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string OwnDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
           "/Qor Systems/Tessaline";
}

} // namespace

namespace engine {

std::string OwnTemplateFolder()
{
    return OwnDataFolder() + "/Templates";
}

std::string OwnPageFolder()
{
    return OwnDataFolder() + "/Pages/";
}

bool MakeOwnFolder(const std::string& folder)
{
    std::error_code error;
    fs::path missing = fs::path(folder).lexically_normal();
    // The folders made here are the user's alone; those that exist keep their modes.
    std::vector<fs::path> made;
    for (fs::path up = missing; !up.empty() && !fs::exists(up, error); up = up.parent_path()) {
        made.push_back(up);
        if (up == up.parent_path())
            break;
    }
    fs::create_directories(missing, error);
    for (const fs::path& path : made)
        fs::permissions(path, fs::perms::owner_all, error);
    return fs::is_directory(missing, error);
}

} // namespace engine
