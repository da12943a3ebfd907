// The reelplayer program on a private X server: a show written behind a copy of the program
// plays its first picture with the header text; a screen saver started with "-s" covers the
// whole screen and ends when the pointer moves; one asked for its settings says it has none; a
// damaged show only shows a message; a sound named to climb out of the temporary folder stays
// inside the program's own folder, which goes when the show ends.
#include "creators/album/player/tests/ShowPackage.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

using namespace reeltest;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class Child {
public:
    ~Child()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env)
    {
        pid_ = fork();
        if (pid_ < 0)
            return false;
        if (pid_ == 0) {
            for (const auto& [name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        return true;
    }
    // The exit status once it ended within the deadline; -1 otherwise.
    int WaitExit(std::chrono::milliseconds deadline = std::chrono::seconds(30))
    {
        int status = -1;
        const bool ended = testsupport::WaitUntil(
            [&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, deadline);
        if (!ended)
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Signal(int signal) { kill(pid_, signal); }

private:
    pid_t pid_ = -1;
};

class ReelPlayerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!testsupport::Installed(tool))
                GTEST_SKIP() << tool << " is needed (scripts/setup installs it)";
        display_ = testsupport::SharedXServerDisplay(kWidth, kHeight);
        ASSERT_FALSE(display_.empty());
        std::filesystem::create_directories(temp_);
        red_ = MakeJpeg(folder_.file("red.jpg"), Qt::red, QSize(400, 300));
        green_ = MakeJpeg(folder_.file("green.jpg"), Qt::green, QSize(400, 300));
    }
    void Run(const ReelGlobalProperties& properties, const std::vector<Picture>& pictures,
             const std::vector<std::string>& arguments = {})
    {
        WriteShow(LUMVEX_REELPLAYER, show_, properties, pictures);
        std::filesystem::permissions(show_, std::filesystem::perms::owner_all);
        std::vector<std::string> argv{show_};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const char* asan = std::getenv("ASAN_OPTIONS");
        // The X and media libraries keep caches until the process ends.
        ASSERT_TRUE(player_.Start(argv, {{"DISPLAY", display_},
                                         {"QT_QPA_PLATFORM", "xcb"},
                                         {"TMPDIR", temp_},
                                         {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}}));
    }
    QImage Screen()
    {
        const std::string file = folder_.file("screen.png");
        testsupport::RunToolAnswer({"import", "-display", display_, "-window", "root", file});
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    }
    static bool Near(QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    }
    // Watches the screen until the check holds.
    bool ScreenShows(const std::function<bool(const QImage&)>& check)
    {
        return testsupport::WaitUntil(
            [&] {
                shot_ = Screen();
                return !shot_.isNull() && check(shot_);
            },
            std::chrono::seconds(30));
    }
    std::vector<std::string> TempEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_))
            names.push_back(entry.path().lexically_relative(temp_).string());
        return names;
    }
    void Xdo(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        setenv("DISPLAY", display_.c_str(), 1);
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(command);
        unsetenv("DISPLAY");
        ASSERT_EQ(answer.status, 0) << answer.output;
    }

    testsupport::TempDir folder_{"lumvex-reelplayer"};
    std::string temp_ = folder_.file("a/b/tmp");  // the player's temporary folder, two levels down
    std::string show_ = folder_.file("Slide Show");
    std::string display_;
    std::string red_, green_;
    Child player_;
    QImage shot_;
};

bool FirstPictureWithItsHeader(const QImage& shot)
{
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    };
    if (!near(shot.pixelColor(kWidth / 2, kHeight / 2), Qt::red) || !near(shot.pixelColor(kWidth / 2, 3), kHeaderBand) ||
        !near(shot.pixelColor(kWidth - 3, 3), kHeaderBand))
        return false;
    for (int y = 2; y < 30; ++y)
        for (int x = kWidth / 2 - 60; x < kWidth / 2 + 60; ++x)
            if (shot.pixelColor(x, y).red() > 200 && shot.pixelColor(x, y).blue() > 200)
                return true;  // the header's white text
    return false;
}

TEST_F(ReelPlayerProgram, PlaysTheShowItCarriesAndLeavesNothingBehind)
{
    std::vector<Picture> pictures{{red_, "My Album", "", "", -1, "", ""},
                                  {green_, "", "", "", 2, "../../x.wma", "SOUND"}};
    ReelGlobalProperties properties = DefaultProperties();
    properties.manualAdvance = 1;
    Run(properties, pictures);
    ASSERT_TRUE(ScreenShows(FirstPictureWithItsHeader)) << "the first picture under its header";
    // The second slide's sound is written on the way to it, under its plain name only.
    Xdo({"key", "--clearmodifiers", "Right"});
    std::string written;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        for (const std::string& name : TempEntries())
            if (name.size() > 6 && name.compare(name.size() - 6, 6, "/x.wma") == 0)
                written = name;
        return !written.empty();
    }));
    EXPECT_EQ(written.rfind("reelplayer-", 0), 0u) << written;
    EXPECT_FALSE(std::filesystem::exists(folder_.file("a/x.wma")));
    EXPECT_FALSE(std::filesystem::exists(folder_.file("x.wma")));
    player_.Signal(SIGTERM);
    EXPECT_EQ(player_.WaitExit(), 0);
    EXPECT_TRUE(TempEntries().empty()) << "the sound folder goes with the show";
}

