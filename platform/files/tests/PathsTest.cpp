#include "platform/files/Paths.h"
#include "platform/base/Time.h"

#include "testsupport/DroppedCapabilities.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <linux/capability.h>
#include <map>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(Paths, JoinParentAndFileName)
{
    EXPECT_EQ(files::Join("/a", "b"), "/a/b");
    EXPECT_EQ(files::Join("/a/", "/b"), "/a/b");
    EXPECT_EQ(files::Join("", "b"), "b");
    EXPECT_EQ(files::Join("/", "b"), "/b");
    EXPECT_EQ(files::Join("/a", ""), "/a");

    const struct {
        const char* path;
        const char* parent;
        const char* name;
    } cases[] = {
        {"/a/b/c.jpg", "/a/b", "c.jpg"}, {"/a", "/", "a"},   {"/", "/", ""},
        {"a/b", "a", "b"},               {"name", "", "name"}, {"/a/b/", "/a", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::ParentPath(c.path), c.parent) << c.path;
        EXPECT_EQ(files::FileName(c.path), c.name) << c.path;
    }
}

TEST(Paths, AbsolutePathRemovesDotsByText)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string here(cwd);
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"/a/./b//c", "/a/b/c"},
        {"/a/b/../c", "/a/c"},
        {"/../..", "/"},
        {"/", "/"},
        {"x/y", here + "/x/y"},
        {"", here},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files::AbsolutePath(c.path), c.expected) << c.path;
}

TEST(Paths, CreateNewFileIsExclusive)
{
    testsupport::TempDir dir;
    std::string path = dir.file("one");
    EXPECT_EQ(files::CreateNewFile(path), ERROR_SUCCESS);
    EXPECT_EQ(files::CreateNewFile(path), ERROR_FILE_EXISTS);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    EXPECT_EQ(files::CreateNewFile(dir.file("dangling")), ERROR_FILE_EXISTS) << "a dangling link is not followed";
    EXPECT_FALSE(files::Exists(dir.file("nowhere")));
}

TEST(Paths, TempFilesAndFolders)
{
    testsupport::TempDir dir;
    std::string a, b;
    ASSERT_EQ(files::MakeTempFile(dir.path(), "qor", &a), ERROR_SUCCESS);
    ASSERT_EQ(files::MakeTempFile(dir.path(), "qor", &b), ERROR_SUCCESS);
    EXPECT_NE(a, b);
    EXPECT_EQ(files::FileName(a).substr(0, 3), "qor");
    EXPECT_TRUE(files::Exists(a));
    std::string withSuffix;
    ASSERT_EQ(files::MakeTempFile(dir.path(), "qor", &withSuffix, ".jpg"), ERROR_SUCCESS);
    EXPECT_EQ(files::FileName(withSuffix).size(), 3u + 6u + 4u);
    EXPECT_EQ(withSuffix.substr(withSuffix.size() - 4), ".jpg");
    EXPECT_TRUE(files::Exists(withSuffix));
    std::string folder;
    ASSERT_EQ(files::MakeTempFolder(dir.path(), "f", &folder), ERROR_SUCCESS);
    EXPECT_TRUE(files::IsFolder(folder));
    EXPECT_EQ(files::TempFolder(), std::string(getenv("TMPDIR")));
}

TEST(Paths, CreateAndRemoveFolderTrees)
{
    testsupport::TempDir dir;
    std::string deep = dir.file("a/b/c");
    EXPECT_EQ(files::CreateFolders(deep), ERROR_SUCCESS);
    EXPECT_TRUE(files::IsFolder(deep));
    EXPECT_EQ(files::CreateFolders(deep), ERROR_SUCCESS) << "existing folders are fine";
    ASSERT_EQ(files::CreateNewFile(dir.file("a/file")), ERROR_SUCCESS);
    EXPECT_EQ(files::CreateFolders(dir.file("a/file/x")), ERROR_DIRECTORY);

    // A link inside the tree is removed, never what it points at.
    testsupport::TempDir outside;
    ASSERT_EQ(files::CreateNewFile(outside.file("precious")), ERROR_SUCCESS);
    ASSERT_EQ(symlink(outside.path().c_str(), dir.file("a/b/link").c_str()), 0);
    EXPECT_EQ(files::RemoveFolderTree(dir.file("a/file")), ERROR_DIRECTORY);
    EXPECT_EQ(files::RemoveFolderTree(dir.file("a")), ERROR_SUCCESS);
    EXPECT_FALSE(files::Exists(dir.file("a")));
    EXPECT_TRUE(files::Exists(outside.file("precious")));
    EXPECT_EQ(files::RemoveFolderTree(dir.file("a")), ERROR_SUCCESS) << "a missing folder counts as removed";
}

