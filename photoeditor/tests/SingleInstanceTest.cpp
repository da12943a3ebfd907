// Starts the program itself on a private X server: a later start hands over and ends. The
// program links the screen-capture library beside it.

#include "EditorTestFiles.h"

#include "core/RegKey.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"
#include "testsupport/XServer.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>

namespace {

bool WindowShown(const std::string& display, const std::string& name)
{
    const testsupport::ToolAnswer answer =
        testsupport::RunToolAnswer({"env", "DISPLAY=" + display, "xdotool", "search", "--name", name});
    return answer.status == 0 && !answer.output.empty();
}

bool DisplayAnswers(const std::string& display)
{
    return testsupport::RunToolAnswer({"env", "DISPLAY=" + display, "xdotool", "getdisplaygeometry"}).status == 0;
}

class ProgramRun {
public:
    ProgramRun(const std::string& display, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(display));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        // On an X server Qt's GL integration loads Mesa's driver and unloads it before the
        // end, and what the driver kept is then a leak of an unknown module: the program's
        // leaks are not this test's to judge (the programs' other tests leave them out too).
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QString::fromUtf8(QORPHOTOEDITOR3_PROGRAM), arguments);
        process_.waitForStarted(5000);
    }
    ~ProgramRun()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool Ended(int ms) { return process_.waitForFinished(ms); }
    bool Running() { return !process_.waitForFinished(0); }
    int ExitCode() const { return process_.exitCode(); }

private:
    QProcess process_;
};

TEST(SingleInstance, LaterStartsHandOverAndKillEndsTheFirst)
{
    if (!testsupport::PrivateXServer::Available() || !testsupport::Installed("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    // A server of the case's own, answering before the program starts: the program is another
    // process, and a display that another run's server is just leaving would refuse it.
    std::unique_ptr<testsupport::PrivateXServer> server;
    for (int attempt = 0; attempt < 3 && !server; ++attempt) {
        server = std::make_unique<testsupport::PrivateXServer>(1024, 768);
        const std::string candidate = server->Display();
        if (candidate.empty() || !testsupport::WaitUntil([&] { return DisplayAnswers(candidate); }))
            server.reset();
    }
    ASSERT_TRUE(server) << "no private X server answered";
    const std::string display = server->Display();
    testsupport::TempDir dir("pe-instance");
    {
        editortest::TestPlugIns plugIns;
        editortest::WritePictureFile(plugIns.Get(), dir.file("first.bmp"), 8, 6, 1);
        editortest::WritePictureFile(plugIns.Get(), dir.file("second.bmp"), 8, 6, 2);
    }
    // The program finds its plug-ins beside itself, not in the folder the writer used.
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, "Software\\Qor Systems");

    // A first start scans every plug-in beside the program, which takes a while on a busy
    // machine under the sanitizers.
    constexpr std::chrono::seconds kProgramStart{60};
    ProgramRun first(display, {QString::fromStdString(dir.file("first.bmp"))});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return WindowShown(display, "first.bmp"); }, kProgramStart));

    ProgramRun second(display, {QString::fromStdString(dir.file("second.bmp"))});
    ASSERT_TRUE(second.Ended(60000));
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return WindowShown(display, "second.bmp"); }, kProgramStart));
    EXPECT_TRUE(first.Running());

    ProgramRun kill(display, {"/kill"});
    ASSERT_TRUE(kill.Ended(60000));
    EXPECT_TRUE(first.Ended(60000));
    EXPECT_FALSE(WindowShown(display, "first.bmp"));
}

// The photo editor links the capture library (Lumvex7 loads it only for its first capture).
TEST(SingleInstance, TheProgramLinksTheCaptureLibraryBesideIt)
{
    if (!testsupport::Installed("readelf"))
        GTEST_SKIP() << "readelf is missing";
    const testsupport::ToolAnswer needed = testsupport::RunToolAnswer({"readelf", "-d", QORPHOTOEDITOR3_PROGRAM});
    ASSERT_EQ(needed.status, 0) << needed.output;
    EXPECT_NE(needed.output.find("[libDesktopGrab.so]"), std::string::npos) << needed.output;
    EXPECT_TRUE(std::ifstream(LUMVEX_DESKTOPGRAB_LIBRARY).good());
}

} // namespace
