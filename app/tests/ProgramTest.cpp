// The program itself: started with an argument vector on the offscreen platform, it opens a
// browser window, or a viewer window for a picture, and says so on its debug output.

#include "core/Options.h"
#include "core/RegKey.h"
#include "platform/sync/NamedSync.h"
#include "platform/ui/TestHarness.h"
#include "printing/tests/PrivateCupsd.h"
#include "testsupport/RunningProgram.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"
#include "testsupport/XServer.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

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
    // The programs share the run's settings; the association question would wait for a user.
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.WriteDword("VerifyFileAssocs", 0);
    key.Close();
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

// "/p!" shows the print dialog for the named pictures, as "/p" does; its 列印 (Enter) sends them
// to the default printer (a private print server's queue here), and the program ends.
TEST(Program, ThePrintImagesSwitchShowsThePrintDialog)
{
    if (printtest::PrivateCupsd::Program().empty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "cupsd (package cups) or pdfinfo (package poppler-utils) is missing";
    if (!testsupport::PrivateXServer::Available() || !testsupport::Installed("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is missing";
    uitest::TestApplication(); // the pictures are written through Qt's picture plug-ins
    testsupport::PrivateXServer display(1024, 768);
    ASSERT_FALSE(display.Display().empty()) << "Xvfb did not start";
    testsupport::TempDir folder, spool;
    const std::string captured = spool.file("captured");
    printtest::PrivateCupsd server({{"Photo", false, true, true, captured}});
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.Answering(); }));
    QStringList arguments{"/p!"};
    for (const char* name : {"a.jpg", "b.jpg"}) {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(QString::fromStdString(folder.file(name)), "JPG"));
        arguments << QString::fromStdString(folder.file(name));
    }
    ProgramEnvironment(); // the association question would wait for a user
    testsupport::RunningProgram program(display.Display(), LUMVEX7_PROGRAM, arguments);
    ASSERT_TRUE(program.Started());
    std::vector<testsupport::ProgramWindow> shown;
    testsupport::WaitUntil(
        [&] {
            shown = program.Windows();
            return !shown.empty() || program.Ended(0);
        },
        std::chrono::seconds(30));
    ASSERT_EQ(shown.size(), 1u) << "the print dialog shows: " << program.Output();
    // The dialog waits for the user: no document comes while it is shown (a print at once with
    // the stored settings would reach the queue well within this time).
    EXPECT_FALSE(testsupport::WaitUntil([&] { return std::filesystem::exists(captured); }, std::chrono::seconds(4)))
        << "nothing is printed before the user says so";
    ASSERT_FALSE(program.Ended(0));
    // 列印, the dialog's default button, is enabled once the dialog has laid its pages out.
    testsupport::WaitUntil(
        [&] {
            program.Tool({"windowfocus", "--sync", shown[0].id});
            program.Tool({"key", "Return"});
            return testsupport::WaitUntil([&] { return std::filesystem::exists(captured); }, std::chrono::seconds(1));
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(std::filesystem::exists(captured)) << shown[0].name << ": " << program.Output();
    EXPECT_TRUE(program.Ended(30)) << "the program ends with the dialog";
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(captured)});
    info.waitForFinished(20000);
    const std::string pages = info.readAllStandardOutput().toStdString();
    EXPECT_NE(pages.find("Pages:           2"), std::string::npos) << pages;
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

namespace {

// The first instance, running until it ends or the test ends; its output is collected.
class RunningProgram {
public:
    explicit RunningProgram(const QStringList& arguments)
    {
        program_.setProcessEnvironment(ProgramEnvironment());
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(LUMVEX7_PROGRAM, arguments);
    }
    ~RunningProgram()
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(10000);
        }
    }

    // True when the output holds the text before the deadline.
    bool WaitFor(const std::string& text, int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (output_.find(text) == std::string::npos && clock.elapsed() < timeoutMs) {
            program_.waitForReadyRead(100);
            output_ += program_.readAll().toStdString();
            if (program_.state() == QProcess::NotRunning) {
                output_ += program_.readAll().toStdString();
                break;
            }
        }
        return output_.find(text) != std::string::npos;
    }
    bool WaitForEnd(int timeoutMs = 30000)
    {
        bool ended = program_.waitForFinished(timeoutMs);
        output_ += program_.readAll().toStdString();
        return ended;
    }
    const std::string& Output() const { return output_; }
    qint64 ProcessId() const { return program_.processId(); }
    // Collects what the program wrote so far.
    void Read()
    {
        program_.waitForReadyRead(50);
        output_ += program_.readAll().toStdString();
    }

private:
    QProcess program_;
    std::string output_;
};

// A later start: it must end by itself, quickly. Its output.
std::string SecondStart(const QStringList& arguments, int* exitCode)
{
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(LUMVEX7_PROGRAM, arguments);
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(10000);
        *exitCode = -1;
        return "(did not end)";
    }
    *exitCode = program.exitCode();
    return program.readAll().toStdString();
}

} // namespace