// A work folder in a folder the user chose: made private, and never taken over when the name
// is a link or a folder of someone else.
TEST(Paths, PrivateFoldersAreMadeOwnerOnlyAndLinksRefused)
{
    testsupport::TempDir dir;
    struct stat st;
    ASSERT_EQ(files::CreatePrivateFolder(dir.file("work")), ERROR_SUCCESS);
    ASSERT_EQ(lstat(dir.file("work").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_EQ(chmod(dir.file("work").c_str(), 0755), 0);
    EXPECT_EQ(files::CreatePrivateFolder(dir.file("work")), ERROR_SUCCESS) << "an own folder is kept";
    ASSERT_EQ(lstat(dir.file("work").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    testsupport::TempDir outside;
    ASSERT_EQ(chmod(outside.path().c_str(), 0755), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), dir.file("link").c_str()), 0);
    EXPECT_EQ(files::CreatePrivateFolder(dir.file("link")), ERROR_ACCESS_DENIED);
    ASSERT_EQ(stat(outside.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "the link's target is untouched";
    EXPECT_NE(files::CreatePrivateFolder(dir.file("missing/work")), ERROR_SUCCESS);
}

TEST(Paths, FileFactsFollowLinks)
{
    testsupport::TempDir dir;
    std::string path = dir.file("f");
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("12345", f);
    fclose(f);
    files::FileFacts facts;
    ASSERT_EQ(files::GetFileFacts(path, &facts), ERROR_SUCCESS);
    EXPECT_EQ(facts.size, 5u);
    EXPECT_FALSE(facts.isFolder);
    EXPECT_NE(facts.lastWrite.dwHighDateTime, 0u);
    EXPECT_EQ(files::GetFileFacts(dir.file("none"), &facts), ERROR_FILE_NOT_FOUND);
}

TEST(Paths, FileFactsTellTimesReadOnlyAndHiddenAndALinkItsOwn)
{
    testsupport::TempDir dir;
    const std::string plain = dir.file("plain"), hidden = dir.file(".hidden"), locked = dir.file("locked");
    for (const std::string& path : {plain, hidden, locked})
        ASSERT_EQ(files::CreateNewFile(path), ERROR_SUCCESS);
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};  // access, write
    ASSERT_EQ(utimensat(AT_FDCWD, plain.c_str(), times, 0), 0);

    files::FileFacts facts;
    ASSERT_EQ(files::GetFileFacts(plain, &facts), ERROR_SUCCESS);
    EXPECT_EQ(FileTimeToU64(facts.lastWrite), FileTimeToU64(FileTimeFromTimespec(times[1])));
    EXPECT_EQ(FileTimeToU64(facts.lastAccess), FileTimeToU64(FileTimeFromTimespec(times[0])));
    EXPECT_FALSE(facts.readOnly);
    EXPECT_FALSE(facts.hidden);
    ASSERT_EQ(files::GetFileFacts(hidden, &facts), ERROR_SUCCESS);
    EXPECT_TRUE(facts.hidden);
    ASSERT_EQ(files::GetFileFacts(locked, &facts), ERROR_SUCCESS);
    EXPECT_TRUE(facts.readOnly) << "no write bit is read-only for every user, root too";

    const std::string link = dir.file("link"), dead = dir.file("dead");
    ASSERT_EQ(symlink(plain.c_str(), link.c_str()), 0);
    ASSERT_EQ(symlink(dir.file("gone").c_str(), dead.c_str()), 0);
    ASSERT_EQ(files::GetLinkFacts(link, &facts), ERROR_SUCCESS);
    EXPECT_EQ(facts.size, plain.size()) << "a link's own size is its target's text";
    EXPECT_EQ(files::GetFileFacts(dead, &facts), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(files::GetLinkFacts(dead, &facts), ERROR_SUCCESS);
}

TEST(Paths, AFileOpenForWritingIsToldFromOneOnlyRead)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("growing.ppm");
    ASSERT_EQ(files::CreateNewFile(path), ERROR_SUCCESS);
    EXPECT_FALSE(files::IsOpenForWritingElsewhere(path));

    const int reader = open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(files::IsOpenForWritingElsewhere(path)); // readers do not count

    const int writer = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    EXPECT_TRUE(files::IsOpenForWritingElsewhere(path));
    close(writer);
    EXPECT_FALSE(files::IsOpenForWritingElsewhere(path)); // once closed it is free again
    close(reader);

    // Neither a missing file nor a folder is held.
    EXPECT_FALSE(files::IsOpenForWritingElsewhere(dir.file("missing")));
    EXPECT_FALSE(files::IsOpenForWritingElsewhere(dir.path()));
}

TEST(Paths, AWriterInAnotherProcessHoldsTheFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("copying.jpg");
    ASSERT_EQ(files::CreateNewFile(path), ERROR_SUCCESS);
    int opened[2];
    int release[2];
    ASSERT_EQ(pipe(opened), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds the file open for writing until the parent has looked.
        const int fd = open(path.c_str(), O_WRONLY);
        char c = fd >= 0 ? 'y' : 'n';
        (void)!write(opened[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(opened[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_TRUE(files::IsOpenForWritingElsewhere(path));
    ASSERT_EQ(write(release[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(files::IsOpenForWritingElsewhere(path));
    for (int fd : {opened[0], opened[1], release[0], release[1]})
        close(fd);
}

TEST(Paths, AFolderListsItsChildrenWithFactsAndLeavesOutWhatWentMeanwhile)
{
    testsupport::TempDir dir;
    ASSERT_EQ(files::CreateNewFile(dir.file("a.jpg")), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateNewFile(dir.file(".b")), ERROR_SUCCESS);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dir.file("dead").c_str()), 0);

    std::vector<std::string> names;
    ASSERT_EQ(files::ListFolder(dir.path(), &names), ERROR_SUCCESS);
    ASSERT_EQ(unlink(dir.file("a.jpg").c_str()), 0);
    std::vector<files::FolderChild> children;
    ASSERT_EQ(files::ReadChildFacts(dir.path(), std::move(names), &children), ERROR_SUCCESS);
    std::map<std::string, files::FileFacts> byName;
    for (const files::FolderChild& child : children)
        byName[child.name] = child.facts;
    EXPECT_EQ(byName.size(), 3u) << "the file deleted after the listing is left out";
    EXPECT_FALSE(byName.count("a.jpg"));
    EXPECT_TRUE(byName[".b"].hidden);
    EXPECT_TRUE(byName["sub"].isFolder);
    EXPECT_TRUE(byName.count("dead")) << "a dead link lists with its own facts";

    EXPECT_EQ(files::ListFolderFacts(dir.file("missing"), &children), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(children.empty());
}

TEST(Paths, AListingTellsReadOnlyAsTheSystemDoesForAnyModeAndOwner)
{
    testsupport::TempDir dir;
    const mode_t modes[] = {0644, 0444, 0600, 0200, 0020, 0002, 0000};
    std::vector<std::string> names;
    for (mode_t mode : modes) {
        for (int foreign = 0; foreign < 2; ++foreign) {
            const std::string name = std::to_string(mode) + (foreign ? "-other" : "-own");
            ASSERT_EQ(files::CreateNewFile(dir.file(name)), ERROR_SUCCESS);
            ASSERT_EQ(chmod(dir.file(name).c_str(), mode), 0);
            // Another owner is possible for root only; elsewhere the file stays the caller's.
            if (foreign && chown(dir.file(name).c_str(), 12345, 12345) != 0) {
                ASSERT_NE(geteuid(), 0u);
            }
            names.push_back(name);
        }
    }
    std::vector<files::FolderChild> children;
    ASSERT_EQ(files::ListFolderFacts(dir.path(), &children), ERROR_SUCCESS);
    ASSERT_EQ(children.size(), names.size());
    for (const files::FolderChild& child : children) {
        files::FileFacts single;
        ASSERT_EQ(files::GetFileFacts(dir.file(child.name), &single), ERROR_SUCCESS);
        EXPECT_EQ(child.facts.readOnly, single.readOnly) << child.name;
        EXPECT_EQ(child.facts.readOnly,
                  access(dir.file(child.name).c_str(), W_OK) != 0 || (std::stoi(child.name) & 0222) == 0)
            << child.name;
    }
}

TEST(Paths, WritingAloneModesAndSecondNames)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("picture.jpg");
    ASSERT_EQ(files::CreateNewFile(path), ERROR_SUCCESS);
    EXPECT_EQ(files::CheckWritableAlone(path), ERROR_SUCCESS);
    EXPECT_EQ(files::CheckWritableAlone(dir.file("missing")), ERROR_FILE_NOT_FOUND);
    const int writer = open(path.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(files::CheckWritableAlone(path), ERROR_SHARING_VIOLATION);
    close(writer);

    ASSERT_EQ(files::SetFileMode(path, 0440), ERROR_SUCCESS);
    files::FileFacts facts;
    ASSERT_EQ(files::GetFileFacts(path, &facts), ERROR_SUCCESS);
    EXPECT_EQ(facts.mode, 0440u);
    EXPECT_EQ(files::CheckWritableAlone(path), ERROR_ACCESS_DENIED) << "read-only for root too";
    EXPECT_EQ(files::SetFileMode(dir.file("missing"), 0644), ERROR_FILE_NOT_FOUND);

    const std::string second = dir.file("picture.jpg.bak");
    ASSERT_EQ(files::CreateHardLink(path, second), ERROR_SUCCESS);
    EXPECT_EQ(files::CreateHardLink(path, second), ERROR_FILE_EXISTS);
    files::FileFacts linked;
    ASSERT_EQ(files::GetFileFacts(second, &linked), ERROR_SUCCESS);
    EXPECT_EQ(linked.inode, facts.inode);
}

TEST(Paths, RenameNoReplaceNeverOverwrites)
{
    testsupport::TempDir dir;
    ASSERT_EQ(files::CreateNewFile(dir.file("a.jpg")), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateNewFile(dir.file("taken")), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateFolders(dir.file("empty")), ERROR_SUCCESS);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    for (const char* taken : {"taken", "empty", "dangling"}) {
        EXPECT_EQ(files::RenameNoReplace(dir.file("a.jpg"), dir.file(taken)), ERROR_FILE_EXISTS) << taken;
        EXPECT_TRUE(files::Exists(dir.file("a.jpg"))) << taken;
    }
    EXPECT_TRUE(files::IsFolder(dir.file("empty")));
    EXPECT_TRUE(files::IsSymlink(dir.file("dangling")));

    EXPECT_EQ(files::RenameNoReplace(dir.file("a.jpg"), dir.file("A.JPG")), ERROR_SUCCESS) << "a case-only rename";
    EXPECT_FALSE(files::Exists(dir.file("a.jpg")));
    EXPECT_TRUE(files::Exists(dir.file("A.JPG")));
    EXPECT_EQ(files::RenameNoReplace(dir.file("empty"), dir.file("folder")), ERROR_SUCCESS);
    EXPECT_EQ(files::RenameNoReplace(dir.file("gone"), dir.file("other")), ERROR_FILE_NOT_FOUND);
}

TEST(Paths, CreateFolderIsExclusive)
{
    testsupport::TempDir dir;
    EXPECT_EQ(files::CreateFolder(dir.file("new")), ERROR_SUCCESS);
    EXPECT_TRUE(files::IsFolder(dir.file("new")));
    EXPECT_EQ(files::CreateFolder(dir.file("new")), ERROR_FILE_EXISTS);
    ASSERT_EQ(files::CreateNewFile(dir.file("file")), ERROR_SUCCESS);
    EXPECT_EQ(files::CreateFolder(dir.file("file")), ERROR_FILE_EXISTS);
    EXPECT_EQ(files::CreateFolder(dir.file("missing/new")), ERROR_FILE_NOT_FOUND);
}

namespace paths_test {

namespace {

TEST(Paths, AnotherUsersFileIsHeldWhileItGrows)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    testsupport::TempDir dir;
    const std::string path = dir.file("incoming.jpg");
    ASSERT_EQ(files::CreateNewFile(path), ERROR_SUCCESS);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    // Without the right to lease any file, a file of another user is one whose lease is refused.
    testsupport::DroppedCapabilities noLease({CAP_LEASE});
    if (!noLease.ok)
        GTEST_SKIP() << "the lease right cannot be dropped here";

    // A copy in progress writes while the file is watched; then it writes its last byte and
    // closes the file while the file is watched again.
    int writer = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    files::SetGrowthWatchStartedHookForTesting([&] { (void)!write(writer, "x", 1); });
    EXPECT_TRUE(files::IsOpenForWritingElsewhere(path)) << "a file that grows is still being written";
    files::SetGrowthWatchStartedHookForTesting([&] {
        (void)!write(writer, "x", 1);
        close(writer);
        writer = -1;
    });
    EXPECT_FALSE(files::IsOpenForWritingElsewhere(path)) << "its writer has closed it";
    files::SetGrowthWatchStartedHookForTesting({});
    if (writer >= 0)
        close(writer);
}

} // namespace

} // namespace paths_test
