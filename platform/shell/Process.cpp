#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace shell {

namespace {

// The program file for argv[0], looked up in PATH as a shell would, before any fork.
std::string FindProgram(const std::string& name)
{
    auto runnable = [](const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string::npos)
        return runnable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string_view rest(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
    while (true) {
        std::size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        std::string candidate = files::Join(folder.empty() ? "." : folder, name);
        if (runnable(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

// Runs the program in a grandchild that init adopts, and learns through a close-on-exec
// pipe whether the exec succeeded.
LONG StartDetached(const std::string& program, char* const* argv)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return files::ErrorFromErrno(errno);
    pid_t child = fork();
    if (child < 0) {
        int error = errno;
        close(report[0]);
        close(report[1]);
        return files::ErrorFromErrno(error);
    }
    if (child == 0) {
        close(report[0]);
        pid_t grandchild = fork();
        if (grandchild == 0) {
            setsid();
            execve(program.c_str(), argv, environ);
            int error = errno;
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ERROR_NOT_ENOUGH_MEMORY;
    return n == static_cast<ssize_t>(sizeof error) ? files::ErrorFromErrno(error) : ERROR_SUCCESS;
}

}  // namespace

LONG StartProcess(const std::vector<std::string>& args, pid_t* pid)
{
    if (args.empty() || args[0].empty())
        return ERROR_INVALID_PARAMETER;
    std::string program = FindProgram(args[0]);
    if (program.empty())
        return ERROR_FILE_NOT_FOUND;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!pid)
        return StartDetached(program, argv.data());
    int rc = posix_spawn(pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    return rc == 0 ? ERROR_SUCCESS : files::ErrorFromErrno(rc);
}

bool RunProcessForOutput(const std::vector<std::string>& args, std::string* output)
{
    if (args.empty() || args[0].empty())
        return false;
    const std::string program = FindProgram(args[0]);
    if (program.empty())
        return false;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int rc = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; rc == 0 && (n = read(pipeFds[0], buffer, sizeof(buffer))) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    if (rc != 0)
        return false;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    if (output)
        *output = std::move(text);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

LONG ShellOpen(const std::string& target, std::string_view verb, pid_t* pid)
{
    if (target.empty() || (verb != "open" && verb != "edit" && !verb.empty()))
        return ERROR_INVALID_PARAMETER;
    const char* program = std::getenv("LUMVEX_OPEN_PROGRAM");
    std::string argument = target.front() == '-' ? "./" + target : target;
    return StartProcess({program && *program ? program : "xdg-open", argument}, pid);
}

}  // namespace shell
