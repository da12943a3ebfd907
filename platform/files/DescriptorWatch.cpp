#include "platform/files/DescriptorWatch.h"

#include "platform/files/Paths.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace files {

DescriptorWatch::~DescriptorWatch()
{
    Stop();
}

LONG DescriptorWatch::Start(int fd, short events, Handler handler)
{
    Stop();
    if (fd < 0 || !handler) {
        if (fd >= 0)
            close(fd);
        return ERROR_INVALID_PARAMETER;
    }
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        const LONG rc = ErrorFromErrno(errno);
        close(fd);
        return rc;
    }
    fd_ = fd;
    wake_ = wake;
    events_ = events;
    handler_ = std::move(handler);
    thread_ = std::thread(&DescriptorWatch::Run, this);
    return ERROR_SUCCESS;
}

void DescriptorWatch::Stop()
{
    if (thread_.joinable()) {
        std::uint64_t one = 1;
        while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (fd_ >= 0)
        close(fd_);
    if (wake_ >= 0)
        close(wake_);
    fd_ = wake_ = -1;
    handler_ = nullptr;
}

void DescriptorWatch::Run()
{
    for (;;) {
        pollfd fds[2] = {{fd_, events_, 0}, {wake_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents || !handler_(fd_, fds[0].revents))
            return;
    }
}

}  // namespace files
