#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

PrivateXServer::PrivateXServer(int width, int height)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        close(pipeFds[0]);
        const std::string fd = std::to_string(pipeFds[1]);
        // -noreset: by default the server starts over when its last client leaves, and a client that
        // connects in that moment (the next case's, or a program a case starts) is turned away.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", nullptr);
        _exit(127);
    }
    close(pipeFds[1]);
    FILE* stream = fdopen(pipeFds[0], "r");
    char line[32] = {};
    if (stream && std::fgets(line, sizeof line, stream) && line[0] >= '0' && line[0] <= '9')
        display_ = ":" + std::string(line, std::strcspn(line, "\n"));
    if (stream)
        std::fclose(stream);
    else
        close(pipeFds[0]);
}

PrivateXServer::~PrivateXServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string SharedXServerDisplay(int width, int height)
{
    // Left to the process's end: the servers are stopped by their destructors at exit.
    static std::map<std::pair<int, int>, std::unique_ptr<PrivateXServer>> servers;
    auto& server = servers[{width, height}];
    if (server && !server->Running())
        server.reset();
    if (!server)
        server = std::make_unique<PrivateXServer>(width, height);
    return server->Display();
}

bool PrivateXServer::Running()
{
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_)
        pid_ = -1; // reaped: its number may be given to another process
    return pid_ > 0 && !display_.empty();
}

bool Installed(const std::string& tool)
{
    // The name travels as an argument, never as part of the shell's text.
    return RunToolAnswer({"sh", "-c", "command -v \"$1\"", "sh", tool}).status == 0;
}

bool PrivateXServer::Available()
{
    return Installed("Xvfb");
}

ToolAnswer RunCaseOnDisplay(const std::string& display, const std::string& filter, const std::string& screenshot,
                            int limitSeconds, const std::vector<std::string>& environment)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return {};
    // timeout answers 124 when it ended the case (137 when the case ignored the first signal).
    constexpr int kEndedByTimeout = 124;
    constexpr int kKilledByTimeout = 137;
    std::vector<std::string> command{"timeout",
                                     "--kill-after=10",
                                     std::to_string(limitSeconds),
                                     "env",
                                     "DISPLAY=" + display,
                                     "LUMVEX_TEST_PLATFORM=xcb",
                                     "LUMVEX_SCREENSHOT=" + screenshot};
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(), {self, "--gtest_also_run_disabled_tests", "--gtest_filter=" + filter});
    ToolAnswer answer = RunToolAnswer(command);
    if (answer.status == kEndedByTimeout || answer.status == kKilledByTimeout) {
        ADD_FAILURE() << "the on-screen case " << filter << " did not end within " << limitSeconds << " s";
        answer.output += "\n[ TIME LIMIT ] " + filter + " was ended after " + std::to_string(limitSeconds) + " s\n";
    }
    return answer;
}

} // namespace testsupport
