// A new user's first start of the suite, with nothing but what the suite itself gives: an empty
// home and empty settings stores, and either an installation made by `cmake --install` into an
// empty prefix (registered by its install step) or the build tree as scripts/run leaves it
// (registered by lumvex-register). From there:
// - the values the registration wrote name that suite's own templates, paper types and programs,
//   and its data reads: the paper-type catalogue, the starter templates in their folders, the
//   photo editor's tips; the browser's synchronisation and sharing commands find their programs
//   beside the programs;
// - on a private X server, each program starts from there (an installation's from the links
//   in bin) and shows its main window with nothing to warn about (the photo editor its tip
//   first); F1 in each main window opens a help page that exists in that suite's help, the
//   opener captured instead of a browser; the composer's File > New (Ctrl+N) offers the page
//   types with their paper types and makes the page; the print-layout host, without the
//   print-layout program (which the suite does not hold), ends at once and quietly.
// Skipped where Xvfb or xdotool is missing.

#include "controls/TipDialog.h"
#include "installation/tests/MachineValues.h"
#include "platform/modules/Module.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/RunningProgram.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::RunningProgram;

using installtest::kAppPaths;
using installtest::kTessalineKey;
using installtest::MachineText;

// The first line of the file once it is whole (the opener may be writing it); "" before.
std::string FirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    return std::getline(file, line) && !file.eof() ? line : std::string();
}

// Where a suite's programs are started from, where they live, and where its data is.
struct Suite {
    std::string starts;   // the folder the user starts the programs from
    std::string programs; // the programs' own folder
    std::string data;
};

