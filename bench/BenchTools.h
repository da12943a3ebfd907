#pragma once
// What the benchmarks share: running a reference tool as a whole process and finding it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace benchtools {

// Runs the program with its arguments and waits, its output (unless it writes to a file it is
// told of) thrown away; false when it could not run or failed. The child's processor time
// (user and system, all its threads) is added to *cpu when given.
inline bool Run(const std::vector<std::string>& arguments, double* cpu = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    if (cpu)
        *cpu += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program named by the environment variable, else the fallback.
inline std::string Tool(const char* variable, const char* fallback)
{
    const char* v = std::getenv(variable);
    return v && *v ? v : fallback;
}

} // namespace benchtools
