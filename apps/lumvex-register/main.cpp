// lumvex-register
//
// The settings an installation of the suite gives, for the installation (or build tree) this
// program belongs to: where the print-layout product keeps its templates and its paper types,
// and the App Paths of the programs the suite finds through them (the main program, the photo
// editor, the synchronisation program). They go into the machine hive, which is the user's
// stand-in where the system has none and this program cannot make it, and which the stand-in
// completes where another user made it (platform/settings). The install step runs it, and
// scripts/run for the build tree.
//
// A value is written when it is missing or still holds what an earlier registration wrote (so
// a moved installation is followed); a value the user changed since is kept and named on
// stderr. What each registration wrote is remembered under kWrittenKey. Exit status: 0 when
// every value is in place or kept, 1 when the store could not take one.

#include "platform/modules/Module.h"
#include "platform/settings/Registry.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char kWrittenKey[] = "SOFTWARE\\Qor Systems\\Lumvex\\70\\Registered";
constexpr char kTessalineKey[] = "SOFTWARE\\Qor Systems\\Tessaline\\31";
constexpr char kAppPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

struct Setting {
    std::string key;
    std::string name; // "" is the key's default value
    std::string data;
};

std::vector<Setting> SuiteSettings(const std::string& programs, const std::string& data)
{
    std::vector<Setting> settings = {
        {kTessalineKey, "TemplateDir", data + "/Templates"},
        // The paper-type catalogue's name is appended to this value as it stands.
        {kTessalineKey, "PageDir", data + "/Pages/"},
    };
    const struct {
        const char* key;
        const char* program;
    } programsByKey[] = {
        {"Lumvex.exe", "Lumvex7"},
        {"QORPhotoEditor3.exe", "QORPhotoEditor3"},
        {"sync.exe", "lumvex-sync"},
    };
    for (const auto& p : programsByKey) {
        settings.push_back({std::string(kAppPathsKey) + p.key, "", programs + "/" + p.program});
        settings.push_back({std::string(kAppPathsKey) + p.key, "Path", programs});
    }
    return settings;
}

// The text of a REG_SZ value; false when the key or value is missing or of another type.
bool ReadText(const std::string& key, const std::string& name, std::string* text)
{
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD size = 0;
    bool found = RegQueryValueEx(handle, name.c_str(), &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ;
    std::string bytes(size, '\0');
    found = found &&
            RegQueryValueEx(handle, name.c_str(), &type, reinterpret_cast<BYTE*>(bytes.data()), &size) == ERROR_SUCCESS;
    RegCloseKey(handle);
    if (found)
        *text = bytes.c_str();
    return found;
}

LONG WriteText(const std::string& key, const std::string& name, const std::string& text)
{
    HKEY handle = nullptr;
    LONG status = RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WRITE, &handle);
    if (status != ERROR_SUCCESS)
        return status;
    status = RegSetValueEx(handle, name.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1));
    RegCloseKey(handle);
    return status;
}

// Where the value is remembered among what registrations wrote.
std::string WrittenName(const Setting& setting)
{
    return setting.key + "\\" + setting.name;
}

// False when the store could not take the value.
bool Register(const Setting& setting)
{
    std::string present;
    std::string written;
    const bool exists = ReadText(setting.key, setting.name, &present);
    const bool remembered = ReadText(kWrittenKey, WrittenName(setting), &written);
    if (exists && present == setting.data)
        return WriteText(kWrittenKey, WrittenName(setting), setting.data) == ERROR_SUCCESS;
    if (exists && (!remembered || present != written)) {
        std::fprintf(stderr, "lumvex-register: kept %s\\%s = \"%s\" (set by the user)\n", setting.key.c_str(),
                     setting.name.empty() ? "(default)" : setting.name.c_str(), present.c_str());
        return true;
    }
    return WriteText(setting.key, setting.name, setting.data) == ERROR_SUCCESS &&
           WriteText(kWrittenKey, WrittenName(setting), setting.data) == ERROR_SUCCESS;
}

} // namespace

int main()
{
    const std::string programs = modules::ProgramFolder();
    const std::string data = modules::DataFolder();
    if (programs.empty()) {
        std::fprintf(stderr, "lumvex-register: the program's own folder is unknown\n");
        return 1;
    }
    // Where no program has made the machine's file yet, the install step makes it.
    RegAllowMachineHiveCreation(true);
    bool complete = true;
    for (const Setting& setting : SuiteSettings(programs, data))
        complete = Register(setting) && complete;
    if (!complete)
        std::fprintf(stderr, "lumvex-register: the machine settings cannot be written; the suite's programs will "
                             "not find their templates, paper types and each other through them\n");
    return complete ? 0 : 1;
}
