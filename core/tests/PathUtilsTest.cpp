#include "core/PathUtils.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/files/Volumes.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string Buffer(const char* text)
{
    return text;
}

std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

}  // namespace

TEST(PathStrings, FileNamePart)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"/a/b/c.jpg", "c.jpg"}, {"c.jpg", "c.jpg"}, {"/a/", ""}, {"/", ""}, {"a:b", "a:b"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(GetFileNamePart(c.path), c.name) << c.path;
    char path[MAX_PATH] = "/x/y";
    EXPECT_EQ(GetFileNamePart(path), path + 3);
    EXPECT_EQ(GetFileNamePart(static_cast<const char*>(nullptr)), nullptr);
}

TEST(PathStrings, JoinAppendAndTrailingSeparator)
{
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } joins[] = {
        {"/", "a.jpg", "/a.jpg"}, {"/x", "/a.jpg", "/x/a.jpg"}, {"/x/", "a.jpg", "/x/a.jpg"},
        {"/x", "//a", "/x/a"},    {"/x", nullptr, "/x"},        {"", "a.jpg", "a.jpg"},
    };
    for (const auto& c : joins) {
        char buffer[MAX_PATH];
        ASSERT_EQ(JoinPath(buffer, c.folder, c.name), buffer) << c.folder;
        EXPECT_STREQ(buffer, c.joined);
    }
    char same[MAX_PATH] = "/photos";
    EXPECT_STREQ(JoinPath(same, same, "a.jpg"), "/photos/a.jpg") << "the buffer may be the folder";
    EXPECT_EQ(JoinPath(nullptr, "/a", "b"), nullptr);
    EXPECT_EQ(JoinPath(same, nullptr, "b"), nullptr);

    const struct {
        const char* path;
        const char* name;
        const char* result;
    } appends[] = {{"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"", "b", "b"}, {"/a", "", "/a"}};
    for (const auto& c : appends) {
        char buffer[MAX_PATH];
        std::strcpy(buffer, c.path);
        EXPECT_TRUE(AppendPathComponent(buffer, c.name));
        EXPECT_STREQ(buffer, c.result);
    }
    char buffer[MAX_PATH] = "/a";
    EXPECT_FALSE(AppendPathComponent(buffer, nullptr));
    EXPECT_FALSE(AppendPathComponent(nullptr, "b"));

    const struct {
        const char* path;
        bool add;
        const char* result;
    } trailing[] = {
        {"/a", true, "/a/"}, {"/a/", true, "/a/"}, {"", true, ""}, {"/a/", false, "/a"},
        {"/a", false, "/a"}, {"/", false, "/"},    {"/a//", false, "/a/"},
    };
    for (const auto& c : trailing) {
        std::strcpy(buffer, c.path);
        EXPECT_TRUE(SetTrailingBackslash(buffer, c.add)) << c.path;
        EXPECT_STREQ(buffer, c.result) << c.path << (c.add ? " add" : " remove");
    }
}

TEST(PathStrings, ExtensionsChangeAndCompare)
{
    const struct {
        const char* path;
        const char* extension;
        const char* result;
    } changes[] = {
        {"/my.folder/file", "jpg", "/my.folder/file.jpg"},
        {"/a/b.png", "", "/a/b"},
        {"/a/b.png", nullptr, "/a/b"},
        {"/a/b.tar.gz", "zip", "/a/b.tar.zip"},
        {"/a/b.png", "jpg", "/a/b.jpg"},
        {"b", "jpg", "b.jpg"},
    };
    for (const auto& c : changes) {
        char buffer[MAX_PATH];
        ASSERT_TRUE(ChangeExtension(c.path, c.extension, buffer)) << c.path;
        EXPECT_STREQ(buffer, c.result) << c.path;
    }
    char inPlace[MAX_PATH] = "/a/photo.JPG";
    ASSERT_TRUE(ChangeExtension(inPlace, "png", inPlace));
    EXPECT_STREQ(inPlace, "/a/photo.png");

    const struct {
        const char* path;
        const char* extension;
        bool has;
    } tests[] = {
        {"/a/b.JPG", "jpg", true},  {"/a/b.jpg", ".JPG", true},        {"/a/b.jpeg", "jpg", false},
        {"/a/b", "", true},         {"/a/b", "jpg", false},            {"/a.d/b", "d/b", false},
        {"/a/b.", "", true},        {"/a/b.jpg", "", false},           {"/a/b.jpg", nullptr, false},
        {"/a/b.tar.gz", "gz", true}, {"/a/\xC3\x84.jpg", "JPG", true},
    };
    for (const auto& c : tests)
        EXPECT_EQ(HasExtension(c.path, c.extension), c.has) << c.path << " " << (c.extension ? c.extension : "null");
}

TEST(PathStrings, SplitAtSeparator)
{
    const struct {
        const char* path;
        int mode;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/a/b/c", -1, "/a", "b/c"}, {"a/b/c", -1, "a", "b/c"}, {"abc", -1, "abc", ""}, {"//a/b", -1, "//a", "b"},
        {"/a/b/c", 0, "/a/b", "c"},  {"/c", 0, "/", "c"},       {"abc", 0, "", "abc"},  {"/a/b/", 1, "/a/b", ""},
    };
    for (const auto& c : cases) {
        char folder[MAX_PATH] = "?", name[MAX_PATH] = "?";
        ASSERT_TRUE(SplitPathAtSeparator(c.path, folder, name, c.mode)) << c.path;
        EXPECT_STREQ(folder, c.folder) << c.path << " mode " << c.mode;
        EXPECT_STREQ(name, c.name) << c.path << " mode " << c.mode;
    }
    char same[MAX_PATH] = "/c";
    char name[MAX_PATH];
    ASSERT_TRUE(SplitPathAtSeparator(same, same, name, 0));
    EXPECT_STREQ(same, "/");
    EXPECT_STREQ(name, "c") << "the folder may be written over the path";
}

TEST(PathStrings, SplitFolderAndName)
{
    const struct {
        const char* path;
        bool split;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/photos/2024/a.jpg", true, "/photos/2024", "a.jpg"},
        {"/a.jpg", true, "", "a.jpg"},
        {"a.jpg", false, "untouched", "a.jpg"},
        {"/photos/", true, "/photos", ""},
    };
    for (const auto& c : cases) {
        std::string folder = "untouched", name;
        EXPECT_EQ(SplitFolderAndName(c.path, &folder, &name), c.split) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

TEST(PathStrings, ParentFolder)
{
    const struct {
        const char* path;
        bool ok;
        const char* result;
    } cases[] = {
        {"/a/b", true, "/a"}, {"/a", true, "/"},  {"/", false, "/"},   {"a/b", true, "a"},
        {"b", false, "b"},    {"", false, ""},    {"/a/b/", true, "/a"}, {"//", false, "//"},
    };
    for (const auto& c : cases) {
        char buffer[MAX_PATH];
        std::strcpy(buffer, c.path);
        EXPECT_EQ(GetParentFolder(buffer), c.ok) << c.path;
        EXPECT_STREQ(buffer, c.result) << c.path;
    }
}

TEST(PathStrings, FullPathOfTheHoldingFolder)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    char buffer[MAX_PATH];
    char* name = MakeFullPath("/a/./b/../c/d.jpg", buffer, sizeof buffer);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(buffer, "/a/c");
    EXPECT_STREQ(name, "d.jpg");
    name = MakeFullPath("/d.jpg", buffer, sizeof buffer);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(buffer, "/") << "the root keeps its separator";
    EXPECT_STREQ(name, "d.jpg");
    name = MakeFullPath("x.jpg", buffer, sizeof buffer);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Buffer(buffer), std::string(cwd));
    EXPECT_EQ(MakeFullPath("/a/", buffer, sizeof buffer), nullptr);
    EXPECT_EQ(MakeFullPath("/", buffer, sizeof buffer), nullptr);
    EXPECT_EQ(MakeFullPath("/abc/d.jpg", buffer, 10), nullptr) << "\"/abc\\0d.jpg\\0\" needs 11 bytes";
    EXPECT_NE(MakeFullPath("/abc/d.jpg", buffer, 11), nullptr);
}

TEST(PathStrings, RootsAreMountPoints)
{
    char path[MAX_PATH] = "/";
    EXPECT_TRUE(IsRootPath("/"));
    EXPECT_TRUE(TruncateToRoot(path));
    EXPECT_STREQ(path, "/");

    // The folder of this test run lies on some volume; its root is a mount point.
    testsupport::TempDir dir;
    std::string inside = dir.file("album/a.jpg");
    ASSERT_LT(inside.size(), std::size_t(MAX_PATH));
    std::strcpy(path, inside.c_str());
    ASSERT_TRUE(TruncateToRoot(path));
    std::string root(path);
    EXPECT_EQ(root.back(), '/');
    EXPECT_EQ(inside.compare(0, root.size(), root), 0) << root;
    EXPECT_TRUE(IsRootPath(path)) << root;
    if (root != "/") {
        root.pop_back();
        EXPECT_TRUE(IsRootPath(root.c_str()));
    }
    EXPECT_FALSE(IsRootPath(dir.path().c_str())) << "a folder that was just made is no mount point";

    // A mount point below "/" is a root of its own.
    std::vector<files::MountEntry> mounts;
    ASSERT_EQ(files::ReadMountTable(&mounts), ERROR_SUCCESS);
    for (const auto& m : mounts) {
        if (m.mountPoint == "/" || m.mountPoint.size() > 200 || files::AbsolutePath(m.mountPoint) != m.mountPoint)
            continue;
        std::strcpy(path, (m.mountPoint + "/x/y.jpg").c_str());
        ASSERT_TRUE(TruncateToRoot(path));
        EXPECT_EQ(std::string(path), m.mountPoint + "/") << m.mountPoint;
        EXPECT_TRUE(IsRootPath(m.mountPoint.c_str())) << m.mountPoint;
        break;
    }

    const char* notRoots[] = {"", "relative", "/no-such-mount-point", "/proc/self/../"};
    for (const char* p : notRoots)
        EXPECT_FALSE(IsRootPath(p)) << p;
    std::strcpy(path, "relative/a");
    EXPECT_FALSE(TruncateToRoot(path));
    EXPECT_FALSE(TruncateToRootLoose(path));
    EXPECT_STREQ(path, "relative/a");
    path[0] = '\0';
    EXPECT_FALSE(TruncateToRoot(path));
    std::strcpy(path, "/srv/x");
    EXPECT_TRUE(TruncateToRootLoose(path)) << "a rooted name";
}

TEST(PathStrings, ExpandToLongPathChecksComponents)
{
    testsupport::TempDir dir;
    ASSERT_EQ(files::CreateFolders(dir.file("a~1")), ERROR_SUCCESS);
    char buffer[MAX_PATH];
    ASSERT_TRUE(ExpandToLongPath(dir.file("a~1").c_str(), buffer));
    EXPECT_EQ(Buffer(buffer), dir.file("a~1"));
    EXPECT_TRUE(ExpandToLongPath(dir.file("a~1/*.jpg").c_str(), buffer)) << "the wildcard part is kept";
    EXPECT_FALSE(ExpandToLongPath(dir.file("b~1/x").c_str(), buffer));
    EXPECT_TRUE(ExpandToLongPath("/no/such/path", buffer)) << "without a tilde the path is copied";
    EXPECT_STREQ(buffer, "/no/such/path");
}

TEST(PathStrings, OverLongResultsAreRefusedNeverCut)
{
    std::string folder = "/" + Repeat('f', 250);  // 251 bytes
    char buffer[MAX_PATH];
    std::strcpy(buffer, folder.c_str());
    EXPECT_TRUE(AppendPathComponent(buffer, "1234567")) << "259 bytes fit";
    EXPECT_EQ(std::strlen(buffer), 259u);
    EXPECT_FALSE(SetTrailingBackslash(buffer, true));
    EXPECT_EQ(std::strlen(buffer), 259u);
    std::strcpy(buffer, folder.c_str());
    EXPECT_FALSE(AppendPathComponent(buffer, "12345678")) << "260 bytes do not";
    EXPECT_EQ(Buffer(buffer), folder) << "the path is left as it was";
    EXPECT_EQ(JoinPath(buffer, folder.c_str(), "12345678"), nullptr);
    EXPECT_EQ(Buffer(buffer), folder);
    std::string longName = folder + "/abcde.j";  // 259 bytes; with "jpeg" 262
    EXPECT_FALSE(ChangeExtension(longName.c_str(), "jpeg", buffer));
    EXPECT_EQ(Buffer(buffer), folder);

    std::string tooLong = "/" + Repeat('x', 300);
    char part[MAX_PATH];
    EXPECT_FALSE(SplitPathAtSeparator(tooLong.c_str(), part, part, 0));
    EXPECT_FALSE(ExpandToLongPath(tooLong.c_str(), buffer));
    PathTokenizer tokenizer(tooLong.c_str());
    tokenizer.cursor = tokenizer.path;
    EXPECT_FALSE(tokenizer.valid);
    EXPECT_FALSE(tokenizer.NextComponent(part)) << "never a cut component";
}

TEST(Wildcards, MatchTable)
{
    const struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"IMG_0012.JPG", "IMG_00[0-2]?.JPG", true},
        {"IMG_0032.JPG", "IMG_00[0-2]?.JPG", false},
        {"IMG_0012.JPG", "img*", false},  // case matters
        {"abc", "a[!b]c", false},
        {"axc", "a[!b]c", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"ab", "ab?", false},  // ? never matches the end
        {"abc", "*", true},
        {"", "*", true},
        {"", "**", true},
        {"", "", true},
        {"a", "", false},
        {"", "?", false},
        {"abc", "a*", true},
        {"abc", "*c", true},
        {"abc", "*b", false},
        {"abcbd", "a*b?", true},
        {"photo.jpg", "*.jpg", true},
        {"photo.jpg.txt", "*.jpg", false},
        {"IMG", "IMG*.JPG", false},  // a used-up name does not match what follows the star
        {"aXbXc", "a*b*c", true},
        {"a*b", "a\\*b", true},
        {"axb", "a\\*b", false},
        {"a-b", "a[\\-]b", true},
        {"a-b", "a[x\\-z]b", true},
        {"ayb", "a[x\\-z]b", false},  // the escaped '-' makes no range
        {"ayb", "a[x-z]b", true},
        {"a]b", "a[]]b", false},       // the set ends at the first ']'
        {"abc", "a[bc", false},        // no ']': the pattern fails
        {"a-", "a[x-]", true},         // a '-' before ']' is itself
        {"\xE5\x9C\x96.jpg", "?.jpg", true},  // one character of three bytes
        {"\xE5\x9C\x96\xE7\x89\x87.jpg", "??.jpg", true},
        {"\xE5\x9C\x96\xE7\x89\x87.jpg", "???.jpg", false},
        {"\xE5\x9C\x96", "[\xE5\x9C\x80-\xE5\x9C\xA0]", true},  // a range of multibyte characters
        {"\xE5\x9C\x96", "[!\xE5\x9C\x96]", false},
        {"\xC3\xA9", "[\xC3\xA8-\xC3\xAA]", true},
        {"\xFF", "?", true},  // a stray byte is one character
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchWildcardMultibyte(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
    EXPECT_FALSE(MatchWildcardMultibyte(nullptr, "*"));
}

TEST(Wildcards, ManyStarsStayFast)
{
    std::string name = Repeat('a', 5000);
    std::string pattern = Repeat('*', 0);
    for (int i = 0; i < 50; ++i)
        pattern += "*a";
    pattern += "b";
    EXPECT_FALSE(MatchWildcardMultibyte(name.c_str(), pattern.c_str()));
}

TEST(PathTokenizer, WalksComponents)
{
    const struct {
        const char* path;
        std::vector<std::string> parts;
    } cases[] = {
        {"/a/b/c", {"a", "b", "c"}},
        {"/a/b/c/", {"a", "b", "c"}},
        {"//a/b", {"a", "b"}},
        {"a/b", {"a", "b"}},
        {"a//b", {"a", "", "b"}},
        {"/", {}},
        {"", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        PathTokenizer t(c.path);
        t.cursor = t.path;
        std::vector<std::string> parts;
        char part[MAX_PATH];
        while (t.NextComponent(part))
            parts.push_back(part);
        EXPECT_EQ(parts, c.parts) << (c.path ? c.path : "null");
        EXPECT_EQ(t.cursor, nullptr);
    }
    PathTokenizer unstarted("/a");
    char part[MAX_PATH];
    EXPECT_FALSE(unstarted.NextComponent(part)) << "the cursor starts null";

    PathTokenizer keepLeading("/a");
    keepLeading.flags = 1;
    keepLeading.cursor = keepLeading.path;
    ASSERT_TRUE(keepLeading.NextComponent(part));
    EXPECT_STREQ(part, "");
    ASSERT_TRUE(keepLeading.NextComponent(part));
    EXPECT_STREQ(part, "a");
}

TEST(PathTokenizer, StartsWithWholeComponentsAndExactCase)
{
    PathTokenizer ab("/a/b");
    EXPECT_TRUE(ab.StartsWith("/a/"));
    EXPECT_TRUE(ab.StartsWith("/a"));
    EXPECT_TRUE(ab.StartsWith("/a/b"));
    EXPECT_TRUE(ab.StartsWith("/"));
    EXPECT_FALSE(ab.StartsWith("/A"));
    EXPECT_FALSE(ab.StartsWith(""));
    EXPECT_FALSE(ab.StartsWith(nullptr));
    PathTokenizer other("/ab");
    EXPECT_FALSE(other.StartsWith("/a/"));
}

TEST(FilesAndFolders, CreateAndDeleteFolders)
{
    testsupport::TempDir dir;
    std::string deep = dir.file("x/y/z");
    EXPECT_TRUE(CreateFolderPath(deep.c_str()));
    EXPECT_TRUE(files::IsFolder(deep));
    EXPECT_TRUE(CreateFolderPath(deep.c_str())) << "an existing folder succeeds unchanged";
    ASSERT_EQ(files::AtomicWriteFile(dir.file("x/file"), "f"), ERROR_SUCCESS);
    EXPECT_FALSE(CreateFolderPath(dir.file("x/file/sub").c_str()));
    CreateFolderChain(dir.file("c1/c2").c_str());
    EXPECT_TRUE(files::IsFolder(dir.file("c1/c2")));
    EXPECT_TRUE(IsFolderWritable(dir.path().c_str()));
    EXPECT_FALSE(IsFolderWritable(dir.file("missing").c_str()));
    std::vector<std::string> names;
    files::ListFolder(dir.path(), &names);
    EXPECT_EQ(names.size(), 2u) << "the writability probe is gone";
    EXPECT_TRUE(DeleteFolderTree(dir.file("x").c_str()));
    EXPECT_FALSE(files::Exists(dir.file("x")));
    EXPECT_TRUE(DeleteFolderTree(dir.file("x").c_str())) << "a missing folder counts as deleted";
}

TEST(FilesAndFolders, TimesSizesAndTemporaryNames)
{
    testsupport::TempDir dir;
    ASSERT_EQ(files::AtomicWriteFile(dir.file("a"), "12345"), ERROR_SUCCESS);
    FILETIME time{};
    std::uint64_t size = 0;
    ASSERT_TRUE(GetFileTimeAndSize(dir.file("a").c_str(), &time, &size));
    EXPECT_EQ(size, 5u);
    EXPECT_NE(time.dwHighDateTime, 0u);
    EXPECT_TRUE(GetFileTimeAndSize(dir.file("a").c_str(), nullptr, nullptr));
    EXPECT_FALSE(GetFileTimeAndSize(dir.file("missing").c_str(), &time, &size));

    char temp[MAX_PATH];
    ASSERT_TRUE(MakeTempFileName(temp, "qor"));
    EXPECT_EQ(files::ParentPath(temp), files::TempFolder());
    EXPECT_EQ(std::string(GetFileNamePart(temp)).rfind("qor", 0), 0u);
    EXPECT_TRUE(files::Exists(temp));
    std::remove(temp);

    std::uint64_t freeBytes = 0, total = 0;
    ASSERT_TRUE(GetDiskFreeSpaceOfPath(dir.path().c_str(), &freeBytes, &total));
    EXPECT_GT(total, 0u);
    EXPECT_LE(freeBytes, total);
    EXPECT_TRUE(GetDiskFreeSpaceOfPath(dir.file("not/yet/there").c_str(), &freeBytes, &total))
        << "the volume is asked, not the path";

    char label[12] = "?";
    if (GetVolumeLabel(dir.path().c_str(), label)) {
        EXPECT_LT(std::strlen(label), 12u);
    } else {
        EXPECT_STREQ(label, "");
    }
    EXPECT_FALSE(GetVolumeLabel(dir.file("missing").c_str(), label));

    std::unique_ptr<char[]> copy(StrDupNew(nullptr));
    EXPECT_STREQ(copy.get(), "");
    std::unique_ptr<WCHAR[]> wide(WStrDupNew(u"\u5716x"));
    EXPECT_EQ(std::u16string(wide.get()), u"\u5716x");
}

TEST(UniqueNames, NumbersTheNameAndCreatesIt)
{
    testsupport::TempDir dir;
    const struct {
        const char* existing;
        const char* wanted;
        char separator;
        const char* expected;
    } cases[] = {
        {nullptr, "photo.jpg", 0, "photo.jpg"},
        {"photo.jpg", "photo.jpg", 0, "photo_2.jpg"},
        {"photo_2.jpg", "photo.jpg", 0, "photo_3.jpg"},
        {"photo2.jpg", "photo2.jpg", 0, "photo2_2.jpg"},
        {"pic-7.png", "pic-7.png", '-', "pic-8.png"},
        {"noext", "noext", 0, "noext_2"},
        {"v1.0.tar", "v1.0.tar", 0, "v1.0_2.tar"},
    };
    for (const auto& c : cases) {
        if (c.existing) {
            ASSERT_EQ(files::AtomicWriteFile(dir.file(c.existing), "x"), ERROR_SUCCESS);
        }
        char buffer[MAX_PATH];
        ASSERT_TRUE(MakeUniqueFileName(dir.file(c.wanted).c_str(), buffer, c.separator, false)) << c.wanted;
        EXPECT_EQ(Buffer(buffer), dir.file(c.expected));
        EXPECT_TRUE(files::Exists(buffer)) << "the name is created, so nobody else can take it";
    }

    // With the wildcard test any file that begins with the name takes it.
    ASSERT_EQ(files::AtomicWriteFile(dir.file("shot.jpg"), "x"), ERROR_SUCCESS);
    char buffer[MAX_PATH];
    ASSERT_TRUE(MakeUniqueFileName(dir.file("shot").c_str(), buffer, 0, true));
    EXPECT_EQ(Buffer(buffer), dir.file("shot_2"));
    ASSERT_TRUE(MakeUniqueFileName(dir.file("[x]").c_str(), buffer, 0, true)) << "wildcard characters in the name";
    EXPECT_EQ(Buffer(buffer), dir.file("[x]"));

    EXPECT_FALSE(MakeUniqueFileName(dir.file("a/b").c_str(), buffer, '/', false));
    EXPECT_FALSE(MakeUniqueFileName(dir.file("missing-folder/a.jpg").c_str(), buffer, 0, false));
}

TEST(UniqueNames, ANameTooLongToNumberIsRefused)
{
    testsupport::TempDir dir;
    std::string name = dir.file("");
    name += Repeat('n', MAX_PATH - 1 - name.size() - 4) + ".jpg";
    ASSERT_EQ(name.size(), std::size_t(MAX_PATH - 1));
    char buffer[MAX_PATH] = "untouched";
    ASSERT_TRUE(MakeUniqueFileName(name.c_str(), buffer, 0, false)) << "259 bytes fit";
    strcpy(buffer, "untouched");
    EXPECT_FALSE(MakeUniqueFileName(name.c_str(), buffer, 0, false)) << "the numbered name would be cut";
    EXPECT_STREQ(buffer, "untouched");
}

TEST(UniqueNames, ThreadsNeverGetTheSameFile)
{
    testsupport::TempDir dir;
    std::string wanted = dir.file("photo.jpg");
    constexpr int kThreads = 8;
    constexpr int kEach = 25;
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                char buffer[MAX_PATH];
                if (MakeUniqueFileName(wanted.c_str(), buffer, 0, false))
                    got[t].push_back(buffer);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    std::set<std::string> all;
    for (const auto& list : got) {
        EXPECT_EQ(list.size(), std::size_t(kEach));
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), std::size_t(kThreads * kEach)) << "every name went to one caller only";
}

TEST(ItemIdLists, ListRoutines)
{
    LPITEMIDLIST abc = shell::ItemIdListFromPath("/a/b/c");
    LPITEMIDLIST ab = nullptr;
    LPITEMIDLIST last = nullptr;
    ab = SplitParentItemIDList(abc, &last);
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(last, nullptr);
    LPITEMIDLIST expected = shell::ItemIdListFromPath("/a/b");
    EXPECT_TRUE(IsSameItemIDList(ab, expected));
    EXPECT_EQ(ItemIDListSize(last), 4u + 2u);
    LPITEMIDLIST again = ConcatItemIDLists(ab, last);
    EXPECT_TRUE(IsSameItemIDList(again, abc));
    LPITEMIDLIST other = shell::ItemIdListFromPath("/a/b/C");
    EXPECT_FALSE(IsSameItemIDList(abc, other)) << "exact case";
    EXPECT_FALSE(IsSameItemIDList(abc, nullptr));
    EXPECT_EQ(ItemIDListSize(nullptr), 0u);
    EXPECT_EQ(ConcatItemIDLists(nullptr, nullptr), nullptr);
    LPITEMIDLIST copy = CopyItemIDList(abc);
    EXPECT_TRUE(IsSameItemIDList(copy, abc));

    LPITEMIDLIST desktop = shell::AllocItemIdList(2);
    LPITEMIDLIST desktopLast = reinterpret_cast<LPITEMIDLIST>(1);
    LPITEMIDLIST desktopParent = SplitParentItemIDList(desktop, &desktopLast);
    EXPECT_EQ(ItemIDListSize(desktopParent), 2u);
    EXPECT_EQ(desktopLast, nullptr);
    for (LPITEMIDLIST l : {abc, ab, last, expected, again, other, copy, desktop, desktopParent})
        FreeItemIDList(l);
}

TEST(ItemIdLists, PathsFoldersAndDisplayNames)
{
    testsupport::TempDir dir;
    ASSERT_EQ(files::CreateFolders(dir.file("album")), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(dir.file("album/a.jpg"), "x"), ERROR_SUCCESS);

    DWORD attributes = shell::SFGAO_FOLDER;
    LPITEMIDLIST list = PathToIDList(dir.file("album").c_str(), &attributes);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(attributes, shell::SFGAO_FOLDER);
    EXPECT_EQ(PathToIDList(dir.file("missing").c_str(), nullptr), nullptr);

    std::unique_ptr<shell::ShellFolder> folder(BindToShellFolder(list));
    ASSERT_NE(folder, nullptr);
    LPITEMIDLIST item = ParseDisplayNameToIDList(folder.get(), "a.jpg", nullptr);
    ASSERT_NE(item, nullptr);
    std::unique_ptr<char[]> name(StrRetToNewString(folder.get(), item, shell::SHGDN_NORMAL));
    EXPECT_STREQ(name.get(), "a.jpg");
    std::unique_ptr<char[]> full(StrRetToNewString(folder.get(), item, shell::SHGDN_FORPARSING));
    EXPECT_EQ(std::string(full.get()), dir.file("album/a.jpg"));

    std::unique_ptr<shell::ShellFolder> byPath(PathToShellFolder(dir.file("album").c_str()));
    EXPECT_NE(byPath, nullptr);
    EXPECT_EQ(PathToShellFolder(dir.file("album/a.jpg").c_str()), nullptr);
    LPITEMIDLIST desktopList = shell::AllocItemIdList(2);
    std::unique_ptr<shell::ShellFolder> desktop(BindToShellFolder(desktopList));
    ASSERT_NE(desktop, nullptr);
    EXPECT_TRUE(desktop->IsDesktop());
    for (LPITEMIDLIST l : {list, item, desktopList})
        FreeItemIDList(l);
}

TEST(Shortcuts, CreateAndResolve)
{
    testsupport::TempDir dir;
    std::string target = dir.file("a b.jpg");
    ASSERT_EQ(files::AtomicWriteFile(target, "x"), ERROR_SUCCESS);

    for (const char* link : {"link", "link.desktop"}) {
        std::string linkPath = dir.file(link);
        ASSERT_EQ(CreateShortcutToPath(target.c_str(), linkPath.c_str(), "A picture"), S_OK) << link;
        char* resolved = nullptr;
        ASSERT_EQ(ResolveShortcut(linkPath.c_str(), &resolved, 0, true, false, nullptr), S_OK) << link;
        EXPECT_EQ(std::string(resolved), target);
        delete[] resolved;
    }
    EXPECT_EQ(CreateShortcutToPath(dir.file("missing").c_str(), dir.file("l2").c_str(), ""), E_FAIL);

    std::remove(target.c_str());
    char* resolved = nullptr;
    EXPECT_EQ(ResolveShortcut(dir.file("link").c_str(), &resolved, 0, true, false, nullptr),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(resolved, nullptr);
    ASSERT_EQ(ResolveShortcut(dir.file("link").c_str(), &resolved, 0, false, false, nullptr), S_OK)
        << "without resolving, the stored target is given";
    delete[] resolved;

    ASSERT_EQ(files::AtomicWriteFile(dir.file("web.url"), "[InternetShortcut]\nURL=https://example.com/\n"),
              ERROR_SUCCESS);
    EXPECT_EQ(ResolveShortcut(dir.file("web.url").c_str(), &resolved, 0, false, false, nullptr), E_FAIL);
    ASSERT_EQ(ResolveShortcut(dir.file("web.url").c_str(), &resolved, 0, false, true, nullptr), S_OK);
    EXPECT_STREQ(resolved, "https://example.com/");
    delete[] resolved;
    EXPECT_LT(ResolveShortcut(dir.file("none").c_str(), &resolved, 0, false, true, nullptr), 0);
}
