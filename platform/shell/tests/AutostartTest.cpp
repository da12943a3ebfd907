#include "platform/shell/Autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Validate(const std::string& path)
{
    std::string command = "desktop-file-validate '" + path + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The name's entry is gone when the test ends.
class Autostart : public ::testing::Test {
protected:
    void TearDown() override { shell::RemoveAutostartEntry(kName); }
    static constexpr const char* kName = "LumvexTest";
};

TEST_F(Autostart, ExecArgumentsAreQuotedAsDesktopEntriesRequire)
{
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"/usr/bin/lumvex7", R"("/usr/bin/lumvex7")"},
        {"/opt/My Apps/lumvex7", R"("/opt/My Apps/lumvex7")"},
        {"/opt/a\"b", R"("/opt/a\\"b")"},
        {"/opt/$HOME/`x`", R"("/opt/\\$HOME/\\`x\\`")"},
        {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
        {"/opt/100%/x", R"("/opt/100%%/x")"},
        {"/opt/new\nline", R"("/opt/new\nline")"},
        {"/tray", R"("/tray")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::QuoteExecArgument(c.argument), c.quoted) << c.argument;
}

TEST_F(Autostart, EntriesForAwkwardProgramPathsAreValid)
{
    const char* programs[] = {
        "/usr/bin/lumvex7",         "/opt/My Apps/lumvex7", "/opt/a\"b'c/lumvex7", "/opt/$HOME/`x`;rm -rf ~/lumvex7",
        "/opt/back\\slash/lumvex7", "/opt/100%u/lumvex7",   "/opt/相片/lumvex7",   "/opt/tab\there/lumvex7",
    };
    std::string entry = shell::AutostartEntryPath(kName);
    for (const char* program : programs) {
        ASSERT_EQ(shell::WriteAutostartEntry(kName, program, {"/tray"}), ERROR_SUCCESS) << program;
        EXPECT_EQ(Validate(entry), 0) << program << "\n" << ReadText(entry);
        EXPECT_TRUE(shell::IsAutostartEntryOn(kName)) << program;
    }
    EXPECT_EQ(entry, std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart/LumvexTest.desktop");
    EXPECT_EQ(ReadText(entry), "[Desktop Entry]\nType=Application\nName=LumvexTest\nExec=\"/opt/tab\\there/lumvex7\" "
                               "/tray\n");
}

TEST_F(Autostart, RewritingLeavesNoTemporaryFilesAndRemovingIsIdempotent)
{
    ASSERT_EQ(shell::WriteAutostartEntry(kName, "/usr/bin/a", {"two words", "--x=1"}), ERROR_SUCCESS);
    EXPECT_NE(ReadText(shell::AutostartEntryPath(kName)).find("\nExec=\"/usr/bin/a\" \"two words\" --x=1\n"),
              std::string::npos);
    ASSERT_EQ(shell::WriteAutostartEntry(kName, "/usr/bin/b", {"/tray"}), ERROR_SUCCESS);
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(shell::AutostartFolder()))
        files += item.path().filename().string().rfind(kName, 0) == 0;
    EXPECT_EQ(files, 1);
    EXPECT_EQ(shell::RemoveAutostartEntry(kName), ERROR_SUCCESS);
    EXPECT_FALSE(shell::IsAutostartEntryOn(kName));
    EXPECT_FALSE(std::filesystem::exists(shell::AutostartEntryPath(kName)));
    EXPECT_EQ(shell::RemoveAutostartEntry(kName), ERROR_SUCCESS);
}

TEST_F(Autostart, AFailedWriteKeepsTheOldEntry)
{
    ASSERT_EQ(shell::WriteAutostartEntry(kName, "/usr/bin/old", {}), ERROR_SUCCESS);
    std::string before = ReadText(shell::AutostartEntryPath(kName));
    if (geteuid() != 0) {
        chmod(shell::AutostartFolder().c_str(), 0500);
        EXPECT_NE(shell::WriteAutostartEntry(kName, "/usr/bin/new", {}), ERROR_SUCCESS);
        chmod(shell::AutostartFolder().c_str(), 0700);
        EXPECT_EQ(ReadText(shell::AutostartEntryPath(kName)), before);
    }
    EXPECT_EQ(shell::WriteAutostartEntry(kName, "/usr/bin/\xff\xfe", {}), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(shell::WriteAutostartEntry(kName, "", {}), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(shell::WriteAutostartEntry("../escape", "/usr/bin/x", {}), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(shell::WriteAutostartEntry("", "/usr/bin/x", {}), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadText(shell::AutostartEntryPath(kName)), before);
}

TEST_F(Autostart, HiddenOrCommandlessEntriesAreOff)
{
    const struct {
        const char* text;
        bool on;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nName=x\nExec=/usr/bin/x\n", true},
        {"[Desktop Entry]\nType=Application\nName=x\nExec=/usr/bin/x\nHidden=true\n", false},
        {"[Desktop Entry]\nType=Application\nName=x\nExec=\n", false},
        {"[Desktop Entry]\nName=x\n[Desktop Action y]\nExec=/usr/bin/x\n", false},
    };
    std::filesystem::create_directories(shell::AutostartFolder());
    for (const auto& c : cases) {
        std::ofstream(shell::AutostartEntryPath(kName)) << c.text;
        EXPECT_EQ(shell::IsAutostartEntryOn(kName), c.on) << c.text;
    }
}

}  // namespace
