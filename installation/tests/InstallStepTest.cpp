// The install step's machine values (lumvex-register), as scripts/run writes them for the build
// tree: they name the suite's data and programs where this tree keeps them, a value the user
// changed stays through the next registration, and one a registration wrote follows the suite.

#include "installation/tests/MachineValues.h"
#include "platform/modules/Module.h"
#include "platform/settings/Registry.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace install_step_test {

namespace {

using installtest::kAppPaths;
using installtest::kTessalineKey;
using installtest::MachineText;
constexpr char kRegisteredKey[] = "SOFTWARE\\Qor Systems\\Lumvex\\70\\Registered";

void WriteText(const std::string& key, const std::string& name, const std::string& text)
{
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WRITE, &handle), ERROR_SUCCESS);
    RegSetValueEx(handle, name.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
    RegCloseKey(handle);
}

testsupport::ToolAnswer Register()
{
    return testsupport::RunToolAnswer({std::string(LUMVEX_BUILD_PROGRAMS) + "/lumvex-register"});
}

TEST(InstallStep, TheMachineValuesNameTheSuitesFoldersAndKeepTheUsersOwn)
{
    const std::string programs = LUMVEX_BUILD_PROGRAMS;
    const std::string data = modules::DataFolderOf(programs);
    const testsupport::ToolAnswer first = Register();
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(MachineText(kTessalineKey, "TemplateDir"), data + "/Templates");
    EXPECT_EQ(MachineText(kTessalineKey, "PageDir"), data + "/Pages/")
        << "the catalogue's name is appended as it stands";
    EXPECT_TRUE(std::filesystem::is_regular_file(data + "/Pages/Styles.pff"));
    const struct {
        const char* key;
        const char* program;
    } registered[] = {
        {"Lumvex.exe", "Lumvex7"}, {"QORPhotoEditor3.exe", "QORPhotoEditor3"}, {"sync.exe", "lumvex-sync"}};
    for (const auto& r : registered) {
        const std::string path = MachineText(std::string(kAppPaths) + r.key, "");
        EXPECT_EQ(path, programs + "/" + r.program) << r.key;
        EXPECT_EQ(access(path.c_str(), X_OK), 0) << path;
        EXPECT_EQ(MachineText(std::string(kAppPaths) + r.key, "Path"), programs) << r.key;
    }

    // The user chose another template folder; the page folder still holds what a registration
    // wrote, for a suite that lay elsewhere then.
    WriteText(kTessalineKey, "TemplateDir", "/home/me/templates");
    WriteText(kTessalineKey, "PageDir", "/elsewhere/");
    WriteText(kRegisteredKey, std::string(kTessalineKey) + "\\PageDir", "/elsewhere/");
    const testsupport::ToolAnswer again = Register();
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("TemplateDir"), std::string::npos) << "the kept value is named: " << again.output;
    EXPECT_EQ(MachineText(kTessalineKey, "TemplateDir"), "/home/me/templates");
    EXPECT_EQ(MachineText(kTessalineKey, "PageDir"), data + "/Pages/");
}

// A program once run as root made the machine's file with its plug-in cache alone, read-only
// for this user: the step still succeeds, and the values it gave are found beside the file's own.
TEST(InstallStep, AMachineFileAnotherUserMadeLeavesTheValuesToTheStandIn)
{
    const char* machine = std::getenv("LUMVEX_MACHINE_SETTINGS");
    ASSERT_TRUE(machine);
    WriteText("SOFTWARE\\Qor Systems\\Lumvex\\70\\PlugIns\\InfoCache", "IDP", "cached");
    RegCloseStores();
    ASSERT_EQ(chmod(machine, 0444), 0);
    const testsupport::ToolAnswer answer = Register();
    EXPECT_EQ(answer.status, 0) << answer.output;
    RegCloseStores();
    EXPECT_EQ(MachineText(kTessalineKey, "TemplateDir"), modules::DataFolderOf(LUMVEX_BUILD_PROGRAMS) + "/Templates");
    EXPECT_EQ(MachineText("SOFTWARE\\Qor Systems\\Lumvex\\70\\PlugIns\\InfoCache", "IDP"), "cached");
    chmod(machine, 0644);
}

// A machine store that cannot take the values: the step says so and fails, so that the install
// step can warn.
TEST(InstallStep, AStoreThatCannotBeWrittenIsReported)
{
    setenv("LUMVEX_MACHINE_SETTINGS", "/proc/lumvex-no-store/settings.db", 1);
    const testsupport::ToolAnswer answer = Register();
    EXPECT_EQ(answer.status, 1) << answer.output;
    EXPECT_NE(answer.output.find("cannot be written"), std::string::npos) << answer.output;
}

} // namespace

} // namespace install_step_test
