#include "platform/files/DescriptorWatch.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

TEST(DescriptorWatch, HandsEachReadinessToTheHandlerUntilItAnswersFalse)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    files::DescriptorWatch watch;
    testsupport::CountedEvent calls;
    ASSERT_EQ(watch.Start(ends[0], POLLIN, [&](int fd, short revents) {
        char byte;
        EXPECT_EQ(fd, ends[0]);
        EXPECT_TRUE(revents & POLLIN);
        EXPECT_EQ(read(fd, &byte, 1), 1);
        const bool more = calls.Count() < 1;
        // Data is waiting as the handler ends the watch: a watch that went on would hand it
        // over at once, before this test could stop it.
        if (!more) {
            EXPECT_EQ(write(ends[1], "c", 1), 1);
        }
        calls.Add();
        return more;
    }), ERROR_SUCCESS);
    ASSERT_EQ(write(ends[1], "a", 1), 1);
    ASSERT_TRUE(calls.WaitFor(1));
    ASSERT_EQ(write(ends[1], "b", 1), 1);
    ASSERT_TRUE(calls.WaitFor(2));
    // The handler ended the watch: more data reaches nobody, and the watch still counts as
    // running until it is stopped.
    EXPECT_EQ(calls.Count(), 2);
    EXPECT_TRUE(watch.IsRunning());
    watch.Stop();
    EXPECT_EQ(calls.Count(), 2);
    EXPECT_FALSE(watch.IsRunning());
    // Stop closed the watched end: writing now finds no reader.
    signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(write(ends[1], "d", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
}

TEST(DescriptorWatch, StopsWhileWaitingAndRefusesNoHandler)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    files::DescriptorWatch watch;
    ASSERT_EQ(watch.Start(ends[0], POLLIN, [](int, short) { return true; }), ERROR_SUCCESS);
    watch.Stop();  // returns although nothing ever arrived
    EXPECT_FALSE(watch.IsRunning());

    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    EXPECT_EQ(watch.Start(ends[0], POLLIN, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(fcntl(ends[0], F_GETFD), -1);  // taken over and closed
    close(ends[1]);
}

}  // namespace
