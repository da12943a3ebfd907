#include "testsupport/Tools.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

namespace {

// Runs the tool with its input and output files; its exit status, -1 when it could not start
// or did not exit.
int Spawn(const std::vector<std::string>& arguments, const std::string& input, const std::string& output,
          bool errorsToo)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errorsToo)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace

std::string RunTool(const std::vector<std::string>& arguments, const std::string& input, const std::string& output)
{
    EXPECT_EQ(Spawn(arguments, input, output, false), 0) << arguments[0];
    return ReadFile(output);
}

ToolAnswer RunToolAnswer(const std::vector<std::string>& arguments)
{
    TempDir scratch("tool");
    const std::string output = scratch.file("output");
    ToolAnswer answer;
    answer.status = Spawn(arguments, "", output, true);
    answer.output = ReadFile(output);
    return answer;
}

}  // namespace testsupport
