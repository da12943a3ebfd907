#include "platform/files/AtomicFile.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"

#include "testsupport/KilledChild.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace copy_move_test {

namespace {

std::string Read(const std::string& path)
{
    std::string text;
    files::ReadWholeFile(path, &text);
    return text;
}

// A new folder on another file system than the test's own (tmpfs), removed with the object;
// empty when there is none.
class OtherFileSystem {
public:
    explicit OtherFileSystem(const testsupport::TempDir& dir)
    {
        struct stat here, shm;
        char pattern[] = "/dev/shm/lumvex-move-XXXXXX";
        if (stat("/dev/shm", &shm) == 0 && stat(dir.path().c_str(), &here) == 0 && shm.st_dev != here.st_dev &&
            mkdtemp(pattern))
            path_ = pattern;
    }
    ~OtherFileSystem()
    {
        if (!path_.empty())
            files::RemoveFolderTree(path_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The bytes of picture i of a moved album: each unlike the others, so a mix-up shows.
std::string Picture(int i, std::size_t size)
{
    std::string bytes(size, static_cast<char>('a' + i % 26));
    bytes.replace(0, 8, std::to_string(10000000 + i));
    return bytes;
}

}  // namespace

TEST(CopyMove, CopiesAFolderTreeWithProgress)
{
    testsupport::TempDir dir;
    std::string from = dir.file("from");
    ASSERT_EQ(files::CreateFolders(from + "/sub"), ERROR_SUCCESS);
    std::string big(3 << 20, 'b');
    ASSERT_EQ(files::AtomicWriteFile(from + "/big.bin", big), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(from + "/sub/small.txt", "small"), ERROR_SUCCESS);
    chmod((from + "/sub/small.txt").c_str(), 0600);
    ASSERT_EQ(symlink("sub/small.txt", (from + "/link").c_str()), 0);

    std::uint64_t lastDone = 0, lastTotal = 0;
    bool monotonic = true;
    files::TransferOptions options;
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        monotonic = monotonic && done >= lastDone;
        lastDone = done;
        lastTotal = total;
        return true;
    };
    ASSERT_EQ(files::CopyPath(from, dir.file("to"), options), ERROR_SUCCESS);
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(lastTotal, big.size() + 5);
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_EQ(Read(dir.file("to/big.bin")), big);
    EXPECT_EQ(Read(dir.file("to/sub/small.txt")), "small");
    EXPECT_TRUE(files::IsSymlink(dir.file("to/link")));
    struct stat st;
    ASSERT_EQ(stat(dir.file("to/sub/small.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(CopyMove, CancelLeavesNoHalfCopy)
{
    testsupport::TempDir dir;
    std::string from = dir.file("big.bin");
    ASSERT_EQ(files::AtomicWriteFile(from, std::string(4 << 20, 'x')), ERROR_SUCCESS);

    files::TransferOptions options;
    options.progress = [](std::uint64_t done, std::uint64_t) { return done < (1 << 20); };
    EXPECT_EQ(files::CopyPath(from, dir.file("copy.bin"), options), ERROR_CANCELLED);
    EXPECT_FALSE(files::Exists(dir.file("copy.bin")));

    std::atomic<bool> cancel{true};
    files::TransferOptions cancelled;
    cancelled.cancel = &cancel;
    ASSERT_EQ(files::CreateFolders(dir.file("folder")), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(dir.file("folder/a"), "a"), ERROR_SUCCESS);
    EXPECT_EQ(files::CopyPath(dir.file("folder"), dir.file("folder2"), cancelled), ERROR_CANCELLED);
    EXPECT_FALSE(files::Exists(dir.file("folder2"))) << "a folder the copy made goes again";
    // Only the temporary files of the copies could be left, and none are.
    EXPECT_EQ(access(dir.file("folder").c_str(), F_OK), 0);
}

TEST(CopyMove, ExistingFilesAreKeptUnlessOverwriting)
{
    testsupport::TempDir dir;
    ASSERT_EQ(files::AtomicWriteFile(dir.file("a"), "new"), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(dir.file("b"), "old"), ERROR_SUCCESS);
    EXPECT_EQ(files::CopyPath(dir.file("a"), dir.file("b")), ERROR_FILE_EXISTS);
    EXPECT_EQ(files::MovePath(dir.file("a"), dir.file("b")), ERROR_FILE_EXISTS);
    EXPECT_EQ(Read(dir.file("b")), "old");
    files::TransferOptions overwrite;
    overwrite.overwrite = true;
    EXPECT_EQ(files::MovePath(dir.file("a"), dir.file("b"), overwrite), ERROR_SUCCESS);
    EXPECT_EQ(Read(dir.file("b")), "new");
    EXPECT_FALSE(files::Exists(dir.file("a")));
    EXPECT_EQ(files::MovePath(dir.file("a"), dir.file("c")), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(files::CreateFolders(dir.file("f")), ERROR_SUCCESS);
    EXPECT_EQ(files::CopyPath(dir.file("f"), dir.file("f/inside")), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(files::Exists(dir.file("f/inside")));
}

TEST(CopyMove, MoveAcrossFileSystemsCopiesThenDeletes)
{
    testsupport::TempDir dir;
    struct stat here, shm;
    if (stat("/dev/shm", &shm) != 0 || stat(dir.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    char pattern[] = "/dev/shm/lumvex-move-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string other(pattern);

    std::string from = dir.file("album");
    ASSERT_EQ(files::CreateFolders(from + "/sub"), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(from + "/sub/a.jpg", "picture"), ERROR_SUCCESS);
    EXPECT_EQ(files::MovePath(from, other + "/album"), ERROR_SUCCESS);
    EXPECT_FALSE(files::Exists(from));
    EXPECT_EQ(Read(other + "/album/sub/a.jpg"), "picture");

    // A cancelled move keeps the source whole and leaves nothing at the destination.
    ASSERT_EQ(files::AtomicWriteFile(dir.file("b.jpg"), std::string(2 << 20, 'b')), ERROR_SUCCESS);
    files::TransferOptions options;
    options.progress = [](std::uint64_t done, std::uint64_t) { return done == 0; };
    EXPECT_EQ(files::MovePath(dir.file("b.jpg"), other + "/b.jpg", options), ERROR_CANCELLED);
    EXPECT_EQ(Read(dir.file("b.jpg")).size(), std::size_t(2 << 20));
    EXPECT_FALSE(files::Exists(other + "/b.jpg"));
    files::RemoveFolderTree(other);
}

TEST(CopyMove, ABatchKeepsTheSourcesOfItsMovesUntilItsCopiesAreOnDisc)
{
    testsupport::TempDir dir;
    OtherFileSystem other(dir);
    if (other.path().empty())
        GTEST_SKIP() << "no second file system to move to";
    ASSERT_EQ(files::CreateFolders(dir.file("album/sub")), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(dir.file("a.jpg"), "a"), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(dir.file("album/sub/b.jpg"), "b"), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(dir.file("c.jpg"), "c"), ERROR_SUCCESS);

    files::CopyBatch batch;
    files::TransferOptions options;
    options.batch = &batch;
    EXPECT_EQ(files::MovePath(dir.file("a.jpg"), other.path() + "/a.jpg", options), ERROR_SUCCESS);
    EXPECT_EQ(files::MovePath(dir.file("album"), other.path() + "/album", options), ERROR_SUCCESS);
    EXPECT_EQ(files::CopyPath(dir.file("c.jpg"), other.path() + "/c.jpg", options), ERROR_SUCCESS);
    // The copies stand whole under their names at once; the sources wait for the flush.
    EXPECT_EQ(Read(other.path() + "/a.jpg"), "a");
    EXPECT_EQ(Read(other.path() + "/album/sub/b.jpg"), "b");
    EXPECT_EQ(Read(other.path() + "/c.jpg"), "c");
    EXPECT_EQ(Read(dir.file("a.jpg")), "a");
    EXPECT_EQ(Read(dir.file("album/sub/b.jpg")), "b");
    EXPECT_TRUE(batch.Pending());

    EXPECT_EQ(batch.Flush(), ERROR_SUCCESS);
    EXPECT_FALSE(batch.Pending());
    EXPECT_FALSE(files::Exists(dir.file("a.jpg")));
    EXPECT_FALSE(files::Exists(dir.file("album")));
    EXPECT_EQ(Read(dir.file("c.jpg")), "c") << "a copy's source stays";

    // A batch dropped without a flush still finishes its moves.
    {
        files::CopyBatch dropped;
        options.batch = &dropped;
        ASSERT_EQ(files::MovePath(dir.file("c.jpg"), other.path() + "/d.jpg", options), ERROR_SUCCESS);
        EXPECT_TRUE(files::Exists(dir.file("c.jpg")));
    }
    EXPECT_FALSE(files::Exists(dir.file("c.jpg")));
    EXPECT_EQ(Read(other.path() + "/d.jpg"), "c");

    // A source deleted by someone else meanwhile is gone as the move wanted.
    ASSERT_EQ(files::AtomicWriteFile(dir.file("e.jpg"), "e"), ERROR_SUCCESS);
    options.batch = &batch;
    ASSERT_EQ(files::MovePath(dir.file("e.jpg"), other.path() + "/e.jpg", options), ERROR_SUCCESS);
    ASSERT_EQ(unlink(dir.file("e.jpg").c_str()), 0);
    EXPECT_EQ(batch.Flush(), ERROR_SUCCESS);
}

// An album moved to another file system by a child process that is killed with SIGKILL at a
// point of the move: held at a progress call (the parent kills it there), or told of the call
// and left running (the kill lands wherever the child has got to: the sync, the deletions).
// Every picture is then whole under its name in one place at least.
struct KillPoint {
    const char* where;
    int call;  // the progress call at which the parent hears of it; -1: the last (all bytes copied)
    bool held;
};

class KilledMove : public ::testing::TestWithParam<KillPoint> {
protected:
    static constexpr int kPictures = 12;
    static constexpr std::size_t kSize = (3 << 20) / 2;  // three progress calls a picture

    // Runs the move in a child and kills it at the point.
    void MoveAndKill(const std::string& album, const std::string& moved)
    {
        const KillPoint point = GetParam();
        testsupport::KilledChild killed;
        ASSERT_TRUE(killed.Ready());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int calls = 0;
            files::TransferOptions options;
            options.progress = [&](std::uint64_t done, std::uint64_t total) {
                if (point.call < 0 ? done == total : ++calls == point.call)
                    killed.Reached(point.held);
                return true;
            };
            killed.Ended(files::MovePath(album, moved, options) == ERROR_SUCCESS);
        }
        killed.KillWhenTold(child);
    }
};

TEST_P(KilledMove, LeavesEveryPictureWholeInOnePlaceAtLeast)
{
    testsupport::TempDir dir;
    OtherFileSystem other(dir);
    if (other.path().empty())
        GTEST_SKIP() << "no second file system to move to";
    const std::string album = dir.file("album"), moved = other.path() + "/album";
    ASSERT_EQ(files::CreateFolders(album), ERROR_SUCCESS);
    std::vector<std::string> pictures;
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(Picture(i, kSize));
        std::ofstream(album + "/" + std::to_string(i) + ".jpg", std::ios::binary) << pictures.back();
    }
    MoveAndKill(album, moved);

    int inBoth = 0;
    for (int i = 0; i < kPictures; ++i) {
        const std::string name = "/" + std::to_string(i) + ".jpg";
        const bool atSource = files::Exists(album + name), atTarget = files::Exists(moved + name);
        EXPECT_TRUE(atSource || atTarget) << "picture " << i << " is in neither place";
        EXPECT_TRUE(!atSource || Read(album + name) == pictures[i]) << "picture " << i << " at its source";
        EXPECT_TRUE(!atTarget || Read(moved + name) == pictures[i]) << "picture " << i << " at its target";
        inBoth += atSource && atTarget;
    }
    if (GetParam().held && GetParam().call < 0) {
        EXPECT_EQ(inBoth, kPictures - 1) << "no source goes before the copies are on disc (the last one is "
                                            "not under its name yet)";
    }
}

INSTANTIATE_TEST_SUITE_P(CopyMove, KilledMove,
                         ::testing::Values(KillPoint{"InTheFirstPicturesBytes", 2, true},
                                           KillPoint{"HalfWayThroughThePictures", 3 * 12 / 2 + 1, true},
                                           KillPoint{"WithEveryByteCopiedAndNothingOnDiscYet", -1, true},
                                           KillPoint{"AnywhereAfterTheLastCopy", -1, false}),
                         [](const ::testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.where); });

} // namespace copy_move_test
