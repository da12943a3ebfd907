#include "platform/files/FolderWatcher.h"

#include "platform/files/Paths.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace files {

FolderWatcher::~FolderWatcher()
{
    Stop();
}

LONG FolderWatcher::Start(const std::string& folder, Callback callback)
{
    Stop();
    if (!callback)
        return ERROR_INVALID_PARAMETER;
    int in = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (in < 0)
        return ErrorFromErrno(errno);
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                          IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (inotify_add_watch(in, folder.c_str(), mask) < 0) {
        LONG rc = ErrorFromErrno(errno);
        close(in);
        return rc;
    }
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        LONG rc = ErrorFromErrno(errno);
        close(in);
        return rc;
    }
    inotify_ = in;
    wake_ = wake;
    callback_ = std::move(callback);
    thread_ = std::thread(&FolderWatcher::Run, this);
    return ERROR_SUCCESS;
}

void FolderWatcher::Stop()
{
    if (thread_.joinable()) {
        std::uint64_t one = 1;
        while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (inotify_ >= 0)
        close(inotify_);
    if (wake_ >= 0)
        close(wake_);
    inotify_ = wake_ = -1;
    callback_ = nullptr;
}

void FolderWatcher::Run()
{
    alignas(inotify_event) char buffer[16384];
    bool gone = false;
    while (!gone) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        long n = read(inotify_, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        Dispatch(buffer, n, &gone);
    }
}

void FolderWatcher::Dispatch(const char* buffer, long length, bool* gone)
{
    long offset = 0;
    while (offset + static_cast<long>(sizeof(inotify_event)) <= length) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + offset);
        offset += static_cast<long>(sizeof(inotify_event) + e->len);
        if (offset > length)
            break;
        std::string name = e->len ? std::string(e->name) : std::string();
        if (e->mask & IN_Q_OVERFLOW) {
            callback_(FolderChange::Overflow, {});
        } else if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
            if (!*gone)
                callback_(FolderChange::FolderGone, {});
            *gone = true;
        } else if (e->mask & IN_CREATE) {
            callback_(FolderChange::Added, name);
        } else if (e->mask & IN_DELETE) {
            callback_(FolderChange::Removed, name);
        } else if (e->mask & IN_MOVED_FROM) {
            callback_(FolderChange::RenamedFrom, name);
        } else if (e->mask & IN_MOVED_TO) {
            callback_(FolderChange::RenamedTo, name);
        } else if (e->mask & (IN_CLOSE_WRITE | IN_ATTRIB)) {
            callback_(FolderChange::Modified, name);
        }
    }
}

}  // namespace files
