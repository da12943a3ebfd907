#include "core/ShellContextMenu.h"
#include "platform/shell/Associations.h"
#include "platform/shell/Shell.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

std::string DataHome()
{
    return shell::GetSpecialFolder(shell::SpecialFolder::LocalAppData);
}

// An application entry for JPEG pictures whose program writes its arguments, one a line.
void WriteRecorder(const std::string& id, const std::string& name, const std::string& exec)
{
    const std::string folder = DataHome() + "/applications";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + id) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << exec
                                     << "\nMimeType=image/png;image/jpeg;\n";
}

// The ids gio lists for the type, the default first.
std::vector<std::string> GioApplications(const char* type)
{
    const testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"gio", "mime", type});
    std::vector<std::string> ids;
    std::string defaultId;
    std::istringstream lines(answer.output);
    bool registered = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Default application", 0) == 0)
            defaultId = line.substr(line.rfind(' ') + 1);
        else if (line.rfind("Registered applications", 0) == 0)
            registered = true;
        else if (line.rfind("Recommended applications", 0) == 0)
            registered = false;
        else if (registered && !line.empty() && line[0] == '\t')
            ids.push_back(line.substr(1));
    }
    std::sort(ids.begin(), ids.end());
    std::stable_partition(ids.begin(), ids.end(), [&](const std::string& id) { return id == defaultId; });
    return ids;
}

// The started program writes the file and then its ".done" mark.
std::string WaitForFile(const std::string& path)
{
    testsupport::WaitUntil([&] { return std::filesystem::exists(path + ".done"); });
    return testsupport::ReadFile(path);
}

}  // namespace

TEST(ShellContextMenu, AJpegsMenuListsItsApplicationsAndStartsTheChosenOneWithTheFiles)
{
    uitest::TestApplication();
    testsupport::TempDir dir;
    const std::string record = dir.file("arguments.txt");
    const std::string recorder = dir.file("recorder");
    std::ofstream(recorder) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << record
                            << "\"\ntouch \"" << record << ".done\"\n";
    ASSERT_EQ(chmod(recorder.c_str(), 0755), 0);
    WriteRecorder("lumvex-test-a.desktop", "Alpha", "\"" + recorder + "\" --one %f");
    WriteRecorder("lumvex-test-b.desktop", "Beta", recorder + " %F");
    ASSERT_EQ(shell::SetDefaultApplication("lumvex-test-b.desktop", {"image/jpeg"}), ERROR_SUCCESS);
    // gio reads the folder's MIME cache, as a package's installation leaves it.
    testsupport::RunTool({"update-desktop-database", DataHome() + "/applications"}, "", "/dev/null");

    std::vector<std::string> ours;
    for (const shell::ApplicationEntry& app : shell::ApplicationsFor("image/jpeg"))
        ours.push_back(app.id);
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours.front(), "lumvex-test-b.desktop") << "the default first";
    std::vector<std::string> sorted(ours.begin() + 1, ours.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.insert(sorted.begin(), ours.front());
    EXPECT_EQ(sorted, GioApplications("image/jpeg"));

    const std::string odd = dir.file("my \"quoted\" 'photo' $(x).jpg");
    const std::string plain = dir.file("b.jpg");
    std::ofstream(odd) << "x";
    std::ofstream(plain) << "x";
    QMenu menu;
    ASSERT_TRUE(BuildShellContextMenu(menu, {odd, plain}));
    ASSERT_GE(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->text().toStdString(), "以 Beta 開啟");
    menu.actions()[0]->trigger();
    EXPECT_EQ(WaitForFile(record), odd + "\n" + plain + "\n") << "%F: every file, each one argument";

    std::filesystem::remove(record + ".done");
    QMenu single;
    ASSERT_TRUE(BuildShellContextMenu(single, {odd}));
    QAction* alpha = nullptr;
    for (QAction* action : single.actions())
        if (action->text() == QString::fromUtf8("以 Alpha 開啟"))
            alpha = action;
    ASSERT_NE(alpha, nullptr);
    alpha->trigger();
    EXPECT_EQ(WaitForFile(record), "--one\n" + odd + "\n");
    EXPECT_FALSE(BuildShellContextMenu(single, {}));
}

TEST(ShellContextMenu, ExecLinesAreSplitAsDesktopEntriesQuoteThem)
{
    shell::ApplicationEntry entry{"x.desktop", "Viewer", "\"/opt/my app/run\" --name=%c -k %k \"a\\\"b\" 100%% %u",
                                  "/apps/x.desktop"};
    const auto commands = shell::ApplicationCommands(entry, {"/p/a b.jpg", "/p/c'd.jpg"});
    ASSERT_EQ(commands.size(), 2u) << "%u: one start for each file";
    EXPECT_EQ(commands[0], (std::vector<std::string>{"/opt/my app/run", "--name=Viewer", "-k", "/apps/x.desktop",
                                                     "a\"b", "100%", "file:///p/a%20b.jpg"}));
    EXPECT_EQ(commands[1].back(), "file:///p/c%27d.jpg");
    entry.exec = "\"unbalanced %f";
    EXPECT_TRUE(shell::ApplicationCommands(entry, {"/p/a.jpg"}).empty());
}
