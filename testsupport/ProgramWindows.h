#pragma once
// Another program as the tests see it from outside: the processes running a program file, and
// the windows a process shows on an X server, through xdotool. Header only.

#include "testsupport/Tools.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// The processes whose program is the file.
inline std::vector<pid_t> ProcessesRunning(const std::string& program)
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

// xdotool on the display (the process's own when it is empty).
inline ToolAnswer Xdotool(const std::string& display, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    if (!display.empty())
        arguments.insert(arguments.begin(), {"env", "DISPLAY=" + display});
    return RunToolAnswer(arguments);
}

struct ProgramWindow {
    std::string id;
    std::string name;
    long area = 0;
};

// The process's visible windows, with their titles and sizes.
inline std::vector<ProgramWindow> VisibleWindows(const std::string& display, long pid)
{
    std::vector<ProgramWindow> windows;
    const ToolAnswer found = Xdotool(display, {"search", "--onlyvisible", "--pid", std::to_string(pid)});
    std::istringstream lines(found.output);
    for (std::string id; std::getline(lines, id);) {
        if (id.empty())
            continue;
        std::string name = Xdotool(display, {"getwindowname", id}).output;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        ProgramWindow window{id, name};
        const std::string geometry = Xdotool(display, {"getwindowgeometry", id}).output;
        long width = 0, height = 0;
        if (const auto at = geometry.find("Geometry: "); at != std::string::npos)
            std::sscanf(geometry.c_str() + at, "Geometry: %ldx%ld", &width, &height);
        window.area = width * height;
        windows.push_back(window);
    }
    return windows;
}

// One look at the process's windows: its main window is the largest whose title holds the word;
// whatever else it shows (a question, the tip of the day) is closed with Esc, as a user would.
// The main window's id once it shows alone, else an empty text.
inline std::string MainWindowAlone(const std::string& display, long pid, const std::string& titleWord)
{
    const std::vector<ProgramWindow> windows = VisibleWindows(display, pid);
    const ProgramWindow* biggest = nullptr;
    for (const ProgramWindow& window : windows)
        if (window.name.find(titleWord) != std::string::npos && (!biggest || window.area > biggest->area))
            biggest = &window;
    const std::string main = biggest ? biggest->id : std::string();
    for (const ProgramWindow& window : windows) {
        if (window.id == main)
            continue;
        Xdotool(display, {"windowfocus", "--sync", window.id});
        Xdotool(display, {"key", "Escape"});
    }
    return windows.size() == 1 ? main : std::string();
}

} // namespace testsupport
