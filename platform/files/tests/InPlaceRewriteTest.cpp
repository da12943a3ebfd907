// Rewrites that keep the file itself: a file with a second name shows the new bytes under both,
// another user's file keeps its owner where this user may write it (and is replaced where they
// may not), a write that fails part way leaves the old bytes, and a writer killed at any step
// leaves the old or the new bytes whole once the folder is looked through again.

#include "platform/files/AtomicFile.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/InPlaceRewrite.h"
#include "platform/files/Paths.h"

#include "testsupport/DroppedCapabilities.h"
#include "testsupport/KilledChild.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace in_place_rewrite_test {

namespace {

std::string Read(const std::string& path)
{
    std::string bytes;
    files::ReadWholeFile(path, &bytes);
    return bytes;
}

// One version of a picture, several pieces of a rewrite long, unlike every other version.
std::string Version(char mark, std::size_t size)
{
    std::string bytes(size, mark);
    bytes.replace(0, 9, std::string("version ") + mark);
    return bytes;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    files::ListFolder(folder, &names);
    std::sort(names.begin(), names.end());
    return names;
}

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

// A picture in the folder with a second name in a folder below it.
struct TwoNames {
    explicit TwoNames(const testsupport::TempDir& dir, const std::string& bytes)
        : picture(dir.file("photo.jpg")), album(dir.file("album")), other(album + "/also.jpg")
    {
        EXPECT_EQ(files::AtomicWriteFile(picture, bytes), ERROR_SUCCESS);
        EXPECT_EQ(files::CreateFolder(album), ERROR_SUCCESS);
        EXPECT_EQ(link(picture.c_str(), other.c_str()), 0);
        inode = StatOf(picture).st_ino;
    }
    // Both names show these bytes, still of one file, and nothing is left beside either.
    void ExpectBothShow(const std::string& bytes, const std::string& folder) const
    {
        EXPECT_TRUE(Read(picture) == bytes) << "the picture's own name";
        EXPECT_TRUE(Read(other) == bytes) << "its second name";
        const struct stat st = StatOf(picture);
        EXPECT_EQ(st.st_ino, inode);
        EXPECT_EQ(st.st_nlink, 2u);
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"album", "photo.jpg"}));
        EXPECT_EQ(Names(album), std::vector<std::string>{"also.jpg"});
    }
    std::string picture, album, other;
    ino_t inode = 0;
};

} // namespace

TEST(InPlaceRewrite, AFileWithASecondNameShowsItsNewBytesUnderBoth)
{
    testsupport::TempDir dir;
    const TwoNames names(dir, Version('a', 300000));
    ASSERT_EQ(chmod(names.picture.c_str(), 0640), 0);

    ASSERT_EQ(files::AtomicWriteFile(names.picture, Version('b', 700000)), ERROR_SUCCESS);
    names.ExpectBothShow(Version('b', 700000), dir.path());
    EXPECT_EQ(StatOf(names.picture).st_mode & 07777, 0640u);

    // Shorter again: nothing of the longer bytes stays at the end.
    files::FileReplacement replacement(names.other);
    ASSERT_EQ(replacement.Create(".jpg"), ERROR_SUCCESS);
    const std::string shorter = Version('c', 1000);
    ASSERT_EQ(write(replacement.Descriptor(), shorter.data(), shorter.size()), static_cast<ssize_t>(shorter.size()));
    files::ReplaceOptions options;
    options.keepBackup = true;
    options.syncFolder = true;
    ASSERT_EQ(replacement.Commit(options), ERROR_SUCCESS);
    names.ExpectBothShow(shorter, dir.path());
}

