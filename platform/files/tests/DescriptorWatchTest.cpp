#include "platform/files/DescriptorWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// Waits until the flag is set, giving up after a few seconds.
bool WaitFor(const std::atomic<int>& value, int wanted)
{
    for (int i = 0; i < 500 && value.load() < wanted; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return value.load() >= wanted;
}

TEST(DescriptorWatch, HandsEachReadinessToTheHandlerUntilItAnswersFalse)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    files::DescriptorWatch watch;
    std::atomic<int> calls{0};
    ASSERT_EQ(watch.Start(ends[0], POLLIN, [&](int fd, short revents) {
        char byte;
        EXPECT_EQ(fd, ends[0]);
        EXPECT_TRUE(revents & POLLIN);
        EXPECT_EQ(read(fd, &byte, 1), 1);
        return ++calls < 2;
    }), ERROR_SUCCESS);
    ASSERT_EQ(write(ends[1], "a", 1), 1);
    ASSERT_TRUE(WaitFor(calls, 1));
    ASSERT_EQ(write(ends[1], "b", 1), 1);
    ASSERT_TRUE(WaitFor(calls, 2));
    // The handler ended the watch: more data reaches nobody, and the watch still counts as
    // running until it is stopped.
    ASSERT_EQ(write(ends[1], "c", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls.load(), 2);
    EXPECT_TRUE(watch.IsRunning());
    watch.Stop();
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
