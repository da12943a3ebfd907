#include "photoeditor/CommandLine.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

struct Opened {
    std::string path;
    int temporary;
    bool operator==(const Opened&) const = default;
};

class RecordingHost : public ICommandLineHost {
public:
    void OpenStartWindow() override { ++startWindows; }
    void OpenPath(const std::string& path, int temporary) override { opened.push_back({path, temporary}); }
    void OpenFileList(const std::string& text, int flag) override { lists.push_back(text + "|" + std::to_string(flag)); }
    void CloseAllWindows() override { ++closeAll; }
    bool IsArchiveFile(const std::string& path) override { return path.ends_with(".zip"); }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    std::string ListFileFolder() override { return listFolder; }

    int startWindows = 0;
    int closeAll = 0;
    std::vector<Opened> opened;
    std::vector<std::string> lists;
    std::vector<std::string> warnings;
    std::string listFolder;
};

void WriteFile(const std::string& path, const std::string& text = "x")
{
    std::ofstream(path) << text;
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(dir.file("plain.jpg"));
        WriteFile(dir.file("with space.jpg"));
        WriteFile(dir.file("pack.zip"));
        std::filesystem::create_directory(dir.file("one"));
        std::filesystem::create_directory(dir.file("two"));
        host.listFolder = lists.path();
    }

    testsupport::TempDir dir{"pe-cmd"};
    testsupport::TempDir lists{"pe-lists"};
    RecordingHost host;
};

