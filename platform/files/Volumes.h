#pragma once
// Mount points and volumes: what the system calls a drive is a mount point. Its root is
// the mount point, its serial number comes from the file-system UUID, its label from
// /dev/disk/by-label, and removable and optical come from sysfs.
//
// Everything here reads the system afresh on each call and keeps no state, so any
// thread may call it.

#include "platform/base/Errors.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// One line of /proc/self/mountinfo, with the octal escapes of paths undone.
struct MountEntry {
    int id = 0;
    int parentId = 0;
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;        // the folder of the file system that is mounted here
    std::string mountPoint;  // where it is mounted
    std::string options;
    std::string fsType;
    std::string source;
    std::string superOptions;
};

// Parses mountinfo text; malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// Turns \040, \011, \012 and \134 (any three octal digits) back into their bytes.
std::string UnescapeMountField(std::string_view field);

// The mounts of this process, ERROR_FILE_NOT_FOUND when /proc is not there.
LONG ReadMountTable(std::vector<MountEntry>* mounts);

// Whether the file-system type is one reached over a network (NFS, SMB, sshfs, ...).
bool IsNetworkFileSystem(std::string_view fsType);

// Whether a user would call the mount a drive: "/" and real or network file systems mounted
// on a folder, never the kernel's pseudo file systems, memory file systems, package images,
// or mounts below the system's own folders (/proc, /sys, /dev, /run but /run/media, /boot,
// /snap, /var/lib).
bool IsUserVisibleMount(const MountEntry& mount);

// The mount that holds the absolute path: the longest mount point that is the path or
// a folder above it; of mounts on the same point the last one (the one on top) wins.
// Null when none does.
const MountEntry* FindMountFor(const std::vector<MountEntry>& mounts, std::string_view path);

// The mount point that holds an absolute path, by its text (the path need not exist);
// "/" when the mounts cannot be read.
std::string GetVolumeRoot(const std::string& absolutePath);

struct VolumeInfo {
    std::string root;    // the mount point
    std::string device;  // the mount source, such as /dev/sdb1
    std::string fsType;
    std::string label;   // "" when the volume has none
    std::string uuid;    // "" when the volume has none
    DWORD serial = 0;    // from the UUID, 0 without one
    bool removable = false;
    bool optical = false;
    bool network = false;
};

// The volume that holds the path (which must exist). Label and UUID come from the links that
// udev keeps; where it keeps none (containers, systems without udev) the device is probed.
LONG GetVolumeInfo(const std::string& path, VolumeInfo* info);

// The file system on a device or in an image file (an ISO image, say), read from its
// superblock through libblkid without mounting it: fsType, label, uuid and serial are filled,
// device is the path, everything else stays empty. ERROR_SUCCESS; an error of opening the path;
// ERROR_NOT_SUPPORTED when no single file system is recognised on it.
LONG ProbeVolume(const std::string& path, VolumeInfo* info);

// The 32-bit serial number stored for a volume: a UUID of the FAT form "ABCD-1234" is
// that number itself, of the NTFS form (16 hex digits) its low half; any other UUID
// gives a stable hash of its text.
DWORD SerialFromUuid(std::string_view uuid);

// Whether the file system holding the path is mounted for writing; false when it is mounted
// read-only or cannot be asked.
bool IsVolumeWritable(const std::string& path);

// The bytes the caller may still write and the size of the file system holding the path.
LONG GetDiskSpace(const std::string& path, std::uint64_t* available, std::uint64_t* total);

// Whether the block device is on a removable disk and whether it is an optical drive, from
// sysfs below sysRoot ("/sys") and udev's records below udevRoot. Memory cards are removable
// however they are reached: in a built-in slot (mmcblk, which the kernel does not mark
// removable) or in a card reader that udev recognises (ID_DRIVE_FLASH_SD and its kin).
void ReadBlockDeviceFlags(const std::string& sysRoot, unsigned major, unsigned minor, bool* removable, bool* optical,
                          const std::string& udevRoot = "/run/udev");

// The vendor and model of the disk that holds a block device (/dev/sdb1), from udev's
// properties of the device or its nearest parent that has them, joined by a blank and with
// udev's escapes undone; "" when udev knows neither.
std::string DeviceVendorModel(const std::string& device);

// Names in /dev/disk/by-label encode unsafe bytes as \xHH; this undoes it.
std::string DecodeDeviceLinkName(std::string_view name);

}  // namespace files
