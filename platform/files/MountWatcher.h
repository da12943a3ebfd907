#pragma once
// Media and drives coming and going, as the desktop's shell would tell them: the process's
// mount table (/proc/self/mountinfo, which the kernel marks changed whenever a mount comes or
// goes) is read again on each change and compared with the last one. A mount of a block device
// on a removable or optical disk that appears or leaves is media inserted or removed; one of
// any other block device is a drive added or removed. Only mounts a user would call a drive
// count (IsUserVisibleMount); pseudo and network file systems never do.
//
// Start and Stop are called by the owning thread. The callback runs on the watcher's own
// thread, one change at a time, and must not call Start or Stop; Stop (and the destructor)
// returns only when no callback is running any more. Update may be called by the owning
// thread while the watcher is stopped (tests feed it mount tables of their own).

#include "platform/base/Errors.h"
#include "platform/files/DescriptorWatch.h"
#include "platform/files/Volumes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// The events, numbered as the shell numbers them.
enum class MountEvent : unsigned {
    MediaInserted = 0x20,
    MediaRemoved = 0x40,
    DriveRemoved = 0x80,
    DriveAdded = 0x100,
};

class MountWatcher {
public:
    using Callback = std::function<void(MountEvent event, const std::string& mountPoint)>;
    // Whether the block device is on a removable or optical disk (sysfs by default).
    using DeviceFlags = std::function<void(unsigned major, unsigned minor, bool* removable, bool* optical)>;

    MountWatcher();
    ~MountWatcher();
    MountWatcher(const MountWatcher&) = delete;
    MountWatcher& operator=(const MountWatcher&) = delete;

    void SetDeviceFlags(DeviceFlags flags) { flags_ = std::move(flags); }
    // Starts watching this process's mount table from its present state; a watcher that runs
    // already is stopped first.
    LONG Start(Callback callback);
    void Stop();
    bool IsRunning() const { return watch_.IsRunning(); }

    // Takes the mount table's text as the present state and reports to the callback what
    // changed since the last one (nothing for the first one).
    void Update(std::string_view mountInfo, const Callback& callback);

private:
    // Reports what changed when the kernel marked the table; the watch goes on.
    bool TableChanged(int table, short revents);

    DeviceFlags flags_;
    std::vector<MountEntry> last_;
    bool haveLast_ = false;
    Callback callback_;
    DescriptorWatch watch_;
};

}  // namespace files
