// lumvex-sync <token> <set name>.ini
//
// Runs one synchronisation set: reads the set file from the user's Sync folder and copies the
// source folder's contents into the destination folder with rsync, as the set's options say,
// writing what happened to the set's log file. The token tells a scheduled run from one the
// user started; both run the same way. Exit status: 0 done, 2 for a bad command line or set,
// else rsync's status.
//
// The set file is named without its folder and must be a plain name, so a command line cannot
// reach a file outside the Sync folder.

#include "platform/files/Profile.h"
#include "platform/shell/Shell.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr char kSection[] = "Settings";
constexpr const char* kTokens[] = {"schrun ", "runini "};
constexpr std::size_t kNameLimit = 200;
constexpr int kBadRequest = 2;

struct SyncSet {
    std::string name;
    std::string source;
    std::string destination;
    std::string log;
    int conflictResult = 0;
    bool stopOnErrors = true;
    bool autoReplace = true;
    bool logDetails = true;
};

std::string SyncFolder()
{
    return shell::GetSpecialFolder(shell::SpecialFolder::LocalAppData) + "/Qor Systems/Sync";
}

bool IsToken(const std::string& word)
{
    for (const char* token : kTokens) {
        const std::string full = token;
        if (word == full || word == full.substr(0, full.size() - 1))
            return true;
    }
    return false;
}

// "<name>.ini" with a plain name.
bool IsSetFileName(const std::string& file)
{
    const std::string suffix = ".ini";
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string name = file.substr(0, file.size() - suffix.size());
    return name.size() <= kNameLimit && name.front() != '.' &&
           name.find_first_of(std::string("/\\\"*?<>|:\r\n\0", 12)) == std::string::npos;
}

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

void Log(const SyncSet& set, const std::string& line)
{
    FILE* log = std::fopen(set.log.c_str(), "a");
    if (!log)
        return;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(log, "%s [%s] %s\n", stamp, set.name.c_str(), line.c_str());
    std::fclose(log);
}

// The rsync command of a set. A destination file newer than its source is kept unless the set
// says always replace (a run has nobody to ask, so "ask" keeps it too); without automatic
// replacement no existing destination file is touched.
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

int Run(const std::vector<std::string>& argv)
{
    pid_t pid = 0;
    if (shell::StartProcess(argv, &pid) != 0)
        return 127;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !IsToken(argv[1]) || !IsSetFileName(argv[2])) {
        std::fprintf(stderr, "usage: lumvex-sync <token> <set name>.ini\n");
        return kBadRequest;
    }
    SyncSet set;
    const std::string file = SyncFolder() + "/" + argv[2];
    if (!ReadSet(file, &set)) {
        std::fprintf(stderr, "lumvex-sync: no set file %s\n", file.c_str());
        return kBadRequest;
    }
    // Both folders must be absolute: rsync reads "host:path" as a remote place.
    std::error_code error;
    if (set.source.empty() || set.source.front() != '/' || set.destination.empty() ||
        set.destination.front() != '/' || !std::filesystem::is_directory(set.source, error)) {
        Log(set, "無法同步化：來源或目的資料夾無效。");
        return kBadRequest;
    }
    std::filesystem::create_directories(set.destination, error);
    Log(set, "開始同步化 " + set.source + " -> " + set.destination);
    const int status = Run(RsyncCommand(set));
    // rsync goes on past files it cannot copy and reports them at the end; a set that stops on
    // errors says so in its log.
    Log(set, status == 0 ? std::string("同步化完成。")
                         : "同步化失敗（rsync " + std::to_string(status) + "）" +
                               (set.stopOnErrors ? "，已停止。" : "。"));
    return status;
}
