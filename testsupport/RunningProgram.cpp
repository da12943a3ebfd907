#include "testsupport/RunningProgram.h"

#include <QProcessEnvironment>

#include <cstdio>
#include <sstream>

namespace testsupport {

RunningProgram::RunningProgram(const std::string& display, const std::string& program, const QStringList& arguments,
                               const std::vector<std::string>& environment)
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
    display_ = "DISPLAY=" + display;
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

ToolAnswer RunningProgram::Tool(std::vector<std::string> arguments) const
{
    arguments.insert(arguments.begin(), {"env", display_, "xdotool"});
    return RunToolAnswer(arguments);
}

std::vector<RunningProgram::Window> RunningProgram::Windows() const
{
    std::vector<Window> windows;
    const ToolAnswer found = Tool({"search", "--onlyvisible", "--pid", std::to_string(Pid())});
    std::istringstream lines(found.output);
    for (std::string id; std::getline(lines, id);) {
        if (id.empty())
            continue;
        // A window may go between the search and the questions about it.
        const ToolAnswer name = Tool({"getwindowname", id});
        if (name.status != 0)
            continue;
        Window window{id, name.output};
        while (!window.name.empty() && window.name.back() == '\n')
            window.name.pop_back();
        const std::string geometry = Tool({"getwindowgeometry", id}).output;
        if (const auto at = geometry.find("Geometry: "); at != std::string::npos)
            std::sscanf(geometry.c_str() + at, "Geometry: %ldx%ld", &window.width, &window.height);
        windows.push_back(window);
    }
    return windows;
}

} // namespace testsupport