class FirstStart : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }

    // The values the registration wrote, and the data they lead to.
    static void CheckRegisteredData(const Suite& suite)
    {
        EXPECT_EQ(MachineText(kTessalineKey, "TemplateDir"), suite.data + "/Templates");
        const std::string pages = MachineText(kTessalineKey, "PageDir");
        EXPECT_EQ(pages, suite.data + "/Pages/");
        // The paper-type catalogue the composer's and the generators' paper lists read.
        std::ifstream catalogue(pages + "Styles.pff", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(catalogue)), std::istreambuf_iterator<char>());
        EXPECT_GT(bytes.size(), 1000u) << pages;
        EXPECT_NE(bytes.find("A4"), std::string::npos);
        EXPECT_NE(bytes.find("Letter"), std::string::npos);

        // Three folders of starter templates, three templates each.
        std::set<std::string> folders;
        int templates = 0;
        for (const auto& entry : fs::recursive_directory_iterator(suite.data + "/Templates")) {
            if (entry.is_directory())
                folders.insert(entry.path().filename().string());
            else if (entry.path().extension() == ".xml")
                ++templates;
        }
        EXPECT_EQ(folders.size(), 3u);
        EXPECT_EQ(templates, 9);

        for (const char* program : {"Lumvex.exe", "QORPhotoEditor3.exe", "sync.exe"}) {
            const std::string path = MachineText(std::string(kAppPaths) + program, "");
            EXPECT_EQ(fs::path(path).parent_path().string(), suite.programs) << program;
            EXPECT_TRUE(fs::is_regular_file(path)) << path;
        }

        // The photo editor's tip of the day, read from that suite's data.
        CTipDlg tip(nullptr, (suite.data + "/QP31tips.tip").c_str());
        CTipDlg missing(nullptr, (suite.data + "/no-such-tips.tip").c_str());
        EXPECT_FALSE(tip.GetTip().empty());
        EXPECT_NE(tip.GetTip(), missing.GetTip()) << "the tip says the tips file is missing";

        // The synchronisation program, the sharing server and its monitor beside the programs.
        modules::SetSuiteProgramFolder(suite.programs);
        for (const char* program : {"lumvex-sync", "LumvexShare", "LumvexShareMonitor"})
            EXPECT_EQ(modules::SuiteProgram(program), suite.programs + "/" + program);
        modules::SetSuiteProgramFolder(testsupport::RunFolder() + "/no-programs");
    }

    // The programs from the suite, on a screen of their own.
    void CheckProgramsStart(const Suite& suite)
    {
        if (!testsupport::PrivateXServer::Available() || !testsupport::Installed("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is missing";
        testsupport::PrivateXServer server(1024, 768);
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        // The desktop's browser stands in: what it is asked to open is written down.
        const std::string opened = testsupport::RunFolder() + "/opened-" + std::to_string(++starts_);
        const std::string opener = opened + ".sh";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        const std::vector<std::string> environment = {"LUMVEX_OPEN_PROGRAM=" + opener};

        const struct {
            const char* program;
            const char* title;
        } windowed[] = {
            {"Lumvex7", "- Lumvex"}, {"QORPhotoEditor3", "QOR Photo Editor"}, {"TemplateComposer", "TemplateComposer"}};
        for (const auto& w : windowed) {
            SCOPED_TRACE(w.program);
            fs::remove(opened);
            RunningProgram running(server.Display(), suite.starts + "/" + w.program, {}, environment);
            ASSERT_TRUE(running.Started());
            // What shows over the main window is closed first, also when it comes a moment after
            // the window (a question takes the keys meant for the window); a key that comes while
            // the window is still taking the focus is lost: the user presses again.
            std::set<std::string> first;
            std::string main;
            bool helped = false;
            for (int press = 0; press < 5 && !helped; ++press) {
                main = running.ShowAlone(w.title, &first);
                ASSERT_FALSE(main.empty()) << "its window never showed alone: " << running.Output();
                running.Tool({"windowfocus", "--sync", main});
                running.Tool({"key", "F1"});
                helped = testsupport::WaitUntil([&] { return !FirstLine(opened).empty(); }, std::chrono::seconds(4));
            }
            if (std::string(w.program) == "QORPhotoEditor3")
                EXPECT_EQ(first.count("每日提示"), 1u) << "the tip of the day shows first";
            ASSERT_TRUE(helped) << "F1 opened nothing: " << running.Output();
            const std::string url = FirstLine(opened);
            const std::string page = QUrl(QString::fromStdString(url)).toLocalFile().toStdString();
            EXPECT_EQ(page.rfind(suite.data + "/help/", 0), 0u) << url;
            EXPECT_TRUE(fs::is_regular_file(page)) << url;
            if (std::string(w.program) == "TemplateComposer")
                MakeANewPage(running, main);
        }

        // Without the print-layout program the host ends at once, quietly.
        RunningProgram host(server.Display(), suite.starts + "/Tessaline31", {}, environment);
        ASSERT_TRUE(host.Started());
        EXPECT_TRUE(host.Ended(20)) << host.Output();
        EXPECT_EQ(host.ExitCode(), 0) << host.Output();
    }

    // File > New offers the page types with the chosen one's paper types below the list (a
    // missing catalogue warns first and leaves a bare list), and OK makes the page.
    static void MakeANewPage(RunningProgram& running, const std::string& main)
    {
        running.Tool({"windowfocus", "--sync", main});
        running.Tool({"key", "ctrl+n"});
        RunningProgram::Window dialog;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            for (const RunningProgram::Window& window : running.Windows())
                if (window.id != main) {
                    dialog = window;
                    return true;
                }
            return false;
        })) << running.Output();
        EXPECT_EQ(dialog.name, "新增頁面") << "a warning came first";
        EXPECT_GT(dialog.height, 150) << "no paper types below the list";
        running.Tool({"windowfocus", "--sync", dialog.id});
        running.Tool({"key", "Return"});
        // The page's window opens inside the main window; nothing else shows.
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            const std::vector<RunningProgram::Window> windows = running.Windows();
            return windows.size() == 1 && windows.front().id == main;
        })) << running.Output();
        EXPECT_FALSE(running.Ended(0)) << running.Output();
    }

    // The applications menu offers only programs that open a window: the print-layout host
    // without the print-layout program ended at once, with no window and no word.
    static void CheckMenuEntries(const std::string& prefix)
    {
        std::set<std::string> started;
        for (const auto& entry : fs::directory_iterator(prefix + "/share/applications")) {
            std::ifstream file(entry.path());
            std::string line;
            while (std::getline(file, line))
                if (line.rfind("Exec=", 0) == 0) {
                    std::string program = line.substr(5);
                    program = program.substr(0, program.find(' '));
                    program.erase(std::remove(program.begin(), program.end(), '"'), program.end());
                    started.insert(fs::path(program).filename().string());
                }
        }
        EXPECT_EQ(started, (std::set<std::string>{"Lumvex7", "QORPhotoEditor3", "TemplateComposer"}));
    }

    int starts_ = 0;
};

TEST_F(FirstStart, FromAnInstalledPrefix)
{
    testsupport::TempDir prefix("lumvex-prefix");
    const auto started = std::chrono::steady_clock::now();
    const testsupport::ToolAnswer installed =
        testsupport::RunToolAnswer({LUMVEX_CMAKE_COMMAND, "--install", LUMVEX_BUILD_TREE, "--prefix", prefix.path()});
    ASSERT_EQ(installed.status, 0) << installed.output;
    RecordProperty(
        "installSeconds",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()));
    EXPECT_EQ(installed.output.find("were not all written"), std::string::npos) << installed.output;
    const Suite suite{prefix.path() + "/bin", prefix.path() + "/lib/lumvex", prefix.path() + "/share/lumvex"};
    ASSERT_NO_FATAL_FAILURE(CheckRegisteredData(suite));
    CheckMenuEntries(prefix.path());
    CheckProgramsStart(suite);
}

TEST_F(FirstStart, FromTheBuildTree)
{
    const testsupport::ToolAnswer registered =
        testsupport::RunToolAnswer({std::string(LUMVEX_BUILD_PROGRAMS) + "/lumvex-register"});
    ASSERT_EQ(registered.status, 0) << registered.output;
    const Suite suite{LUMVEX_BUILD_PROGRAMS, LUMVEX_BUILD_PROGRAMS, modules::DataFolderOf(LUMVEX_BUILD_PROGRAMS)};
    ASSERT_NO_FATAL_FAILURE(CheckRegisteredData(suite));
    CheckProgramsStart(suite);
}

} // namespace
