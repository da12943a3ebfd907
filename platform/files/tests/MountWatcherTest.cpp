// The mount watcher fed edited mount tables: which changes are media and which are drives,
// what is never reported, and a real watcher that starts and stops quietly.

#include "platform/files/MountWatcher.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Mount points are real folders (a mount point that is no folder is no drive).
testsupport::TempDir& Media()
{
    static testsupport::TempDir media("lumvex-media");
    return media;
}
std::string Point(const std::string& name)
{
    const std::string path = Media().file(name);
    mkdir(path.c_str(), 0700);
    return path;
}
// The mount point's text as the kernel escapes a blank.
std::string Escaped(const std::string& path)
{
    std::string out;
    for (char c : path)
        out += c == ' ' ? std::string("\\040") : std::string(1, c);
    return out;
}

const std::string kRoot = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                          "35 22 0:31 / /proc rw,nosuid - proc proc rw\n";
// 8:16 is a removable stick, 11:0 an optical drive, 8:32 a fixed disk.
const std::string kStickPoint = Point("My Photos");
const std::string kDiscPoint = Point("DISC");
const std::string kDiskPoint = Point("data");
const std::string kStick = "61 22 8:17 / " + Escaped(kStickPoint) + " rw - vfat /dev/sdb1 rw\n";
const std::string kDisc = "62 22 11:0 / " + kDiscPoint + " ro - iso9660 /dev/sr0 ro\n";
const std::string kDisk = "63 22 8:33 / " + kDiskPoint + " rw - ext4 /dev/sdc1 rw\n";
const std::string kPseudo = "70 22 0:60 / " + Point("scratch") + " rw - tmpfs tmpfs rw\n" +
                            "71 22 0:61 / " + Point("share") + " rw - cifs //server/share rw\n" +
                            "72 22 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n";

using Events = std::vector<std::pair<files::MountEvent, std::string>>;

class MountWatcherTest : public ::testing::Test {
protected:
    MountWatcherTest()
    {
        watcher.SetDeviceFlags([](unsigned major, unsigned minor, bool* removable, bool* optical) {
            *removable = major == 8 && minor >= 16 && minor < 32;
            *optical = major == 11;
        });
    }
    Events Feed(const std::string& text)
    {
        Events events;
        watcher.Update(text, [&](files::MountEvent event, const std::string& path) { events.emplace_back(event, path); });
        return events;
    }

    files::MountWatcher watcher;
};

TEST_F(MountWatcherTest, MountsComingAndGoingAreMediaOrDrivesByTheirDisk)
{
    using E = files::MountEvent;
    EXPECT_TRUE(Feed(kRoot + kDisk).empty()) << "the first table is the starting state";
    struct Step {
        const char* name;
        std::string table;
        Events expected;
    };
    const Step steps[] = {
        {"a stick is mounted", kRoot + kDisk + kStick, {{E::MediaInserted, kStickPoint}}},
        {"a disc is mounted", kRoot + kDisk + kStick + kDisc, {{E::MediaInserted, kDiscPoint}}},
        {"the fixed disk leaves", kRoot + kStick + kDisc, {{E::DriveRemoved, kDiskPoint}}},
        {"the disc leaves", kRoot + kStick, {{E::MediaRemoved, kDiscPoint}}},
        {"the fixed disk comes back, the stick leaves",
         kRoot + kDisk,
         {{E::MediaRemoved, kStickPoint}, {E::DriveAdded, kDiskPoint}}},
        {"pseudo, network and package mounts", kRoot + kDisk + kPseudo, {}},
        {"nothing changed", kRoot + kDisk + kPseudo, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(Feed(step.table), step.expected);
    }
}

TEST_F(MountWatcherTest, AnotherDeviceOnTheSameFolderIsALeavingAndAnArrival)
{
    using E = files::MountEvent;
    Feed(kRoot + kDisc);
    const std::string otherDisc = "62 22 11:1 / " + kDiscPoint + " ro - iso9660 /dev/sr1 ro\n";
    EXPECT_EQ(Feed(kRoot + otherDisc),
              (Events{{E::MediaRemoved, kDiscPoint}, {E::MediaInserted, kDiscPoint}}));
}

TEST(MountWatcherLife, StartsOnTheRealTableAndStopsWithoutReporting)
{
    files::MountWatcher watcher;
    int reports = 0;
    EXPECT_EQ(watcher.Start(nullptr), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(watcher.Start([&](files::MountEvent, const std::string&) { ++reports; }), ERROR_SUCCESS);
    EXPECT_TRUE(watcher.IsRunning());
    watcher.Stop();
    EXPECT_FALSE(watcher.IsRunning());
    EXPECT_EQ(reports, 0);
}

}  // namespace