// A user cannot give a file away, nor replace another user's file in a shared folder with the
// sticky bit: root without those rights (and without the right to write any file) is such a
// user here.
TEST(InPlaceRewrite, AnotherUsersFileKeepsItsOwnerWhereThisUserMayWriteIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    constexpr uid_t kOwner = 4242;
    struct Case {
        const char* where;
        mode_t folderMode;
        uid_t folderOwner;
        mode_t fileMode;
        bool ownerKept; // else the file is replaced by one of this user's
    };
    const Case cases[] = {
        {"this user's folder", 0700, 0, 0666, true},
        {"a shared folder with the sticky bit", 01777, 4343, 0666, true},
        {"a file this user may only read", 0700, 0, 0644, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        testsupport::TempDir dir;
        const std::string folder = dir.file("shared");
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string picture = folder + "/photo.jpg";
        ASSERT_EQ(files::AtomicWriteFile(picture, Version('a', 5000)), ERROR_SUCCESS);
        ASSERT_EQ(chown(picture.c_str(), kOwner, kOwner), 0);
        ASSERT_EQ(chmod(picture.c_str(), c.fileMode), 0);
        ASSERT_EQ(chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        LONG rc = ERROR_GEN_FAILURE;
        {
            testsupport::DroppedCapabilities user({CAP_CHOWN, CAP_FOWNER, CAP_DAC_OVERRIDE});
            if (!user.ok)
                GTEST_SKIP() << "the rights cannot be dropped here";
            rc = files::AtomicWriteFile(picture, Version('b', 9000));
        }
        EXPECT_EQ(rc, ERROR_SUCCESS);
        EXPECT_TRUE(Read(picture) == Version('b', 9000));
        const struct stat st = StatOf(picture);
        EXPECT_EQ(st.st_uid, c.ownerKept ? kOwner : 0u);
        EXPECT_EQ(st.st_mode & 07777, c.fileMode);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"photo.jpg"});
    }
}

// The new bytes outgrow what the file may hold part way through (the process's file size
// limit stands for a disc that fills up meanwhile).
TEST(InPlaceRewrite, AWriteThatFailsPartWayLeavesTheOldBytesUnderBothNames)
{
    testsupport::TempDir dir;
    const std::string old = Version('a', 300000);
    const TwoNames names(dir, old);
    files::FileReplacement replacement(names.picture);
    ASSERT_EQ(replacement.Create(), ERROR_SUCCESS);
    const std::string longer = Version('b', 900000);
    ASSERT_EQ(write(replacement.Descriptor(), longer.data(), longer.size()), static_cast<ssize_t>(longer.size()));

    struct rlimit was {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    void (*signalWas)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = was;
    limit.rlim_cur = 600000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const LONG rc = replacement.Commit();
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, signalWas);

    EXPECT_NE(rc, ERROR_SUCCESS) << "the failure is told";
    names.ExpectBothShow(old, dir.path());
}

// A writer killed with SIGKILL at a step of a rewrite in place: held there (the parent first
// looks through the folder while the writer lives, which must leave its work alone), or told of
// the step and left running. Once the folder is looked through again both names show the old
// or the new bytes whole, and no copy of the old bytes is left.
struct KillStep {
    const char* where;
    files::InPlaceStep step;
    bool held;
    char shows; // 'a' the old bytes, 'b' the new ones, 0 either
};

class KilledInPlaceRewrite : public ::testing::TestWithParam<KillStep> {};

TEST_P(KilledInPlaceRewrite, LeavesTheOldOrTheNewBytesWholeUnderBothNames)
{
    const KillStep& kill = GetParam();
    testsupport::TempDir dir;
    const std::string old = Version('a', 700000), fresh = Version('b', 900000);
    const TwoNames names(dir, old);
    testsupport::KilledChild killed;
    ASSERT_TRUE(killed.Ready());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::SetInPlaceStepHookForTesting([&](files::InPlaceStep step) {
            if (step == kill.step)
                killed.Reached(kill.held);
        });
        killed.Ended(files::AtomicWriteFile(names.picture, fresh) == ERROR_SUCCESS);
    }
    ASSERT_TRUE(killed.WaitUntilTold());
    if (kill.held) {
        const std::string meanwhile = Read(names.picture);
        files::RestoreInterruptedRewrites(dir.path());
        EXPECT_TRUE(Read(names.picture) == meanwhile) << "a live writer's file is left alone";
    }
    killed.Kill(child);

    files::RestoreInterruptedRewrites(dir.path());
    const std::string shown = Read(names.picture);
    EXPECT_TRUE(shown == old || shown == fresh) << "neither whole: " << shown.size() << " bytes";
    if (kill.shows)
        EXPECT_TRUE(shown == (kill.shows == 'a' ? old : fresh)) << "not the version expected";
    EXPECT_TRUE(Read(names.other) == shown);
    EXPECT_EQ(StatOf(names.picture).st_nlink, 2u);
    EXPECT_EQ(StatOf(names.picture).st_ino, names.inode);
    const std::vector<std::string> left = Names(dir.path());
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const std::string& name) {
        return files::IsInPlaceBackupName(name);
    })) << "the old bytes' copy is gone";
}

