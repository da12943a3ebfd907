#pragma once
// A message bus of its own for one test (dbus-daemon with the session configuration), ended with
// the test; it serves as the process's session and system bus while it lives. Address() is empty
// when dbus-daemon did not start.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class PrivateBus {
public:
    PrivateBus()
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        // The bus's socket in the case's own temporary folder, which the run clears, not in /tmp.
        const char* folder = std::getenv("TMPDIR");
        const std::string listen = std::string("--address=unix:dir=") + (folder && *folder ? folder : "/tmp");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", listen.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        FILE* stream = fdopen(out[0], "r");
        char line[512] = {};
        if (stream && std::fgets(line, sizeof line, stream)) {
            address_ = line;
            while (!address_.empty() && address_.back() == '\n')
                address_.pop_back();
        }
        if (stream)
            std::fclose(stream);
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~PrivateBus()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

} // namespace testsupport
