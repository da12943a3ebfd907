#pragma once
// Shared by the engine's tests: a private folder, an engine instance, and small helpers to make
// tables and read whole files.

#include "platform/xbase/XBase.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The columns of the tables that several writers share in the tests: an automatic id, a name, a
// version and a note.
inline const FIELD4INFO kSharedFields[] = {{"ID", r4double, 8, 0, r4autoIncrement},
                                           {"NAME", r4str, 12, 0, 0},
                                           {"VER", r4int, 4, 0, 0},
                                           {"NOTE", r4memo, 0, 0, 0},
                                           {nullptr, 0, 0, 0, 0}};

class XBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(code4init(&cb), r4success);
        cb.safety = 0;
    }
    void TearDown() override { EXPECT_EQ(code4initUndo(&cb), r4success); }

    std::string Path(const std::string& name) const { return dir.file(name); }

    DATA4* Create(const std::string& name, const FIELD4INFO* fields)
    {
        DATA4* d = d4create(&cb, Path(name).c_str(), fields);
        EXPECT_NE(d, nullptr) << "create " << name << ": " << cb.errorCode;
        return d;
    }

    DATA4* Open(const std::string& name)
    {
        DATA4* d = d4open(&cb, Path(name).c_str());
        EXPECT_NE(d, nullptr) << "open " << name << ": " << cb.errorCode;
        return d;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    testsupport::TempDir dir{"lumvex-xbase"};
    CODE4 cb;
};

// Child processes for tests between processes: one that runs fn and ends without running anything
// of the test's own, whole reads from a pipe, and the exit code of a child (-1 when it was killed).
template <typename Fn> inline pid_t Spawn(Fn fn)
{
    pid_t pid = fork();
    if (pid == 0) {
        int rc = fn();
        _exit(rc);
    }
    return pid;
}

inline bool ReadAll(int fd, void* buffer, std::size_t size)
{
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

inline int ExitCode(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
