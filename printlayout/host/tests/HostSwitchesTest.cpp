// The host's switches count only as whole arguments, and the installer's setting stays inside
// the product's key.

#include "printlayout/host/FileTypeRegistration.h"
#include "printlayout/host/HostSwitches.h"

#include "core/RegKey.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessaline {
namespace {

TEST(HostSwitches, SwitchesAreWholeArguments)
{
    using A = HostAction;
    const struct {
        std::vector<std::string> args;
        HostAction action;
        std::string folderOrFile;
    } cases[] = {
        {{}, A::RunProgram, ""},
        {{"/p/a-Install.plp"}, A::RunProgram, "/p/a-Install.plp"},
        {{"Install"}, A::RunProgram, "Install"},
        {{"-Installer", "x.plp"}, A::RunProgram, "x.plp"},
        {{"-Install", "/opt/My Tessaline"}, A::Install, "/opt/My Tessaline"},
        {{"-Install"}, A::Install, ""},
        {{"-Uninstall", "-Install", "/opt"}, A::Install, "/opt"},
        {{"-Uninstall"}, A::Uninstall, ""},
        {{"-Uninstall", "-SetRegKey"}, A::Uninstall, ""},
    };
    for (const auto& c : cases) {
        const HostSwitches s = ParseHostSwitches(c.args);
        const std::string trace = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(s.action, c.action) << trace;
        EXPECT_EQ(c.action == A::Install ? s.folder : s.file, c.folderOrFile) << trace;
    }
}

TEST(HostSwitches, SetRegKeyNeedsKeyNameAndData)
{
    const struct {
        std::vector<std::string> args;
        bool complete;
        const char* key;
        const char* name;
        const char* data;
    } cases[] = {
        {{"-SetRegKey", "-K", "SOFTWARE\\A-B", "-U", "Path-1", "-V", "x y", "-END"}, true, "SOFTWARE\\A-B", "Path-1",
         "x y"},
        {{"-SetRegKey", "-V", "d", "-U", "n", "-K", "k"}, true, "k", "n", "d"},
        {{"-SetRegKey", "-K", "k", "-U", "n"}, false, "k", "n", ""},
        {{"-SetRegKey", "-K", "k", "-U", "n", "-V"}, false, "k", "n", ""},
    };
    for (const auto& c : cases) {
        const HostSwitches s = ParseHostSwitches(c.args);
        EXPECT_EQ(s.action, HostAction::SetRegKey);
        EXPECT_EQ(s.complete, c.complete) << c.args.size();
        if (c.complete) {
            EXPECT_EQ(s.key, c.key);
            EXPECT_EQ(s.valueName, c.name);
            EXPECT_EQ(s.data, c.data);
        }
    }
}

TEST(ProductSettings, OnlyTheProductsKeysAreWritable)
{
    const struct {
        const char* key;
        bool product;
    } cases[] = {
        {"SOFTWARE\\Qor Systems\\Tessaline\\31", true},
        {"software\\qor systems\\tessaline\\31\\Paths", true},
        {"SOFTWARE\\\\Qor Systems\\Tessaline\\31\\", true},
        {"SOFTWARE\\Qor Systems\\Tessaline\\310", false},
        {"SOFTWARE\\Qor Systems\\Tessaline", false},
        {"SOFTWARE\\Qor Systems\\PlugIns\\V2", false},
        {"\\SOFTWARE\\Qor Systems\\Tessaline\\31", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProductSettingsKey(c.key), c.product) << c.key;
}

std::string MachineValue(const char* key, const char* name)
{
    RegKey reader;
    if (reader.OpenReadKey(HKEY_LOCAL_MACHINE, key) != ERROR_SUCCESS)
        return "(no key)";
    std::unique_ptr<char[]> text(reader.ReadString(name));
    return text ? text.get() : "(no value)";
}

TEST(ProductSettings, WritesTheMachineHiveAndRefusesOtherKeys)
{
    const char key[] = "SOFTWARE\\Qor Systems\\Tessaline\\31\\Paths";
    RegKey user;
    user.Open(HKEY_CURRENT_USER, key);
    ASSERT_EQ(user.WriteString("Data", "stale"), ERROR_SUCCESS);
    user.Close();

    std::string message;
    EXPECT_EQ(SetProductValue(key, "Data", "/opt/tessaline", &message), ERROR_SUCCESS);
    EXPECT_EQ(message, "");
    EXPECT_EQ(MachineValue(key, "Data"), "/opt/tessaline");
    RegKey userAfter;
    ASSERT_EQ(userAfter.OpenReadKey(HKEY_CURRENT_USER, key), ERROR_SUCCESS);
    EXPECT_EQ(std::unique_ptr<char[]>(userAfter.ReadString("Data")), nullptr);

    const char other[] = "SOFTWARE\\Qor Systems\\PlugIns\\V2";
    EXPECT_EQ(SetProductValue(other, "PIFolderV2", "/tmp/evil", &message), ERROR_ACCESS_DENIED);
    EXPECT_NE(message.find(other), std::string::npos);
    EXPECT_EQ(MachineValue(other, "PIFolderV2"), "(no key)");
}

} // namespace
} // namespace tessaline
