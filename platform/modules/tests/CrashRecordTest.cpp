// The crash record: a fault outside guarded calls leaves the record and still ends the
// process; a fault inside a guarded call is the guard's and leaves none.

#include "platform/modules/CrashRecord.h"
#include "platform/modules/FaultGuard.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fstream>

namespace {

// An address that is never mapped: a store there faults without tripping the sanitizers'
// own null checks first.
void Fault(void*)
{
    int* volatile target = reinterpret_cast<int*>(std::uintptr_t{16});
    *target = 1;
}

void Nothing(void*) {}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

} // namespace

TEST(CrashRecordDeathTest, AFaultLeavesTheRecordAndEndsTheProcess)
{
    testsupport::TempDir folder;
    const std::string record = folder.file("crash");
    EXPECT_DEATH(
        {
            modules::InstallCrashRecorder(record);
            Fault(nullptr);
        },
        "");
    int signal = 0;
    ASSERT_TRUE(modules::TakeCrashRecord(record, &signal));
    EXPECT_EQ(signal, SIGSEGV);
    EXPECT_FALSE(Exists(record)) << "taken once";
    EXPECT_FALSE(modules::TakeCrashRecord(record, &signal));
}

TEST(CrashRecordTest, AFaultInsideAGuardedCallLeavesNoRecord)
{
    testsupport::TempDir folder;
    const std::string record = folder.file("crash");
    ASSERT_TRUE(modules::RunGuarded(&Nothing, nullptr)); // the guard's handlers come first
    ASSERT_TRUE(modules::InstallCrashRecorder(record));  // ours over them
    EXPECT_FALSE(modules::RunGuarded(&Fault, nullptr));
    EXPECT_FALSE(Exists(record));
    modules::RemoveCrashRecorder();
    EXPECT_FALSE(modules::IsCrashRecorderInstalled());
}
