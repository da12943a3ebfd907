#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Read(const std::string& path)
{
    std::string text;
    EXPECT_EQ(files::ReadWholeFile(path, &text), ERROR_SUCCESS) << path;
    return text;
}

int CountEntries(const std::string& folder)
{
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0)) ? 0 : 1;
        closedir(d);
    }
    return n;
}

// Lowers a resource limit for the life of the object.
class ScopedLimit {
public:
    ScopedLimit(int resource, rlim_t soft) : resource_(resource)
    {
        getrlimit(resource_, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        setrlimit(resource_, &lowered);
    }
    ~ScopedLimit() { setrlimit(resource_, &saved_); }

private:
    int resource_;
    rlimit saved_;
};

}  // namespace

TEST(AtomicFile, ReplacesContentAndKeepsPermissions)
{
    testsupport::TempDir dir;
    std::string path = dir.file("settings.ini");
    ASSERT_EQ(files::AtomicWriteFile(path, "old"), ERROR_SUCCESS);
    chmod(path.c_str(), 0640);
    ASSERT_EQ(files::AtomicWriteFile(path, "new content"), ERROR_SUCCESS);
    EXPECT_EQ(Read(path), "new content");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(CountEntries(dir.path()), 1) << "no temporary file is left behind";

    mode_t mask = umask(022);
    std::string fresh = dir.file(std::string(250, 'n'));  // the longest name there is, nearly
    ASSERT_EQ(files::AtomicWriteFile(fresh, "x"), ERROR_SUCCESS);
    umask(mask);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "a new file gets 0666 less the umask";
}

TEST(AtomicFile, StreamingWriterAbortLeavesOriginal)
{
    testsupport::TempDir dir;
    std::string path = dir.file("a.txt");
    ASSERT_EQ(files::AtomicWriteFile(path, "original"), ERROR_SUCCESS);
    {
        files::AtomicFileWriter writer(path);
        ASSERT_EQ(writer.Open(), ERROR_SUCCESS);
        ASSERT_EQ(writer.Write("half", 4), ERROR_SUCCESS);
        EXPECT_EQ(Read(path), "original") << "nothing is visible before Commit";
    }  // destroyed without Commit
    EXPECT_EQ(Read(path), "original");
    EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(AtomicFile, WriteErrorLeavesOriginalUntouched)
{
    testsupport::TempDir dir;
    std::string path = dir.file("big.bin");
    ASSERT_EQ(files::AtomicWriteFile(path, "keep me"), ERROR_SUCCESS);

    // A file-size limit makes write() fail with EFBIG part way, as a full disk would.
    std::string block(64 * 1024, 'x');
    LONG rc;
    {
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ScopedLimit limit(RLIMIT_FSIZE, 100 * 1024);
        rc = files::AtomicWriteFile(path, block + block + block);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(rc, ERROR_DISK_FULL);
    EXPECT_EQ(Read(path), "keep me");
    EXPECT_EQ(CountEntries(dir.path()), 1);

    files::AtomicFileWriter writer(path);
    ASSERT_EQ(writer.Open(), ERROR_SUCCESS);
    {
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ScopedLimit limit(RLIMIT_FSIZE, 1024);
        EXPECT_EQ(writer.Write(block.data(), block.size()), ERROR_DISK_FULL);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(writer.Write("y", 1), ERROR_DISK_FULL) << "the first error sticks";
    EXPECT_EQ(writer.Commit(), ERROR_DISK_FULL);
    EXPECT_EQ(Read(path), "keep me");
    EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(AtomicFile, TempFileThatCannotBeCreatedLeavesOriginal)
{
    testsupport::TempDir dir;
    std::string path = dir.file("a.txt");
    ASSERT_EQ(files::AtomicWriteFile(path, "original"), ERROR_SUCCESS);

    // No free descriptor: the temporary file cannot be opened (works for root too).
    int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    LONG rc;
    {
        ScopedLimit limit(RLIMIT_NOFILE, static_cast<rlim_t>(lowest));
        rc = files::AtomicWriteFile(path, "replacement");
    }
    EXPECT_EQ(rc, ERROR_TOO_MANY_OPEN_FILES);
    EXPECT_EQ(Read(path), "original");

    EXPECT_EQ(files::AtomicWriteFile(dir.file("missing-folder/a.txt"), "x"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(AtomicFile, WritesThroughASymbolicLink)
{
    testsupport::TempDir dir;
    std::string real = dir.file("real.txt");
    std::string link = dir.file("link.txt");
    ASSERT_EQ(files::AtomicWriteFile(real, "one"), ERROR_SUCCESS);
    ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
    ASSERT_EQ(files::AtomicWriteFile(link, "two"), ERROR_SUCCESS);
    EXPECT_TRUE(files::IsSymlink(link));
    EXPECT_EQ(Read(real), "two");
}

TEST(AtomicFile, CommitWithoutReplaceKeepsExistingFile)
{
    testsupport::TempDir dir;
    std::string path = dir.file("a.txt");
    ASSERT_EQ(files::AtomicWriteFile(path, "first"), ERROR_SUCCESS);
    files::AtomicFileWriter writer(path);
    ASSERT_EQ(writer.Open(), ERROR_SUCCESS);
    ASSERT_EQ(writer.Write("second", 6), ERROR_SUCCESS);
    EXPECT_EQ(writer.Commit(false), ERROR_FILE_EXISTS);
    EXPECT_EQ(Read(path), "first");
    EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(ReadWholeFile, RefusesAFileLargerThanAllowed)
{
    testsupport::TempDir dir;
    std::string path = dir.file("a");
    ASSERT_EQ(files::AtomicWriteFile(path, "0123456789"), ERROR_SUCCESS);
    std::string text = "unchanged";
    EXPECT_EQ(files::ReadWholeFile(path, &text, 9), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(files::ReadWholeFile(path, &text, 10), ERROR_SUCCESS);
    EXPECT_EQ(text, "0123456789");
}
