// The re-run of an on-screen case ends a case that hangs instead of holding the whole run.

#include "testsupport/XServer.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <chrono>

#include <unistd.h>

namespace {

TEST(OnScreenCase, ACaseThatHangsIsEndedAtItsLimitWithAMessage)
{
    testsupport::ToolAnswer run;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_NONFATAL_FAILURE(run = testsupport::RunCaseOnDisplay(":0", "OnScreenCaseRun.DISABLED_Hangs", "", 2),
                            "did not end within 2 s");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("OnScreenCaseRun.DISABLED_Hangs was ended after 2 s"), std::string::npos) << run.output;
}

TEST(OnScreenCase, ACaseThatEndsInTimeAnswersAsItEnded)
{
    const testsupport::ToolAnswer run = testsupport::RunCaseOnDisplay(":0", "OnScreenCaseRun.DISABLED_Passes", "", 60);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

// Run by the cases above.
TEST(OnScreenCaseRun, DISABLED_Hangs)
{
    for (;;)
        pause(); // until the run's limit ends the process
}

TEST(OnScreenCaseRun, DISABLED_Passes) {}

} // namespace
