#pragma once
// Another program of the suite as the tests see it from outside: started as a user starts it, on
// a display (a private X server) or without one, with the environment of the case (its home and
// settings stores), and ended (killed) when it goes, if still running; the processes running a
// program file; and the windows a process shows on an X server, their titles and sizes, and keys
// sent to them, through xdotool.

#include "testsupport/Tools.h"

#include <QProcess>
#include <QStringList>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// The processes whose program is the file.
std::vector<pid_t> ProcessesRunning(const std::string& program);

// xdotool on the display (the process's own when it is empty).
ToolAnswer Xdotool(const std::string& display, std::vector<std::string> arguments);

struct ProgramWindow {
    std::string id;
    std::string name;
    long width = 0;
    long height = 0;
    long Area() const { return width * height; }
};

// The process's visible windows, with their titles and sizes (one that goes while it is looked
// at is left out).
std::vector<ProgramWindow> VisibleWindows(const std::string& display, long pid);

// One look at the process's windows: its main window is the largest whose title holds the word;
// whatever else it shows (a question, the tip of the day) is closed with Esc, as a user would,
// and its title added to closed (when given). The main window's id once it shows alone, else an
// empty text.
std::string MainWindowAlone(const std::string& display, long pid, const std::string& titleWord,
                            std::set<std::string>* closed = nullptr);

class RunningProgram {
public:
    // environment: "NAME=value" settings added to the case's own.
    RunningProgram(const std::string& display, const std::string& program, const QStringList& arguments,
                   const std::vector<std::string>& environment = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started();
    // Whether it ended, waiting up to seconds.
    bool Ended(int seconds);
    // The exit code, or -1 when it did not end normally.
    int ExitCode() const;
    qint64 Pid() const { return process_.processId(); }
    const std::string& Display() const { return display_; }
    // What it wrote to stdout and stderr since the last call.
    std::string Output();

    // xdotool on the program's display.
    ToolAnswer Tool(std::vector<std::string> arguments) const { return Xdotool(display_, std::move(arguments)); }

    using Window = ProgramWindow;
    // The program's visible windows.
    std::vector<Window> Windows() const { return VisibleWindows(display_, Pid()); }
    // Waits up to a minute until its main window (MainWindowAlone) shows alone, closing what
    // shows over it. The main window's id, or an empty text when it never did or the program
    // ended.
    std::string ShowAlone(const std::string& titleWord, std::set<std::string>* closed = nullptr);

private:
    QProcess process_;
    std::string display_;
};

} // namespace testsupport
