// The two extension families as the plug-in manager finds, describes, caches and reloads them.

#include "plugins/extensions/tests/ExtensionTestSupport.h"

#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

extern char** environ;

namespace {

using namespace extensiontest;

using ExtensionPlugIns = ExtensionTest;

void ExpectTwinCommands(CX_PlugIn& plugIn, const std::string& name)
{
    ASSERT_NE(plugIn.GetInfo(), nullptr);
    EXPECT_STREQ(plugIn.GetInfo()->description, ("Test commands " + name).c_str());
    int count = 0;
    const CxpCommandRecord* commands = plugIn.GetCommands(&count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(commands[0].menuText, (name + " long").c_str());
    EXPECT_STREQ(commands[0].category, "tests");
    EXPECT_EQ(commands[0].placement, static_cast<uint32_t>(LVX_CXP_PLACE_SECOND));
    EXPECT_EQ(commands[0].iconIndex, 3u);
    EXPECT_STREQ(commands[1].menuText, (name + " short").c_str());
    EXPECT_EQ(commands[1].iconIndex, 4u);
    // The short form's bytes past 236 are not the plug-in's to give.
    EXPECT_EQ(commands[1].placement, 0u);
    EXPECT_STREQ(commands[1].category, "");
    EXPECT_EQ(PlacementOfFlags(commands[1].placement), 1);
}

void ExpectTwoPanes(PX_PlugIn& plugIn, const std::string& name)
{
    const PxpInfoRecord* info = plugIn.GetPaneInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->size, sizeof(PxpInfoRecord));
    EXPECT_STREQ(info->description, ("Test panes " + name).c_str());
    ASSERT_EQ(plugIn.GetPaneCount(), 2);
    EXPECT_STREQ(plugIn.GetPane(1)->menuText, (name + " pane 1").c_str());
    EXPECT_EQ(plugIn.GetPane(1)->iconIndex, 11u);
    EXPECT_EQ(plugIn.GetPane(2), nullptr);
    // The settings list reads the description from its own place in the pane record.
    char text[64] = {};
    PlugInListText request{2, text, sizeof(text)};
    plugIn.GetListText(request);
    EXPECT_STREQ(text, ("Test panes " + name).c_str());
}

TEST_F(ExtensionPlugIns, DescribeThemselvesAndAreReadBackFromTheCacheWithoutLoading)
{
    PlugInManager& manager = Start({"CX_Twin", "PX_Panes", "CX_NoInvoke", "PX_NoStart"});
    CX_PlugIn* command = Command(manager, "CX_Twin.zpm");
    PX_PlugIn* pane = Pane(manager, "PX_Panes.zpm");
    ASSERT_NE(command, nullptr);
    ASSERT_NE(pane, nullptr);
    ExpectTwinCommands(*command, "CX_Twin");
    ExpectTwoPanes(*pane, "PX_Panes");
    EXPECT_TRUE(command->GetFlags() & PlugIn::kHasHelp);
    EXPECT_FALSE(command->GetFlags() & PlugIn::kHasDialog);
    // Without their invoke or start export the modules are not of the family.
    EXPECT_EQ(Command(manager, "CX_NoInvoke.zpm"), nullptr);
    EXPECT_EQ(Pane(manager, "PX_NoStart.zpm"), nullptr);
    EXPECT_FALSE(TakeLog().empty());

    std::unique_ptr<PlugInManager> again = Restart();
    EXPECT_TRUE(TakeLog().empty()) << "described from the cache, nothing loaded";
    CX_PlugIn* cachedCommand = Command(*again, "CX_Twin.zpm");
    PX_PlugIn* cachedPane = Pane(*again, "PX_Panes.zpm");
    ASSERT_NE(cachedCommand, nullptr);
    ASSERT_NE(cachedPane, nullptr);
    EXPECT_FALSE(cachedCommand->IsLoaded());
    ExpectTwinCommands(*cachedCommand, "CX_Twin");
    ExpectTwoPanes(*cachedPane, "PX_Panes");
    EXPECT_EQ(Command(*again, "CX_NoInvoke.zpm"), nullptr);
    again->Shutdown();
}

TEST_F(ExtensionPlugIns, CallsFollowTheFamilysCodes)
{
    PlugInManager& manager = Start({"CX_Twin", "PX_Panes"});
    CX_PlugIn* command = Command(manager, "CX_Twin.zpm");
    PX_PlugIn* pane = Pane(manager, "PX_Panes.zpm");
    ASSERT_TRUE(command && pane);
    EXPECT_EQ(command->ShowPlugInDialog(nullptr), -4);
    EXPECT_EQ(pane->ShowPlugInDialog(nullptr), -4);
    EXPECT_EQ(pane->Help(nullptr, 1, 0), 0) << "help loads the module first";
    command->SetEnabled(false);
    pane->SetEnabled(false);
    int32_t value = 0;
    CxInvokeContext context{};
    EXPECT_EQ(command->InvokeCommand(&context, &value), -11);
    PxpStartRecord start{};
    EXPECT_EQ(pane->StartPane(&start), -6);
}

TEST_F(ExtensionPlugIns, BrokenDescriptionsAreRefusedBeforeAnythingPastThemIsRead)
{
    struct Case {
        const char* plugIn;
        const char* mutation;
        bool accepted;
    } cases[] = {
        {"CX_Mutant", "negative-count", false}, {"CX_Mutant", "huge-count", false},
        {"CX_Mutant", "null-records", false},   {"CX_Mutant", "short-last", true},
        {"PX_Mutant", "short-length", false},   {"PX_Mutant", "huge-length", false},
        {"PX_Mutant", "negative-count", false}, {"PX_Mutant", "null-pane", false},
        {"PX_Mutant", "null-array", false},     {"PX_Mutant", "long-record", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plugIn) + " " + c.mutation);
        EnvScope mutation("LUMVEX_TEST_MUTATION", c.mutation);
        PlugInManager& manager = Start({c.plugIn});
        const std::string name = std::string(c.plugIn) + ".zpm";
        PlugIn* plugIn = c.plugIn[0] == 'C' ? static_cast<PlugIn*>(Command(manager, name))
                                            : static_cast<PlugIn*>(Pane(manager, name));
        EXPECT_EQ(plugIn != nullptr, c.accepted);
        manager.Shutdown();
    }
}

