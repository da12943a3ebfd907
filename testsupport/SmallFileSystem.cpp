#include "testsupport/SmallFileSystem.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace testsupport {

namespace {

std::string Reason(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool WriteText(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// Mounts made from here on are the child's alone. Without root the child takes a user namespace
// in which it is the same user and may mount.
std::string EnterOwnNamespaces()
{
    const uid_t user = geteuid();
    const gid_t group = getegid();
    if (user == 0) {
        if (unshare(CLONE_NEWNS) != 0)
            return Reason("no mount namespace of its own");
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return Reason("no user and mount namespaces for a user without root");
        if (!WriteText("/proc/self/setgroups", "deny") ||
            !WriteText("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1") ||
            !WriteText("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1"))
            return Reason("cannot map the user into the namespace");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Reason("cannot keep the mounts private");
    return {};
}

void WriteAll(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// What the child said, within the deadline; the child is killed when it says nothing in time.
std::string ReadAnswer(int fd, pid_t child)
{
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
            kill(child, SIGKILL);
            return "Fthe case did not end within a minute";
        }
        char block[4096];
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return answer;
        answer.append(block, static_cast<std::size_t>(n));
    }
}

} // namespace

bool SmallFileSystem::Fill()
{
    const int fd = open((path_ + "/.filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::vector<char> block(1 << 16, 'f');
    // Ever smaller pieces, down to a single byte, so that not one byte is left.
    for (std::size_t size = block.size(); size > 0; size /= 2)
        while (write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    const bool full = errno == ENOSPC;
    close(fd);
    return full;
}

bool SmallFileSystem::MakeReadOnly()
{
    return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

SmallFileSystemRun RunOnSmallFileSystem(const std::string& folder, std::size_t bytes,
                                        const std::function<std::string(SmallFileSystem&)>& work)
{
    SmallFileSystemRun run;
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        run.failure = Reason("no pipe to the child");
        return run;
    }
    const pid_t child = fork();
    if (child < 0) {
        run.failure = Reason("no child");
        close(channel[0]);
        close(channel[1]);
        return run;
    }
    if (child == 0) {
        close(channel[0]);
        std::string skipped = EnterOwnNamespaces();
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (skipped.empty() && mount("lumvex-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            skipped = Reason("cannot mount a tmpfs");
        std::string answer;
        if (skipped.empty()) {
            SmallFileSystem fileSystem(folder);
            answer = "F" + work(fileSystem);
        } else {
            answer = "S" + skipped;
        }
        WriteAll(channel[1], answer);
        _exit(0);
    }
    close(channel[1]);
    const std::string answer = ReadAnswer(channel[0], child);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (answer.empty())
        run.failure = "the case ended without an answer (status " + std::to_string(status) + ")";
    else if (answer[0] == 'S')
        run.skipped = answer.substr(1);
    else
        run.failure = answer.substr(1);
    return run;
}

} // namespace testsupport
