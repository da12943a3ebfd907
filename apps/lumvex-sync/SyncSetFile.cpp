#include "apps/lumvex-sync/SyncSetFile.h"

#include "platform/files/Profile.h"
#include "platform/shell/Shell.h"

#include <filesystem>

namespace {

constexpr char kSection[] = "Settings";
constexpr std::size_t kNameLimit = 200;

std::string Key(const std::string& file, const char* key)
{
    char buffer[4096];
    GetPrivateProfileString(kSection, key, "", buffer, sizeof buffer, file.c_str());
    return buffer;
}

int Number(const std::string& file, const char* key, int fallback)
{
    return static_cast<int>(GetPrivateProfileInt(kSection, key, fallback, file.c_str()));
}

} // namespace

std::string SyncFolder()
{
    return shell::GetSpecialFolder(shell::SpecialFolder::LocalAppData) + "/Qor Systems/Sync";
}

bool IsSetFileName(const std::string& file)
{
    const std::string suffix = ".ini";
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string name = file.substr(0, file.size() - suffix.size());
    return name.size() <= kNameLimit && name.front() != '.' &&
           name.find_first_of(std::string("/\\\"*?<>|:\r\n\0", 12)) == std::string::npos;
}

bool ReadSet(const std::string& file, SyncSet* set)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    set->name = Key(file, "syncname");
    set->source = Key(file, "srcpath");
    set->destination = Key(file, "dstpath");
    set->log = Key(file, "LogFilePath");
    set->conflictResult = Number(file, "ConflictResult", 0);
    set->stopOnErrors = Number(file, "StopOnErrors", 1) != 0;
    set->autoReplace = Number(file, "AutoReplaceOldFiles", 1) != 0;
    set->logDetails = Number(file, "LogFileDetails", 1) != 0;
    if (set->log.empty())
        set->log = SyncFolder() + "/sync.log";
    return true;
}

std::vector<std::string> RsyncCommand(const SyncSet& set)
{
    std::vector<std::string> argv{"rsync", "--recursive", "--links", "--times"};
    if (set.conflictResult != 1)
        argv.push_back("--update");
    if (!set.autoReplace)
        argv.push_back("--ignore-existing");
    if (set.logDetails) {
        argv.push_back("--log-file=" + set.log);
        argv.push_back("--log-file-format=%o %n%L");
    }
    argv.push_back("--");
    argv.push_back(set.source + "/");
    argv.push_back(set.destination + "/");
    return argv;
}
