// Every test executable starts here. The run gets its own HOME, XDG folders and
// settings stores so that tests never touch the user's files or each other's, and an empty
// folder for the suite's fellow programs (modules::SuiteProgram). A process runs
// many cases one after another, so each case gets folders and stores of its own too, and the
// current folder it started in: what one case leaves there never decides another's result.

#include "testsupport/TempDir.h"

#include "platform/base/DiscSync.h"
#include "platform/modules/Module.h"
#include "platform/settings/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <dlfcn.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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
        // The tests' own files live beside the program's temporary folder, not in it: a new
        // catalogue keeps the temporary folder out, and the test pictures must stay visible.
        {"LUMVEX_TEST_FILES", "files"},
    };
    for (const auto& f : folders) {
        std::string path = root + "/" + f.folder;
        std::filesystem::create_directories(path);
        chmod(path.c_str(), 0700);
        setenv(f.variable, path.c_str(), 1);
    }
    // The suite's programs a case meets are only those it puts there: none, unless it says so.
    std::filesystem::create_directories(root + "/programs");
    modules::SetSuiteProgramFolder(root + "/programs");
    setenv("LUMVEX_USER_SETTINGS", (root + "/user-settings.db").c_str(), 1);
    setenv("LUMVEX_MACHINE_SETTINGS", (root + "/machine-settings.db").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No session bus. Without an address, D-Bus on an X display starts one for itself by forking
    // the connecting thread; under AddressSanitizer the forked child can inherit the allocator's
    // lock held by another thread and spin for ever, and the case hangs waiting for the bus.
    // Cases that need a bus start their own and name it.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root + "/runtime/no-session-bus").c_str(), 1);
}

// Before each case: fresh folders and settings stores under the run's folder, and the run's
// current folder. The stores are closed so that the next use opens the case's own files.
class FreshCaseEnvironment : public ::testing::EmptyTestEventListener {
public:
    FreshCaseEnvironment() : startFolder_(std::filesystem::current_path()) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        std::error_code ignored;
        std::filesystem::current_path(startFolder_, ignored);
        RegCloseStores();
        MakePrivateEnvironment(testsupport::RunFolder() + "/case" + std::to_string(++cases_));
    }

private:
    std::filesystem::path startFolder_;
    int cases_ = 0;
};

// On an X server, the web engine's start-up asks Qt for a shared GL context, and Qt's GLX
// integration loads Mesa's software driver and unloads it again; what the driver keeps until
// then (its option strings) would be reported as leaks of an unknown module. Loaded here for
// good, the driver keeps its name, which the leak suppressions match.
void KeepGlDriverLoaded()
{
    if (!std::getenv("DISPLAY"))
        return;
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_NOW | RTLD_NODELETE))
            return;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepGlDriverLoaded();
    // No case cuts the power, so none needs its files on disc; waiting for a disc that the
    // other entries write to made the writing suites several times slower on a busy machine.
    base::SetDiscSyncsForTests(false);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::g_run = std::make_unique<testsupport::TempDir>("lumvex-run");
    MakePrivateEnvironment(testsupport::g_run->path());
    // An empty scanner configuration for the whole process (a suite that scans points SANE at a
    // backend of its own): no case probes the machine's scanners, which is slow and brings their
    // drivers' leaks.
    const std::string scanners = testsupport::g_run->path() + "/sane";
    std::filesystem::create_directories(scanners);
    setenv("SANE_CONFIG_DIR", scanners.c_str(), 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshCaseEnvironment);
    int rc = RUN_ALL_TESTS();
    testsupport::g_run.reset();
    return rc;
}
