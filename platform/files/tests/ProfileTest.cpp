#include "platform/files/Profile.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

class Profile : public ::testing::Test {
protected:
    testsupport::TempDir dir{"lumvex-profile"};
    std::string path = dir.file("settings.ini");

    void Put(const std::string& text) const
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string Contents() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string Get(const char* section, const char* key, const char* def = "<none>") const
    {
        char buffer[256];
        GetPrivateProfileString(section, key, def, buffer, sizeof buffer, path.c_str());
        return buffer;
    }

    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        return names;
    }
};

}  // namespace

TEST_F(Profile, WritesAndReadsBackWithNamesInAnyCase)
{
    ASSERT_TRUE(WritePrivateProfileString("Tip", "StartUp", "1", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Tip", "FilePos", "-5", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Other", "Name", "Ünïcode ✓", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("TIP", "startup", "0", path.c_str()));
    EXPECT_EQ(Contents(), "[Tip]\nstartup=0\nFilePos=-5\n[Other]\nName=Ünïcode ✓\n");

    EXPECT_EQ(Get("tip", "STARTUP"), "0");
    EXPECT_EQ(Get("other", "name"), "Ünïcode ✓");
    EXPECT_EQ(Get("Tip", "Missing"), "<none>");
    EXPECT_EQ(Get("Missing", "StartUp"), "<none>");
    EXPECT_EQ(Get("Tip", "Missing", nullptr), "");
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileInt("Tip", "FilePos", 7, path.c_str())), -5);
    EXPECT_EQ(GetPrivateProfileInt("Tip", "Missing", 7, path.c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileInt("Tip", "StartUp", 7, dir.file("absent.ini").c_str()), 7u);
}