TEST_F(ExtensionPlugIns, ALongPaneRecordIsKeptWholeThroughTheCache)
{
    EnvScope mutation("LUMVEX_TEST_MUTATION", "long-record");
    Start({"PX_Mutant"});
    std::unique_ptr<PlugInManager> again = Restart();
    PX_PlugIn* pane = Pane(*again, "PX_Mutant.zpm");
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetPaneCount(), 2);
    const PxpPaneRecord* record = pane->GetPane(1);
    ASSERT_EQ(record->length, 200u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    EXPECT_EQ(bytes[LVX_PXP_MIN_PANE_RECORD], 0x77);
    EXPECT_EQ(bytes[199], 0x77);
    again->Shutdown();
}

// Runs readelf on a module with an argument vector and answers its output.
std::string ReadElfDynamicSymbols(const std::string& module)
{
    int pipe_[2];
    if (pipe(pipe_) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_[0]);
    std::string program = "readelf", option = "--dyn-syms", wide = "--wide", file = module;
    char* argv[] = {program.data(), option.data(), wide.data(), file.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "readelf", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_[1]);
    std::string output;
    char block[4096];
    for (ssize_t n; (n = read(pipe_[0], block, sizeof(block))) > 0;)
        output.append(block, static_cast<std::size_t>(n));
    close(pipe_[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return output;
}

TEST(ExtensionModules, ExportOnlyTheirFamiliesFunctions)
{
    for (const char* plugIn : {"CX_Twin", "PX_Panes"}) {
        std::string output = ReadElfDynamicSymbols(Built(plugIn));
        ASSERT_FALSE(output.empty()) << plugIn;
        const std::string prefix = plugIn[0] == 'C' ? "CXP_" : "PXP_";
        std::istringstream lines(output);
        int exports = 0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string number, value, size, type, bind, visibility, section, name;
            if (!(fields >> number >> value >> size >> type >> bind >> visibility >> section >> name) ||
                number.back() != ':' || section == "UND" || (type != "FUNC" && type != "OBJECT"))
                continue;
            name = name.substr(0, name.find('@'));
            EXPECT_EQ(name.rfind(prefix, 0), 0u) << plugIn << ": " << name;
            ++exports;
        }
        EXPECT_GE(exports, 5) << plugIn;
    }
}

} // namespace
