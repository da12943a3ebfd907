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

} // namespace xmltest
