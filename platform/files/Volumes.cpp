#include "platform/files/Volumes.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include <blkid/blkid.h>
#include <libudev.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace files {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > pos)
            fields.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return fields;
}

bool ParseInt(std::string_view text, unsigned* value)
{
    if (text.empty() || text.size() > 9)
        return false;
    unsigned v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    *value = v;
    return true;
}

bool ParseMountLine(std::string_view line, MountEntry* entry)
{
    std::vector<std::string_view> f = SplitFields(line);
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-")
        ++dash;
    if (f.size() < 6 || dash + 2 >= f.size())
        return false;
    unsigned id, parent, major, minor;
    std::size_t colon = f[2].find(':');
    if (colon == std::string_view::npos || !ParseInt(f[0], &id) || !ParseInt(f[1], &parent) ||
        !ParseInt(f[2].substr(0, colon), &major) || !ParseInt(f[2].substr(colon + 1), &minor))
        return false;
    entry->id = static_cast<int>(id);
    entry->parentId = static_cast<int>(parent);
    entry->major = major;
    entry->minor = minor;
    entry->root = UnescapeMountField(f[3]);
    entry->mountPoint = UnescapeMountField(f[4]);
    entry->options = std::string(f[5]);
    entry->fsType = UnescapeMountField(f[dash + 1]);
    entry->source = UnescapeMountField(f[dash + 2]);
    entry->superOptions = dash + 3 < f.size() ? std::string(f[dash + 3]) : std::string();
    return true;
}

