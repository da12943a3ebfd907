#include "platform/files/MountWatcher.h"

#include "platform/files/Paths.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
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
    std::string text;
    ReadTable(table, &text);
    haveLast_ = false;
    Update(text, nullptr);
    callback_ = std::move(callback);
    // The kernel marks the table with POLLPRI (and POLLERR) whenever a mount comes or goes.
    return watch_.Start(table, POLLPRI, [this](int fd, short revents) { return TableChanged(fd, revents); });
}

void MountWatcher::Stop()
{
    watch_.Stop();
    callback_ = nullptr;
}

bool MountWatcher::TableChanged(int table, short revents)
{
    std::string text;
    if ((revents & (POLLPRI | POLLERR)) && ReadTable(table, &text))
        Update(text, callback_);
    return true;
}

}  // namespace files
