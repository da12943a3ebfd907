#include "platform/files/MountWatcher.h"

#include "platform/files/Paths.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace files {

namespace {

constexpr char kMountTable[] = "/proc/self/mountinfo";

// The drives of a table: user-visible mounts of block devices.
std::vector<MountEntry> DrivesOf(std::string_view text)
{
    std::vector<MountEntry> drives;
    for (MountEntry& mount : ParseMountInfo(text))
        if (mount.major != 0 && IsUserVisibleMount(mount))
            drives.push_back(std::move(mount));
    return drives;
}

bool SameMount(const MountEntry& a, const MountEntry& b)
{
    return a.mountPoint == b.mountPoint && a.major == b.major && a.minor == b.minor;
}

bool Holds(const std::vector<MountEntry>& mounts, const MountEntry& mount)
{
    for (const MountEntry& m : mounts)
        if (SameMount(m, mount))
            return true;
    return false;
}

// The whole text of the table, read from the start of the open file.
bool ReadTable(int fd, std::string* text)
{
    text->clear();
    if (lseek(fd, 0, SEEK_SET) < 0)
        return false;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        text->append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

MountWatcher::MountWatcher()
    : flags_([](unsigned major, unsigned minor, bool* removable, bool* optical) {
          ReadBlockDeviceFlags("/sys", major, minor, removable, optical);
      })
{
}

MountWatcher::~MountWatcher()
{
    Stop();
}

void MountWatcher::Update(std::string_view mountInfo, const Callback& callback)
{
    std::vector<MountEntry> now = DrivesOf(mountInfo);
    if (haveLast_ && callback) {
        auto report = [&](const MountEntry& mount, MountEvent media, MountEvent drive) {
            bool removable = false;
            bool optical = false;
            flags_(mount.major, mount.minor, &removable, &optical);
            callback(removable || optical ? media : drive, mount.mountPoint);
        };
        for (const MountEntry& mount : last_)
            if (!Holds(now, mount))
                report(mount, MountEvent::MediaRemoved, MountEvent::DriveRemoved);
        for (const MountEntry& mount : now)
            if (!Holds(last_, mount))
                report(mount, MountEvent::MediaInserted, MountEvent::DriveAdded);
    }
    last_ = std::move(now);
    haveLast_ = true;
}

LONG MountWatcher::Start(Callback callback)
{
    Stop();
    if (!callback)
        return ERROR_INVALID_PARAMETER;
    const int table = open(kMountTable, O_RDONLY | O_CLOEXEC);
    if (table < 0)
        return ErrorFromErrno(errno);
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        const LONG rc = ErrorFromErrno(errno);
        close(table);
        return rc;
    }
    std::string text;
    ReadTable(table, &text);
    haveLast_ = false;
    Update(text, nullptr);
    table_ = table;
    wake_ = wake;
    callback_ = std::move(callback);
    thread_ = std::thread(&MountWatcher::Run, this);
    return ERROR_SUCCESS;
}

void MountWatcher::Stop()
{
    if (thread_.joinable()) {
        std::uint64_t one = 1;
        while (write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (table_ >= 0)
        close(table_);
    if (wake_ >= 0)
        close(wake_);
    table_ = wake_ = -1;
    callback_ = nullptr;
}

void MountWatcher::Run()
{
    for (;;) {
        // The kernel marks the table with POLLPRI (and POLLERR) whenever a mount comes or goes.
        pollfd fds[2] = {{table_, POLLPRI, 0}, {wake_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        std::string text;
        if ((fds[0].revents & (POLLPRI | POLLERR)) && ReadTable(table_, &text))
            Update(text, callback_);
    }
}

}  // namespace files