TEST(CommandWords, SplitsQuotedAndUnquotedWords)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"a  b", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"", {"a", "b c"}},
        {"\"open", {"open"}},
        {" /[TEMP] x ", {"/[TEMP]", "x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandWords(c.text), c.words) << c.text;
}

TEST(AssociationSwitch, ModesFromOptions)
{
    struct Case {
        const char* text;
        int mode;
    } cases[] = {
        {"/setassoc", 1}, {"/setassoc:auto", 0}, {"/setassoc:auto:unused", 2},
        {"/setassoc:unused", 3}, {"/setassoc:auto:all", 4}, {"/setassoc:all", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssociationModeFromText(c.text), c.mode) << c.text;
    EXPECT_TRUE(IsAssociationSwitch("/setassoc:auto:all"));
    EXPECT_FALSE(IsAssociationSwitch("/SETASSOC"));
}

TEST_F(CommandLineTest, OpensPathsAsTheLineNamesThem)
{
    const std::string a = dir.file("plain.jpg");
    const std::string b = dir.file("with space.jpg");
    struct Case {
        std::string text;
        int result;
        std::vector<Opened> opened;
    } cases[] = {
        {b, 1, {{b, 0}}},                                    // whole line, spaces, no quotes
        {"\"" + b + "\" " + a, 1, {{b, 0}, {a, 0}}},         // quoted and unquoted
        {"/[TEMP] " + a, 1, {{a, 1}}},                       // the switch opens nothing itself
        {"plain.jpg", 1, {{a, 0}}},                          // relative to the sender's folder
        {"\"" + dir.file("one") + "\" " + dir.file("two"), 0, {}}, // folders open nothing
        {dir.file("pack.zip") + " nothing.jpg", 0, {}},      // archives and missing files
        {"/dde", 1, {}},
        {"/filelist", 0, {}},
    };
    for (const Case& c : cases) {
        RecordingHost h;
        EXPECT_EQ(ProcessCommandLine(c.text, dir.path(), h), c.result) << c.text;
        EXPECT_EQ(h.opened, c.opened) << c.text;
        EXPECT_EQ(h.warnings.size(), c.result == 0 && c.text != "/kill" ? 1u : 0u) << c.text;
    }
}

TEST_F(CommandLineTest, TwoFoldersWarnWithTheWholeLine)
{
    const std::string line = dir.file("one") + " " + dir.file("two");
    EXPECT_EQ(ProcessCommandLine(line, "", host), 0);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find(line), std::string::npos);
    EXPECT_NE(host.warnings[0].find("QOR Photo Editor"), std::string::npos);
    EXPECT_TRUE(host.opened.empty());
}

// The empty line opens the start window; "/dde" opens nothing (the desktop's request follows
// through the request service) and keeps the program running; "/kill" closes every window.
TEST_F(CommandLineTest, EmptyLineDdeAndKill)
{
    EXPECT_EQ(ProcessCommandLine("", "", host), 1);
    EXPECT_EQ(host.startWindows, 1);
    EXPECT_EQ(ProcessCommandLine("/DDE", "", host), 1);
    EXPECT_EQ(host.startWindows, 1);
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(ProcessCommandLine("/KILL", "", host), 0);
    EXPECT_EQ(host.closeAll, 1);
}

TEST_F(CommandLineTest, FileListDeletesOnlyOurOwnListFiles)
{
    struct Case {
        std::string path;
        bool deleted;
    } cases[] = {
        {lists.file("x.tmp"), true},   // written by the suite in its list folder
        {lists.file("x.TMP"), false},  // the mark is case-sensitive
        {dir.file("x.tmp"), false},    // a file outside the list folder is the sender's
    };
    for (const Case& c : cases) {
        WriteFile(c.path, "a.jpg\nb.jpg\n");
        RecordingHost h;
        h.listFolder = lists.path();
        EXPECT_EQ(ProcessCommandLine("/filelist \"" + c.path + "\"", "", h), 1) << c.path;
        EXPECT_EQ(h.lists, std::vector<std::string>{"a.jpg\nb.jpg\n|-1"}) << c.path;
        EXPECT_EQ(!std::filesystem::exists(c.path), c.deleted) << c.path;
    }
}

TEST_F(CommandLineTest, FileListThroughALinkKeepsTheTarget)
{
    const std::string target = dir.file("victim.tmp");
    WriteFile(target, "a.jpg\n");
    std::filesystem::create_symlink(target, lists.file("link.tmp"));
    EXPECT_EQ(ProcessCommandLine("/filelist " + lists.file("link.tmp"), "", host), 1);
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(CommandLineTest, FileListWordCounts)
{
    WriteFile(lists.file("l.txt"), "a.jpg");
    // Unreadable list: an empty window.
    EXPECT_EQ(ProcessCommandLine("/filelist " + dir.file("none.txt"), "", host), 1);
    EXPECT_EQ(host.startWindows, 1);
    // Three words are ordinary words: nothing names a file.
    EXPECT_EQ(ProcessCommandLine("/filelist " + lists.file("l.txt") + " more", "", host), 1);
    EXPECT_TRUE(host.lists.empty());
    EXPECT_EQ(host.opened, (std::vector<Opened>{{lists.file("l.txt"), 0}}));
}

TEST(Requests, ParsesNameAndArgument)
{
    struct Case {
        const char* data;
        bool ok;
        const char* name;
        const char* argument;
    } cases[] = {
        {"[cmd-line(a (b) c)]", true, "cmd-line", "a (b) c"},
        {"[open(\"x y\")]", true, "open", "\"x y\""},
        {"[open()]", true, "open", ""},
        {"open(x)]", false, "", ""},
        {"([open x)]", false, "", ""},
        {"[open(x", false, "", ""},
        {"[abcdefghijklmnopqrstuvwxyz123456(x)]", false, "", ""},
    };
    for (const Case& c : cases) {
        RequestText request;
        ASSERT_EQ(ParseRequest(c.data, &request), c.ok) << c.data;
        if (c.ok) {
            EXPECT_EQ(request.name, c.name);
            EXPECT_EQ(request.argument, c.argument);
        }
    }
}

TEST_F(CommandLineTest, RequestsOpenAgainstTheSendersFolder)
{
    const std::string b = dir.file("with space.jpg");
    RequestSender sender;
    EXPECT_TRUE(ExecuteRequest("[setdir(" + dir.path() + ")]", sender, host));
    EXPECT_TRUE(ExecuteRequest("[cmd-line(\"with space.jpg\" (x))]", sender, host));
    EXPECT_TRUE(ExecuteRequest("[OPEN(\"" + b + "\")]", sender, host));
    EXPECT_TRUE(ExecuteRequest("[edit(plain.jpg)]", sender, host));
    EXPECT_EQ(host.opened, (std::vector<Opened>{{b, 0}, {b, 0}, {dir.file("plain.jpg"), 0}}));
    // Another sender's folder is its own; the process's folder never moved.
    RequestSender other;
    EXPECT_NE(std::filesystem::current_path().string(), dir.path());
    EXPECT_FALSE(ExecuteRequest("[print(x)]", other, host));
}

TEST_F(CommandLineTest, OverlongOpenIsRefused)
{
    RequestSender sender;
    const std::string path = "/" + std::string(299, 'a');
    EXPECT_FALSE(ExecuteRequest("[open(" + path + ")]", sender, host));
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(host.warnings.size(), 1u);
    EXPECT_TRUE(ExecuteRequest("[open(/" + std::string(262, 'a') + ")]", sender, host));
}

} // namespace
