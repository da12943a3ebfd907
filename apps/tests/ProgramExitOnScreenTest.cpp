// Every program of the suite ends when its user quits it. From one fresh home, on a private X
// server, each program is started as a user starts it; what it shows first over its main window
// (a question, the tip of the day) is closed with Esc, as a user would; then File > Exit is chosen
// from the keyboard (Alt+F, then the item's letter) and the process must end within seconds.
// The print-layout host has no window of its own: it ends when the print-layout program it runs
// returns. Skipped where Xvfb or xdotool is missing. The sharing server has no window: SIGTERM
// ends it.

#include "catalogue/operations/DBConnection.h"
#include "core/DBStatus.h"
#include "core/RegKey.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "sharing/PhotoServerSettings.h"
#include "sharing/server/ShareProgram.h"
#include "testsupport/RunningProgram.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include <csignal>

#include <unistd.h>

namespace {

constexpr int kEndSeconds = 10;

using testsupport::RunningProgram;

struct WindowedProgram {
    const char* program;
    const char* title;    // a word of the main window's title
    const char* exitItem; // the letter of File > Exit
};

class ProgramExitOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::PrivateXServer::Available() || !testsupport::Installed("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is missing";
        uitest::TestApplication();
        server_ = std::make_unique<testsupport::PrivateXServer>(1024, 768);
        ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start";
    }

    // Starts the program, closes what covers its main window, chooses File > Exit and waits for
    // the end. An empty text when it ended with code 0 in time, else what went wrong.
    std::string QuitThroughTheMenu(const WindowedProgram& p)
    {
        RunningProgram running(server_->Display(), p.program, {});
        if (!running.Started())
            return "it did not start";
        // A question may come up a moment after the window shows and take the keys meant for the
        // menu; while the main window stays, the user closes what came and chooses Exit again.
        bool exitChosen = false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::string main = running.ShowAlone(p.title);
            // On a loaded machine the end of an earlier Exit may come only now.
            if (running.Ended(0) && exitChosen)
                return running.ExitCode() == 0
                           ? std::string()
                           : "it ended with code " + std::to_string(running.ExitCode()) + ": " + running.Output();
            if (running.Ended(0))
                return "it ended before File > Exit: " + running.Output();
            if (main.empty())
                return "its window never showed alone: " + running.Output();
            std::set<std::string> before;
            for (const RunningProgram::Window& window : running.Windows())
                before.insert(window.id);
            running.Tool({"windowfocus", "--sync", main});
            running.Tool({"key", "alt+f"});
            // The menu opens as a window of its own.
            const bool opened = testsupport::WaitUntil([&] {
                for (const RunningProgram::Window& window : running.Windows())
                    if (!before.count(window.id))
                        return true;
                return false;
            });
            if (!opened)
                continue;
            running.Tool({"key", p.exitItem});
            exitChosen = true;
            const bool gone = testsupport::WaitUntil([&] {
                if (running.Ended(0))
                    return true;
                for (const RunningProgram::Window& window : running.Windows())
                    if (window.id == main)
                        return false;
                return true;
            });
            if (!gone)
                continue;
            if (!running.Ended(kEndSeconds))
                return "its window went but it was still running after File > Exit: " + running.Output();
            if (running.ExitCode() != 0)
                return "it ended with code " + std::to_string(running.ExitCode()) + ": " + running.Output();
            return {};
        }
        return "File > Exit never closed its window: " + running.Output();
    }

    std::unique_ptr<testsupport::PrivateXServer> server_;
};

TEST_F(ProgramExitOnScreen, EveryProgramEndsWhenItsUserQuits)
{
    const WindowedProgram windowed[] = {
        {LUMVEX7_PROGRAM, "- Lumvex", "x"},
        {QORPHOTOEDITOR3_PROGRAM, "QOR Photo Editor", "x"},
        {TEMPLATECOMPOSER_PROGRAM, "TemplateComposer", "x"},
    };
    for (const WindowedProgram& p : windowed)
        EXPECT_EQ(QuitThroughTheMenu(p), "") << p.program;

    // The print-layout host runs the print-layout program (here its stand-in, from the shared
    // plug-in folder) and ends when it returns.
    {
        testsupport::TempDir plugIns("lumvex-layout-program");
        std::filesystem::copy_file(LUMVEX_LAYOUT_PROGRAM_MODULE, plugIns.file("CX_Tessaline31.zpm"));
        RegKey shared;
        shared.Open(HKEY_CURRENT_USER, PlugInManager::kSharedKey);
        shared.WriteString("PIFolder", plugIns.path().c_str());
        RunningProgram host(server_->Display(), TESSALINE31_PROGRAM, {});
        ASSERT_TRUE(host.Started());
        EXPECT_TRUE(host.Ended(kEndSeconds)) << host.Output();
        EXPECT_EQ(host.ExitCode(), 0) << host.Output();
    }
}

// The sharing server's monitor shows only an icon in the notification area: on a desktop without
// one (this X server has none) it could be neither seen nor ended, and ends at once by itself.
TEST_F(ProgramExitOnScreen, TheShareMonitorEndsWhereNoNotificationAreaShowsItsIcon)
{
    RunningProgram monitor(server_->Display(), LUMVEXSHAREMONITOR_PROGRAM, {});
    ASSERT_TRUE(monitor.Started());
    EXPECT_TRUE(monitor.Ended(kEndSeconds)) << monitor.Output();
}

// The sharing server has no window: SIGTERM ends it. It publishes a catalogue of its own on a free
// port of the loopback address. It refuses to run as root, so the case needs a user's rights.
TEST(ProgramExit, SharingServerEndsOnSigterm)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the sharing server refuses to run as root";
    testsupport::TempDir catalogue("lumvex-share-catalogue");
    const std::string folder = catalogue.path() + "/";
    CDBConnection maker;
    ASSERT_EQ(maker.CreateCatalog(folder.c_str(), 0, 1), DB_STATUS_SUCCESS);
    RegKey settings;
    settings.Open(HKEY_CURRENT_USER, (std::string(kPhotoServerKeyPath) + "\\Settings").c_str());
    settings.WriteString("DB-Path", folder.c_str());
    RegKey network;
    network.Open(HKEY_CURRENT_USER, (std::string(kPhotoServerKeyPath) + "\\Settings\\Server").c_str());
    network.WriteString("IP-Address", "127.0.0.1");
    network.WriteDword("Port", 0);

    RunningProgram share({}, LUMVEXSHARE_PROGRAM, {"-normal"});
    ASSERT_TRUE(share.Started());
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return ShareEventState() == 1 || share.Ended(0); }, std::chrono::seconds(30)));
    ASSERT_FALSE(share.Ended(0)) << "the server did not start: " << share.Output();
    ::kill(static_cast<pid_t>(share.Pid()), SIGTERM);
    EXPECT_TRUE(share.Ended(kEndSeconds)) << share.Output();
    EXPECT_EQ(share.ExitCode(), 0) << share.Output();
}

} // namespace
