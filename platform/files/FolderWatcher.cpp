#include "platform/files/FolderWatcher.h"

#include "platform/files/Paths.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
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
    callback_ = std::move(callback);
    return watch_.Start(in, POLLIN, [this](int fd, short) { return ReadEvents(fd); });
}

void FolderWatcher::Stop()
{
    watch_.Stop();
    callback_ = nullptr;
}

bool FolderWatcher::ReadEvents(int inotify)
{
    alignas(inotify_event) char buffer[16384];
    const long n = read(inotify, buffer, sizeof buffer);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    bool gone = false;
    Dispatch(buffer, n, &gone);
    return !gone;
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
