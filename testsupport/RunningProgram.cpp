#include "testsupport/RunningProgram.h"

#include "testsupport/Wait.h"

#include <QProcessEnvironment>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace testsupport {

std::vector<pid_t> ProcessesRunning(const std::string& program)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = item.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code unreadable;
        const std::filesystem::path exe = std::filesystem::read_symlink(item.path() / "exe", unreadable);
        if (!unreadable && exe == program)
            found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

ToolAnswer Xdotool(const std::string& display, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    if (!display.empty())
        arguments.insert(arguments.begin(), {"env", "DISPLAY=" + display});
    return RunToolAnswer(arguments);
}

std::vector<ProgramWindow> VisibleWindows(const std::string& display, long pid)
{
    std::vector<ProgramWindow> windows;
    const ToolAnswer found = Xdotool(display, {"search", "--onlyvisible", "--pid", std::to_string(pid)});
    std::istringstream lines(found.output);
    for (std::string id; std::getline(lines, id);) {
        if (id.empty())
            continue;
        // A window may go between the search and the questions about it.
        const ToolAnswer name = Xdotool(display, {"getwindowname", id});
        if (name.status != 0)
            continue;
        ProgramWindow window{id, name.output};
        while (!window.name.empty() && (window.name.back() == '\n' || window.name.back() == '\r'))
            window.name.pop_back();
        const std::string geometry = Xdotool(display, {"getwindowgeometry", id}).output;
        if (const auto at = geometry.find("Geometry: "); at != std::string::npos)
            std::sscanf(geometry.c_str() + at, "Geometry: %ldx%ld", &window.width, &window.height);
        windows.push_back(window);
    }
    return windows;
}

std::string MainWindowAlone(const std::string& display, long pid, const std::string& titleWord,
                            std::set<std::string>* closed)
{
    const std::vector<ProgramWindow> windows = VisibleWindows(display, pid);
    const ProgramWindow* biggest = nullptr;
    for (const ProgramWindow& window : windows)
        if (window.name.find(titleWord) != std::string::npos && (!biggest || window.Area() > biggest->Area()))
            biggest = &window;
    const std::string main = biggest ? biggest->id : std::string();
    for (const ProgramWindow& window : windows) {
        if (window.id == main)
            continue;
        if (closed)
            closed->insert(window.name);
        Xdotool(display, {"windowfocus", "--sync", window.id});
        Xdotool(display, {"key", "Escape"});
    }
    return windows.size() == 1 ? main : std::string();
}

RunningProgram::RunningProgram(const std::string& display, const std::string& program, const QStringList& arguments,
                               const std::vector<std::string>& environment)
    : display_(display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.empty()) {
        env.insert("DISPLAY", QString::fromStdString(display));
        env.insert("QT_QPA_PLATFORM", "xcb");
    }
    // The X and font libraries keep caches until the process ends.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    for (const std::string& setting : environment) {
        const std::size_t equals = setting.find('=');
        env.insert(QString::fromStdString(setting.substr(0, equals)),
                   QString::fromStdString(equals == std::string::npos ? std::string() : setting.substr(equals + 1)));
    }
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QString::fromStdString(program), arguments);
}

RunningProgram::~RunningProgram()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

bool RunningProgram::Started()
{
    return process_.waitForStarted(10000);
}

bool RunningProgram::Ended(int seconds)
{
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(seconds * 1000);
}

int RunningProgram::ExitCode() const
{
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

std::string RunningProgram::Output()
{
    return process_.readAll().toStdString();
}

std::string RunningProgram::ShowAlone(const std::string& titleWord, std::set<std::string>* closed)
{
    std::string main;
    const bool alone = WaitUntil(
        [&] {
            if (Ended(0))
                return true;
            main = MainWindowAlone(display_, Pid(), titleWord, closed);
            return !main.empty();
        },
        std::chrono::seconds(60));
    return alone && !Ended(0) ? main : std::string();
}

} // namespace testsupport
