#include "platform/files/Volumes.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Real mountinfo lines, with the kernel's octal escapes for space, tab, newline and
// backslash in paths, optional fields of varying number, and two junk lines.
const char kMountInfo[] =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "35 22 0:31 / /proc rw,nosuid,nodev,noexec,relatime shared:13 - proc proc rw\n"
    "61 22 8:17 / /media/user/My\\040Photos rw,nosuid,nodev,relatime shared:30 master:2 - vfat /dev/sdb1 "
    "rw,uid=1000\n"
    "62 22 11:0 / /media/user/DISC\\011ONE ro,relatime - iso9660 /dev/sr0 ro\n"
    "63 22 8:18 /sub/dir /mnt/odd\\012name\\134back rw - ext4 /dev/sdb2 rw\n"
    "this line is not a mount\n"
    "64 22 8:19 / /mnt/nodash rw shared:5 ext4 /dev/sdb3 rw\n"
    "65 22 0:50 / /mnt/share rw,relatime - cifs //server/share\\040name rw\n"
    "66 61 8:33 / /media/user/My\\040Photos/inner rw - ext4 /dev/sdc1 rw\n"
    "67 22 0:60 / /media/user/My\\040Photos rw - tmpfs tmpfs rw\n";

}  // namespace

TEST(MountInfo, ParsesFieldsAndUndoesEscapes)
{
    std::vector<files::MountEntry> mounts = files::ParseMountInfo(kMountInfo);
    ASSERT_EQ(mounts.size(), 8u) << "the junk line and the line without a separator are skipped";
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].fsType, "ext4");
    EXPECT_EQ(mounts[0].source, "/dev/sda2");
    EXPECT_EQ(mounts[0].major, 8u);
    EXPECT_EQ(mounts[0].minor, 2u);

    EXPECT_EQ(mounts[2].id, 61);
    EXPECT_EQ(mounts[2].parentId, 22);
    EXPECT_EQ(mounts[2].mountPoint, "/media/user/My Photos");
    EXPECT_EQ(mounts[2].fsType, "vfat") << "two optional fields before the separator";
    EXPECT_EQ(mounts[2].superOptions, "rw,uid=1000");
    EXPECT_EQ(mounts[3].mountPoint, "/media/user/DISC\tONE");
    EXPECT_EQ(mounts[4].root, "/sub/dir");
    EXPECT_EQ(mounts[4].mountPoint, "/mnt/odd\nname\\back");
    EXPECT_EQ(mounts[5].source, "//server/share name");
}

TEST(MountInfo, EscapesAreOnlyThreeOctalDigits)
{
    EXPECT_EQ(files::UnescapeMountField("a\\040b"), "a b");
    EXPECT_EQ(files::UnescapeMountField("a\\08b"), "a\\08b");
    EXPECT_EQ(files::UnescapeMountField("end\\04"), "end\\04");
    EXPECT_EQ(files::UnescapeMountField("\\134\\134"), "\\\\");
}

TEST(MountInfo, FindsTheMountThatHoldsAPath)
{
    std::vector<files::MountEntry> mounts = files::ParseMountInfo(kMountInfo);
    const struct {
        const char* path;
        int id;
    } cases[] = {
        {"/home/user/a.jpg", 22},
        {"/media/user/My Photos/a.jpg", 67},  // the later mount on the same point covers the first
        {"/media/user/My Photos", 67},
        {"/media/user/My Photos/inner/x", 66},
        {"/media/user/My Photosx/a.jpg", 22},  // a longer name is not under the mount point
        {"/proc/self", 35},
    };
    for (const auto& c : cases) {
        const files::MountEntry* m = files::FindMountFor(mounts, c.path);
        ASSERT_NE(m, nullptr) << c.path;
        EXPECT_EQ(m->id, c.id) << c.path;
    }
    EXPECT_EQ(files::FindMountFor({}, "/a"), nullptr);
}

TEST(Volumes, SerialNumberFromUuid)
{
    EXPECT_EQ(files::SerialFromUuid("1A2B-3C4D"), 0x1A2B3C4Du);
    EXPECT_EQ(files::SerialFromUuid("1a2b-3c4d"), 0x1A2B3C4Du);
    EXPECT_EQ(files::SerialFromUuid(""), 0u);
    EXPECT_EQ(files::SerialFromUuid("01D2E3F4A5B6C7D8"), 0xA5B6C7D8u);
    DWORD a = files::SerialFromUuid("0f4c2a8e-7d61-4c59-9a0e-3d0b8e2b1f11");
    EXPECT_EQ(a, files::SerialFromUuid("0f4c2a8e-7d61-4c59-9a0e-3d0b8e2b1f11"));
    EXPECT_NE(a, files::SerialFromUuid("0f4c2a8e-7d61-4c59-9a0e-3d0b8e2b1f12"));
    EXPECT_EQ(files::DecodeDeviceLinkName("My\\x20Disk\\x2f2"), "My Disk/2");
    EXPECT_EQ(files::DecodeDeviceLinkName("odd\\xZZ"), "odd\\xZZ");
}

