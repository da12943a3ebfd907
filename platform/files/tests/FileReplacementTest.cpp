// The one way a user's file is rewritten: the hidden temporary names and the removal of stale
// ones, a copy that never follows a link out of its folder, and what the new file keeps. Every
// writer's own road over it is checked in the writers' tests (writing/tests/RewriteKeepsTest).

#include "platform/files/FileReplacement.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"

#include "testsupport/FileAttributes.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace file_replacement_test {

namespace {

std::string Read(const std::string& path)
{
    std::string text;
    files::ReadWholeFile(path, &text);
    return text;
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The file's modification time put days back.
void Age(const std::string& path, int days)
{
    const struct timespec times[2] = {{time(nullptr) - days * 86400L, 0}, {time(nullptr) - days * 86400L, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(FileReplacement, TemporaryNamesAreHiddenOfOnePatternThatNoUsersNameHas)
{
    testsupport::TempDir dir;
    const std::string longName = std::string(120, 'a') + std::string(60, 'x') + "\xE5\x9C\x96\xE7\x89\x87.jpg";
    for (const auto& [name, suffix] : std::vector<std::pair<std::string, std::string>>{
             {"photo.jpg", ".jpg"}, {"photo.jpg", ""}, {"scan.tiff", ".bak"}, {longName + longName, ".jpg"}}) {
        std::string path;
        const int fd = files::CreateTempBeside(dir.path(), name, &path, suffix);
        ASSERT_GE(fd, 0) << name;
        close(fd);
        const std::string made(files::FileName(path));
        EXPECT_EQ(made[0], '.') << made;
        EXPECT_LE(made.size(), 255u) << made;
        EXPECT_TRUE(made.size() >= suffix.size() &&
                    made.compare(made.size() - suffix.size(), suffix.size(), suffix) == 0)
            << made;
        EXPECT_TRUE(files::IsTemporaryName(made)) << made;
    }

    struct Name {
        const char* name;
        bool ours;
    };
    const Name names[] = {
        {".photo.jpg.qorA1b2C3d4.jpg", true},
        {".photo.jpg.qorA1b2C3d4", true},
        {".a.qor.jpg.qorZZZZZZZZ.bak", true}, // the mark in the picture's own name as well
        {"photo.jpg.qorA1b2C3d4.jpg", false}, // not hidden
        {".photo.jpg", false},
        {".photo.jpg.qorA1b2C3.jpg", false}, // too few letters
        {".photo.jpg.qorA1b2C3d4!.jpg", false},
        {".photo.jpg.qorA1b2C3d4.jpg.old", false},
        {".bashrc.abcdefgh", false},
        {"qorA1b2C3.jpg", false},
        {".qorA1b2C3d4", false}, // no name before the mark
    };
    for (const Name& n : names)
        EXPECT_EQ(files::IsTemporaryName(n.name), n.ours) << n.name;
}

// A writer killed mid-write leaves its temporary file; the next rewrite in the folder takes away
// what is ours and stale, and nothing else.
TEST(FileReplacement, AFolderRewrittenAgainLosesOnlyItsOwnStaleTemporaries)
{
    testsupport::TempDir dir;
    struct Leftover {
        const char* name;
        int days;
        const char* kind; // "file", "other user", "folder", "link", "backup", "last name"
        bool removed;
    };
    const Leftover leftovers[] = {
        {".p.jpg.qorAAAAAAAA.jpg", 2, "file", true},
        {".p.jpg.qorBBBBBBBB.jpg", 0, "file", false}, // a writer may be at it
        {".p.jpg.qorCCCCCCCC", 2, "other user", false},
        {".p.jpg.qorDDDDDDDD", 2, "folder", false},
        {".p.jpg.qorEEEEEEEE", 2, "link", false},
        {".p.jpg.qorFFFFFFFF.bak", 2, "backup", true},     // a second name of p.jpg
        {".p.jpg.qorGGGGGGGG.bak", 2, "last name", false}, // the only name an old version has
        {".notes.txt", 2, "file", false},
        {"qorABCDEF.jpg", 2, "file", false},
    };
    Write(dir.file("p.jpg"), "picture");
    for (const Leftover& l : leftovers) {
        const std::string path = dir.file(l.name);
        const std::string kind = l.kind;
        if (kind == "folder")
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        else if (kind == "link")
            ASSERT_EQ(symlink("p.jpg", path.c_str()), 0);
        else if (kind == "backup")
            ASSERT_EQ(link(dir.file("p.jpg").c_str(), path.c_str()), 0);
        else
            Write(path, l.name);
        if (kind == "other user" && (geteuid() != 0 || chown(path.c_str(), 4242, 4242) != 0)) {
            unlink(path.c_str()); // only root can make another user's file
            continue;
        }
        Age(path, l.days);
    }

    ASSERT_EQ(files::AtomicWriteFile(dir.file("new.txt"), "new"), ERROR_SUCCESS);

    for (const Leftover& l : leftovers) {
        const bool made = std::string(l.kind) != "other user" || geteuid() == 0;
        EXPECT_EQ(files::Exists(dir.file(l.name)), made && !l.removed) << l.name;
    }
    EXPECT_EQ(Read(dir.file("p.jpg")), "picture");
    EXPECT_EQ(Read(dir.file("new.txt")), "new");
}

// A copy puts a file at a name in a folder: a link there may lead into that folder, never out.
TEST(FileReplacement, ACopyNeverFollowsALinkOutOfTheFolderItWritesInto)
{
    testsupport::TempDir dir;
    const std::string folder = dir.file("pictures");
    const std::string outside = dir.file("elsewhere");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder + "/album").c_str(), 0755), 0);
    Write(dir.file("source.jpg"), "copied");
    Write(outside + "/kept.jpg", "not to be touched");
    Write(folder + "/album/real.jpg", "old picture");
    ASSERT_EQ(chmod((outside + "/kept.jpg").c_str(), 0600), 0);

    struct Case {
        const char* name;
        const char* leadsTo;
        const char* written; // the file that must hold the copy
    };
    const Case cases[] = {
        {"inside.jpg", "album/real.jpg", "album/real.jpg"},
        {"outside.jpg", "../elsewhere/kept.jpg", "outside.jpg"},
        {"absolute.jpg", nullptr, "absolute.jpg"}, // the same outside file by its full path
        {"dangling.jpg", "nothing-here.jpg", "dangling.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = folder + "/" + c.name;
        const std::string to = c.leadsTo ? c.leadsTo : outside + "/kept.jpg";
        ASSERT_EQ(symlink(to.c_str(), link.c_str()), 0);
        files::TransferOptions options;
        options.overwrite = true;
        ASSERT_EQ(files::CopyPath(dir.file("source.jpg"), link, options), ERROR_SUCCESS);
        EXPECT_EQ(Read(folder + "/" + c.written), "copied");
        EXPECT_EQ(files::IsSymlink(link), std::string(c.written) != c.name) << "a link into the folder stays";
    }
    EXPECT_EQ(Read(outside + "/kept.jpg"), "not to be touched");
    struct stat st;
    ASSERT_EQ(stat((outside + "/kept.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The new file takes the old one's mode and list, no more: while it is written it is not open to
// anyone the old file was closed to, and a list its folder would give new files does not stick.
TEST(FileReplacement, TheNewFileIsNeverMoreOpenThanTheOldOne)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("private.jpg");
    Write(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    const testsupport::ToolAnswer folderList =
        testsupport::RunToolAnswer({"setfacl", "-d", "-m", "u:4242:r,o:r", dir.path()});
    if (folderList.status != 0)
        GTEST_SKIP() << "the test folder keeps no access lists: " << folderList.output;
    const std::string before = testsupport::DescribeAttributes(path);

    files::AtomicFileWriter writer(path);
    ASSERT_EQ(writer.Open(), ERROR_SUCCESS);
    struct stat st;
    ASSERT_EQ(fstat(writer.Descriptor(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the new bytes are for the owner's eyes alone while written";
    ASSERT_EQ(writer.Write("new", 3), ERROR_SUCCESS);
    ASSERT_EQ(writer.Commit(), ERROR_SUCCESS);

    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(testsupport::DescribeAttributes(path), before);
}

} // namespace

} // namespace file_replacement_test
