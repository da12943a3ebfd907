// Every test executable starts here. The run gets its own HOME, XDG folders and
// settings stores so that tests never touch the user's files or each other's.

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace testsupport {
namespace {
std::unique_ptr<TempDir> g_run;
}

const std::string& RunFolder()
{
    return g_run->path();
}

}  // namespace testsupport

namespace {

void MakePrivateEnvironment(const std::string& root)
{
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_RUNTIME_DIR", "runtime"},
        {"TMPDIR", "tmp"},
    };
    for (const auto& f : folders) {
        std::string path = root + "/" + f.folder;
        std::filesystem::create_directories(path);
        chmod(path.c_str(), 0700);
        setenv(f.variable, path.c_str(), 1);
    }
    setenv("LUMVEX_USER_SETTINGS", (root + "/user-settings.db").c_str(), 1);
    setenv("LUMVEX_MACHINE_SETTINGS", (root + "/machine-settings.db").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::g_run = std::make_unique<testsupport::TempDir>("lumvex-run");
    MakePrivateEnvironment(testsupport::g_run->path());
    int rc = RUN_ALL_TESTS();
    testsupport::g_run.reset();
    return rc;
}