TEST(Volumes, VolumeOfARealFolder)
{
    testsupport::TempDir dir;
    files::VolumeInfo info;
    ASSERT_EQ(files::GetVolumeInfo(dir.path(), &info), ERROR_SUCCESS);
    EXPECT_FALSE(info.root.empty());
    EXPECT_EQ(dir.path().compare(0, info.root.size(), info.root), 0) << info.root;
    EXPECT_EQ(files::GetVolumeInfo(dir.file("missing"), &info), ERROR_FILE_NOT_FOUND);

    std::uint64_t available = 0, total = 0;
    ASSERT_EQ(files::GetDiskSpace(dir.path(), &available, &total), ERROR_SUCCESS);
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
}

TEST(Volumes, RemovableAndOpticalFromSysfs)
{
    // A copy of the sysfs shape: /sys/dev/block/M:m links to the device folder; a
    // partition's folder lies inside its disk's folder. udev's records lie in data/b<M:m>.
    testsupport::TempDir sys;
    testsupport::TempDir udev;
    const struct {
        const char* device;
        const char* link;
        const char* removable;  // of the disk
        const char* type;       // device/type of the disk, when given
        bool partition;
        const char* udevRecord; // udev's record of the partition or disk, when given
        bool expectRemovable;
        bool expectOptical;
    } cases[] = {
        {"devices/usb/block/sdb/sdb1", "8:17", "1", nullptr, true, nullptr, true, false},
        {"devices/ata/block/sda/sda2", "8:2", "0", nullptr, true, nullptr, false, false},
        {"devices/ata/block/sr0", "11:0", "1", "5", false, nullptr, true, true},
        {"devices/usb/block/sdc", "8:32", "1", "5", false, nullptr, true, true},
        // An SD card in a built-in slot: the kernel leaves removable at 0.
        {"devices/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0/mmcblk0p1", "179:1", "0", "SD", true, nullptr, true, false},
        {"devices/mmc_host/mmc1/mmc1:0001/block/mmcblk1", "179:8", "0", nullptr, false, nullptr, true, false},
        // A USB card reader whose slot the kernel calls fixed, but udev knows for an SD slot.
        {"devices/usb/block/sdd/sdd1", "8:49", "0", nullptr, true, "S:disk/by-id/usb-Reader\nE:ID_DRIVE_FLASH_SD=1\n",
         true, false},
        {"devices/usb/block/sde/sde1", "8:65", "0", nullptr, true, "E:ID_DRIVE_FLASH_SD=0\nE:ID_BUS=usb\n", false,
         false},
    };
    ASSERT_EQ(files::CreateFolders(sys.file("dev/block")), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateFolders(udev.file("data")), ERROR_SUCCESS);
    for (const auto& c : cases) {
        std::string device = sys.file(c.device);
        std::string disk = c.partition ? files::ParentPath(device) : device;
        ASSERT_EQ(files::CreateFolders(device), ERROR_SUCCESS);
        if (c.partition) {
            ASSERT_EQ(files::AtomicWriteFile(files::Join(device, "partition"), "1\n"), ERROR_SUCCESS);
        }
        ASSERT_EQ(files::AtomicWriteFile(files::Join(disk, "removable"), std::string(c.removable) + "\n"),
                  ERROR_SUCCESS);
        if (c.type) {
            ASSERT_EQ(files::CreateFolders(files::Join(disk, "device")), ERROR_SUCCESS);
            ASSERT_EQ(files::AtomicWriteFile(files::Join(disk, "device/type"), std::string(c.type) + "\n"),
                      ERROR_SUCCESS);
        }
        if (c.udevRecord) {
            ASSERT_EQ(files::AtomicWriteFile(udev.file(std::string("data/b") + c.link), c.udevRecord), ERROR_SUCCESS);
        }
        std::string link = sys.file(std::string("dev/block/") + c.link);
        ASSERT_EQ(symlink((std::string("../../") + c.device).c_str(), link.c_str()), 0);
    }
    for (const auto& c : cases) {
        unsigned major = 0, minor = 0;
        ASSERT_EQ(sscanf(c.link, "%u:%u", &major, &minor), 2);
        bool removable = true, optical = true;
        files::ReadBlockDeviceFlags(sys.path(), major, minor, &removable, &optical, udev.path());
        EXPECT_EQ(removable, c.expectRemovable) << c.device;
        EXPECT_EQ(optical, c.expectOptical) << c.device;
    }
    bool removable = true, optical = true;
    files::ReadBlockDeviceFlags(sys.path(), 1, 99, &removable, &optical, udev.path());
    EXPECT_FALSE(removable || optical) << "an unknown device is neither";
}

