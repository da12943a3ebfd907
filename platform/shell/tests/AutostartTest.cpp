#include "platform/shell/Autostart.h"

#include "testsupport/TempDir.h"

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
    EXPECT_EQ(entry, shell::UserConfigFolder() + "/autostart/LumvexTest.desktop");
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

TEST(UserFolders, ConfigFolderFollowsTheEnvironment)
{
    std::string saved = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ(shell::UserConfigFolder(), std::string(std::getenv("HOME")) + "/.config");
    setenv("XDG_CONFIG_HOME", "/somewhere/config/", 1);
    EXPECT_EQ(shell::UserConfigFolder(), "/somewhere/config");
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(UserFolders, PicturesFallBackToDocumentsThenHome)
{
    std::string home = std::getenv("HOME");
    std::string config = shell::UserConfigFolder();
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(home + "/Bilder");
    std::filesystem::create_directories(home + "/Documents");
    EXPECT_EQ(shell::UserPicturesFolder(), home + "/Documents") << "no Pictures folder";
    std::ofstream(config + "/user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(shell::UserPicturesFolder(), home + "/Bilder");
    std::filesystem::remove(config + "/user-dirs.dirs");
    std::filesystem::remove(home + "/Bilder");
    std::filesystem::remove(home + "/Documents");
    EXPECT_EQ(shell::UserPicturesFolder(), home);
}

TEST(UserFolders, CreateFolderPathMakesEveryLevel)
{
    testsupport::TempDir dir;
    std::string deep = dir.file("a/b/c");
    EXPECT_EQ(shell::CreateFolderPath(deep), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_EQ(shell::CreateFolderPath(deep), ERROR_SUCCESS);
    std::ofstream(dir.file("file")) << "x";
    EXPECT_NE(shell::CreateFolderPath(dir.file("file")), ERROR_SUCCESS);
    EXPECT_NE(shell::CreateFolderPath(dir.file("file/below")), ERROR_SUCCESS);
}

TEST(ItemIdLists, PathsBecomeRootAndNameItems)
{
    std::vector<BYTE> expected = {4, 0, 0x1F, 4, 6, 0, 0x31, 'h', 'o', 'm', 7, 0, 0x31, 'a', 'n', 'n', 'a', 0, 0};
    EXPECT_EQ(shell::ItemIdListBytesFromPath("/hom/anna"), expected);
    EXPECT_EQ(shell::ItemIdListBytesFromPath("/hom//anna/"), expected);
    EXPECT_EQ(shell::ItemIdListBytesFromPath("/"), (std::vector<BYTE>{4, 0, 0x1F, 4, 0, 0}));
    EXPECT_TRUE(shell::ItemIdListBytesFromPath("relative").empty());
    EXPECT_TRUE(shell::ItemIdListBytesFromPath("/a/../b").empty());
    EXPECT_TRUE(shell::ItemIdListBytesFromPath("").empty());
}

}  // namespace
