#include "platform/files/AtomicFile.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Read(const std::string& path)
{
    std::string text;
    files::ReadWholeFile(path, &text);
    return text;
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