TEST(MountInfo, DamagedTextNeverReadsOutside)
{
    // Cut and altered copies of the fixture: every line parsed has its separator and
    // the fields after it, and nothing reads past the text (the address sanitizer).
    std::string good(kMountInfo);
    unsigned seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        for (int n = 0; n < 3; ++n)
            text[next() % text.size()] = "\\ -0:7\n"[next() % 7];
        text.resize(next() % (text.size() + 1));
        auto heap = std::make_unique<char[]>(text.size());
        if (!text.empty())
            std::memcpy(heap.get(), text.data(), text.size());
        for (const auto& m : files::ParseMountInfo(std::string_view(heap.get(), text.size())))
            EXPECT_FALSE(m.fsType.empty());
    }
}

TEST(MountInfo, TheDrivesAUserSeesLeaveTheSystemsOwnFileSystemsOut)
{
    testsupport::TempDir dir;
    const std::string text = std::string(kMountInfo) + "70 22 0:70 / " + dir.path() + " rw - ext4 /dev/sdd1 rw\n" +
                             "71 22 0:71 / /run/user/0 rw - tmpfs tmpfs rw\n" +
                             "72 22 0:72 / /snap/core/1 ro - squashfs /dev/loop0 ro\n" +
                             "73 22 8:40 / /etc/hosts rw - ext4 /dev/sda2 rw\n" + "74 22 0:73 / " + dir.path() +
                             "/net rw - nfs4 server:/export rw\n";
    ASSERT_EQ(mkdir(dir.file("net").c_str(), 0755), 0);
    std::vector<std::string> visible;
    for (const files::MountEntry& mount : files::ParseMountInfo(text))
        if (files::IsUserVisibleMount(mount))
            visible.push_back(mount.mountPoint);
    EXPECT_EQ(visible, (std::vector<std::string>{"/", dir.path(), dir.file("net")}))
        << "not /proc, memory or package file systems, mounts on missing folders or on files";
    EXPECT_TRUE(files::IsNetworkFileSystem("nfs4"));
    EXPECT_TRUE(files::IsNetworkFileSystem("cifs"));
    EXPECT_FALSE(files::IsNetworkFileSystem("ext4"));
}

namespace {

// What blkid's low-level probe reports for one value of the file ("" for none).
std::string BlkidValue(const std::string& path, const char* name)
{
    testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"blkid", "-p", "-o", "value", "-s", name, path});
    std::string value = answer.output;
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

}  // namespace

TEST(ProbeVolume, AnIsoImageTellsWhatBlkidReadsWithoutBeingMounted)
{
    testsupport::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("tree").c_str(), 0755), 0);
    ASSERT_EQ(files::AtomicWriteFile(dir.file("tree/photo.jpg"), "not really"), ERROR_SUCCESS);
    const std::string iso = dir.file("disc.iso");
    testsupport::ToolAnswer made = testsupport::RunToolAnswer(
        {"xorriso", "-as", "mkisofs", "-V", "HOLIDAY_2004", "-o", iso, dir.file("tree")});
    ASSERT_EQ(made.status, 0) << made.output;

    files::VolumeInfo info;
    ASSERT_EQ(files::ProbeVolume(iso, &info), ERROR_SUCCESS);
    EXPECT_EQ(info.fsType, "iso9660");
    EXPECT_EQ(info.label, "HOLIDAY_2004");
    EXPECT_EQ(info.label, BlkidValue(iso, "LABEL"));
    EXPECT_EQ(info.uuid, BlkidValue(iso, "UUID")) << "an ISO 9660 volume's creation time";
    ASSERT_FALSE(info.uuid.empty());
    EXPECT_EQ(info.serial, files::SerialFromUuid(info.uuid));
    EXPECT_EQ(info.device, iso);
    EXPECT_TRUE(info.root.empty());

    // A file that holds no file system, and a path that is not there.
    EXPECT_EQ(files::ProbeVolume(dir.file("tree/photo.jpg"), &info), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(files::ProbeVolume(dir.file("gone.iso"), &info), ERROR_FILE_NOT_FOUND);
}

TEST(Volumes, VendorAndModelOnlyForBlockDevices)
{
    // A character device, a file and nothing at all have no disk behind them.
    for (const char* path : {"", "/dev/null", "/etc/hostname", "/no/such/device"})
        EXPECT_EQ(files::DeviceVendorModel(path), "") << path;
}
