#pragma once
// Runs xmllint --noout over a written document, to check that other readers accept it.

#include "testsupport/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

extern char** environ;

namespace xmltest {

inline bool HaveXmllint()
{
    return access("/usr/bin/xmllint", X_OK) == 0;
}

// True when xmllint reads the text without complaint.
inline bool XmllintAccepts(const std::string& text)
{
    testsupport::TempDir dir("lumvex-xmllint");
    std::string path = dir.file("doc.xml");
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    const char* argv[] = {"xmllint", "--noout", "--nonet", path.c_str(), nullptr};
    // Complaints go nowhere: the result is the exit status.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "xmllint", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What xmllint --xpath prints for the expression over the text (a count(...) gives a number);
// "" when it cannot run or finds nothing.
inline std::string XmllintXPath(const std::string& text, const std::string& expression)
{
    testsupport::TempDir dir("lumvex-xmllint");
    std::string path = dir.file("doc.xml");
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const char* argv[] = {"xmllint", "--nonet", "--xpath", expression.c_str(), path.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "xmllint", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    while (spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0)
        waitpid(pid, &status, 0);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

} // namespace xmltest