INSTANTIATE_TEST_SUITE_P(
    InPlaceRewrite, KilledInPlaceRewrite,
    ::testing::Values(KillStep{"WithTheOldBytesKept", files::InPlaceStep::kOldBytesKept, true, 'a'},
                      KillStep{"HalfWayThroughTheNewBytes", files::InPlaceStep::kNewBytesHalfWay, true, 'a'},
                      KillStep{"WithTheNewBytesOnDiscAndTheCopyStillThere", files::InPlaceStep::kNewBytesOnDisc,
                               true, 'a'},
                      KillStep{"WithTheCopyGone", files::InPlaceStep::kOldBytesGone, true, 'b'},
                      KillStep{"AnywhereFromTheCopyOn", files::InPlaceStep::kOldBytesKept, false, 0}),
    [](const ::testing::TestParamInfo<KillStep>& info) { return std::string(info.param.where); });

// A writer killed at its end, a restore killed half way in its turn, then a rewrite through the
// file's other name, in the other folder, killed half way too: each step starts from the old
// bytes whole, so that looking through both folders shows them again. The user's next rewrite
// then stands, and no later look through the folders undoes it.
TEST(InPlaceRewrite, RewritesAndRestoresKilledInTurnThroughEitherNameLoseNothing)
{
    testsupport::TempDir dir;
    const std::string old = Version('a', 700000);
    const TwoNames names(dir, old);
    const auto killAt = [&](files::InPlaceStep at, const std::function<void()>& work) {
        testsupport::KilledChild killed;
        ASSERT_TRUE(killed.Ready());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            files::SetInPlaceStepHookForTesting([&](files::InPlaceStep step) {
                if (step == at)
                    killed.Reached(true);
            });
            work();
            killed.Ended(false);
        }
        killed.KillWhenTold(child);
    };
    const auto lookThroughBoth = [&] {
        files::RestoreInterruptedRewrites(dir.path());
        files::RestoreInterruptedRewrites(names.album);
    };
    const auto noCopyLeft = [&] {
        for (const std::string& folder : {dir.path(), names.album}) {
            const std::vector<std::string> left = Names(folder);
            EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const std::string& name) {
                return files::IsInPlaceBackupName(name);
            })) << folder;
        }
    };
    // Killed with all its bytes in, so that the restore cut short leaves a mix of two versions.
    killAt(files::InPlaceStep::kNewBytesOnDisc, [&] { files::AtomicWriteFile(names.picture, Version('b', 900000)); });
    killAt(files::InPlaceStep::kRestoreHalfWay, [&] { files::RestoreInterruptedRewrites(dir.path()); });
    killAt(files::InPlaceStep::kNewBytesHalfWay, [&] { files::AtomicWriteFile(names.other, Version('c', 800000)); });
    lookThroughBoth();
    EXPECT_TRUE(Read(names.picture) == old) << "the old bytes whole";
    noCopyLeft();

    ASSERT_EQ(files::AtomicWriteFile(names.other, Version('d', 500000)), ERROR_SUCCESS);
    lookThroughBoth();
    EXPECT_TRUE(Read(names.picture) == Version('d', 500000));
    EXPECT_TRUE(Read(names.other) == Version('d', 500000));
    EXPECT_EQ(StatOf(names.picture).st_ino, names.inode);
    noCopyLeft();
}

} // namespace in_place_rewrite_test
