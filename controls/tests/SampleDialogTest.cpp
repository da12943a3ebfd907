// The controls on a real X server (Xvfb), driven with the mouse and keyboard by xdotool and
// looked at in a screenshot: a click on the slider, a colour from the palette, a number typed
// with the locale's separator, and a resize that the layout follows.

#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

bool OnPath(const char* program)
{
    return testsupport::RunToolAnswer({"sh", "-c", std::string("command -v ") + program}).status == 0;
}

// A child process that this test started, ended by its id when the test is done.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    // Starts argv with the environment changes; outFd, when not -1, becomes the child's fd 3.
    bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, int outFd = -1)
    {
        pid_ = fork();
        if (pid_ < 0)
            return false;
        if (pid_ == 0) {
            for (const auto& [name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            if (outFd != -1)
                dup2(outFd, 3);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return true;
    }

private:
    pid_t pid_ = -1;
};

std::map<std::string, std::string> ReadState(const std::string& path)
{
    std::map<std::string, std::string> state;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            state[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return state;
}

std::vector<int> Numbers(const std::string& text)
{
    std::vector<int> numbers;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        numbers.push_back(std::stoi(part));
    return numbers;
}

class SampleDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
            GTEST_SKIP() << "Xvfb, xdotool and ImageMagick's import are needed (scripts/setup installs them)";
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        ASSERT_TRUE(xvfb_.Start({"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {},
                                pipeFds[1]));
        close(pipeFds[1]);
        std::string number;
        char c = 0;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeFds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        ASSERT_TRUE(sample_.Start({LUMVEX_CONTROLS_SAMPLE, state_},
                                  {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}, {"LC_ALL", "de_DE.UTF-8"},
                                   {"ASAN_OPTIONS", "detect_leaks=0"}}));
        ASSERT_TRUE(WaitFor([](const auto& s) { return s.count("ready") && s.count("slider_box"); }));
    }
    void TearDown() override { unsetenv("DISPLAY"); }

    bool WaitFor(const std::function<bool(const std::map<std::string, std::string>&)>& holds, int seconds = 20)
    {
        // The sample program says how it is only in its state file.
        return testsupport::WaitUntil(
            [&] {
                state = ReadState(state_);
                return holds(state);
            },
            std::chrono::seconds(seconds));
    }

    static void Xdo(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(command);
        ASSERT_EQ(answer.status, 0) << answer.output;
    }

    // Clicks at (dx, dy) inside the box "x,y,w,h" of the state.
    void ClickIn(const std::string& box, int dx, int dy)
    {
        const std::vector<int> b = Numbers(state[box]);
        ASSERT_EQ(b.size(), 4u) << box;
        Xdo({"mousemove", "--sync", std::to_string(b[0] + dx), std::to_string(b[1] + dy)});
        Xdo({"click", "1"});
    }

    QImage Screenshot()
    {
        const std::string file = folder_.file("screen.png");
        testsupport::RunToolAnswer({"import", "-display", display_, "-window", "root", file});
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    }

    QRgb At(const QImage& image, const std::string& box, int dx, int dy)
    {
        const std::vector<int> b = Numbers(state[box]);
        return image.pixel(b[0] + dx, b[1] + dy) & 0xFFFFFF;
    }

    testsupport::TempDir folder_;
    std::string state_ = folder_.file("state.txt");
    std::string display_;
    std::map<std::string, std::string> state;
    Child xvfb_;
    Child sample_;
};

TEST_F(SampleDialog, BehavesUnderTheMouseAndKeyboard)
{
    // The gradient label: 100 bands from black to (200, 100, 0), one a pixel.
    QImage screen = Screenshot();
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(At(screen, "gradient_box", 0, 10), 0x000000u);
    EXPECT_EQ(At(screen, "gradient_box", 50, 10), qRgb(100, 50, 0) & 0xFFFFFFu);

    // A click at x = 101 of the 200-wide slider of 0 to 100.
    ClickIn("slider_box", 101, 15);
    ASSERT_TRUE(WaitFor([](const auto& s) { return s.at("scrolls") == "5,5,4"; })) << state["scrolls"];
    EXPECT_EQ(state["slider"], "50");

    // The palette's red cell.
    ClickIn("colour_box", 20, 12);
    ASSERT_TRUE(WaitFor([](const auto& s) { return s.count("cell13") != 0; }));
    ClickIn("cell13", 5, 5);
    ASSERT_TRUE(WaitFor([](const auto& s) { return s.at("colour") == "255,0,0"; })) << state["colour"];

    // Typing into the numeric edit with "," as the separator.
    ClickIn("numeric_box", 10, 10);
    Xdo({"type", "--delay", "50", ",-x,5"});
    ASSERT_TRUE(WaitFor([](const auto& s) { return s.at("numeric") == "0,5"; })) << state["numeric"];

    screen = Screenshot();
    EXPECT_EQ(At(screen, "slider_box", 103, 5), 0x00C800u) << "the thumb at 50, in its colour";
    EXPECT_EQ(At(screen, "colour_box", 8, 12), 0xFF0000u) << "the button's swatch";

    // Resizing: the OK button keeps to the bottom-right corner, the list takes the growth.
    const std::vector<int> okBefore = Numbers(state["ok_box"]);
    const std::vector<int> listBefore = Numbers(state["list_box"]);
    Xdo({"search", "--name", "Controls sample", "windowsize", "--sync", "600", "400"});
    ASSERT_TRUE(WaitFor([](const auto& s) { return s.at("size") == "600x400"; })) << state["size"];
    const std::vector<int> ok = Numbers(state["ok_box"]);
    const std::vector<int> list = Numbers(state["list_box"]);
    EXPECT_EQ(ok[0] - okBefore[0], 180);
    EXPECT_EQ(ok[1] - okBefore[1], 100);
    EXPECT_EQ(ok[2], okBefore[2]);
    EXPECT_EQ(list[2] - listBefore[2], 180);
    EXPECT_EQ(list[3] - listBefore[3], 100);
    // The new size is reported before the list has repainted its grown part, so look again
    // for a while before judging.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    do {
        screen = Screenshot();
    } while (At(screen, "list_box", list[2] - 5, list[3] / 2) != At(screen, "list_box", 5, list[3] / 2) &&
             Clock::now() < deadline);
    EXPECT_EQ(At(screen, "list_box", list[2] - 5, list[3] / 2), At(screen, "list_box", 5, list[3] / 2))
        << "the list's own background reaches its new right edge";
}

}  // namespace