TEST_F(Profile, RewritesKeepCommentsBlankLinesLineEndsAndMark)
{
    Put("\xEF\xBB\xBF; settings\r\n[A]\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "z", "3", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("B", "Y", "two", path.c_str()));
    EXPECT_EQ(Contents(), "\xEF\xBB\xBF; settings\r\n[A]\r\nx = 1\r\nz=3\r\n\r\n[B]\r\nY=two\r\n");
    EXPECT_EQ(Get("A", "x"), "1");
}

TEST_F(Profile, NullValueDeletesTheKeyAndNullKeyTheSection)
{
    Put("[A]\nx=1\ny=2\n[B]\nz=3\n[C]\nw=4\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "X", nullptr, path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("b", nullptr, nullptr, path.c_str()));
    EXPECT_EQ(Contents(), "[A]\ny=2\n[C]\nw=4\n");
    // Deleting what is not there succeeds and changes nothing.
    EXPECT_TRUE(WritePrivateProfileString("A", "gone", nullptr, path.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("gone", nullptr, nullptr, path.c_str()));
    EXPECT_EQ(Contents(), "[A]\ny=2\n[C]\nw=4\n");
    const std::string absent = dir.file("absent.ini");
    EXPECT_TRUE(WritePrivateProfileString("A", "x", nullptr, absent.c_str()));
    EXPECT_FALSE(std::filesystem::exists(absent));
}

TEST_F(Profile, ValuesLoseSurroundingBlanksAndOnePairOfQuotes)
{
    Put("[S]\n  a =  spaced out  \nb=\"quoted \"\nc='single'\nd=\"unbalanced\ne=\n;f=comment\ng=x=y\n");
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"a", "spaced out"}, {"b", "quoted "}, {"c", "single"}, {"d", "\"unbalanced"},
        {"e", ""},           {";f", "<none>"}, {"f", "<none>"}, {"g", "x=y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get("S", c.key), c.expected) << c.key;
}

// What is written reads back as it was: a set file's folder may end in a blank or be quoted
// (blank-edged-path.ini is such a set file, which wrote back without the blank before).
TEST_F(Profile, ValuesReadBackAsTheyWereWritten)
{
    char read[256];
    const std::string kept = std::string(LUMVEX_TEST_DATA_DIR) + "/blank-edged-path.ini";
    ASSERT_GT(GetPrivateProfileString("Settings", "srcpath", "", read, sizeof read, kept.c_str()), 0u);
    const std::string fromFile = read;
    EXPECT_EQ(fromFile, "/a b ");
    for (const std::string& value : {fromFile, std::string(" lead"), std::string("\"quoted\""), std::string("'a'"),
                                     std::string("\"half"), std::string("\""), std::string("\t"), std::string("plain")}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(WritePrivateProfileString("S", "k", value.c_str(), path.c_str()));
        EXPECT_EQ(Get("S", "k"), value);
    }
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "plain", path.c_str()));
    EXPECT_EQ(Contents(), "[S]\nk=plain\n") << "a value that reads back needs no quotes";
}

// A carriage return left at a line's end (a file of mixed line ends, or "\r\r\n") is no part of
// the value, so rewriting another key, which gives the file one kind of line end, changes no
// value (cr-before-line-end.ini lost the "\r" of its "dstpath" so before).
TEST_F(Profile, ACarriageReturnAtALinesEndIsNoPartOfTheValue)
{
    std::filesystem::copy_file(std::string(LUMVEX_TEST_DATA_DIR) + "/cr-before-line-end.ini", path);
    EXPECT_EQ(Get("Settings", "dstpath"), "/d");
    ASSERT_TRUE(WritePrivateProfileString("Settings", "srcpath", "/probe", path.c_str()));
    EXPECT_EQ(Get("Settings", "srcpath"), "/probe");
    EXPECT_EQ(Get("Settings", "dstpath"), "/d");
    Put("[S]\r\nk=v \r\r\n");
    EXPECT_EQ(Get("S", "k"), "v");
}

TEST_F(Profile, NumbersAreReadUpToTheFirstOtherCharacter)
{
    Put("[N]\na=42\nb=-17\nc=0x1F\nd=12abc\ne=abc\nf=\ng=4294967295\n");
    const struct {
        const char* key;
        INT expected;
    } cases[] = {
        {"a", 42}, {"b", -17}, {"c", 31}, {"d", 12}, {"e", 0}, {"f", 0}, {"g", -1}, {"missing", 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<INT>(GetPrivateProfileInt("N", c.key, 99, path.c_str())), c.expected) << c.key;
}

TEST_F(Profile, LongValuesAreCutOnACharacterBoundary)
{
    Put("[S]\nk=ab\xE2\x82\xAC" "cd\n");  // "ab€cd"
    const struct {
        DWORD size;
        const char* expected;
    } cases[] = {{1, ""}, {3, "ab"}, {4, "ab"}, {5, "ab"}, {6, "ab\xE2\x82\xAC"}, {8, "ab\xE2\x82\xAC" "cd"}};
    for (const auto& c : cases) {
        std::vector<char> buffer(c.size + 1, 'x');
        const DWORD n = GetPrivateProfileString("S", "k", "", buffer.data(), c.size, path.c_str());
        EXPECT_STREQ(buffer.data(), c.expected) << c.size;
        EXPECT_EQ(n, std::strlen(c.expected));
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
    }
    char one = 'x';
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", &one, 0, path.c_str()), 0u);
    EXPECT_EQ(one, 'x');
}

TEST_F(Profile, NamesAndValuesThatWouldChangeTheStructureAreRefused)
{
    Put("[A]\nx=1\n");
    const struct {
        const char *section, *key, *value;
    } cases[] = {
        {"A", "x", "1\n[Injected]\ny=2"}, {"A", "x", "1\r2"}, {"A", "x=y", "1"}, {"A\nB", "x", "1"},
        {"A]", "x", "1"},                 {nullptr, "x", "1"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", nullptr));
    EXPECT_EQ(Contents(), "[A]\nx=1\n");
}

TEST_F(Profile, AFailedRewriteLeavesTheOriginalUntouched)
{
    const std::string original = "[A]\nx=1\n";
    Put(original);
    // Files may not grow past 16 bytes now: the temporary copy cannot be completed.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const BOOL written = WritePrivateProfileString("A", "long", "a value far beyond the limit", path.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(Contents(), original);
    EXPECT_EQ(Entries(), std::vector<std::string>{"settings.ini"}) << "the temporary file was left behind";

    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", dir.file("no/such/folder.ini").c_str()));
}

TEST_F(Profile, ARewriteKeepsPermissionsAndLinks)
{
    Put("[A]\nx=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string link = dir.file("link.ini");
    std::filesystem::create_symlink(path, link);
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", link.c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Contents(), "[A]\nx=2\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Profile, WritersOnManyThreadsLoseNoUpdate)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 25; ++i) {
                const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                WritePrivateProfileString("S", key.c_str(), std::to_string(i).c_str(), path.c_str());
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
            EXPECT_EQ(static_cast<INT>(GetPrivateProfileInt("S", key.c_str(), -1, path.c_str())), i) << key;
        }
    }
}
