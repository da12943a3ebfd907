// The program itself: started with an argument vector on the offscreen platform, it opens a
// browser window, or a viewer window for a picture, and says so on its debug output.

#include "testsupport/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

// Runs the program until its output holds the line or the deadline passes; the program is
// then stopped. The output so far.
std::string RunUntilLine(const QStringList& arguments, const std::string& line, const QProcessEnvironment& env)
{
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(LUMVEX7_PROGRAM, arguments);
    if (!program.waitForStarted(10000))
        return "(not started)";
    std::string output;
    QElapsedTimer clock;
    clock.start();
    while (output.find(line) == std::string::npos && clock.elapsed() < 60000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        output += program.readAll().toStdString();
    }
    output += program.readAll().toStdString();
    if (program.state() == QProcess::Running) {
        program.kill();
        program.waitForFinished(10000);
    }
    return output;
}

QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // the run's private folders
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LUMVEX_DEBUG_OUTPUT", "1");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    return env;
}

} // namespace

TEST(Program, OpensABrowserWindowWithoutArguments)
{
    std::string output = RunUntilLine({}, "Startup complete.", ProgramEnvironment());
    EXPECT_NE(output.find("browser window opened"), std::string::npos) << output;
    EXPECT_EQ(output.find("viewer window opened"), std::string::npos) << output;
    EXPECT_NE(output.find("Startup complete."), std::string::npos) << output;
}

TEST(Program, OpensAViewerWindowForAPicture)
{
    testsupport::TempDir folder;
    std::string output =
        RunUntilLine({QString::fromStdString(folder.file("picture.ppm"))}, "Startup complete.", ProgramEnvironment());
    EXPECT_NE(output.find("viewer window opened"), std::string::npos) << output;
    EXPECT_EQ(output.find("browser window opened"), std::string::npos) << output;
}

TEST(Program, EndsWithAMessageWithoutADisplay)
{
    QProcessEnvironment env = ProgramEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(LUMVEX7_PROGRAM, {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_NE(program.readAll().toStdString().find("no display found"), std::string::npos);
}