bool IsUnder(std::string_view path, std::string_view folder)
{
    if (folder == "/")
        return !path.empty() && path.front() == '/';
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string ReadSmallFile(const std::string& path)
{
    std::string text;
    if (ReadWholeFile(path, &text, 4096) != ERROR_SUCCESS)
        return {};
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The name in the folder whose link resolves to one of the devices.
std::string FindDeviceLink(const char* folder, const std::vector<dev_t>& devices)
{
    DIR* dir = opendir(folder);
    if (!dir)
        return {};
    std::string found;
    while (dirent* e = readdir(dir)) {
        std::string_view name(e->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st;
        std::string link = Join(folder, e->d_name);
        if (stat(link.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
            continue;
        for (dev_t d : devices) {
            if (st.st_rdev == d) {
                found = DecodeDeviceLinkName(e->d_name);
                break;
            }
        }
        if (!found.empty())
            break;
    }
    closedir(dir);
    return found;
}

} // namespace

bool IsNetworkFileSystem(std::string_view type)
{
    static const char* const kTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs",
                                         "9p",  "ceph", "glusterfs", "fuse.sshfs", "davfs", "fuse.davfs"};
    for (const char* t : kTypes) {
        if (type == t)
            return true;
    }
    return false;
}

bool IsUserVisibleMount(const MountEntry& mount)
{
    // The kernel's own file systems, and those that only hold images of packages or memory.
    static const char* const kHiddenTypes[] = {
        "proc",        "sysfs",           "devtmpfs",    "devpts",     "cgroup",    "cgroup2",   "securityfs", "pstore",
        "debugfs",     "tracefs",         "configfs",    "fusectl",    "mqueue",    "hugetlbfs", "bpf",        "autofs",
        "binfmt_misc", "efivarfs",        "nsfs",        "rpc_pipefs", "selinuxfs", "squashfs",  "ramfs",      "tmpfs",
        "overlay",     "fuse.gvfsd-fuse", "fuse.portal", "nfsd"};
    if (mount.mountPoint == "/")
        return true;
    for (const char* type : kHiddenTypes) {
        if (mount.fsType == type)
            return false;
    }
    static const char* const kSystemFolders[] = {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib"};
    for (const char* folder : kSystemFolders) {
        if (IsUnder(mount.mountPoint, folder) && !IsUnder(mount.mountPoint, "/run/media"))
            return false;
    }
    // A single file mounted over another (as containers do with their name files) is no drive.
    struct stat st;
    return stat(mount.mountPoint.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Whether udev's record of the block device (b<major>:<minor> in its data folder) names a
// flash-card slot: "E:ID_DRIVE_FLASH_SD=1" and its kin, which udev sets for the slots of card
// readers, built in or on USB, whatever the kernel's removable flag says.
bool UdevSaysCardSlot(const std::string& udevRoot, const std::string& devNumbers)
{
    std::string text;
    if (devNumbers.empty() || ReadWholeFile(Join(udevRoot, "data/b" + devNumbers), &text, 64 * 1024) != ERROR_SUCCESS)
        return false;
    static const std::string kPrefix = "E:ID_DRIVE_FLASH_";
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + at, end - at);
        if (line.substr(0, kPrefix.size()) == kPrefix && line.size() > 2 && line.substr(line.size() - 2) == "=1")
            return true;
        at = end + 1;
    }
    return false;
}

// An MMC or SD card on a slot the kernel drives itself (mmcblk<n>), which it never marks removable.
bool IsMemoryCardDisk(const std::string& disk, std::string_view name)
{
    if (name.compare(0, 6, "mmcblk") == 0)
        return true;
    const std::string type = ReadSmallFile(Join(disk, "device/type"));
    return type == "SD" || type == "MMC";
}

} // namespace

void ReadBlockDeviceFlags(const std::string& sysRoot, unsigned major, unsigned minor, bool* removable, bool* optical,
                          const std::string& udevRoot)
{
    *removable = *optical = false;
    const std::string numbers = std::to_string(major) + ":" + std::to_string(minor);
    std::string sys = Join(sysRoot, "dev/block/" + numbers);
    char* real = realpath(sys.c_str(), nullptr);
    if (!real)
        return;
    std::string disk(real);
    free(real);
    // A partition's flags are those of the disk it is on, the folder above it.
    if (Exists(Join(disk, "partition")))
        disk = ParentPath(disk);
    std::string name(FileName(disk));
    // Cards count as removable however they are reached: the kernel's flag, a slot of its own,
    // or a card reader that udev recognises.
    *removable = ReadSmallFile(Join(disk, "removable")) == "1" || IsMemoryCardDisk(disk, name) ||
                 UdevSaysCardSlot(udevRoot, numbers) || UdevSaysCardSlot(udevRoot, ReadSmallFile(Join(disk, "dev")));
    *optical = name.compare(0, 2, "sr") == 0 || ReadSmallFile(Join(disk, "device/type")) == "5";
}

std::string UnescapeMountField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
            int v = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out += static_cast<char>(v & 0xFF);
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text)
{
    std::vector<MountEntry> mounts;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        MountEntry entry;
        if (ParseMountLine(line, &entry))
            mounts.push_back(std::move(entry));
    }
    return mounts;
}

LONG ReadMountTable(std::vector<MountEntry>* mounts)
{
    std::string text;
    LONG rc = ReadWholeFile("/proc/self/mountinfo", &text, std::size_t(64) << 20);
    if (rc != ERROR_SUCCESS)
        return rc;
    *mounts = ParseMountInfo(text);
    return ERROR_SUCCESS;
}

const MountEntry* FindMountFor(const std::vector<MountEntry>& mounts, std::string_view path)
{
    const MountEntry* best = nullptr;
    for (const MountEntry& m : mounts) {
        if (IsUnder(path, m.mountPoint) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    }
    return best;
}

std::string GetVolumeRoot(const std::string& absolutePath)
{
    std::vector<MountEntry> mounts;
    if (ReadMountTable(&mounts) == ERROR_SUCCESS) {
        if (const MountEntry* m = FindMountFor(mounts, absolutePath))
            return m->mountPoint;
    }
    return "/";
}

DWORD SerialFromUuid(std::string_view uuid)
{
    if (uuid.empty())
        return 0;
    if (uuid.size() == 9 && uuid[4] == '-') {
        DWORD v = 0;
        bool ok = true;
        for (std::size_t i = 0; i < 9 && ok; ++i) {
            if (i == 4)
                continue;
            int h = HexDigit(uuid[i]);
            ok = h >= 0;
            v = (v << 4) | static_cast<DWORD>(h < 0 ? 0 : h);
        }
        if (ok)
            return v;
    }
    // NTFS: the serial number is the low half of the 64-bit one, its last 8 digits.
    if (uuid.size() == 16) {
        DWORD v = 0;
        bool ok = true;
        for (std::size_t i = 0; i < 16 && ok; ++i) {
            int h = HexDigit(uuid[i]);
            ok = h >= 0;
            if (i >= 8)
                v = (v << 4) | static_cast<DWORD>(h < 0 ? 0 : h);
        }
        if (ok)
            return v;
    }
    // FNV-1a over the text: the same UUID gives the same number on every machine.
    DWORD h = 2166136261u;
    for (char c : uuid) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

std::string DecodeDeviceLinkName(std::string_view name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            int high = HexDigit(name[i + 2]);
            int low = HexDigit(name[i + 3]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

LONG GetVolumeInfo(const std::string& path, VolumeInfo* info)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return ErrorFromErrno(errno);
    std::string absolute(real);
    free(real);
    std::vector<MountEntry> mounts;
    LONG rc = ReadMountTable(&mounts);
    if (rc != ERROR_SUCCESS)
        return rc;
    const MountEntry* m = FindMountFor(mounts, absolute);
    if (!m)
        return ERROR_PATH_NOT_FOUND;
    *info = VolumeInfo();
    info->root = m->mountPoint;
    info->device = m->source;
    info->fsType = m->fsType;
    info->network = IsNetworkFileSystem(m->fsType);

    // A file system on several devices (btrfs) reports an anonymous number; the
    // source device names the real one.
    std::vector<dev_t> devices{makedev(m->major, m->minor)};
    struct stat st;
    if (!m->source.empty() && m->source.front() == '/' && stat(m->source.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
        devices.insert(devices.begin(), st.st_rdev);
    info->label = FindDeviceLink("/dev/disk/by-label", devices);
    info->uuid = FindDeviceLink("/dev/disk/by-uuid", devices);
    VolumeInfo probed;
    if (info->label.empty() && info->uuid.empty() && !info->device.empty() && info->device.front() == '/' &&
        ProbeVolume(info->device, &probed) == ERROR_SUCCESS) {
        info->label = probed.label;
        info->uuid = probed.uuid;
    }
    info->serial = SerialFromUuid(info->uuid);
    if (major(devices.front()) != 0)
        ReadBlockDeviceFlags("/sys", major(devices.front()), minor(devices.front()), &info->removable, &info->optical);
    return ERROR_SUCCESS;
}

namespace {

// A value of the probe, up to its terminator and never past the length it reports.
std::string ProbeValue(blkid_probe probe, const char* name)
{
    const char* data = nullptr;
    std::size_t length = 0;
    if (blkid_probe_lookup_value(probe, name, &data, &length) != 0 || !data)
        return {};
    std::string_view value(data, length);
    return std::string(value.substr(0, value.find('\0')));
}

} // namespace

LONG ProbeVolume(const std::string& path, VolumeInfo* info)
{
    // Opened here, so that a path that is not there answers as a missing file does.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return ErrorFromErrno(errno);
    blkid_probe probe = blkid_new_probe();
    if (!probe) {
        close(fd);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    LONG rc = ERROR_NOT_SUPPORTED;
    if (blkid_probe_set_device(probe, fd, 0, 0) == 0) {
        blkid_probe_enable_superblocks(probe, 1);
        blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
        // The safe probe answers nothing when two file systems claim the device.
        if (blkid_do_safeprobe(probe) == 0) {
            *info = VolumeInfo();
            info->device = path;
            info->fsType = ProbeValue(probe, "TYPE");
            info->label = ProbeValue(probe, "LABEL");
            info->uuid = ProbeValue(probe, "UUID");
            info->serial = SerialFromUuid(info->uuid);
            rc = ERROR_SUCCESS;
        }
    }
    blkid_free_probe(probe);
    close(fd);
    return rc;
}

bool IsVolumeWritable(const std::string& path)
{
    struct statvfs vfs;
    return statvfs(path.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) == 0;
}

LONG GetDiskSpace(const std::string& path, std::uint64_t* available, std::uint64_t* total)
{
    struct statvfs vfs;
    if (statvfs(path.c_str(), &vfs) != 0)
        return ErrorFromErrno(errno);
    if (available)
        *available = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    if (total)
        *total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    return ERROR_SUCCESS;
}

namespace {

// udev's property values encode unsafe bytes as \xHH, as the link names do; blanks come as
// underscores in the short forms, so the encoded forms are asked first.
std::string UdevProperty(udev_device* device, const char* encoded, const char* plain)
{
    for (udev_device* d = device; d; d = udev_device_get_parent(d)) {
        if (const char* value = udev_device_get_property_value(d, encoded))
            return DecodeDeviceLinkName(value);
        if (const char* value = udev_device_get_property_value(d, plain))
            return value;
    }
    return {};
}

std::string Trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

std::string DeviceVendorModel(const std::string& device)
{
    struct stat info {};
    if (device.empty() || ::stat(device.c_str(), &info) != 0 || !S_ISBLK(info.st_mode))
        return {};
    udev* context = udev_new();
    if (!context)
        return {};
    std::string text;
    if (udev_device* block = udev_device_new_from_devnum(context, 'b', info.st_rdev)) {
        const std::string vendor = Trimmed(UdevProperty(block, "ID_VENDOR_ENC", "ID_VENDOR"));
        const std::string model = Trimmed(UdevProperty(block, "ID_MODEL_ENC", "ID_MODEL"));
        text = vendor.empty() ? model : model.empty() ? vendor : vendor + " " + model;
        udev_device_unref(block);
    }
    udev_unref(context);
    return text;
}

}  // namespace files
