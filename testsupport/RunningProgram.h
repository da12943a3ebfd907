#pragma once
// A program of the suite started as a user starts it, on a display (a private X server) or
// without one, with the environment of the case (its home and settings stores), and looked at
// from outside through xdotool: its visible windows, their titles and sizes, and keys sent to
// them. Ended (killed) when it goes, if still running.

#include "testsupport/Tools.h"

#include <QProcess>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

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
    // What it wrote to stdout and stderr since the last call.
    std::string Output();

    // xdotool on the program's display.
    ToolAnswer Tool(std::vector<std::string> arguments) const;

    struct Window {
        std::string id;
        std::string name;
        long width = 0;
        long height = 0;
        long Area() const { return width * height; }
    };
    // The program's visible windows.
    std::vector<Window> Windows() const;

private:
    QProcess process_;
    std::string display_;
};

} // namespace testsupport
