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

#include "apps/lumvex-sync/SyncSetFile.h"
#include "platform/shell/Shell.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr const char* kTokens[] = {"schrun ", "runini "};
constexpr int kBadRequest = 2;

bool IsToken(const std::string& word)
{
    for (const char* token : kTokens) {
        const std::string full = token;
        if (word == full || word == full.substr(0, full.size() - 1))
            return true;
    }
    return false;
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