TEST(Program, ASecondStartHandsItsCommandLineToTheFirstInOrder)
{
    testsupport::TempDir folder;
    RunningProgram first({});
    ASSERT_TRUE(first.WaitFor("Startup complete.")) << first.Output();
    ASSERT_TRUE(first.WaitFor("browser window opened")) << first.Output();

    int exitCode = 0;
    std::string second = SecondStart({QString::fromStdString(folder.file("picture.ppm"))}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(second.find("window opened"), std::string::npos) << second;
    EXPECT_EQ(second.find("Startup complete."), std::string::npos) << second;
    EXPECT_TRUE(first.WaitFor("viewer window opened")) << first.Output();

    // Three quick starts: each ends as soon as its line is written, and the lines run in order.
    for (const char* name : {"one.ppm", "two words.ppm", "three.ppm"}) {
        SecondStart({QString::fromStdString(folder.file(name))}, &exitCode);
        EXPECT_EQ(exitCode, 0);
    }
    const std::string last = "[cmd-line(" + folder.file("three.ppm") + ")]";
    ASSERT_TRUE(first.WaitFor(last)) << first.Output();
    std::size_t one = first.Output().find("[cmd-line(" + folder.file("one.ppm") + ")]");
    std::size_t two = first.Output().find("[cmd-line(\"" + folder.file("two words.ppm") + "\")]");
    std::size_t three = first.Output().find(last);
    EXPECT_NE(one, std::string::npos);
    EXPECT_NE(two, std::string::npos);
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);

    // "/kill" ends the running program.
    SecondStart({"/kill"}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(first.WaitForEnd()) << first.Output();
}

// A start that took the permission to write the mailbox and ended before it gave it back (as a
// start killed there does) keeps no later start from handing its line over.
TEST(Program, AStartThatEndedHoldingTheMailboxKeepsNoLaterStartOut)
{
    testsupport::TempDir folder;
    RunningProgram first({});
    ASSERT_TRUE(first.WaitFor("Startup complete.")) << first.Output();
    const pid_t holder = fork();
    if (holder == 0) {
        NamedSemaphore permission;
        _exit(permission.Open("Lumvex70-AllowWrite") == ERROR_SUCCESS && permission.Wait(20000) == WAIT_OBJECT_0 ? 0
                                                                                                           : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the permission was taken";

    int exitCode = -1;
    const std::string picture = folder.file("after.ppm");
    SecondStart({QString::fromStdString(picture)}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(first.WaitFor("[cmd-line(" + picture + ")]", 20000)) << first.Output();
    SecondStart({"/kill"}, &exitCode);
    EXPECT_TRUE(first.WaitForEnd()) << first.Output();
}

TEST(Program, KillGivenToTheFirstStartEndsItAtOnce)
{
    int exitCode = -1;
    std::string output = SecondStart({"/kill"}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(output.find("window opened"), std::string::npos) << output;
}

namespace {

// True once the running instance has set up its mailbox and lets a writer in.
bool MailboxOpen()
{
    NamedSemaphore permission;
    if (permission.Open("Lumvex70-AllowWrite") != ERROR_SUCCESS || permission.Wait(20) != WAIT_OBJECT_0)
        return false;
    permission.Release();
    return true;
}

// True when nobody holds the settings store's write lock (a stopped process must not).
bool SettingsStoreWritable()
{
    sqlite3* db = nullptr;
    bool free = false;
    if (sqlite3_open_v2(std::getenv("LUMVEX_USER_SETTINGS"), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 0);
        free = sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return free;
}

} // namespace

TEST(Program, AStartWhileTheFirstIsStillStartingRunsAfterTheFirstsOwnCommandLine)
{
    testsupport::TempDir folder;
    RunningProgram first({});
    QElapsedTimer clock;
    clock.start();
    while (!MailboxOpen() && clock.elapsed() < 60000)
        first.Read();
    ASSERT_TRUE(MailboxOpen()) << first.Output();

    // Hold the first program inside its start-up (outside any write to the settings store).
    const pid_t pid = static_cast<pid_t>(first.ProcessId());
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    // Stopped inside a write, it runs on until the store is free again (which nothing
    // announces) and is stopped anew.
    for (int tries = 0; tries < 100 && !SettingsStoreWritable(); ++tries) {
        kill(pid, SIGCONT);
        testsupport::WaitUntil(SettingsStoreWritable, std::chrono::seconds(1));
        kill(pid, SIGSTOP);
    }
    first.Read();
    if (first.Output().find("Startup complete.") != std::string::npos) {
        kill(pid, SIGCONT);
        GTEST_SKIP() << "the first start completed before it could be held";
    }

    // The later start hands its line over and ends while the first is still held.
    int exitCode = -1;
    const std::string picture = folder.file("picture.ppm");
    std::string second = SecondStart({QString::fromStdString(picture)}, &exitCode);
    kill(pid, SIGCONT);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(second.find("window opened"), std::string::npos) << second;

    ASSERT_TRUE(first.WaitFor("viewer window opened")) << first.Output();
    ASSERT_TRUE(first.WaitFor("Startup complete.")) << first.Output();
    const std::string& output = first.Output();
    std::size_t own = output.find("browser window opened");
    std::size_t handed = output.find("mailbox command [cmd-line(" + picture + ")]");
    ASSERT_NE(own, std::string::npos) << output;
    ASSERT_NE(handed, std::string::npos) << output;
    EXPECT_LT(own, handed) << "the first's own command line runs first";
    EXPECT_LT(handed, output.find("viewer window opened"));
    // Read while the first was starting, it waited in the queue; a watcher that saw it only
    // later hands it to the tray window, and it runs after the first's own line all the same.
    ::testing::Test::RecordProperty("queued", handed < output.find("Startup complete.") ? 1 : 0);
}
