#pragma once
// Takes rights out of the calling thread's effective capabilities while the object lives, so that
// a test that runs as root meets what a user meets (another user's file whose lease is refused,
// that cannot be given away or replaced in a shared folder). ok is false where the thread did not
// have all of them or could not give them up; the rights come back with the object.

#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace testsupport {

class DroppedCapabilities {
public:
    explicit DroppedCapabilities(std::initializer_list<int> rights)
    {
        for (int right : rights)
            bits_ |= std::uint32_t{1} << right;
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        ok = syscall(SYS_capget, &header_, data_) == 0 && (data_[0].effective & bits_) == bits_;
        if (ok) {
            data_[0].effective &= ~bits_;
            ok = syscall(SYS_capset, &header_, data_) == 0;
        }
    }
    ~DroppedCapabilities()
    {
        if (!ok)
            return;
        data_[0].effective |= bits_;
        syscall(SYS_capset, &header_, data_);
    }
    DroppedCapabilities(const DroppedCapabilities&) = delete;
    DroppedCapabilities& operator=(const DroppedCapabilities&) = delete;

    bool ok = false;

private:
    std::uint32_t bits_ = 0; // rights below 32 only
    __user_cap_header_struct header_{};
    __user_cap_data_struct data_[2]{};
};

} // namespace testsupport
