#pragma once
// A child process killed with SIGKILL at a point of its work, to show what a crash there leaves
// behind. The child tells the parent through a pipe when it reaches the point: held, it then waits
// there for ever (the kill lands at the point); not held, it goes on (the kill lands wherever it
// has got to). The parent kills it once told.

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class KilledChild {
public:
    KilledChild() { ok_ = pipe(told_) == 0 && pipe(never_) == 0; }
    ~KilledChild()
    {
        for (int fd : {told_[0], told_[1], never_[0], never_[1]})
            if (fd >= 0)
                close(fd);
    }
    KilledChild(const KilledChild&) = delete;
    KilledChild& operator=(const KilledChild&) = delete;

    bool Ready() const { return ok_; }

    // In the child, at the point.
    void Reached(bool held)
    {
        char c = held ? 'h' : 't';
        (void)!write(told_[1], &c, 1);
        if (held)
            (void)!read(never_[0], &c, 1);
    }
    // In the child, when its work ended before any kill: says whether it was done.
    [[noreturn]] void Ended(bool done)
    {
        char c = done ? 'd' : 'f';
        (void)!write(told_[1], &c, 1);
        _exit(0);
    }
    // In the parent: waits to hear that the child reached its point, kills it and reaps it.
    void KillWhenTold(pid_t child)
    {
        WaitUntilTold();
        Kill(child);
    }
    // The same in two steps, for a parent that looks at the child's work while it is held.
    // Answers whether the child reached its point (rather than ending before it).
    bool WaitUntilTold()
    {
        char c = 0;
        EXPECT_EQ(read(told_[0], &c, 1), 1);
        EXPECT_TRUE(c == 'h' || c == 't') << "the child ended before its kill point: " << c;
        return c == 'h' || c == 't';
    }
    void Kill(pid_t child)
    {
        kill(child, SIGKILL);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
    }

private:
    int told_[2] = {-1, -1};
    int never_[2] = {-1, -1};
    bool ok_ = false;
};

}  // namespace testsupport