TEST_F(ReelPlayerProgram, AScreenSaverCoversTheScreenAndEndsWhenThePointerMoves)
{
    ReelGlobalProperties properties = DefaultProperties();
    properties.screenSaver = 1;
    properties.repeat = 1;
    Run(properties, {{red_, "Saver", "", "", -1, "", ""}, {green_, "", "", "", -1, "", ""}}, {"-s"});
    ASSERT_TRUE(ScreenShows([](const QImage& shot) {
        return FirstPictureWithItsHeader(shot) && Near(shot.pixelColor(kWidth - 2, kHeight - 2), kBackground);
    })) << "full screen: the header at the top edge, the background in the far corner";
    Xdo({"mousemove", "10", "10"});
    Xdo({"mousemove", "300", "300"});
    EXPECT_EQ(player_.WaitExit(), 0);
}

TEST_F(ReelPlayerProgram, AScreenSaversPreviewPlaysInsideTheWindowItIsGiven)
{
    if (!testsupport::Installed("xmessage"))
        GTEST_SKIP() << "xmessage is needed (scripts/setup installs it)";
    // An xmessage window stands in for the settings panel's preview area.
    Child panel;
    ASSERT_TRUE(panel.Start({"/usr/bin/xmessage", "-geometry", "400x300+10+10", "preview area"}, {{"DISPLAY", display_}}));
    setenv("DISPLAY", display_.c_str(), 1);
    const testsupport::ToolAnswer found =
        testsupport::RunToolAnswer({"xdotool", "search", "--sync", "--onlyvisible", "--name", "xmessage"});
    unsetenv("DISPLAY");
    ASSERT_EQ(found.status, 0) << found.output;
    const std::string id = found.output.substr(0, found.output.find('\n'));
    ReelGlobalProperties properties = DefaultProperties();
    properties.screenSaver = 1;
    properties.repeat = 1;
    Run(properties, {{red_, "Preview", "", "", -1, "", ""}}, {"/p", id});
    ASSERT_TRUE(ScreenShows([](const QImage& shot) {
        return Near(shot.pixelColor(210, 160), Qt::red) && Near(shot.pixelColor(400, 14), kHeaderBand) &&
               !Near(shot.pixelColor(600, 14), kHeaderBand);
    })) << "the show fills the window it was given, and no more";
    player_.Signal(SIGTERM);
    EXPECT_EQ(player_.WaitExit(), 0);
    EXPECT_TRUE(TempEntries().empty());
}

// A screen saver asked for its settings ("/c", or started with no switch or another one) has
// none of its own: it says so, plays nothing and ends when the box is closed.
TEST_F(ReelPlayerProgram, AScreenSaversSettingsSayThereAreNone)
{
    ReelGlobalProperties properties = DefaultProperties();
    properties.screenSaver = 1;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/c"}, std::vector<std::string>{"-C:1234"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(arguments.empty() ? std::string("no switch") : arguments.front());
        Run(properties, {{red_, "Saver", "", "", -1, "", ""}}, arguments);
        Xdo({"search", "--sync", "--onlyvisible", "--name", "幻燈片秀"});
        EXPECT_FALSE(Near(Screen().pixelColor(kWidth / 2, kHeight / 2), Qt::red)) << "the show played";
        Xdo({"mousemove", std::to_string(kWidth / 2), std::to_string(kHeight / 2)});
        Xdo({"key", "Return"});
        EXPECT_EQ(player_.WaitExit(), 0);
    }
    EXPECT_TRUE(TempEntries().empty());
}

TEST_F(ReelPlayerProgram, ADamagedShowOnlyShowsAMessage)
{
    WriteShow(LUMVEX_REELPLAYER, show_, DefaultProperties(), {{red_, "", "", "", -1, "", ""}});
    std::string bytes = FileBytes(show_);
    bytes[bytes.size() - 12] ^= 0x55;  // the directory offset
    std::ofstream(show_, std::ios::binary | std::ios::trunc) << bytes;
    std::filesystem::permissions(show_, std::filesystem::perms::owner_all);
    const char* asan = std::getenv("ASAN_OPTIONS");
    ASSERT_TRUE(player_.Start({show_}, {{"DISPLAY", display_},
                                        {"QT_QPA_PLATFORM", "xcb"},
                                        {"TMPDIR", temp_},
                                        {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}}));
    // Without a window manager the keys go to the window under the pointer: the box, centred.
    // (The server handles the move before the key; a move to where the pointer is already would
    // never announce itself, so it is not waited for.)
    Xdo({"search", "--sync", "--onlyvisible", "--name", "幻燈片秀"});
    Xdo({"mousemove", std::to_string(kWidth / 2), std::to_string(kHeight / 2)});
    Xdo({"key", "Return"});
    EXPECT_EQ(player_.WaitExit(), 1);
    EXPECT_TRUE(TempEntries().empty());
}

} // namespace
